#!/usr/bin/env python3
"""Turns a hyphenation dictionary of the kind Debian's hyphen-* packages install (a charset
line, LEFTHYPHENMIN / RIGHTHYPHENMIN lines, then one pattern per line) into the program's
pattern resource: the two minimums as numbers, then the patterns, all in UTF-8.

usage: gen_hyphen_patterns.py SOURCE.dic OUTPUT
"""

import os
import sys
import tempfile

# Minimums used when the dictionary names none, as the dictionaries' own readers assume.
DEFAULT_MINIMUM = 2

SKIPPED_KEYWORDS = ("COMPOUNDLEFTHYPHENMIN", "COMPOUNDRIGHTHYPHENMIN", "NOHYPHEN")


def convert(source):
    with open(source, "rb") as stream:
        charset = stream.readline().decode("ascii").strip()
        if charset.lower() == "microsoft-cp1251":
            charset = "cp1251"
        lines = stream.read().decode(charset).splitlines()

    left = right = DEFAULT_MINIMUM
    patterns = []
    for line in lines:
        line = line.strip()
        if not line or line.startswith(("%", "#")):
            continue
        words = line.split()
        if words[0] == "LEFTHYPHENMIN":
            left = int(words[1])
        elif words[0] == "RIGHTHYPHENMIN":
            right = int(words[1])
        elif words[0] == "NEXTLEVEL":
            # In a two-level dictionary the first level only marks the joints of compound
            # words; the patterns that divide a word come after NEXTLEVEL, and one level is
            # all the resource can hold.
            patterns = []
        elif words[0] in SKIPPED_KEYWORDS:
            continue
        else:
            patterns.extend(words)
    return "%d %d\n%s\n" % (left, right, "\n".join(patterns))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    text = convert(argv[1])
    target = os.path.abspath(argv[2])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # Written beside the target and renamed, so a failed run never leaves half a resource.
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(target), prefix=".en.")
    try:
        # mkstemp makes the file private; the resource is read by every user of the program.
        os.fchmod(fd, 0o644)
        with os.fdopen(fd, "wb") as out:
            out.write(text.encode("utf-8"))
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
