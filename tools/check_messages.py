#!/usr/bin/env python3
"""Checks the message sources against every rule the catalogue must keep.

Usage: check_messages.py [TAG...]   (default: every language)
       check_messages.py --pairs TAG   (the codes that share one text in TAG)
Exit status 0 when every checked language keeps every rule, 1 otherwise.
"""

import sys

import zebmsg


def check_language(tag, names):
    errors = []
    lang = next(l for l in zebmsg.LANGUAGES if l[0] == tag)
    _, _, codepage, _, want_count, want_distinct = lang
    try:
        rows = zebmsg.read_language(tag)
    except (OSError, ValueError) as e:
        return [str(e)]

    texts = {}
    last = 0
    for n, code, name, text in rows:
        where = "%s:%d (%08X)" % (tag, n, code)
        if code <= last:
            errors.append("%s: codes must be unique and ascending" % where)
        last = code
        if names.get(code) != name:
            errors.append("%s: name %s does not match the catalogue (%s)" % (where, name, names.get(code)))
        if "\t" in text or "\n" in text or "\r" in text:
            errors.append("%s: text must be one line without tabs" % where)
        try:
            raw = zebmsg.encode(text, codepage)
        except ValueError as e:
            errors.append("%s: %s" % (where, e))
            raw = b""
        if raw and not zebmsg.MIN_BYTES <= len(raw) <= zebmsg.MAX_BYTES:
            errors.append("%s: %d bytes, outside %d..%d" % (where, len(raw), zebmsg.MIN_BYTES, zebmsg.MAX_BYTES))
        if raw and len(raw) == zebmsg.MIN_BYTES and (tag, code) != zebmsg.SHORTEST:
            errors.append("%s: only the documented shortest text may have %d bytes" % (where, len(raw)))
        if raw and len(raw) == zebmsg.MAX_BYTES and (tag, code) != zebmsg.LONGEST:
            errors.append("%s: only the documented longest text may have %d bytes" % (where, len(raw)))
        ph = zebmsg.PLACEHOLDERS.get(code)
        if ph is None and "%" in text:
            errors.append("%s: only the three placeholder messages may contain %%" % where)
        if ph is not None and (text.count("%") != 1 or ph not in text):
            errors.append("%s: must hold exactly one %s" % (where, ph))
        if text != text.strip() and not (text.endswith(" ") and text[:-1] == text[:-1].strip()):
            errors.append("%s: no leading blanks and at most one trailing blank" % where)
        texts[code] = text

    if set(texts) != zebmsg.expected_codes(tag):
        missing = sorted(zebmsg.expected_codes(tag) - set(texts))
        extra = sorted(set(texts) - zebmsg.expected_codes(tag))
        errors.append("%s: coverage wrong; missing %s, not allowed %s"
                      % (tag, [hex(c) for c in missing], [hex(c) for c in extra]))
    if len(texts) != want_count:
        errors.append("%s: %d codes with a message, want %d" % (tag, len(texts), want_count))

    pairs = zebmsg.shared_pairs(tag)
    for a, b in pairs:
        if a in texts and b in texts and texts[a] != texts[b]:
            errors.append("%s: %08X and %08X must share one text" % (tag, a, b))
    if tag not in zebmsg.NO_KP_ROM:
        for c in zebmsg.KP_ROM:
            if texts.get(c) != zebmsg.KP_ROM_TEXT:
                errors.append("%s: %08X must read %r" % (tag, c, zebmsg.KP_ROM_TEXT))
    allowed = {frozenset(p) for p in pairs}
    by_text = {}
    for code, text in texts.items():
        by_text.setdefault(text, []).append(code)
    for text, codes in by_text.items():
        if len(codes) > 1 and frozenset(codes) not in allowed:
            errors.append("%s: %s share the text %r but must differ"
                          % (tag, " ".join("%08X" % c for c in codes), text))
        if text == zebmsg.KP_ROM_TEXT and set(codes) != set(zebmsg.KP_ROM):
            errors.append("%s: %r is reserved for the two ROM failure codes" % (tag, text))
    if len(by_text) != want_distinct:
        errors.append("%s: %d distinct texts, want %d" % (tag, len(by_text), want_distinct))

    for (ftag, code), text in zebmsg.FIXED.items():
        if ftag == tag and texts.get(code) != text:
            errors.append("%s: %08X must read exactly %r (has %r)" % (tag, code, text, texts.get(code)))
    return errors


def print_pairs(tag):
    names = dict(zebmsg.catalogue())
    for a, b in zebmsg.shared_pairs(tag):
        print("%08X %s = %08X %s" % (a, names[a], b, names[b]))


def main(argv):
    if len(argv) == 3 and argv[1] == "--pairs":
        print_pairs(argv[2])
        return 0
    names = dict(zebmsg.catalogue())
    tags = argv[1:] or [l[0] for l in zebmsg.LANGUAGES]
    failed = False
    for tag in tags:
        errors = check_language(tag, names)
        for e in errors:
            print(e)
        print("%s: %s" % (tag, "ok" if not errors else "%d problem(s)" % len(errors)))
        failed |= bool(errors)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
