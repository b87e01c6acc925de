"""The Debian package: built by CPack from this build, unpacked into a temporary
folder, and its console programs run from there."""

import os
import subprocess
import sys
import tempfile
import unittest

import expected_listings

BUILD_DIR = sys.argv[1]
TIMEOUT = 120


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        subprocess.run(["cpack", "-G", "DEB", "--config",
                        os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", cls.work.name],
                       check=True, capture_output=True, timeout=TIMEOUT)
        debs = [f for f in os.listdir(cls.work.name) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.work.name, debs[0])
        cls.root = os.path.join(cls.work.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout.strip()

    def test_programs_and_manual_pages_are_in_the_usual_places(self):
        for program in ("striplist", "patternlist", "stripview", "stripbook"):
            self.assertTrue(os.access(os.path.join(self.root, "usr/bin", program), os.X_OK))
            self.assertTrue(os.path.isfile(
                os.path.join(self.root, "usr/share/man/man1", program + ".1")))

    def test_dependencies_accept_either_sdl(self):
        depends = [d.strip() for d in self.field("Depends").split(",")]
        self.assertTrue(any(d.startswith("libc6") for d in depends), depends)
        sdl = [d for d in depends if "libsdl1.2" in d]
        self.assertEqual(len(sdl), 1, depends)
        self.assertRegex(sdl[0], r"^libsdl1\.2debian \(>= [0-9.]+\) \| libsdl1\.2-compat$")

    def test_unpacked_listers_print_their_listings(self):
        for program, expected in (("striplist", expected_listings.striplist()),
                                  ("patternlist", expected_listings.patternlist())):
            result = subprocess.run([os.path.join(self.root, "usr/bin", program)],
                                    stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=TIMEOUT)
            self.assertEqual(result.returncode, 0, program)
            self.assertEqual(expected_listings.difference(result.stdout, expected), "", program)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
