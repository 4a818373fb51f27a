#!/usr/bin/env python3
"""Writes one language's messages as a gettext catalogue source (.po).

Usage: messages_po.py TAG OUT.po

The message ids are the symbolic names; the texts are the UTF-8 sources. The
benchmarks compile it with msgfmt to compare the lookup with GNU gettext.
"""

import sys

import zebmsg


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    tag, out = argv[1], argv[2]
    lines = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', ""]
    for _, _, name, text in zebmsg.read_language(tag):
        lines += ["msgid " + quoted(name), "msgstr " + quoted(text), ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv)
