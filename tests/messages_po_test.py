#!/usr/bin/env python3
"""The translators' round trip: PO export, msgfmt, import into the sources.

Usage: messages_po_test.py MSGFMT MSGCAT

Each case imports into a copy of the message sources, never into the tree.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(os.path.dirname(HERE), "tools")
sys.path.insert(0, TOOLS)
import zebmsg  # noqa: E402

TOOL = os.path.join(TOOLS, "messages_po.py")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(*args):
    return subprocess.run([sys.executable, TOOL, *args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, encoding="utf-8")


def snapshot(data_dir):
    out = {}
    for name in sorted(os.listdir(data_dir)):
        with open(os.path.join(data_dir, name), "rb") as f:
            out[name] = f.read()
    return out


def changed_lines(before, after):
    """[(file, old line, new line)] between two snapshots of the same files."""
    out = []
    for name in before:
        old, new = before[name].split(b"\n"), after[name].split(b"\n")
        if len(old) != len(new):
            out.append((name, b"<%d lines>" % len(old), b"<%d lines>" % len(new)))
            continue
        out += [(name, a, b) for a, b in zip(old, new) if a != b]
    return out


def edit(po_text, code, text=None, msgid=None, flag=None, drop=False):
    """The PO text with the entry of `code` changed."""
    lines = po_text.split("\n")
    at = lines.index('msgctxt "%08X"' % code)
    if drop:
        start = at
        while lines[start - 1].startswith("#"):
            start -= 1
        return "\n".join(lines[:start] + lines[at + 4:])
    if text is not None:
        assert lines[at + 2].startswith("msgstr ")
        lines[at + 2] = 'msgstr "%s"' % text
    if msgid is not None:
        lines[at + 1] = 'msgid "%s"' % msgid
    if flag is not None:
        lines.insert(at, "#, " + flag)
    return "\n".join(lines)


def main(argv):
    msgfmt, msgcat = argv[1], argv[2]
    work = tempfile.mkdtemp(prefix="zeb-po-")
    try:
        data = os.path.join(work, "data")
        shutil.copytree(zebmsg.DATA_DIR, data)
        pristine = snapshot(data)
        po_dir = os.path.join(work, "po")
        r = run("--data-dir", data, "export-all", po_dir)
        if r.returncode != 0:
            fail("export-all: %s" % r.stderr)
            return 1

        # Every export is a valid PO file, and importing it changes nothing,
        # also after a PO tool has rewrapped it.
        for tag, *_ in zebmsg.LANGUAGES:
            po = os.path.join(po_dir, tag + ".po")
            check = subprocess.run([msgfmt, "--check", "-o", os.devnull, po],
                                   stderr=subprocess.PIPE, encoding="utf-8")
            if check.returncode != 0 or check.stderr:
                fail("msgfmt --check %s: %s" % (tag, check.stderr))
            rewrapped = os.path.join(work, tag + ".wrapped.po")
            subprocess.run([msgcat, "-w", "50", "-o", rewrapped, po], check=True)
            for path in (po, rewrapped):
                r = run("--data-dir", data, "import", path)
                if r.returncode != 0 or r.stdout != "%s: 0 text(s) changed\n" % tag:
                    fail("import of the unchanged %s: %s%s" % (os.path.basename(path), r.stdout,
                                                               r.stderr))
        if snapshot(data) != pristine:
            fail("an unchanged export changed the sources")

        with open(os.path.join(po_dir, "de-DE.po"), encoding="utf-8") as f:
            german = f.read()
        with open(os.path.join(po_dir, "zh-TW.po"), encoding="utf-8") as f:
            chinese = f.read()

        # One edited text changes exactly its own line.
        edited = os.path.join(work, "edited.po")
        with open(edited, "w", encoding="utf-8") as f:
            f.write(edit(german, 0xC2010091, "Die Menüvorlage wurde nicht gefunden."))
        r = run("--data-dir", data, "import", edited)
        want = [("de-DE.txt",
                 "C2010091\tE_CANNOT_FIND_TEMPLATE\tDie Vorlage wurde nicht gefunden.".encode(),
                 "C2010091\tE_CANNOT_FIND_TEMPLATE\tDie Menüvorlage wurde nicht gefunden.".encode())]
        got = changed_lines(pristine, snapshot(data))
        if r.returncode != 0 or got != want:
            fail("one edited text: %r %s" % (got, r.stderr))
        shutil.rmtree(data)
        shutil.copytree(zebmsg.DATA_DIR, data)

        # A file with a text that breaks a rule is refused whole, naming the
        # entry's code, and nothing is written.
        refused = [
            ("code page", german, 0xC2010162, dict(text="Die Disc ist nicht leer ✓")),
            ("lost placeholder", german, 0xC201001B, dict(text="Datei ist nicht vorhanden")),
            ("changed placeholder", german, 0xC2010037, dict(text="Ungültiges Befehlsziel <%s>.")),
            ("too long", german, 0xC2010162, dict(text="Die Disc ist nicht leer. " * 6)),
            ("glossary variant", german, 0xC2010091, dict(text="Die Schablone fehlt.")),
            ("glossary variant, Chinese", chinese, 0xC2010169, dict(text="無法釋放燒錄機。")),
            ("formatter prefix", german, 0xC20100C7,
             dict(text="Der Stream konnte nicht abgerufen werden.")),
            ("fuzzy", german, 0xC2010162, dict(text="Die Disc ist belegt.", flag="fuzzy")),
            ("stale English", german, 0xC2010162, dict(msgid="The disc is full.")),
            ("missing entry", german, 0xC2010162, dict(drop=True)),
        ]
        bad = os.path.join(work, "bad.po")
        for what, po_text, code, change in refused:
            with open(bad, "w", encoding="utf-8") as f:
                f.write(edit(po_text, code, **change))
            r = run("--data-dir", data, "import", bad)
            if r.returncode != 1 or "%08X" % code not in r.stderr:
                fail("%s: status %d, %r" % (what, r.returncode, r.stderr))
            elif "nothing was written" not in r.stderr:
                fail("%s: %r" % (what, r.stderr))
        if snapshot(data) != pristine:
            fail("a refused import changed the sources")
    finally:
        shutil.rmtree(work)

    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
