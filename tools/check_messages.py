#!/usr/bin/env python3
"""Checks the message sources against every rule the catalogue must keep.

Usage: check_messages.py [TAG...]   (default: every language)
       check_messages.py --pairs TAG   (the codes that share one text in TAG)
Exit status 0 when every checked language keeps every rule, 1 otherwise.

Besides the catalogue's own rules (coverage, code pages, lengths, placeholders,
shared texts, fixed texts) a text must use the glossary's words: no wrong
variant of a term, and the formatter prefixes where they belong. The English
reference texts are checked too.
"""

import sys

import zebmsg


_GLOSSARY = None


def glossary():
    global _GLOSSARY
    if _GLOSSARY is None:
        _GLOSSARY = zebmsg.read_glossary()
    return _GLOSSARY


def check_glossary(tag, texts, names, where):
    """The glossary's rules for one language's texts ({code: text})."""
    errors = []
    terms = glossary().get(tag, {})
    for code, text in texts.items():
        for entry in terms.values():
            for variant in entry.wrong_variants_in(text):
                errors.append("%s: %r is not this language's word for %s; use %r"
                              % (where(code), variant.rstrip("*"), entry.term, entry.word))
    twin = {}
    for a, b in zebmsg.FORMATTER_TWINS:
        twin[a], twin[b] = b, a
    prefixes = {p: terms[t].word for p, t in zebmsg.FORMATTER_PREFIX_TERMS.items() if t in terms}
    for code, text in texts.items():
        own = next((p for p in prefixes if names.get(code, "").startswith(p)), None)
        if own is None or code in zebmsg.KP_ROM:
            continue
        shared = code in twin and texts.get(twin[code]) == text
        if shared and any(text.startswith(w) for w in prefixes.values()):
            errors.append("%s: a text that both formatters share has no formatter prefix" % where(code))
        if not shared and not text.startswith(prefixes[own]):
            errors.append("%s: must start with the formatter prefix %r" % (where(code), prefixes[own]))
    return errors


def check_language(tag, names, rows=None, source=None):
    """Every rule for one language; `rows` ([(line, code, name, text)]) instead
    of the language's source file, named `source` in the messages."""
    errors = []
    lang = next(l for l in zebmsg.LANGUAGES if l[0] == tag)
    _, _, codepage, _, want_count, want_distinct = lang
    if rows is None:
        try:
            rows = zebmsg.read_language(tag)
        except (OSError, ValueError) as e:
            return [str(e)]
    source = source or tag
    lines = {}

    def where_code(code):
        return "%s:%d (%08X %s)" % (source, lines.get(code, 0), code, names.get(code, "?"))

    texts = {}
    last = 0
    for n, code, name, text in rows:
        lines.setdefault(code, n)
        where = where_code(code)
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
            errors.append("%s: must read exactly %r (has %r)" % (where_code(code), text, texts.get(code)))
    errors += check_glossary(tag, texts, names, where_code)
    return errors


def check_reference(names):
    """The English reference texts: one per catalogued code, with its name, the
    placeholder of the three format messages and no other %."""
    try:
        rows = zebmsg.read_reference()
    except (OSError, ValueError) as e:
        return [str(e)]
    errors = []
    if set(rows) != set(names):
        errors.append("reference: codes differ from the catalogue (missing %s, unknown %s)"
                      % (sorted("%08X" % c for c in set(names) - set(rows)),
                         sorted("%08X" % c for c in set(rows) - set(names))))
    for code, (name, text, _) in rows.items():
        where = "reference (%08X %s)" % (code, name)
        if names.get(code, name) != name:
            errors.append("%s: the catalogue names it %s" % (where, names[code]))
        ph = zebmsg.PLACEHOLDERS.get(code)
        if (ph is None and "%" in text) or (ph is not None and (text.count("%") != 1 or ph not in text)):
            errors.append("%s: the placeholder must be exactly %s" % (where, ph or "none"))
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
    if not argv[1:]:
        errors = check_reference(names)
        for e in errors:
            print(e)
        print("reference: %s" % ("ok" if not errors else "%d problem(s)" % len(errors)))
        failed |= bool(errors)
    for tag in tags:
        errors = check_language(tag, names)
        for e in errors:
            print(e)
        print("%s: %s" % (tag, "ok" if not errors else "%d problem(s)" % len(errors)))
        failed |= bool(errors)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
