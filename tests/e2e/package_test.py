"""The Debian package: built from this source tree as Debian builds packages
(scripts/package.sh), checked by lintian, unpacked into a temporary folder, and
its console programs run from there."""

import os
import subprocess
import sys
import tempfile
import unittest

import expected_listings
import waiting

PACKAGE_SCRIPT, BUILD_DIR = sys.argv[1], sys.argv[2]
TIMEOUT = 170

# The packages that put libSDL-1.2.so.0 on the loader's path: classic SDL 1.2,
# and sdl12-compat's shim, which provides libsdl1.2debian. (libsdl1.2-compat
# alone keeps it in a folder of its own, where the viewers would not find it.)
SDL_ON_THE_LOADER_PATH = {"libsdl1.2debian", "libsdl1.2-compat-shim"}


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        built = subprocess.run(["bash", PACKAGE_SCRIPT, BUILD_DIR], capture_output=True,
                               text=True, timeout=TIMEOUT)
        assert built.returncode == 0, built.stderr[-3000:]
        cls.deb = built.stdout.strip()
        cls.work = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.work.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout.strip()

    def test_lintian_finds_no_error_or_warning(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                                capture_output=True, text=True, timeout=TIMEOUT)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_programs_manual_pages_and_licence_are_in_the_usual_places(self):
        for program in ("striplist", "patternlist", "stripview", "stripbook"):
            self.assertTrue(os.access(os.path.join(self.root, "usr/bin", program), os.X_OK))
            self.assertTrue(os.path.isfile(
                os.path.join(self.root, "usr/share/man/man1", program + ".1.gz")))
        with open(os.path.join(self.root, "usr/share/doc/strips/copyright")) as copyright:
            text = copyright.read()
        self.assertIn("Copyright: 2026 the strips authors", text)
        self.assertIn("License: Expat", text)

    def test_every_sdl_alternative_puts_the_library_on_the_loader_path(self):
        groups = [[alternative.split()[0] for alternative in group.split("|")]
                  for group in self.field("Depends").split(",")]
        self.assertTrue(any(group == ["libc6"] for group in groups), groups)
        sdl_groups = [group for group in groups if any("sdl" in name for name in group)]
        self.assertEqual(len(sdl_groups), 1, groups)
        self.assertLessEqual(set(sdl_groups[0]), SDL_ON_THE_LOADER_PATH, groups)

    def test_unpacked_listers_print_their_listings(self):
        for program, expected in (("striplist", expected_listings.striplist()),
                                  ("patternlist", expected_listings.patternlist())):
            status, _, _ = waiting.run_listing([os.path.join(self.root, "usr/bin", program)],
                                               expected)
            self.assertEqual(status, 0, program)


if __name__ == "__main__":
    waiting.main()
