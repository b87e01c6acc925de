"""The package as a Debian maintainer builds it (scripts/maintainer-build.sh):
dh_auto_test ran the whole suite with no display and it passed, the compiler
lines in the log carry every hardening flag (blhc), and lintian finds nothing
at any level."""

import glob
import os
import re
import subprocess
import sys
import unittest

import waiting

FOLDER = sys.argv[1]
TIMEOUT = 170
# Tests that need a display (or build the package again) and once could not
# pass in a build chroot.
DISPLAY_AND_PACKAGE_TESTS = {"viewers_x", "viewers_broken_starts", "viewers_window_managers",
                             "viewers_wayland", "debian_package", "release"}
# The scratch packaging's first upload closes no bug (a real one would close its ITP).
LINTIAN_SUPPRESSED = "initial-upload-closes-no-bugs"


class MaintainerBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.log = os.path.join(FOLDER, "build.log")
        with open(cls.log, errors="replace") as text:
            cls.text = text.read()

    def test_the_build_had_no_display(self):
        with open(os.path.join(FOLDER, "environment")) as text:
            names = {line.split("=", 1)[0] for line in text.read().splitlines()}
        self.assertEqual(names & {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"}, set())
        self.assertIn("HOME", names)

    def test_dh_auto_test_ran_the_whole_suite_and_it_passed(self):
        tests = self.text[self.text.index("dh_auto_test"):]
        total = re.search(r"^100% tests passed, 0 tests failed out of (\d+)$", tests, re.M)
        self.assertIsNotNone(total, "the suite did not pass: %s" % self.log)
        passed = re.findall(r"^\s*\d+/\d+ Test +#\d+: (\S+) \.+ +Passed", tests, re.M)
        self.assertEqual(len(passed), int(total.group(1)))
        self.assertLessEqual(DISPLAY_AND_PACKAGE_TESTS, set(passed))

    def test_blhc_finds_every_hardening_flag_on_every_compiler_line(self):
        self.assertGreater(self.text.count("/usr/bin/c++ "), 10, "no compiler lines in the log")
        checked = subprocess.run(["blhc", "--all", "--debian", self.log], capture_output=True, text=True,
                                 timeout=TIMEOUT)
        self.assertEqual((checked.returncode, checked.stdout), (0, ""))

    def test_lintian_finds_nothing_at_any_level(self):
        changes = glob.glob(os.path.join(FOLDER, "strips_*.changes"))
        self.assertEqual(len(changes), 1, changes)
        result = subprocess.run(["lintian", "--display-info", "--pedantic", "--display-experimental",
                                 "--suppress-tags", LINTIAN_SUPPRESSED,
                                 "--fail-on", "error,warning,info,pedantic,experimental",
                                 changes[0]], capture_output=True, text=True, timeout=TIMEOUT)
        tags = [line for line in result.stdout.splitlines() if line[1:3] == ": "]
        self.assertEqual(tags, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    waiting.main()
