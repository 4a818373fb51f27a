#!/usr/bin/env python3
"""Shipped Windows files are stripped, with their debug information beside
them: FILE has no .debug_* section and a .gnu_debuglink naming FILE.debug,
which exists and holds the debug information.

Usage: check_stripped.py OBJDUMP FILE...
"""

import os
import subprocess
import sys


def objdump(tool, *args):
    return subprocess.run([tool] + list(args), stdout=subprocess.PIPE, check=True,
                          universal_newlines=True).stdout


def sections(tool, path):
    names = []
    for line in objdump(tool, "-h", path).splitlines():
        fields = line.split()
        if len(fields) >= 7 and fields[0].isdigit():
            names.append(fields[1])
    return names


def debuglink(tool, path):
    """The file name in the .gnu_debuglink section (objdump -s: hex words)."""
    data = bytearray()
    for line in objdump(tool, "-s", "-j", ".gnu_debuglink", path).splitlines():
        fields = line.split()
        if len(fields) < 2 or not all(c in "0123456789abcdef" for c in fields[0]):
            continue
        for word in fields[1:5]:
            if len(word) % 2 or not all(c in "0123456789abcdef" for c in word):
                break
            data += bytes.fromhex(word)
    return data.split(b"\0", 1)[0].decode()


def main(argv):
    tool, files = argv[1], argv[2:]
    failures = 0
    for path in files:
        names = sections(tool, path)
        problems = ["carries " + n for n in names if n.startswith(".debug_")]
        debug = path + ".debug"
        if ".gnu_debuglink" not in names:
            problems.append("has no .gnu_debuglink")
        elif debuglink(tool, path) != os.path.basename(debug):
            problems.append("links to %r" % debuglink(tool, path))
        if not os.path.exists(debug):
            problems.append("has no " + os.path.basename(debug))
        elif ".debug_info" not in sections(tool, debug):
            problems.append(os.path.basename(debug) + " has no .debug_info")
        for problem in problems:
            print("FAIL: %s %s" % (os.path.basename(path), problem))
        failures += len(problems)
        if os.path.exists(debug):
            print("%s: %d bytes, %s: %d bytes" % (os.path.basename(path), os.path.getsize(path),
                                                 os.path.basename(debug), os.path.getsize(debug)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
