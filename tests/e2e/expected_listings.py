"""The two listers' output, built here from the definitions, not from their code."""

import itertools


def listing(rows):
    return "".join("\n%3d : %s" % (number, "".join("%d " % v for v in row))
                   for number, row in enumerate(rows, start=1))


def no_equal_neighbours(row):
    return all(a != b for a, b in zip(row, row[1:]))


def striplist():
    rows = [r for r in itertools.product(range(5), repeat=6) if no_equal_neighbours(r)]
    return (listing(rows) + "\n*** %d " % len(rows)).encode()


def canonical(row):
    """Values numbered in order of first use."""
    seen = []
    for v in row:
        if v not in seen:
            if v != len(seen):
                return False
            seen.append(v)
    return True


def patternlist():
    rows = [r for r in itertools.product(range(4), repeat=6)
            if no_equal_neighbours(r) and canonical(r) and len(set(r)) == 4]
    return listing(rows).encode()


def difference(seen, expected):
    """"" when the two listings are equal; otherwise where they first part, in
    a few words, for a failure message that stays short and quick to make."""
    if seen == expected:
        return ""
    seen_lines, expected_lines = seen.split(b"\n"), expected.split(b"\n")
    for number, (a, b) in enumerate(zip(seen_lines, expected_lines)):
        if a != b:
            return "line %d is %r instead of %r" % (number, a[:100], b[:100])
    if len(seen_lines) > len(expected_lines):
        return "the listing goes on past its last line %d with %r" % (
            len(expected_lines) - 1, seen_lines[len(expected_lines)][:100])
    return "%d lines instead of %d" % (len(seen_lines), len(expected_lines))
