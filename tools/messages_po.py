#!/usr/bin/env python3
"""The messages as gettext PO files, for translators, and back.

Usage: messages_po.py export TAG OUT.po
       messages_po.py export-all DIR          (DIR/TAG.po for every language)
       messages_po.py import IN.po            (the language from the header)
       messages_po.py by-name TAG OUT.po      (a catalogue keyed by name)
Options: --data-dir DIR  read and write the message sources in DIR

export: one entry per catalogued code. msgctxt is the code ("C201001B"),
msgid the English reference text, msgstr the language's text (empty where the
language has no message for the code), the symbolic name and the reference
note as translator comments (#.). The three format messages are c-format.

import: reads a PO file made by export (and edited in any PO editor), checks
the texts against every rule of the catalogue (code page, length,
placeholders, shared texts, glossary words, ...) and only then writes them
into the language's message source. Every problem is reported with the
entry's line in the PO file and its code; nothing is written unless the whole
file passes. An export imported unchanged changes nothing.

by-name: msgid is the symbolic name and msgstr the text, without context:
the gettext catalogue that the message benchmark looks up as its peer.
"""

import os
import re
import sys
import time

import check_messages
import zebmsg


class PoError(Exception):
    pass


# --- writing -----------------------------------------------------------------

_ESCAPES = {"\\": "\\\\", '"': '\\"', "\n": "\\n", "\t": "\\t", "\r": "\\r"}


def quoted(text):
    return '"' + "".join(_ESCAPES.get(c, c) for c in text) + '"'


def language(tag):
    return next(l for l in zebmsg.LANGUAGES if l[0] == tag)


def revision_date(tag):
    """When the language's message source last changed, as PO headers write it."""
    mtime = os.stat(os.path.join(zebmsg.DATA_DIR, tag + ".txt")).st_mtime
    return time.strftime("%Y-%m-%d %H:%M+0000", time.gmtime(mtime))


def export_text(tag):
    _, _, codepage, english, _, _ = language(tag)
    texts = {code: text for _, code, _, text in zebmsg.read_language(tag)}
    reference = zebmsg.read_reference()
    terms = check_messages.glossary().get(tag, {})
    out = [
        "# %s messages of ZEBError." % english,
        "# Each entry is one error code (the context). Translate the English text;",
        "# keep the placeholder of the three format messages (%d, <%s>, <%d>). Every",
        "# text must be writable in code page %d and at most %d bytes long in it;" % (codepage, zebmsg.MAX_BYTES),
        "# the import names each text that breaks a rule. Leave an entry empty where",
        "# the language has no message for the code. The glossary's words:",
    ]
    out += ["#   %s: %s" % (t.term, t.word) for t in terms.values()]
    out += [
        'msgid ""',
        'msgstr ""',
        quoted("Project-Id-Version: ZEBError messages\n"),
        quoted("PO-Revision-Date: %s\n" % revision_date(tag)),
        quoted("Last-Translator: ZEBError translators\n"),
        quoted("Language-Team: ZEBError translators\n"),
        quoted("Language: %s\n" % tag.replace("-", "_")),
        quoted("MIME-Version: 1.0\n"),
        quoted("Content-Type: text/plain; charset=UTF-8\n"),
        quoted("Content-Transfer-Encoding: 8bit\n"),
        "",
    ]
    for code, name in zebmsg.catalogue():
        _, english_text, note = reference[code]
        out.append("#. %s" % name)
        if note:
            out.append("#. %s" % note)
        if code in zebmsg.PLACEHOLDERS:
            out.append("#, c-format")
        out += ['msgctxt "%08X"' % code, "msgid " + quoted(english_text),
                "msgstr " + quoted(texts.get(code, "")), ""]
    return "\n".join(out)


