#!/usr/bin/env python3
"""Merges the hosts' sweep output into one JSON Lines file and reports each host.

    merge_sweep.py RESULTS < OUTCOMES

OUTCOMES is [[host, outcome], ...] in the inventory's order, each outcome as the role left
it: {"state": "swept", "rc": N}, {"state": "unreachable"} or {"state": "failed",
"error": TEXT}. RESULTS/hosts/HOST.jsonl and HOST.messages are the command line's standard
output and standard error fetched from each swept host. Writes

    RESULTS/sweep.jsonl   every line of every host's output, hosts in the inventory's
                          order, each object with "host" put first;
    RESULTS/report.json   one object per host: host, outcome, exit_status, matches,
                          complete, messages (standard-error lines), error
                          (a host that failed before the sweep ended) and
                          last_message (a sweep that failed);

and prints one line per host.

A host's sweep is complete when it ended with 0 or 1 and lost nothing: where its output
closes with a summary record ("type": "summary") that record's "complete" says so, else a
sweep that wrote no message (no folder or file it could not read) is complete.
"""

import json
import os
import sys

SUCCESS_STATUSES = (0, 1)


def read_lines(path):
    try:
        with open(path, "rb") as stream:
            return stream.read().decode("utf-8", "surrogateescape").splitlines()
    except FileNotFoundError:
        return []


def host_report(results, host, outcome, merged):
    state = outcome.get("state", "unreachable")
    report = {"host": host, "outcome": state, "exit_status": None, "matches": None,
              "complete": False, "messages": None}
    if state == "failed":
        report["error"] = outcome.get("error", "")
    if state != "swept":
        return report

    status = outcome.get("rc")
    report["exit_status"] = status
    matches = 0
    summary = None
    unreadable = 0
    for line in read_lines(os.path.join(results, "hosts", host + ".jsonl")):
        if not line.strip():
            continue
        try:
            record = json.loads(line)
        except ValueError:
            record = None
        if not isinstance(record, dict):
            unreadable += 1
            continue
        merged.write(json.dumps({"host": host, **record}, ensure_ascii=False) + "\n")
        if record.get("type") == "summary":
            summary = record
        else:
            matches += 1
    messages = read_lines(os.path.join(results, "hosts", host + ".messages"))
    report["matches"] = matches
    report["messages"] = len(messages)
    if messages and status not in SUCCESS_STATUSES:
        report["last_message"] = messages[-1]
    lost_nothing = summary.get("complete") is True if summary else not messages
    report["complete"] = status in SUCCESS_STATUSES and lost_nothing and unreadable == 0
    if unreadable:
        report["unreadable_lines"] = unreadable
    return report


def describe(report):
    if report["outcome"] == "unreachable":
        return f"{report['host']}: unreachable"
    if report["outcome"] == "failed":
        return f"{report['host']}: failed before the sweep ended: {report['error']}"
    status = report["exit_status"]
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
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8", errors="surrogateescape") as stream:
        write(stream)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: merge_sweep.py RESULTS < OUTCOMES")
    results = sys.argv[1]
    outcomes = json.load(sys.stdin)
    reports = []

    def merge(stream):
        for host, outcome in outcomes:
            reports.append(host_report(results, host, outcome or {}, stream))

    write_atomically(os.path.join(results, "sweep.jsonl"), merge)
    write_atomically(os.path.join(results, "report.json"),
                     lambda stream: json.dump(reports, stream, indent=2))
    for report in reports:
        print(describe(report))


if __name__ == "__main__":
    main()
