"""The files of the source tree: not its build trees (wherever a packager puts
them, known by their CMakeCache.txt), version control or Python's byte code."""
import os

SKIPPED = {".git", "__pycache__", "build"}


def files(top):
    """Each file's path below top, in name order, but for links."""
    for folder, folders, names in os.walk(top):
        if "CMakeCache.txt" in names:
            folders[:] = []
            continue
        folders[:] = sorted(f for f in folders if f not in SKIPPED)
        for name in sorted(names):
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                yield path
