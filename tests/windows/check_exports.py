#!/usr/bin/env python3
"""The export table of a DLL against its .def list and the documented names.

Usage: check_exports.py OBJDUMP CXXFILT DLL DEF [DOCUMENTED]

1. The DLL exports exactly the names of the .def file (objdump -p).
2. Every line of DOCUMENTED (a file of demangled names, one a line, '#'
   comments) is among the demangled exports.
"""

import subprocess
import sys


def def_names(path):
    names, in_exports = [], False
    for line in open(path):
        line = line.split(";", 1)[0].strip()
        if not line:
            continue
        if line.upper() == "EXPORTS":
            in_exports = True
        elif in_exports:
            names.append(line.split()[0].split("=")[0])
    return names


def dll_names(objdump, dll):
    text = subprocess.run([objdump, "-p", dll], stdout=subprocess.PIPE, check=True,
                          universal_newlines=True).stdout
    names, in_table = [], False
    for line in text.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_table = True
        elif in_table:
            if not line.strip():
                break
            names.append(line.split("]", 1)[1].strip())
    return names


def main(argv):
    objdump, cxxfilt, dll, def_file = argv[1:5]
    failures = 0
    listed, exported = set(def_names(def_file)), set(dll_names(objdump, dll))
    for name in sorted(listed - exported):
        print("FAIL: listed but not exported: " + name)
        failures += 1
    for name in sorted(exported - listed):
        print("FAIL: exported but not listed: " + name)
        failures += 1
    if len(argv) > 5:
        # -n: the names carry no extra leading underscore to strip.
        demangled = set(subprocess.run([cxxfilt, "-n"], input="\n".join(sorted(exported)) + "\n",
                                       stdout=subprocess.PIPE, check=True,
                                       universal_newlines=True).stdout.splitlines())
        for line in open(argv[5]):
            line = line.split("#", 1)[0].strip()
            if line and line not in demangled:
                print("FAIL: documented but not exported: " + line)
                failures += 1
    print("%s: %d exports, %d failure(s)" % (dll, len(exported), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
