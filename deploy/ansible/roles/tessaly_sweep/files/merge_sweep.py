#!/usr/bin/env python3
"""Merges the hosts' sweep output of one run into one JSON Lines file and reports each host.

    merge_sweep.py RUN_FOLDER < INPUT

INPUT is {"run": RUN, "hosts": [[host, outcome], ...]}, the hosts in the inventory's order.
RUN is the run's identity as the role made it on the controller: run_id, started,
digest_list, digest_list_sha256, folder, timeout_seconds. Each outcome is as the role left
it: {"state": "swept" or "timed out", "rc": N, "stamps": {started, finished, version},
"timeout_seconds": N, "facts": {hostname, machine_id}}, {"state": "unreachable", "reason": TEXT},
{"state": "failed", "error": TEXT, "facts": ...} or {"state": "checked"}.
RUN_FOLDER/hosts/HOST.jsonl and HOST.messages are the command line's standard output and
standard error fetched from each swept host. Writes

    RUN_FOLDER/sweep.jsonl   every line of every host's output, hosts in the inventory's
                             order, each object led by the host's and the run's identity:
                             host, run_id, swept_at, tool_version, digest_list_sha256,
                             hostname, machine_id;
    RUN_FOLDER/report.json   one object per host: host, outcome, exit_status, matches,
                             complete, messages (standard-error lines), reason (a host
                             that could not be reached), error (a host that failed before
                             the sweep ended), last_message (a sweep that failed), and the
                             host's identity;
    RUN_FOLDER/run.json      the run's identity, the hosts its results hold and how many
                             of them were complete;

points RUN_FOLDER/../latest at RUN_FOLDER, and prints one line per host.

A host's sweep is complete when it ended with 0 or 1 and lost nothing: where its output
closes with a summary record ("type": "summary") that record's "complete" says so, else a
sweep that wrote no message (no folder or file it could not read) is complete. A sweep that
ran out of time is never complete; what it had found is merged.
"""

import datetime
import json
import os
import secrets
import sys

SUCCESS_STATUSES = (0, 1)
RAN = ("swept", "timed out")


def read_lines(path):
    try:
        with open(path, "rb") as stream:
            return stream.read().decode("utf-8", "surrogateescape").splitlines()
    except FileNotFoundError:
        return []


def text(value):
    """A value the host gave, as text: a compromised host may send anything."""
    return value if isinstance(value, str) else ""


def host_identity(host, run, outcome):
    stamps = outcome.get("stamps") if isinstance(outcome.get("stamps"), dict) else {}
    facts = outcome.get("facts") if isinstance(outcome.get("facts"), dict) else {}
    return {"host": host, "run_id": run.get("run_id", ""),
            "swept_at": text(stamps.get("started")),
            "tool_version": text(stamps.get("version")),
            "digest_list_sha256": run.get("digest_list_sha256", ""),
            "hostname": text(facts.get("hostname")),
            "machine_id": text(facts.get("machine_id"))}


