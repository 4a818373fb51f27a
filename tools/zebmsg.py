"""Shared knowledge of the message catalogue for the build tools.

Reads the code list (ZEBErrorNames.inc), the per-language UTF-8 message
sources (messages/data/*.txt), the translators' material (the English
reference texts and the glossary in messages/translation/) and the code-page
reference tables, and encodes text into a language's Windows code page
exactly as the reference tables map it back.
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LIB = os.path.join(ROOT, "Utilities", "Src", "ZEBError")
NAMES_INC = os.path.join(LIB, "catalogue", "ZEBErrorNames.inc")
DATA_DIR = os.path.join(LIB, "messages", "data")
CODEPAGE_DIR = os.path.join(LIB, "platform", "codepages")
TRANSLATION_DIR = os.path.join(LIB, "messages", "translation")
REFERENCE = os.path.join(TRANSLATION_DIR, "reference.txt")
GLOSSARY = os.path.join(TRANSLATION_DIR, "glossary.txt")

# The languages in lookup order: (file tag, LANGID, code page, English name,
# codes with a message, distinct texts).
LANGUAGES = [
    ("ar-SA", 0x0401, 1256, "Arabic (Saudi Arabia)", 303, 287),
    ("zh-CN", 0x0804, 936, "Chinese, Simplified", 305, 287),
    ("zh-TW", 0x0404, 950, "Chinese, Traditional", 305, 282),
    ("cs-CZ", 0x0405, 1250, "Czech", 303, 287),
    ("da-DK", 0x0406, 1252, "Danish", 305, 281),
    ("de-DE", 0x0407, 1252, "German (Germany)", 305, 280),
    ("el-GR", 0x0408, 1253, "Greek", 302, 278),
    ("es-ES", 0x0C0A, 1252, "Spanish (Spain, modern sort)", 305, 290),
    ("fi-FI", 0x040B, 1252, "Finnish", 305, 285),
    ("fr-FR", 0x040C, 1252, "French (France)", 305, 280),
    ("he-IL", 0x040D, 1255, "Hebrew", 303, 282),
    ("hu-HU", 0x040E, 1250, "Hungarian", 303, 281),
]

KP_ROM = (0xC2010107, 0xC201013C)
KP_ROM_TEXT = "KP_ROM call failure."
NO_KP_ROM = {"ar-SA", "cs-CZ", "el-GR", "he-IL", "hu-HU"}
XML_LOAD_FAILURE = 0xC201013F
INVALID_SOURCE_PAIR = (0xC2010060, 0xC2010065)

# Blu-ray / HD DVD formatter codes that report the same condition, in the
# order in which a language makes them share one text: a language that shares
# k formatter texts shares the first k pairs of this list.
FORMATTER_TWINS = [
    (0xC20100C4, 0xC201010A), (0xC20100C5, 0xC201010B), (0xC20100C6, 0xC201010C),
    (0xC20100D7, 0xC2010110), (0xC20100D8, 0xC2010111), (0xC20100D9, 0xC2010112),
    (0xC20100DA, 0xC2010113), (0xC20100DB, 0xC2010114), (0xC20100DC, 0xC2010115),
    (0xC20100EB, 0xC2010117), (0xC20100EC, 0xC2010118), (0xC20100ED, 0xC2010119),
    (0xC20100F2, 0xC201011A), (0xC20100F3, 0xC201011B), (0xC20100F5, 0xC201011C),
    (0xC20100F6, 0xC201011D), (0xC20100F7, 0xC201011E), (0xC20100E2, 0xC201012F),
    (0xC20100E4, 0xC2010130), (0xC20100FA, 0xC2010131), (0xC20100E1, 0xC2010133),
    (0xC2010106, 0xC2010136), (0xC20100E3, 0xC2010138), (0xC20100D6, 0xC201010F),
    (0xC20100FD, 0xC201011F), (0xC20100D5, 0xC201010E), (0xC20100D4, 0xC201010D),
]

# The glossary terms whose words are the formatters' prefixes.
FORMATTER_PREFIX_TERMS = {"E_BDMV_FORMATTER_": "Blu-ray prefix", "E_HDDVD_FORMATTER_": "HD DVD prefix"}

PLACEHOLDERS = {0xC201001A: "%d", 0xC201001B: "<%s>", 0xC2010037: "<%d>"}

# Texts fixed letter for letter: (tag, code) -> text.
FIXED = {
    ("de-DE", 0xC201001A): "Fehlerbeschreibung mit Optionsargumenten %d",
    ("de-DE", 0xC201001B): "Datei: <%s> ist nicht vorhanden",
    ("fr-FR", 0xC201001B): "Le fichier : <%s> est introuvable.",
    ("zh-CN", 0xC201001B): "文件：<%s> 不存在",
    ("de-DE", 0xC2010037): "Ungültiges Befehlsziel <%d>, Ziel muss Titel oder Menü sein.",
    ("es-ES", 0xC2010037): "Destino no válido <%d> para el comando; debe ser un título o un menú",
    ("zh-CN", 0xC201004E): "只读",
    ("de-DE", 0xC20100C0): "Die DSBurner-Komponente wurde für die exklusive Verwendung reserviert "
                           "oder es findet zurzeit ein aktiver Brennvorgang im System statt.",
    ("fr-FR", 0xC201016E): "L’ouverture du tiroir/l’éjection a échoué.",
    ("ar-SA", 0xC2010160): "لا يوجد قرص في محرك الأقراص",
    ("zh-CN", 0xC2010160): "刻录机中没有光盘",
    ("zh-TW", 0xC2010160): "燒錄器中沒有光碟",
    ("cs-CZ", 0xC2010160): "V jednotce není disk.",
    ("da-DK", 0xC2010160): "Der er ingen disk i drevet",
    ("de-DE", 0xC2010160): "Keine Disc im Laufwerk",
    ("el-GR", 0xC2010160): "Δεν υπάρχει δίσκος στη μονάδα",
    ("es-ES", 0xC2010160): "No hay disco en la unidad",
    ("fi-FI", 0xC2010160): "Asemassa ei ole levyä",
    ("fr-FR", 0xC2010160): "Le graveur ne contient pas de disque.",
    ("he-IL", 0xC2010160): "אין תקליטור בכונן",
    ("hu-HU", 0xC2010160): "Nincs lemez a meghajtóban",
}
SHORTEST = ("zh-CN", 0xC201004E)  # 4 bytes, the shortest text of all
LONGEST = ("de-DE", 0xC20100C0)   # 134 bytes, the longest text of all
MIN_BYTES, MAX_BYTES = 4, 134


def catalogue():
    """[(code, name)] in ascending code order."""
    rows = []
    with open(NAMES_INC, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"ZEB_ERROR\(0x([0-9A-F]{8}), ([A-Z0-9_]+)\)", line)
            if m:
                rows.append((int(m.group(1), 16), m.group(2)))
    return rows


def code_range():
    """(first, last): the lowest and highest catalogued code, the range of the
    message tables."""
    codes = [c for c, _ in catalogue()]
    return min(codes), max(codes)


def locale_name(tag):
    """The Linux locale that makes the language the machine's: "de_DE.UTF-8"."""
    return tag.replace("-", "_") + ".UTF-8"


