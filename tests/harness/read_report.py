#!/usr/bin/env python3
"""Reads a test program's GoogleTest XML report for run-test.sh.

Prints one line per skipped test with its reason, marked so that ctest shows the program
as skipped, and exits 1 when the report counts a failure or an error (a program can crash
after writing a report that says so, or write one and still exit 0)."""
import sys
import xml.etree.ElementTree as ElementTree

SKIP_MARK = "run-test.sh: [  SKIPPED ]"  # ctest's SKIP_REGULAR_EXPRESSION (cmake/testing.cmake)


def main(path, program):
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"run-test.sh: {program}'s test report cannot be read: {error}", file=sys.stderr)
        return 1
    failed = int(root.get("failures", "0")) + int(root.get("errors", "0"))
    if failed:
        print(f"run-test.sh: {program}'s report counts {failed} failed test(s)", file=sys.stderr)
        return 1
    for suite in root.iter("testsuite"):
        for case in suite.iter("testcase"):
            skipped = case.find("skipped")
            if case.get("result") == "skipped" or skipped is not None:
                reason = skipped.get("message", "") if skipped is not None else ""
                print(f"{SKIP_MARK} {suite.get('name')}.{case.get('name')}: {reason.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
