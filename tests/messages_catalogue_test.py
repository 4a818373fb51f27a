#!/usr/bin/env python3
"""Every message of every language through the library, against the sources.

Usage: messages_catalogue_test.py PROBE ZEBERR

1. Under each language's locale, every code gives exactly its source text
   (stored in the language's code page and read back with it), every other
   value its symbolic name or hexadecimal text.
2. Under each language's messages with a thread locale of each other code page,
   every code gives exactly Windows' reading of the stored bytes in that code
   page, as the reference tables give it.
3. zeberr --lang all shows the same texts.
"""

import json
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))
import zebmsg  # noqa: E402

# One locale per code page of the catalogue, for the thread's code page.
THREAD_LOCALES = {}
for _tag, _, _codepage, *_ in zebmsg.LANGUAGES:
    THREAD_LOCALES.setdefault(_codepage, zebmsg.locale_name(_tag))
# English (0x0409), German (Switzerland) 0x0807, French (Canada) 0x0C0C and
# Chinese (Hong Kong) 0x0C04.
OTHER_LOCALES = ["en_US.UTF-8", "de_CH.UTF-8", "fr_CA.UTF-8", "zh_HK.UTF-8"]
EXTRA = {0x0: "0", 0x1B: "1b", 0x80004005: "80004005", 0x8201001B: "8201001b",
         0xC2010025: "c2010025", 0xC201016F: "c201016f", 0xFFFFFFFF: "ffffffff"}

# The Windows build's programs run under Wine, through the command in
# ZEB_TEST_EMULATOR. Wine takes the system default language from LC_CTYPE and
# the thread locale from LC_MESSAGES: the other way round from the Linux
# stand-ins (LC_MESSAGES, LC_CTYPE).
EMULATOR = shlex.split(os.environ.get("ZEB_TEST_EMULATOR", ""))

failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= 30:
        print("FAIL: " + message)


def clean_env(**locale):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    env.update(locale)
    return env


def language_with_thread_locale(language, thread):
    if EMULATOR:
        return {"LC_CTYPE": language, "LC_MESSAGES": thread}
    return {"LC_MESSAGES": language, "LC_CTYPE": thread}


def probe(path, **locale):
    out = subprocess.run(EMULATOR + [path, "--all"], env=clean_env(**locale), stdout=subprocess.PIPE,
                         check=True).stdout.decode("ascii")
    texts = {}
    for line in out.splitlines():
        code, units, same = line.split("\t")
        texts[int(code, 16)] = "".join(chr(int(u, 16)) for u in units.split())
        if same != "same":
            fail("%s %s: ZEBGetFormattedError differs from ZEBGetErrorString" % (locale, code))
    return texts


_TABLES = {}


def windows_reading(raw, codepage):
    """What MultiByteToWideChar gives for the bytes, by the reference tables."""
    if codepage not in _TABLES:
        rows = {}
        with open(os.path.join(zebmsg.CODEPAGE_DIR, "cp%d.tsv" % codepage)) as f:
            for line in f:
                hexbytes, unit = line.rstrip("\n").split("\t")
                rows[bytes.fromhex(hexbytes)] = chr(int(unit, 16))
        _TABLES[codepage] = (rows, {k[0] for k in rows if len(k) == 2})
    rows, leads = _TABLES[codepage]
    out, i = [], 0
    while i < len(raw):
        if raw[i] in leads and i + 1 < len(raw):
            out.append(rows[raw[i:i + 2]])
            i += 2
        else:
            out.append(rows[raw[i:i + 1]])
            i += 1
    return "".join(out)


def main(argv):
    probe_path, zeberr_path = argv[1], argv[2]
    names = dict(zebmsg.catalogue())
    sources = {}
    for tag, langid, codepage, *_ in zebmsg.LANGUAGES:
        sources[tag] = {code: text for _, code, _, text in zebmsg.read_language(tag)}
        locale = zebmsg.locale_name(tag)
        got = probe(probe_path, LC_ALL=locale)
        for code, name in names.items():
            want = sources[tag].get(code, name)
            if code in sources[tag]:
                # The stored bytes read back with their own code page are the source.
                assert windows_reading(zebmsg.encode(want, codepage), codepage) == want
            if got.get(code) != want:
                fail("%s %08X: %r, want %r" % (tag, code, got.get(code), want))
        for code, text in EXTRA.items():
            if got.get(code) != text:
                fail("%s %08X: %r, want %r" % (tag, code, got.get(code), text))

        for thread_cp, thread_locale in THREAD_LOCALES.items():
            if thread_cp == codepage:
                continue
            got = probe(probe_path, **language_with_thread_locale(locale, thread_locale))
            for code, name in names.items():
                if code in sources[tag]:
                    want = windows_reading(zebmsg.encode(sources[tag][code], codepage), thread_cp)
                else:
                    want = name
                if got.get(code) != want:
                    fail("%s read as %d, %08X: %r, want %r" % (tag, thread_cp, code, got.get(code), want))

    # Two threads looking up at the same time each read their own whole text.
    run = subprocess.run(EMULATOR + [probe_path, "--threads", "C201001B", "C20100C0"],
                         env=clean_env(LC_ALL="de_DE.UTF-8"), stdout=subprocess.PIPE)
    if run.returncode != 0 or run.stdout.decode("ascii").strip() != "ok":
        fail("two threads: %r" % run.stdout)

    # Languages outside the table, close relatives included, have no messages.
    for locale in OTHER_LOCALES:
        got = probe(probe_path, LC_ALL=locale)
        for code, name in names.items():
            if got.get(code) != name:
                fail("%s %08X: %r, want %r" % (locale, code, got.get(code), name))

    if EMULATOR:
        # zeberr's --lang exists on Linux only: on Windows the system locale
        # chooses the language.
        print("%d failure(s)" % len(failures))
        return 1 if failures else 0
    shown = json.loads(subprocess.run(EMULATOR + [zeberr_path, "--json", "--lang", "all", "--list"],
                                      env=clean_env(), stdout=subprocess.PIPE,
                                      check=True).stdout.decode("utf-8"))
    for row in shown:
        code = int(row["code"], 16)
        for tag, *_ in zebmsg.LANGUAGES:
            if row["messages"][tag] != sources[tag].get(code):
                fail("zeberr %s %08X: %r, want %r" % (tag, code, row["messages"][tag],
                                                      sources[tag].get(code)))

    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