def host_report(run_folder, run, host, outcome, merged):
    state = outcome.get("state", "unreachable")
    identity = host_identity(host, run, outcome)
    report = {"host": host, "outcome": state, "exit_status": None, "matches": None,
              "complete": False, "messages": None}
    if state == "unreachable":
        report["reason"] = text(outcome.get("reason"))
    if state == "failed":
        report["error"] = text(outcome.get("error"))
    for field in ("hostname", "machine_id", "tool_version", "swept_at"):
        report[field] = identity[field]
    stamps = outcome.get("stamps") if isinstance(outcome.get("stamps"), dict) else {}
    report["finished_at"] = text(stamps.get("finished"))
    if state not in RAN:
        return report

    status = outcome.get("rc")
    report["exit_status"] = status
    if state == "timed out":
        report["timeout_seconds"] = outcome.get("timeout_seconds")
    matches = 0
    summary = None
    unreadable = 0
    for line in read_lines(os.path.join(run_folder, "hosts", host + ".jsonl")):
        if not line.strip():
            continue
        try:
            record = json.loads(line)
        except ValueError:
            record = None
        if not isinstance(record, dict):
            unreadable += 1
            continue
        # The run's and host's identity lead each line and cannot be overwritten by it.
        merged.write(json.dumps({**identity, **{key: value for key, value in record.items()
                                                 if key not in identity}},
                                ensure_ascii=False) + "\n")
        if record.get("type") == "summary":
            summary = record
        else:
            matches += 1
    messages = read_lines(os.path.join(run_folder, "hosts", host + ".messages"))
    report["matches"] = matches
    report["messages"] = len(messages)
    if messages and status not in SUCCESS_STATUSES:
        report["last_message"] = messages[-1]
    lost_nothing = summary.get("complete") is True if summary else not messages
    report["complete"] = (state == "swept" and status in SUCCESS_STATUSES and lost_nothing
                          and unreadable == 0)
    if unreadable:
        report["unreadable_lines"] = unreadable
    return report


def describe(report):
    if report["outcome"] == "unreachable":
        reason = f": {report['reason']}" if report.get("reason") else ""
        return f"{report['host']}: unreachable{reason}"
    if report["outcome"] == "failed":
        return f"{report['host']}: failed before the sweep ended: {report['error']}"
    status = report["exit_status"]
    if report["outcome"] == "timed out":
        verdict = f" (timed out after {report.get('timeout_seconds')} s)"
    else:
        verdict = "" if status in SUCCESS_STATUSES else " (failed)"
    if "last_message" in report:
        verdict += ": " + report["last_message"]
    return (f"{report['host']}: {counted(report['matches'], 'match', 'matches')}, "
            f"{'complete' if report['complete'] else 'not complete'}, "
            f"{counted(report['messages'], 'message', 'messages')}, "
            f"exit status {status}{verdict}")


def counted(number, one, many):
    return f"{number} {one if number == 1 else many}"


def write_atomically(path, write):
    """Writes beside PATH under a name no one has used ("x" refuses an existing one), then
    renames it over PATH, so that a reader never sees half a file."""
    temporary = f"{path}.{secrets.token_hex(6)}.part"
    with open(temporary, "x", encoding="utf-8", errors="surrogateescape") as stream:
        write(stream)
    os.replace(temporary, path)


def point_latest_at(run_folder):
    parent, name = os.path.split(os.path.abspath(run_folder))
    latest = os.path.join(parent, "latest")
    if os.path.exists(latest) and not os.path.islink(latest):
        print(f"note: {latest} is not a link; it is left as it is", file=sys.stderr)
        return
    temporary = os.path.join(parent, f".latest.{secrets.token_hex(6)}")
    os.symlink(name, temporary)
    os.replace(temporary, latest)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: merge_sweep.py RUN_FOLDER < INPUT")
    run_folder = sys.argv[1]
    given = json.load(sys.stdin)
    run = given.get("run", {})
    reports = []

    def merge(stream):
        for host, outcome in given.get("hosts", []):
            reports.append(host_report(run_folder, run, host,
                                       outcome if isinstance(outcome, dict) else {}, stream))

    write_atomically(os.path.join(run_folder, "sweep.jsonl"), merge)
    write_atomically(os.path.join(run_folder, "report.json"),
                     lambda stream: json.dump(reports, stream, indent=2))
    record = {**run,
              "merged": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
              "hosts": [report["host"] for report in reports],
              "hosts_complete": sum(1 for report in reports if report["complete"])}
    write_atomically(os.path.join(run_folder, "run.json"),
                     lambda stream: json.dump(record, stream, indent=2))
    point_latest_at(run_folder)
    print(f"run {run.get('run_id', '')}: results of {counted(len(reports), 'host', 'hosts')} "
          f"in {os.path.abspath(run_folder)}")
    for report in reports:
        print(describe(report))


if __name__ == "__main__":
    main()
