"""The Windows zip (scripts/windows.sh) as Windows and its tools see it: text
files with CR LF line ends, programs that export nothing and carry a version
resource and a manifest, every time in it the change log's, and the same bytes
from a second build made elsewhere, later."""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

import waiting

WINDOWS_BUILD, SOURCE = sys.argv[1], sys.argv[2]
TIMEOUT = 170
PROGRAMS = ("patternlist", "stripbook", "striplist", "stripview")
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def change_log_time():
    return int(subprocess.run(
        ["dpkg-parsechangelog", "-l", os.path.join(SOURCE, "cmake/debian/changelog"),
         "-STimestamp"], check=True, capture_output=True, text=True).stdout)


def pe_header(exe):
    """The link time and the export table's size, from the PE headers."""
    header = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[header:header + 4] == b"PE\0\0"
    stamp = struct.unpack_from("<I", exe, header + 8)[0]
    optional = header + 24
    directories = optional + (112 if struct.unpack_from("<H", exe, optional)[0] == 0x20B else 96)
    return stamp, struct.unpack_from("<I", exe, directories + 4)[0]


def resource(path, kind):
    return subprocess.run(["wrestool", "-x", "--raw", "--type=%d" % kind, path],
                          check=True, capture_output=True, timeout=TIMEOUT).stdout


def version_strings(raw):
    """The keys and values of a version resource's string table: each a
    NUL-ended UTF-16 string, apart from the lengths and types between them,
    which read as control or single characters."""
    words = [w for w in re.split("[\0-\x1f]+", raw.decode("utf-16-le", "replace"))
             if len(w) > 1]
    return {key: value for key, value in zip(words, words[1:])}


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        (cls.path,) = glob.glob(os.path.join(WINDOWS_BUILD, "strips-*-win64.zip"))
        cls.folder = os.path.basename(cls.path)[:-len(".zip")] + "/"
        cls.version = cls.folder.split("-")[1]
        with zipfile.ZipFile(cls.path) as packed:
            cls.entries = packed.infolist()
            cls.contents = {i.filename[len(cls.folder):]: packed.read(i) for i in cls.entries}

    def test_entries_in_a_fixed_order_and_every_time_the_change_logs_in_utc(self):
        names = [entry.filename for entry in self.entries]
        self.assertEqual(names, sorted(names))
        self.assertEqual(sorted(self.contents), sorted(
            ["LICENSE.txt", "README.txt"] + [p + ".exe" for p in PROGRAMS]))
        when = change_log_time()
        for entry in self.entries:
            self.assertEqual(entry.date_time, time.gmtime(when)[:6], entry.filename)
        for program in PROGRAMS:
            self.assertEqual(pe_header(self.contents[program + ".exe"])[0], when, program)

    def test_text_files_end_their_lines_with_cr_lf(self):
        for name, source in (("LICENSE.txt", "LICENSE"), ("README.txt", "docs/windows/README.txt")):
            with open(os.path.join(SOURCE, source), "rb") as text:
                self.assertEqual(self.contents[name], text.read().replace(b"\n", b"\r\n"), name)

    def test_programs_export_nothing_and_carry_their_version_and_manifest(self):
        with tempfile.TemporaryDirectory() as work:
            for program in PROGRAMS:
                with self.subTest(program=program):
                    exe = self.contents[program + ".exe"]
                    self.assertEqual(pe_header(exe)[1], 0, "an export table")
                    path = os.path.join(work, program + ".exe")
                    with open(path, "wb") as copy:
                        copy.write(exe)
                    strings = version_strings(resource(path, 16))
                    self.assertEqual(strings.get("FileVersion"), self.version)
                    self.assertEqual(strings.get("ProductVersion"), self.version)
                    self.assertEqual(strings.get("OriginalFilename"), program + ".exe")
                    self.assertTrue(strings.get("FileDescription"))
                    manifest = ElementTree.fromstring(resource(path, 24))
                    self.assertEqual(manifest.find(".//" + SETTINGS_2005 + "dpiAware").text,
                                     "true/pm")
                    self.assertEqual(manifest.find(".//" + SETTINGS_2016 + "dpiAwareness").text,
                                     "PerMonitorV2, PerMonitor")

    def test_built_again_elsewhere_later_it_is_the_same_zip(self):
        """From a copy of the source in another place, under another umask, time
        zone and locale, a second later; SDL's build is taken over, not redone."""
        sdl = os.path.join(os.path.dirname(os.path.abspath(WINDOWS_BUILD)), "windows-sdl",
                           "install")
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, "another-place", "strips")
            shutil.copytree(SOURCE, copy, ignore=shutil.ignore_patterns("build", ".git"))
            shutil.copytree(sdl, os.path.join(copy, "build", "windows-sdl", "install"),
                            symlinks=True)
            env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
            env.update(TZ="Pacific/Kiritimati", LC_ALL="C.UTF-8")
            time.sleep(1.1)
            built = subprocess.run(["bash", os.path.join(copy, "scripts", "windows.sh")],
                                   capture_output=True, text=True, timeout=TIMEOUT, env=env,
                                   preexec_fn=lambda: os.umask(0o077))
            self.assertEqual(built.returncode, 0, built.stderr[-3000:])
            with open(self.path, "rb") as first, \
                    open(os.path.join(copy, built.stdout.split()[-1]), "rb") as second:
                self.assertTrue(first.read() == second.read(), "the two zips differ")


if __name__ == "__main__":
    waiting.main()
