#!/usr/bin/env python3
"""The sweep's merge on the controller, case by case: what each host's output and outcome
give in the merged file, the report and the run's record (deploy/ansible/roles/
tessaly_sweep/files/merge_sweep.py, run as the playbook runs it).

    merge_sweep_test.py SOURCE_DIR
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
MATCH = '{"path": "/srv/a", "size": 1, "sha256": "AB", "matched": "AB"}'
OTHER_MATCH = '{"path": "/srv/b\\\\xff", "path_escaped": true, "size": 2, "md5": "CD", "matched": "CD"}'

# name: (outcome, standard output lines, standard error lines,
#        expected report fields, expected number of merged lines)
CASES = {
    "matches": ({"state": "swept", "rc": 0}, [MATCH, OTHER_MATCH], [],
                {"outcome": "swept", "exit_status": 0, "matches": 2, "complete": True}, 2),
    "none": ({"state": "swept", "rc": 1}, [], [],
             {"outcome": "swept", "exit_status": 1, "matches": 0, "complete": True}, 0),
    "unreadable folder": ({"state": "swept", "rc": 0}, [MATCH], ["cannot read folder /srv/x"],
                          {"matches": 1, "messages": 1, "complete": False}, 1),
    "stopped": ({"state": "swept", "rc": 130}, [MATCH], ["stopped"],
                {"exit_status": 130, "matches": 1, "complete": False,
                 "last_message": "stopped"}, 1),
    "error": ({"state": "swept", "rc": 2}, [], ["FILE:3: not a digest"],
              {"exit_status": 2, "matches": 0, "complete": False,
               "last_message": "FILE:3: not a digest"}, 0),
    "summary complete": ({"state": "swept", "rc": 0},
                         [MATCH, '{"type": "summary", "complete": true}'], ["a note"],
                         {"matches": 1, "complete": True}, 2),
    "summary incomplete": ({"state": "swept", "rc": 1},
                           ['{"type": "summary", "complete": false}'], [],
                           {"matches": 0, "complete": False}, 1),
    "cut output": ({"state": "swept", "rc": 0}, [MATCH, '{"path": "/sr'], [],
                   {"matches": 1, "complete": False, "unreadable_lines": 1}, 1),
    "unreachable": ({"state": "unreachable", "reason": "ssh: connect: Connection refused"},
                    None, None,
                    {"outcome": "unreachable", "exit_status": None, "matches": None,
                     "complete": False, "reason": "ssh: connect: Connection refused"}, 0),
    "timed out": ({"state": "timed out", "rc": 124, "timeout_seconds": 60},
                  [MATCH, '{"type": "summary", "complete": false}'],
                  [], {"outcome": "timed out", "exit_status": 124, "matches": 1,
                       "complete": False, "timeout_seconds": 60}, 2),
    "timed out with a summary that says complete": (
        {"state": "timed out", "rc": 124}, [MATCH, '{"type": "summary", "complete": true}'], [],
        {"outcome": "timed out", "matches": 1, "complete": False}, 2),
    "failed": ({"state": "failed", "error": "Copy the digest list: no such file"}, None, None,
               {"outcome": "failed", "error": "Copy the digest list: no such file",
                "complete": False}, 0),
}


class MergeSweepTest(unittest.TestCase):
    def test_each_case(self):
        for name, (outcome, out, err, want, merged_lines) in CASES.items():
            with self.subTest(name):
                report, merged = run_merge([(name, outcome, out, err)])
                self.assertEqual(report[0]["host"], name)
                for field, value in want.items():
                    self.assertEqual(report[0].get(field), value, field)
                self.assertEqual(len(merged), merged_lines)
                for record in merged:
                    self.assertEqual(next(iter(record)), "host")
                    self.assertEqual(record["host"], name)

    def test_hosts_keep_the_inventory_order_and_their_fields(self):
        hosts = [("web2", {"state": "swept", "rc": 0}, [OTHER_MATCH], []),
                 ("down", {"state": "unreachable"}, None, None),
                 ("web1", {"state": "swept", "rc": 0}, [MATCH], [])]
        report, merged = run_merge(hosts)
        self.assertEqual([entry["host"] for entry in report], ["web2", "down", "web1"])
        self.assertEqual([{key: record[key] for key in record if key in ("host", "path")}
                          for record in merged],
                         [{"host": "web2", "path": json.loads(OTHER_MATCH)["path"]},
                          {"host": "web1", "path": json.loads(MATCH)["path"]}])
        for record, match in zip(merged, (OTHER_MATCH, MATCH)):
            self.assertEqual({key: record[key] for key in json.loads(match)}, json.loads(match))

    def test_every_line_carries_the_run_and_the_host(self):
        outcome = {"state": "swept", "rc": 0,
                   "stamps": {"started": "2026-12-18T01:02:03Z", "finished": "2026-12-18T01:09:00Z",
                              "version": "quillmoor-tessaly-cli 1.1.0.0"},
                   "facts": {"hostname": "web1", "machine_id": "0123abcd"}}
        # A host's output cannot pass itself off as another host or run.
        forged = '{"path": "/srv/c", "host": "other", "run_id": "forged", "matched": "EF"}'
        report, merged, record = run_merge_whole([("web1.example", outcome, [MATCH, forged], [])])
        identity = {"host": "web1.example", "run_id": RUN["run_id"],
                    "swept_at": "2026-12-18T01:02:03Z",
                    "tool_version": "quillmoor-tessaly-cli 1.1.0.0",
                    "digest_list_sha256": RUN["digest_list_sha256"],
                    "hostname": "web1", "machine_id": "0123abcd"}
        self.assertEqual(len(merged), 2)
        for line in merged:
            self.assertEqual(list(line)[:len(identity)], list(identity))
            self.assertEqual({key: line[key] for key in identity}, identity)
        self.assertEqual(merged[1]["path"], "/srv/c")
        self.assertEqual(report[0]["machine_id"], "0123abcd")
        self.assertEqual(report[0]["finished_at"], "2026-12-18T01:09:00Z")
        self.assertEqual(record["run_id"], RUN["run_id"])
        self.assertEqual(record["hosts"], ["web1.example"])
        self.assertEqual(record["hosts_complete"], 1)

    def test_latest_points_at_the_newest_run(self):
        with tempfile.TemporaryDirectory() as results:
            for run_id in ("20261218T010000Z-aaaaaa", "20261218T020000Z-bbbbbb"):
                folder = os.path.join(results, run_id)
                os.makedirs(os.path.join(folder, "hosts"))
                merge_into(folder, {**RUN, "run_id": run_id}, [])
                self.assertEqual(os.readlink(os.path.join(results, "latest")), run_id)
            self.assertTrue(os.path.isfile(os.path.join(results, "20261218T010000Z-aaaaaa",
                                                        "sweep.jsonl")))


RUN = {"run_id": "20261218T010203Z-0a1b2c", "started": "2026-12-18T01:02:03Z",
       "digest_list": "/home/op/known-bad.sha256", "digest_list_sha256": "ab" * 32,
       "folder": "/", "timeout_seconds": 21600}


def merge_into(run_folder, run, hosts):
    outcomes = [[name, outcome] for name, outcome, _, _ in hosts]
    subprocess.run([sys.executable, SCRIPT, run_folder],
                   input=json.dumps({"run": run, "hosts": outcomes}),
                   text=True, check=True, stdout=subprocess.DEVNULL)


def run_merge(hosts):
    report, merged, _ = run_merge_whole(hosts)
    return report, merged


def run_merge_whole(hosts):
    """hosts: [(name, outcome, stdout lines or None, stderr lines or None)]"""
    with tempfile.TemporaryDirectory() as parent:
        results = os.path.join(parent, RUN["run_id"])
        os.makedirs(os.path.join(results, "hosts"))
        for name, _, out, err in hosts:
            if out is None:
                continue
            for suffix, lines in (("jsonl", out), ("messages", err)):
                with open(os.path.join(results, "hosts", f"{name}.{suffix}"), "w") as stream:
                    stream.write("".join(line + "\n" for line in lines))
        merge_into(results, RUN, hosts)
        with open(os.path.join(results, "report.json")) as stream:
            report = json.load(stream)
        with open(os.path.join(results, "sweep.jsonl")) as stream:
            merged = [json.loads(line) for line in stream]
        with open(os.path.join(results, "run.json")) as stream:
            record = json.load(stream)
    return report, merged, record


if __name__ == "__main__":
    SCRIPT = os.path.join(sys.argv.pop(1), "deploy/ansible/roles/tessaly_sweep/files/merge_sweep.py")
    unittest.main(verbosity=2)
