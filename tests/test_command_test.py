#!/usr/bin/python3
"""orlet-sim test as a CI runs it: a folder of a passing, a failing, a badly written and a hanging
script gives a line each in the folder's order, status 1 and a JUnit report that parses, the hanging
run ended with its device; TAP; a run a profile; shards that together name every case once; saved
pictures updated on purpose; and commands that cannot run refused with status 2 before any does.

Usage: test_command_test.py ORLET-SIM"""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ElementTree

SIM = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/orlet-sim")


def processes_naming(text):
    count = 0
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if text.encode() in (entry / "cmdline").read_bytes():
                    count += 1
            except OSError:
                pass
    return count


class TestCommand(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="orlet-test-command-"))
        self.temporary = self.folder / "tmp"
        self.temporary.mkdir()

    def tearDown(self):
        subprocess.run(["rm", "-rf", str(self.folder)], check=False)

    def sim(self, *arguments, timeout=60):
        environment = dict(os.environ, TMPDIR=str(self.temporary))
        environment.pop("ORLET_UPDATE_PICTURES", None)
        return subprocess.run([SIM, *arguments], cwd=self.folder, env=environment,
                              capture_output=True, text=True, errors="replace", timeout=timeout)

    def scripts(self, name, files):
        suite = self.folder / name
        suite.mkdir()
        for file, text in files.items():
            (suite / file).write_bytes(text)
        return suite

    def test_passing_failing_bad_and_hanging_scripts(self):
        suite = self.scripts("suite", {
            "pass.sim": b"boot\nexpect processes processes.length == 1\n",
            "fail.sim": b"boot\nexpect processes processes.length == 2\n",
            # Markup, a control character and bytes that are no UTF-8, for the report to hold.
            "bad.sim": b"boot\nbogus<&]]>\x01\xff\n",
        })
        # A script that boots and then waits for lines that never come: its run hangs with a
        # device up.
        hang = suite / "hang.sim"
        os.mkfifo(hang)
        writer = os.open(hang, os.O_RDWR)
        os.write(writer, b"boot\n")
        try:
            started = time.monotonic()
            result = self.sim("test", "suite", "--timeout", "1", "--junit", "report.xml", "-j", "4")
            took = time.monotonic() - started
        finally:
            os.close(writer)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 5, result.stdout)
        self.assertRegex(lines[0], r"^FAIL suite/bad\.sim  \d+\.\d\d s  suite/bad\.sim:2: unknown command")
        self.assertRegex(lines[1], r"^FAIL suite/fail\.sim  \d+\.\d\d s  suite/fail\.sim:2: expect failed: "
                                   r"processes\.length is 1 \(wanted == 2\)$")
        self.assertRegex(lines[2], r"^FAIL suite/hang\.sim  \d+\.\d\d s  timed out after 1 s")
        self.assertRegex(lines[3], r"^ok   suite/pass\.sim  \d+\.\d\d s$")
        self.assertEqual(lines[4], "1 passed, 3 failed")
        self.assertLess(took, 30)
        # The hanging run's device is gone, its processes and its temporary folder.
        self.assertEqual(processes_naming(str(self.temporary)), 0)
        self.assertEqual(list(self.temporary.iterdir()), [])

        report = ElementTree.parse(self.folder / "report.xml").getroot()
        suite_element = report.find("testsuite")
        self.assertEqual((suite_element.get("tests"), suite_element.get("failures")), ("4", "3"))
        cases = {case.get("name"): case for case in suite_element.iter("testcase")}
        self.assertEqual(sorted(cases), ["bad.sim", "fail.sim", "hang.sim", "pass.sim"])
        self.assertEqual({case.get("classname") for case in cases.values()}, {"suite"})
        self.assertIsNone(cases["pass.sim"].find("failure"))
        self.assertEqual(cases["hang.sim"].find("failure").get("type"), "timeout")
        failure = cases["fail.sim"].find("failure")
        self.assertEqual(failure.get("message"),
                         "suite/fail.sim:2: expect failed: processes.length is 1 (wanted == 2)")
        self.assertIn("expect failed", cases["fail.sim"].find("system-err").text)
        bad = cases["bad.sim"].find("failure").get("message")
        self.assertIn("bogus<&]]>\ufffd\ufffd", bad)

        tap = self.sim("test", "suite/pass.sim", "suite/fail.sim", "--tap")
        self.assertEqual(tap.returncode, 1)
        self.assertEqual(tap.stdout.splitlines()[:3], ["TAP version 13", "1..2", "ok 1 - suite/pass.sim"])
        self.assertIn("not ok 2 - suite/fail.sim", tap.stdout)
        self.assertIn('  message: "suite/fail.sim:2: expect failed', tap.stdout)
        self.assertTrue(tap.stdout.endswith("# 1 passed, 1 failed\n"))

    def test_profiles_and_shards(self):
        self.scripts("suite", {name: b"boot\nexpect processes processes.length == 1\n"
                               for name in ("a.sim", "b.sim", "c.sim")})
        profiles = [p["name"] for p in json.loads(self.sim("profiles", "--json").stdout)["profiles"]]
        every = self.sim("test", "suite", "--profiles", "all", "--junit", "all.xml",
                         "--contact-sheet", "sheet.png")
        self.assertEqual(every.returncode, 0, every.stdout + every.stderr)
        names = self.case_names("all.xml")
        self.assertEqual(len(names), 3 * len(profiles))
        self.assertEqual(set(names), {(f"suite", f"{script} on {profile}")
                                      for script in ("a.sim", "b.sim", "c.sim") for profile in profiles})
        self.assertEqual((self.folder / "sheet.png").read_bytes()[:8], b"\x89PNG\r\n\x1a\n")

        shards = []
        for index in (1, 2, 3):
            run = self.sim("test", "suite", "--profiles", "iphone5s,iphone7", "--shard", f"{index}/3",
                           "--junit", f"shard{index}.xml")
            self.assertEqual(run.returncode, 0, run.stderr)
            shards.append(self.case_names(f"shard{index}.xml"))
        self.assertEqual([len(shard) for shard in shards], [2, 2, 2])
        together = [name for shard in shards for name in shard]
        self.assertEqual(sorted(together), sorted({("suite", f"{s} on {p}") for s in ("a.sim", "b.sim", "c.sim")
                                                   for p in ("iphone5s", "iphone7")}))

    def case_names(self, report):
        root = ElementTree.parse(self.folder / report).getroot()
        return [(case.get("classname"), case.get("name")) for case in root.iter("testcase")]

    def test_pictures_saved_on_purpose(self):
        self.scripts("suite", {"screen.sim": b"boot\nexpect screen expected/home.png\n"})
        (self.folder / "suite" / "expected").mkdir()
        missing = self.sim("test", "suite")
        self.assertEqual(missing.returncode, 1)
        self.assertIn("there is no saved picture", missing.stdout)
        self.assertTrue((self.folder / "suite/expected/home.actual.png").is_file())
        updated = self.sim("test", "suite", "--update-pictures")
        self.assertEqual(updated.returncode, 0, updated.stdout)
        self.assertTrue((self.folder / "suite/expected/home.png").is_file())
        self.assertFalse((self.folder / "suite/expected/home.actual.png").exists())
        again = self.sim("test", "suite")
        self.assertEqual(again.returncode, 0, again.stdout)
        # Another profile compares with its own saved picture.
        other = self.sim("test", "suite", "--profiles", "iphone7")
        self.assertIn("expected/home.iphone7.png: there is no saved picture", other.stdout)

    def test_commands_that_cannot_run(self):
        self.scripts("suite", {"a.sim": b"boot\n"})
        (self.folder / "empty").mkdir()
        rows = [
            (["--jobs", "0", "suite"], "--jobs takes"),
            (["--shard", "3/2", "suite"], "--shard takes K/N"),
            (["--shard", "0/4", "suite"], "--shard takes K/N"),
            (["--profiles", "iphone8", "suite"], "unknown profile 'iphone8'"),
            (["empty"], "no scripts in empty"),
            (["missing.sim"], "cannot read missing.sim"),
            (["--timeout", "0", "suite"], "--timeout takes"),
            (["--contact-sheet", "sheet.jpg", "suite"], "--contact-sheet writes a PNG file"),
        ]
        for arguments, message in rows:
            with self.subTest(arguments=arguments):
                result = self.sim("test", "--junit", "never.xml", *arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertFalse((self.folder / "never.xml").exists())


if __name__ == "__main__":
    unittest.main(verbosity=1)
