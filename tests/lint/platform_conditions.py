"""Only a platform's own files ask which platform they are built for: a file
in a folder named for a platform, or whose name ends with one. Everywhere
else the build chooses the files, and a condition on the platform there is
one more platform mended into shared code."""
import os
import re
import sys

import source_tree

PLATFORMS = {"linux", "posix", "unix", "x11", "wayland", "windows", "web"}
SOURCES = (".cpp", ".h", ".c")
# The compilers' and C libraries' own names for the platform.
CONDITION = re.compile(
    r"^\s*#\s*(?:if|ifdef|ifndef|elif|elifdef|elifndef)\b.*\b("
    r"_WIN32|_WIN64|__CYGWIN__|__MINGW32__|__MINGW64__|_MSC_VER|__EMSCRIPTEN__|__APPLE__|"
    r"__MACH__|__linux__|__linux|__gnu_linux__|__unix__|__unix|__GLIBC__|__FreeBSD__|"
    r"__ANDROID__)\b")


def platform_file(relative):
    parts = relative.split(os.sep)
    stem = os.path.splitext(parts[-1])[0]
    return any(part in PLATFORMS for part in parts[:-1]) or any(
        stem.endswith("_" + platform) for platform in PLATFORMS)


def main(top):
    found = []
    for path in source_tree.files(top):
        relative = os.path.relpath(path, top)
        if not path.endswith(SOURCES) or platform_file(relative):
            continue
        with open(path, encoding="utf-8") as source:
            for number, line in enumerate(source, start=1):
                match = CONDITION.search(line)
                if match:
                    found.append("%s:%d: %s outside the platform's own files" % (
                        relative, number, match[1]))
    print("\n".join(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