def expected_codes(tag):
    codes = {c for c, _ in catalogue()}
    if tag in NO_KP_ROM:
        codes -= set(KP_ROM)
    if tag == "el-GR":
        codes.discard(XML_LOAD_FAILURE)
    return codes


def shared_pairs(tag):
    """The pairs of codes that share one text in this language."""
    lang = next(l for l in LANGUAGES if l[0] == tag)
    dups = lang[4] - lang[5]
    pairs = []
    if tag not in NO_KP_ROM:
        pairs.append(KP_ROM)
    pairs.append(INVALID_SOURCE_PAIR)
    pairs += FORMATTER_TWINS[: dups - len(pairs)]
    return pairs


_ENCODERS = {}


def encoder(codepage):
    """Map of character -> bytes for a code page, from the reference tables.

    Where several byte sequences give the same character the shortest, then
    lowest, wins. Sequences that give '?' for an invalid pair are left out.
    """
    if codepage in _ENCODERS:
        return _ENCODERS[codepage]
    table = {}
    with open(os.path.join(CODEPAGE_DIR, "cp%d.tsv" % codepage)) as f:
        for line in f:
            hexbytes, units = line.rstrip("\n").split("\t")
            raw = bytes.fromhex(hexbytes)
            us = [int(u, 16) for u in units.split()]
            if len(us) != 1:
                continue
            ch = chr(us[0])
            if ch == "?" and raw != b"?":
                continue
            if ch not in table or (len(raw), raw) < (len(table[ch]), table[ch]):
                table[ch] = raw
    _ENCODERS[codepage] = table
    return table


