#!/usr/bin/env python3
"""The sweep's merge on the controller, case by case: what each host's output and outcome
give in the merged file and the report (deploy/ansible/roles/tessaly_sweep/files/
merge_sweep.py, run as the playbook runs it).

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
    "unreachable": ({"state": "unreachable"}, None, None,
                    {"outcome": "unreachable", "exit_status": None, "matches": None,
                     "complete": False}, 0),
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
        self.assertEqual(merged, [{"host": "web2", **json.loads(OTHER_MATCH)},
                                  {"host": "web1", **json.loads(MATCH)}])


def run_merge(hosts):
    """hosts: [(name, outcome, stdout lines or None, stderr lines or None)]"""
    with tempfile.TemporaryDirectory() as results:
        os.mkdir(os.path.join(results, "hosts"))
        for name, _, out, err in hosts:
            if out is None:
                continue
            for suffix, lines in (("jsonl", out), ("messages", err)):
                with open(os.path.join(results, "hosts", f"{name}.{suffix}"), "w") as stream:
                    stream.write("".join(line + "\n" for line in lines))
        outcomes = [[name, outcome] for name, outcome, _, _ in hosts]
        subprocess.run([sys.executable, SCRIPT, results], input=json.dumps(outcomes),
                       text=True, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(results, "report.json")) as stream:
            report = json.load(stream)
        with open(os.path.join(results, "sweep.jsonl")) as stream:
            merged = [json.loads(line) for line in stream]
    return report, merged


if __name__ == "__main__":
    SCRIPT = os.path.join(sys.argv.pop(1), "deploy/ansible/roles/tessaly_sweep/files/merge_sweep.py")
    unittest.main(verbosity=2)
