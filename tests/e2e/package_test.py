"""The Debian package: built from this source tree as Debian builds packages
(scripts/package.sh), checked by lintian, unpacked into a temporary folder, and
its console programs run from there."""

import configparser
import gzip
import io
import os
import pwd
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
from xml.etree import ElementTree

import expected_listings
import waiting

PACKAGE_SCRIPT, BUILD_DIR = sys.argv[1], sys.argv[2]
TIMEOUT = 170
PROGRAMS = ("striplist", "patternlist", "stripview", "stripbook")

# The packages that put libSDL-1.2.so.0 on the loader's path: classic SDL 1.2,
# and sdl12-compat's shim, which provides libsdl1.2debian. (libsdl1.2-compat
# alone keeps it in a folder of its own, where the viewers would not find it.)
SDL_ON_THE_LOADER_PATH = {"libsdl1.2debian", "libsdl1.2-compat-shim"}


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Built under a umask other than the usual one, which must not show.
        built = subprocess.run(["bash", PACKAGE_SCRIPT, BUILD_DIR], capture_output=True,
                               text=True, timeout=TIMEOUT, preexec_fn=lambda: os.umask(0o002))
        assert built.returncode == 0, built.stderr[-3000:]
        cls.deb = built.stdout.strip()
        cls.build_log = built.stderr
        cls.work = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.work.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              capture_output=True, text=True, timeout=TIMEOUT).stdout.strip()

    def test_lintian_finds_nothing_at_any_level(self):
        result = subprocess.run(["lintian", "--display-info", "--pedantic", "--display-experimental",
                                 "--fail-on", "error,warning,info,pedantic,experimental",
                                 self.deb], capture_output=True, text=True, timeout=TIMEOUT)
        tags = [line for line in result.stdout.splitlines() if line[1:3] == ": "]
        self.assertEqual(tags, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_programs_manual_pages_and_licence_are_in_the_usual_places(self):
        version = self.field("Version")
        pages = [("man1", program + ".1") for program in PROGRAMS] + [("man7", "strips.7")]
        for program in PROGRAMS:
            self.assertTrue(os.access(os.path.join(self.root, "usr/bin", program), os.X_OK))
        for folder, page in pages:
            with gzip.open(os.path.join(self.root, "usr/share/man", folder, page + ".gz"),
                           "rt") as text:
                heading = text.readline()
            self.assertIn('"strips %s"' % version, heading, page)
        with open(os.path.join(self.root, "usr/share/doc/strips/copyright")) as copyright:
            text = copyright.read()
        self.assertIn("Copyright: 2026 the strips authors", text)
        self.assertIn("License: Expat", text)

    def test_desktop_entries_icon_and_metainfo_are_valid_and_agree(self):
        share = os.path.join(self.root, "usr/share")
        metainfo = os.path.join(share, "metainfo", "org.example.strips.metainfo.xml")
        checked = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                                 capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        component = ElementTree.parse(metainfo).getroot()
        self.assertEqual(component.find("releases/release").get("version"),
                         self.field("Version"))
        self.assertEqual(sorted(b.text for b in component.iterfind("provides/binary")),
                         sorted(PROGRAMS))
        launchables = [launchable.text for launchable in component.iterfind("launchable")]
        self.assertEqual(launchables, ["stripview.desktop", "stripbook.desktop"])
        for name in launchables:
            path = os.path.join(share, "applications", name)
            checked = subprocess.run(["desktop-file-validate", path], capture_output=True,
                                     text=True, timeout=TIMEOUT)
            self.assertEqual((checked.returncode, checked.stdout), (0, ""), name)
            entry = configparser.ConfigParser(interpolation=None)
            entry.optionxform = str
            entry.read(path)
            entry = entry["Desktop Entry"]
            program = name[:-len(".desktop")]
            # The window's class is the program's name: that is how a taskbar
            # finds the entry, and with it the name and the icon.
            self.assertEqual((entry["Exec"], entry["StartupWMClass"], entry["Terminal"]),
                             (program, program, "false"))
            self.assertTrue(os.path.isfile(os.path.join(
                share, "icons/hicolor/scalable/apps", entry["Icon"] + ".svg")), entry["Icon"])

    def test_blhc_finds_every_hardening_flag_on_every_compiler_line(self):
        """blhc reads a log from dpkg-buildpackage's first line on, and with
        --debian it knows that Debian's compilers make PIE by themselves."""
        arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                              text=True, timeout=TIMEOUT).stdout.strip()
        self.assertGreater(self.build_log.count("/usr/bin/c++ "), 10, "no compiler lines")
        with tempfile.NamedTemporaryFile("w", suffix=".log") as log:
            log.write("dpkg-buildpackage: info: source package strips\n" + self.build_log)
            log.flush()
            checked = subprocess.run(["blhc", "--all", "--debian", "--arch", arch, log.name],
                                     capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual((checked.returncode, checked.stdout[:2000]), (0, ""))

    def test_every_sdl_alternative_puts_the_library_on_the_loader_path(self):
        groups = [[alternative.split()[0] for alternative in group.split("|")]
                  for group in self.field("Depends").split(",")]
        self.assertTrue(any(group == ["libc6"] for group in groups), groups)
        sdl_groups = [group for group in groups if any("sdl" in name for name in group)]
        self.assertEqual(len(sdl_groups), 1, groups)
        self.assertLessEqual(set(sdl_groups[0]), SDL_ON_THE_LOADER_PATH, groups)

    def test_members_have_the_usual_owner_and_modes(self):
        tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True,
                             capture_output=True, timeout=TIMEOUT).stdout
        with tarfile.open(fileobj=io.BytesIO(tar)) as members:
            for member in members:
                expected = 0o755 if member.isdir() or "/bin/" in member.name else 0o644
                self.assertEqual((oct(member.mode), member.uid, member.gid),
                                 (oct(expected), 0, 0), member.name)

    def test_installed_size_counts_the_files_and_not_the_build_file_system(self):
        """Each file's size in KiB, rounded up, and 1 KiB for each directory:
        not the size that the build folder's file system gave a directory."""
        tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True,
                             capture_output=True, timeout=TIMEOUT).stdout
        with tarfile.open(fileobj=io.BytesIO(tar)) as members:
            kib = sum(1 if m.isdir() else (m.size + 1023) // 1024 for m in members)
        self.assertEqual(int(self.field("Installed-Size")), kib)

    def test_rebuilt_elsewhere_by_someone_else_later_it_is_the_same_bit_for_bit(self):
        """Another copy of the source and another build folder, a umask, time zone
        and locale of their own, another user where we may change to one, and
        a second later: the same bytes."""
        source = os.path.dirname(os.path.dirname(os.path.abspath(PACKAGE_SCRIPT)))
        with tempfile.TemporaryDirectory() as work:
            os.chmod(work, 0o755)
            copy = os.path.join(work, "another-place", "strips")
            shutil.copytree(source, copy, ignore=shutil.ignore_patterns("build", ".git"))
            output = os.path.join(work, "output")
            os.mkdir(output)
            # The time is the one thing taken as the first build took it: from
            # SOURCE_DATE_EPOCH where the caller set one (dpkg-buildpackage
            # does), otherwise from the change log.
            env = dict(os.environ)
            env.update(TZ="Pacific/Kiritimati", LC_ALL="C.UTF-8", HOME=work)
            user = None
            if os.geteuid() == 0:
                user = pwd.getpwnam("nobody")
                for folder, _, files in os.walk(work):
                    for name in [folder] + [os.path.join(folder, f) for f in files]:
                        os.lchown(name, user.pw_uid, user.pw_gid)

            def as_someone_else():
                os.umask(0o077)
                if user:
                    os.setgid(user.pw_gid)
                    os.setuid(user.pw_uid)

            time.sleep(1.1)
            built = subprocess.run(["bash", os.path.join(copy, "scripts", "package.sh"), output],
                                   capture_output=True, text=True, timeout=TIMEOUT, env=env,
                                   preexec_fn=as_someone_else)
            self.assertEqual(built.returncode, 0, built.stderr[-3000:])
            with open(self.deb, "rb") as first, open(built.stdout.strip(), "rb") as second:
                self.assertTrue(first.read() == second.read(),
                                "the two builds differ: compare them with diffoscope")

    def test_unpacked_listers_print_their_listings(self):
        for program, expected in (("striplist", expected_listings.striplist()),
                                  ("patternlist", expected_listings.patternlist())):
            status, _, _ = waiting.run_listing([os.path.join(self.root, "usr/bin", program)],
                                               expected)
            self.assertEqual(status, 0, program)


if __name__ == "__main__":
    waiting.main()