def write_file(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def by_name_text(tag):
    lines = ['msgid ""', 'msgstr ""', quoted("Content-Type: text/plain; charset=UTF-8\n"), ""]
    for _, _, name, text in zebmsg.read_language(tag):
        lines += ["msgid " + quoted(name), "msgstr " + quoted(text), ""]
    return "\n".join(lines)


# --- reading -----------------------------------------------------------------

_UNESCAPES = {"\\": "\\", '"': '"', "n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b",
              "f": "\f", "v": "\v"}
_STRING = re.compile(r'"((?:[^"\\]|\\.)*)"\s*$')


def unquote(literal, where):
    m = _STRING.match(literal)
    if not m:
        raise PoError("%s: expected a quoted string" % where)
    out, body, i = [], m.group(1), 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            e = body[i + 1]
            if e not in _UNESCAPES:
                raise PoError("%s: unknown escape \\%s" % (where, e))
            out.append(_UNESCAPES[e])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Entry:
    def __init__(self):
        self.fields = {}  # keyword -> text
        self.lines = {}   # keyword -> line number
        self.flags = set()
        self.line = 0


def parse_po(path):
    """[Entry] of a PO file, the header entry included; obsolete entries left out."""
    with open(path, encoding="utf-8-sig", newline="") as f:
        raw = f.read().split("\n")
    entries, entry, last = [], Entry(), None

    def finish():
        nonlocal entry, last
        if entry.fields:
            if "msgid" not in entry.fields or "msgstr" not in entry.fields:
                raise PoError("%s:%d: an entry needs msgid and msgstr" % (path, entry.line))
            entries.append(entry)
        elif entry.flags:
            raise PoError("%s:%d: flags without an entry" % (path, entry.line))
        entry, last = Entry(), None

    for n, line in enumerate(raw, 1):
        line = line.rstrip("\r").strip()
        where = "%s:%d" % (path, n)
        if not line:
            continue
        if line.startswith("#"):
            if line.startswith("#~"):
                continue
            if entry.fields and last is not None:
                finish()
            if line.startswith("#,"):
                entry.flags |= {f.strip() for f in line[2:].split(",") if f.strip()}
                entry.line = entry.line or n
            continue
        if line.startswith('"'):
            if last is None:
                raise PoError("%s: a string continues no keyword" % where)
            entry.fields[last] += unquote(line, where)
            continue
        keyword, _, rest = line.partition(" ")
        if keyword not in ("msgctxt", "msgid", "msgstr"):
            raise PoError("%s: %s is not supported here (one text per code)" % (where, keyword))
        if keyword == "msgctxt" or (keyword == "msgid" and "msgid" in entry.fields):
            if "msgid" in entry.fields:
                finish()
        if keyword in entry.fields:
            raise PoError("%s: a second %s in one entry" % (where, keyword))
        entry.line = entry.line or n
        entry.fields[keyword] = unquote(rest.strip(), where)
        entry.lines[keyword] = n
        last = keyword
    finish()
    return entries


def header_language(entries, path):
    header = next((e for e in entries if e.fields["msgid"] == "" and "msgctxt" not in e.fields), None)
    if header is None:
        raise PoError("%s: no header entry" % path)
    m = re.search(r"^Language:\s*([A-Za-z]{2})[-_]([A-Za-z]{2})\s*$", header.fields["msgstr"], re.M)
    tags = {l[0].lower(): l[0] for l in zebmsg.LANGUAGES}
    tag = m and tags.get(("%s-%s" % (m.group(1), m.group(2))).lower())
    if not tag:
        raise PoError("%s: the header's Language is not one of the catalogue's (%s)"
                      % (path, ", ".join(l[0] for l in zebmsg.LANGUAGES)))
    return tag


def import_po(path):
    """Checks the PO file and writes its texts into the message source.

    Returns the codes whose text changed; raises PoError naming every problem.
    """
    entries = parse_po(path)
    tag = header_language(entries, path)
    names = dict(zebmsg.catalogue())
    reference = zebmsg.read_reference()
    problems, found = [], {}
    for e in entries:
        if "msgctxt" not in e.fields:
            continue
        where = "%s:%d" % (path, e.line)
        ctxt = e.fields["msgctxt"]
        code = int(ctxt, 16) if re.fullmatch(r"[0-9A-Fa-f]{8}", ctxt) else None
        if code not in names:
            problems.append("%s (%s): not a code of the catalogue" % (where, ctxt))
            continue
        where = "%s:%d (%08X %s)" % (path, e.lines["msgstr"], code, names[code])
        if code in found:
            problems.append("%s: a second entry for the code" % where)
        if "fuzzy" in e.flags:
            problems.append("%s: marked fuzzy; review the text and clear the mark" % where)
        if e.fields["msgid"] != reference[code][1]:
            problems.append("%s: the English text is not the current reference text; "
                            "translate from a fresh export" % where)
        found[code] = (e.lines["msgstr"], e.fields["msgstr"])
    missing = [c for c in names if c not in found]
    if missing:
        problems.append("%s: no entry for %s" % (path, " ".join("%08X" % c for c in missing)))
    if problems:
        raise PoError("\n".join(problems))

    rows = [(found[c][0], c, names[c], found[c][1]) for c in sorted(found) if found[c][1] != ""]
    problems = check_messages.check_language(tag, names, rows, source=path)
    if problems:
        raise PoError("\n".join(problems))

    # Only texts change: the checker has made sure that the codes with a
    # message are the language's, so every one has its line in the source.
    source = os.path.join(zebmsg.DATA_DIR, tag + ".txt")
    with open(source, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    changed = []
    for i, line in enumerate(lines):
        if not line or line.startswith("#"):
            continue
        code_text, name, text = line.split("\t")
        code = int(code_text, 16)
        if found[code][1] != text:
            lines[i] = "\t".join((code_text, name, found[code][1]))
            changed.append(code)
    if changed:
        write_file(source, "\n".join(lines))
    return tag, changed


def main(argv):
    args = argv[1:]
    if len(args) >= 2 and args[0] == "--data-dir":
        zebmsg.DATA_DIR = args[1]
        args = args[2:]
    tags = [l[0] for l in zebmsg.LANGUAGES]
    try:
        if len(args) == 3 and args[0] == "export" and args[1] in tags:
            write_file(args[2], export_text(args[1]))
        elif len(args) == 2 and args[0] == "export-all":
            os.makedirs(args[1], exist_ok=True)
            for tag in tags:
                write_file(os.path.join(args[1], tag + ".po"), export_text(tag))
        elif len(args) == 2 and args[0] == "import":
            tag, changed = import_po(args[1])
            print("%s: %d text(s) changed%s" % (tag, len(changed),
                                                "".join(" %08X" % c for c in changed)))
        elif len(args) == 3 and args[0] == "by-name" and args[1] in tags:
            write_file(args[2], by_name_text(args[1]))
        else:
            sys.exit(__doc__)
    except (PoError, OSError, ValueError) as e:
        print(e, file=sys.stderr)
        print("messages_po.py: nothing was written", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
