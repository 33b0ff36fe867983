#!/usr/bin/env python3
"""Each mapped folder's README.md names every file of the folder.

Usage: maps_test.py <repository root> <folder>...

A file is every regular file directly in the folder but README.md and
CMakeLists.txt (sub-folders such as testdata/ hold data, not sources). A README
names a file in a `code span`, by its exact name or by a pattern of one of the
forms `stem.*`, `stem_*` or `stem*`, where stem is the name of a file of the
folder up to its extension; nothing broader (`*.cpp`, `*_test.cpp`) counts.

The map must also not name what is gone: a span that looks like a file of the
folder (an extension its files have) must be one, a pattern must match a file,
and a span with a path (`tools/run.sh`) must exist from the repository root.

Before the real folders, the rules are run over made-up folders whose outcome
is known, so that a checker that passes everything fails the test.
"""
import fnmatch
import os
import re
import sys
import tempfile

SPAN = re.compile(r"`([^`\n]+)`")
NAME = re.compile(r"^[\w+-][\w.+-]*\.\w+$")
PATTERN = re.compile(r"^([\w+-][\w.+-]*?)(\.\*|_\*|\*)$")
PATH = re.compile(r"^[\w.+-]+(/[\w.+-]+)+$")
NOT_SOURCES = {"README.md", "CMakeLists.txt"}


def folder_files(folder):
    return sorted(
        f
        for f in os.listdir(folder)
        if not f.startswith(".") and f not in NOT_SOURCES and os.path.isfile(os.path.join(folder, f))
    )


def stem(name):
    return name.rsplit(".", 1)[0]


def check(root, folder):
    """The problems of one folder's map, each a line naming the file."""
    path = os.path.join(root, folder)
    readme = os.path.join(folder, "README.md")
    if not os.path.isfile(os.path.join(root, readme)):
        return ["%s has no map: %s is missing" % (folder, readme)]
    with open(os.path.join(root, readme), encoding="utf-8") as f:
        spans = SPAN.findall(f.read())
    files = folder_files(path)
    stems = {stem(f) for f in files}
    extensions = {f.rsplit(".", 1)[1] for f in files if "." in f}
    names, patterns, problems = set(), set(), []
    for span in spans:
        span = span.strip()
        pattern = PATTERN.match(span)
        if pattern:
            if pattern.group(1) not in stems:
                problems.append("%s: `%s` starts with no file's name" % (readme, span))
            elif not any(fnmatch.fnmatchcase(f, span) for f in files):
                problems.append("%s: `%s` matches no file" % (readme, span))
            patterns.add(span)
        elif "*" in span and NAME.match(span.replace("*", "x")):
            problems.append("%s: `%s` is broader than one file's name" % (readme, span))
        elif PATH.match(span):
            if "." in span.rsplit("/", 1)[1] and not os.path.exists(os.path.join(root, span)):
                problems.append("%s: `%s` does not exist" % (readme, span))
        elif NAME.match(span):
            if span.rsplit(".", 1)[1] in extensions and span not in files:
                problems.append("%s: `%s` is no file of %s/" % (readme, span, folder))
            names.add(span)
    for f in files:
        if f not in names and not any(fnmatch.fnmatchcase(f, p) for p in patterns):
            problems.append("%s/%s is not named in %s" % (folder, f, readme))
    return problems


# Made-up folders: the files, the README's text, and the problems expected
# (each a part of one problem's line, in order).
CASES = [
    ("every file named", ["a.h", "a.cpp", "b.py"], "`a.h`, `a.cpp` and `b.py`", []),
    (
        "a file left out",
        ["a.h", "a.cpp", "b.py"],
        "`a.h` and `b.py`",
        ["m/a.cpp is not named"],
    ),
    (
        "stem.* leaves the test out",
        ["a.h", "a.cpp", "a_test.cpp"],
        "`a.*`",
        ["m/a_test.cpp is not named"],
    ),
    ("stem_* and stem* take the rest", ["a.h", "a_x.cpp", "ab.cpp"], "`a.h`, `a_*`, `a*`", []),
    (
        "a name that is gone",
        ["a.h"],
        "`a.h`, `gone.h`, the `x.dll` and `config.ini`",
        ["`gone.h` is no file"],
    ),
    (
        "patterns broader than a name",
        ["a.h", "a_test.cpp"],
        "`a.h`, `*_test.cpp`",
        ["`*_test.cpp` is broader", "m/a_test.cpp is not named"],
    ),
    (
        "a pattern over nothing",
        ["a.h"],
        "`a.h`, `old.*`, `a_*`",
        ["`old.*` starts with no file", "`a_*` matches no file"],
    ),
    ("a path that is gone", ["a.h"], "`a.h`, `m/a.h`, `m/none.cpp`, `m/`", ["`m/none.cpp` does"]),
    ("no map", ["a.h"], None, ["m has no map"]),
]


def self_test():
    failures = []
    for title, files, readme, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, "m")
            os.mkdir(folder)
            os.mkdir(os.path.join(folder, "testdata"))
            for f in files + ["CMakeLists.txt", ".hidden"]:
                open(os.path.join(folder, f), "w").close()
            if readme is not None:
                with open(os.path.join(folder, "README.md"), "w") as f:
                    f.write(readme + "\n")
            got = check(root, "m")
        if len(got) != len(expected) or any(e not in g for e, g in zip(expected, got)):
            failures.append("checker, %s: expected %s, got %s" % (title, expected, got))
    return failures


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = argv[1]
    problems = self_test()
    for folder in argv[2:]:
        problems += check(root, folder)
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    if not problems:
        print("every file of %s is on its map" % ", ".join(argv[2:]))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
