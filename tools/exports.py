#!/usr/bin/env python3
"""A library's export list: the linker inputs made from it, and the check of
a built library's export table against it.

    exports.py def PLATFORM LIBRARY LIST OUT       the Windows .def file
    exports.py version-script PLATFORM LIST OUT    the Linux version script
    exports.py check PLATFORM LIST BINARY TOOL     the export table of BINARY
                                                   (TOOL: objdump for a DLL,
                                                   nm for a shared object)

PLATFORM is windows32, windows64 or linux. The list holds one symbol a line
with its attributes (DATA, @N, PRIVATE, windows); '#' starts a comment. The
mangled names may use {ZEB_ULONG} for the mangled ZEB_ULONG.
"""

import re
import subprocess
import sys

PLATFORMS = ("windows32", "windows64", "linux")

# ZEB_ULONG is unsigned long on Windows (32 bits in both widths) and uint32_t
# on Linux, where long has 64 bits.
MANGLED_TYPES = {
    "windows32": {"ZEB_ULONG": "m"},
    "windows64": {"ZEB_ULONG": "m"},
    "linux": {"ZEB_ULONG": "j"},
}


class Export:
    def __init__(self, name, data, stdcall_bytes, private):
        self.name = name
        self.data = data
        self.stdcall_bytes = stdcall_bytes
        self.private = private


def read_list(path, platform):
    """The exports of the list at `path` that `platform` has, in list order."""
    if platform not in PLATFORMS:
        raise SystemExit("unknown platform %r (one of %s)" % (platform, ", ".join(PLATFORMS)))
    exports, seen = [], set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            where = "%s:%d" % (path, number)
            try:
                name = fields[0].format(**MANGLED_TYPES[platform])
            except (KeyError, IndexError, ValueError):
                raise SystemExit("%s: unknown placeholder in %s" % (where, fields[0]))
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                raise SystemExit("%s: not a symbol name: %s" % (where, name))
            data = private = windows_only = False
            stdcall_bytes = None
            for attribute in fields[1:]:
                if attribute == "DATA":
                    data = True
                elif attribute == "PRIVATE":
                    private = True
                elif attribute == "windows":
                    windows_only = True
                elif re.fullmatch(r"@[0-9]+", attribute):
                    stdcall_bytes = int(attribute[1:])
                else:
                    raise SystemExit("%s: unknown attribute %s" % (where, attribute))
            if data and stdcall_bytes is not None:
                raise SystemExit("%s: an object has no calling convention: %s" % (where, name))
            if name in seen:
                raise SystemExit("%s: listed twice: %s" % (where, name))
            seen.add(name)
            if windows_only and platform == "linux":
                continue
            exports.append(Export(name, data, stdcall_bytes, private))
    return exports


def def_file(library, exports, platform):
    lines = ["; Generated from the library's export list; do not edit.",
             "LIBRARY %s" % library, "EXPORTS"]
    for e in exports:
        entry = e.name
        # Only 32-bit Windows decorates __stdcall names (name@bytes); the
        # export keeps the plain name.
        if platform == "windows32" and e.stdcall_bytes is not None:
            entry = "%s = %s@%d" % (e.name, e.name, e.stdcall_bytes)
        if e.data:
            entry += " DATA"
        if e.private:
            entry += " PRIVATE"
        lines.append("    " + entry)
    return "\n".join(lines) + "\n"


def version_script(exports):
    lines = ["/* Generated from the library's export list; do not edit. */", "{"]
    if exports:
        lines.append("  global:")
        lines += ["    %s;" % e.name for e in exports]
    lines += ["  local: *;", "};"]
    return "\n".join(lines) + "\n"


def pe_exports(objdump, binary):
    text = subprocess.run([objdump, "-p", binary], stdout=subprocess.PIPE, check=True,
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


def elf_exports(nm, binary):
    text = subprocess.run([nm, "-D", "--defined-only", binary], stdout=subprocess.PIPE,
                          check=True, universal_newlines=True).stdout
    # "ADDRESS TYPE NAME"; a versioned name carries @VERSION or @@VERSION.
    return [line.split()[-1].split("@", 1)[0] for line in text.splitlines() if line.strip()]


def check(platform, list_path, binary, tool):
    listed = [e.name for e in read_list(list_path, platform)]
    if platform == "linux":
        exported = elf_exports(tool, binary)
    else:
        exported = pe_exports(tool, binary)
    failures = ["listed but not exported: " + n for n in sorted(set(listed) - set(exported))]
    failures += ["exported but not listed: " + n for n in sorted(set(exported) - set(listed))]
    for failure in failures:
        print("FAIL: " + failure)
    print("%s: %d exports, %d listed, %d failure(s)" % (binary, len(set(exported)), len(listed),
                                                         len(failures)))
    return 1 if failures else 0


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) == 6 and argv[1] == "def":
        platform, library, list_path, out = argv[2:]
        if platform == "linux":
            raise SystemExit("a .def file is for Windows")
        write(out, def_file(library, read_list(list_path, platform), platform))
        return 0
    if len(argv) == 5 and argv[1] == "version-script":
        platform, list_path, out = argv[2:]
        write(out, version_script(read_list(list_path, platform)))
        return 0
    if len(argv) == 6 and argv[1] == "check":
        return check(*argv[2:])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
