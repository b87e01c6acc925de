"""The release: its version and date the same wherever they are written, and
its source tarball (CPack's) holding the sources only, from which the programs
build and print their listings."""

import email.utils
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
from xml.etree import ElementTree

import expected_listings
import waiting

SOURCE, BUILD, VERSION, GENERATOR, VIEWERS = sys.argv[1:6]
TIMEOUT = 120
METAINFO = "org.example.strips.metainfo.xml"
BUMPED = "9.8.7"  # a version that no file but CMakeLists.txt could know


def last_change(changelog):
    """The version and the date (as YYYY-MM-DD) of a Debian change log's last entry."""
    with open(changelog) as text:
        lines = text.read().splitlines()
    version = re.match(r"^strips \(([^)]+)\) ", lines[0]).group(1)
    trailer = next(line for line in lines if line.startswith(" -- "))
    when = email.utils.parsedate_to_datetime(trailer.split("  ", 1)[1])
    return version, when.date().isoformat()


class ReleaseDetails(unittest.TestCase):
    def test_change_log_and_metainfo_name_the_project_version_and_one_date(self):
        version, date = last_change(os.path.join(SOURCE, "cmake/debian/changelog"))
        # Upstream's part: no epoch, no Debian revision.
        self.assertEqual(re.sub(r"^\d+:|-[^-]*$", "", version), VERSION)
        metainfo = os.path.join(BUILD, METAINFO)
        if os.path.exists(metainfo):  # only with the viewers
            newest = ElementTree.parse(metainfo).getroot().find("releases/release")
            self.assertEqual((newest.get("version"), newest.get("date")), (VERSION, date))

    def test_every_manual_page_names_the_project_version_and_the_other_pages(self):
        check_pages(self, os.path.join(BUILD, "man/pages"), VERSION, VIEWERS == "ON")


def check_pages(test, folder, version, viewers):
    """The configured pages in folder: each names version, and names the viewers'
    pages if and only if the viewers are built."""
    pages = sorted(os.listdir(folder))
    test.assertEqual(pages, sorted(["patternlist.1", "striplist.1", "strips.7"] +
                                   (["stripbook.1", "stripview.1"] if viewers else [])))
    for page in pages:
        with open(os.path.join(folder, page)) as text:
            heading, rest = text.readline(), text.read()
        test.assertRegex(heading, r'^\.TH \S+ \d \S+ "strips %s" ' % re.escape(version), page)
        named = set(re.findall(r"^\.BR (strip\w+|patternlist) \(\d\)", rest, re.M))
        others = {"stripview", "stripbook"} - {page.split(".")[0]}
        test.assertEqual(others <= named, viewers, page)
        if not viewers:
            test.assertNotRegex(rest, "stripview|stripbook", page)


def source_files(source):
    """The project's own files: what git tracks, or, in an unpacked tarball,
    everything but builds and Python's byte code."""
    if os.path.isdir(os.path.join(source, ".git")):
        listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                                capture_output=True, text=True, timeout=TIMEOUT).stdout
        return sorted(f for f in listed.split("\0") if os.path.isfile(os.path.join(source, f)))
    found = []
    for folder, folders, files in os.walk(source):
        folders[:] = [f for f in folders if f not in ("build", "__pycache__") and
                      not os.path.exists(os.path.join(folder, f, "CMakeCache.txt"))]
        found += [os.path.relpath(os.path.join(folder, f), source) for f in files]
    return sorted(found)


class SourceTarball(unittest.TestCase):
    def test_holds_the_sources_only_and_builds_the_programs(self):
        """Made from a copy whose version is bumped in CMakeLists.txt alone, and
        built without the viewers."""
        files = source_files(SOURCE)
        with tempfile.TemporaryDirectory() as work:
            tree = os.path.join(work, "strips")
            for name in files:
                os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
                shutil.copy2(os.path.join(SOURCE, name), os.path.join(tree, name))
            with open(os.path.join(tree, "CMakeLists.txt")) as text:
                project = text.read()
            bumped, count = re.subn(r"(project\(strips VERSION )\S+", r"\g<1>" + BUMPED, project)
            self.assertEqual(count, 1)
            with open(os.path.join(tree, "CMakeLists.txt"), "w") as text:
                text.write(bumped)
            # What a working checkout also holds: builds in build/ and beside
            # it, what the scripts unpack into build/, and Python's byte code.
            for clutter in ("build/ci/CMakeCache.txt", "build/ci/viewers/stripview",
                            "build/sdl12-compat/unpacked/usr/include/SDL/SDL.h",
                            "mine/CMakeCache.txt", "mine/core/libstrip.a",
                            "tests/e2e/__pycache__/waiting.cpython-311.pyc"):
                os.makedirs(os.path.dirname(os.path.join(tree, clutter)), exist_ok=True)
                with open(os.path.join(tree, clutter), "w") as out:
                    out.write("left behind\n")
            release = os.path.join(tree, "release")
            self.run_tool(["cmake", "-S", tree, "-B", release, "-G", GENERATOR,
                           "-DBUILD_TESTING=OFF", "-DSTRIPS_VIEWERS=OFF"])
            self.run_tool(["cpack", "--config", "CPackSourceConfig.cmake"], cwd=release)
            prefix = "strips-%s/" % BUMPED
            with tarfile.open(os.path.join(release, prefix[:-1] + ".tar.gz")) as tarball:
                members = sorted(m.name for m in tarball.getmembers() if not m.isdir())
                self.assertEqual(members, [prefix + name for name in files])
            unpacked = os.path.join(work, "unpacked")
            os.mkdir(unpacked)
            self.run_tool(["tar", "-xzf", os.path.join(release, prefix[:-1] + ".tar.gz")],
                          cwd=unpacked)

            unpacked = os.path.join(unpacked, prefix)
            built = os.path.join(work, "built")
            self.run_tool(["cmake", "-S", unpacked, "-B", built, "-G", GENERATOR,
                           "-DBUILD_TESTING=OFF", "-DSTRIPS_VIEWERS=OFF"])
            self.run_tool(["cmake", "--build", built])
            check_pages(self, os.path.join(built, "man/pages"), BUMPED, viewers=False)
            for program, expected in (("striplist", expected_listings.striplist()),
                                      ("patternlist", expected_listings.patternlist())):
                status, _, _ = waiting.run_listing(
                    [os.path.join(built, "listers", program)], expected)
                self.assertEqual(status, 0, program)

    def run_tool(self, command, cwd=None):
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True,
                              timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0, " ".join(command) + "\n" + done.stdout[-2000:] +
                         done.stderr[-2000:])


if __name__ == "__main__":
    waiting.main()
