"""Every text file of the source holds printable characters, tabs and line
ends only: a control character is most often an escape that a script took
for its own (roff's \\f turned into a form feed, say), and shows up garbled."""
import os
import re
import sys

import source_tree

# The kinds of text the source holds.
TEXT = (".cpp", ".h", ".c", ".py", ".sh", ".md", ".in", ".txt", ".cmake", ".json", ".js",
        ".css", ".svg", ".desktop", ".cfg", ".supp", ".manifest", ".clang-tidy",
        ".clang-format", ".gitignore", ".gitattributes")
NAMES = {"LICENSE", "changelog", "run"}
CONTROL = re.compile(rb"[\x00-\x08\x0b-\x1f\x7f]")


def main(top):
    found = []
    for path in source_tree.files(top):
        name = os.path.basename(path)
        if not (name.endswith(TEXT) or name in NAMES):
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
