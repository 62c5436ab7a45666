#!/usr/bin/python3
"""Sums up a CTest run for scripts/test: a line a test program (its tests, how many failed, the time
they took), then every failed test's output in full, then the count.

Usage: test_summary.py BUILD-DIR REPORT.xml
  REPORT.xml  what ctest --output-junit wrote of the run"""

import collections
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

# Tests that run through an interpreter are grouped by their Python script, or else by the first
# part of their name (scenario.boot), rather than by the interpreter.
INTERPRETERS = {"cmake", "ctest", "python3", "python", "bash", "sh"}


def programs_of(build_dir):
    """Each test's program: the name of the file it runs, or its name's first part."""
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True).stdout
    programs = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or [""]
        program = os.path.basename(command[0])
        scripts = [os.path.basename(part) for part in command[1:] if part.endswith(".py")]
        if program.startswith("python") and scripts:
            program = scripts[0]
        elif program in INTERPRETERS or not program:
            program = test["name"].split(".")[0]
        programs[test["name"]] = program
    return programs


def main():
    build_dir, report = sys.argv[1:3]
    programs = programs_of(build_dir)
    groups = collections.OrderedDict()
    failed = []
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        name = case.get("name")
        program = programs.get(name, name.split(".")[0])
        group = groups.setdefault(program, {"tests": 0, "failed": 0, "seconds": 0.0})
        group["tests"] += 1
        group["seconds"] += float(case.get("time") or 0)
        if case.get("status") not in ("run", "disabled"):
            group["failed"] += 1
            output = case.findtext("system-out") or ""
            failed.append((program, name, case.get("status"), output))
    width = max((len(program) for program in groups), default=0)
    for program, group in sorted(groups.items()):
        verdict = "FAIL" if group["failed"] else "ok  "
        tests = f"{group['tests']} test" + ("" if group["tests"] == 1 else "s")
        counted = f"{group['failed']} of {tests} failed" if group["failed"] else tests
        print(f"{verdict} {program:<{width}}  {counted:>16}  {group['seconds']:7.1f} s")
    for program, name, status, output in failed:
        print(f"\n---- {name} ({program}): {status} ----")
        print(output.rstrip("\n"))
    total = sum(group["tests"] for group in groups.values())
    print(f"\n{total} tests in {len(groups)} programs: {total - len(failed)} passed, "
          f"{len(failed)} failed")


if __name__ == "__main__":
    main()
