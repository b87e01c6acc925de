"""Every text file of the source holds printable characters, tabs and line
ends only: a control character is most often an escape that a script took
for its own (roff's \\f turned into a form feed, say), and shows up garbled."""
import os
import re
import sys

# The kinds of text the source holds; build trees (wherever a packager puts
# them) and version control are not the source.
TEXT = (".cpp", ".h", ".c", ".py", ".sh", ".md", ".in", ".txt", ".cmake", ".json", ".js",
        ".css", ".svg", ".desktop", ".cfg", ".supp", ".manifest", ".clang-tidy",
        ".clang-format", ".gitignore", ".gitattributes")
NAMES = {"LICENSE", "changelog", "run"}
SKIPPED = {".git", "__pycache__", "build"}
CONTROL = re.compile(rb"[\x00-\x08\x0b-\x1f\x7f]")


def main(top):
    found = []
    for folder, folders, files in os.walk(top):
        if "CMakeCache.txt" in files:
            folders[:] = []
            continue
        folders[:] = sorted(f for f in folders if f not in SKIPPED)
        for name in sorted(files):
            path = os.path.join(folder, name)
            if not (name.endswith(TEXT) or name in NAMES) or os.path.islink(path):
                continue
            with open(path, "rb") as text:
                for number, line in enumerate(text, start=1):
                    match = CONTROL.search(line)
                    if match:
                        found.append("%s:%d: control character %r" % (
                            os.path.relpath(path, top), number, match[0]))
    print("\n".join(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