def encode(text, codepage):
    """The text's bytes in the code page; raises ValueError for a character it lacks."""
    enc = encoder(codepage)
    out = bytearray()
    for ch in text:
        if ch not in enc:
            raise ValueError("U+%04X %r is not in code page %d" % (ord(ch), ch, codepage))
        out += enc[ch]
    return bytes(out)


def tab_rows(path, field_counts, shape):
    """(line number, fields) of each line of a tab-separated UTF-8 source file
    that is neither empty nor a # comment; a line with another number of fields
    is an error that names the file, the line and the expected shape."""
    with open(path, encoding="utf-8", newline="") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) not in field_counts:
                raise ValueError("%s:%d: expected %s" % (path, n, shape))
            yield n, parts


def read_language(tag):
    """[(line number, code, name, text)] of one language's source file."""
    path = os.path.join(DATA_DIR, tag + ".txt")
    return [(n, int(p[0], 16), p[1], p[2]) for n, p in tab_rows(path, (3,), "CODE<TAB>NAME<TAB>TEXT")]


def read_reference(path=REFERENCE):
    """{code: (name, English text, translator's note or "")} of the reference texts."""
    rows = {}
    for _, parts in tab_rows(path, (3, 4), "CODE<TAB>NAME<TAB>TEXT[<TAB>NOTE]"):
        rows[int(parts[0], 16)] = (parts[1], parts[2], parts[3] if len(parts) == 4 else "")
    return rows


class GlossaryEntry:
    """One term of one language: the word it uses and the wrong variants."""

    def __init__(self, tag, term, word, variants):
        self.tag, self.term, self.word, self.variants = tag, term, word, variants
        # Chinese is written without spaces: a variant matches anywhere. Elsewhere
        # it matches a whole word, or with a trailing * every word it begins.
        spaced = not tag.startswith("zh-")
        self._patterns = []
        for v in variants:
            stem = v.endswith("*")
            body = re.escape(v.rstrip("*"))
            if spaced:
                body = r"(?<!\w)" + body + ("" if stem else r"(?!\w)")
            self._patterns.append((v, re.compile(body, re.IGNORECASE)))

    def wrong_variants_in(self, text):
        """The wrong variants that the text uses, as the glossary writes them."""
        return [v for v, pattern in self._patterns if pattern.search(text)]


def read_glossary(path=GLOSSARY):
    """{tag: {term: GlossaryEntry}}"""
    glossary = {}
    for n, parts in tab_rows(path, (3, 4), "TAG<TAB>TERM<TAB>WORD[<TAB>WRONG | WRONG...]"):
        variants = [v.strip() for v in parts[3].split("|")] if len(parts) == 4 else []
        if any(not v or v == "*" for v in variants):
            raise ValueError("%s:%d: an empty wrong variant" % (path, n))
        glossary.setdefault(parts[0], {})[parts[1]] = GlossaryEntry(parts[0], parts[1], parts[2], variants)
    return glossary
