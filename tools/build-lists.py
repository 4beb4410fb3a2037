#!/usr/bin/python3
"""Builds the program's list files from the facts kept in data/sources.

    build-lists.py [--sources DIR] [--out DIR]
        Writes the seven default list files into OUT (data/ by default) and the wide set into OUT/wide.
    build-lists.py import-register REFERENCE_DIR [--sources DIR]
        Rewrites the register tables of data/sources from the published tables: the four name tables as they
        are, the postal table reduced to the columns the lists need (see data/README.md).

The same sources always give the same bytes: code page 1250, CR LF after every line, no heading line. A fact the
program could not take as it stands (a name longer than its cell, a character outside the code page, a street name
written in two ways, a table over its capacity) stops the build with a message that names it.
"""

import argparse
import collections
import csv
import pathlib
import re
import shutil
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The loader's tables: entries per table and characters per entry (src/lists/RefLists.h).
FIRST_NAME_CAPACITY = 1000
SURNAME_CAPACITY = 30000
POSTAL_CAPACITY = 30000
STREET_CAPACITY = 30000
TITLE_CAPACITY = 100
NAME_CELL = 20
PLACE_CELL = 25

# A street found in about this many towns takes one line of ulice.csv; every street takes at least one.
TOWNS_PER_STREET_LINE = 4

NAME_TABLES = [
    # (list file, register table, entries)
    ("příjmení ženy.csv", "surnames-female.tsv", SURNAME_CAPACITY),
    ("jméno muži.csv", "first-names-male.tsv", FIRST_NAME_CAPACITY),
    ("jméno ženy.csv", "first-names-female.tsv", FIRST_NAME_CAPACITY),
    ("příjmení muži.csv", "surnames-male.tsv", SURNAME_CAPACITY),
]


class SourceError(Exception):
    pass


# Czech alphabetical order, so that the tables read as a Czech reader expects: "ch" after "h", č ř š ž after c r s z,
# and the letters with an acute, a ring or ď ň ť with their base letter until everything else is equal.
_PRIMARY = ["a", "b", "c", "č", "d", "e", "f", "g", "h", "ch", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "ř",
            "s", "š", "t", "u", "v", "w", "x", "y", "z", "ž"]
_PRIMARY_RANK = {letter: rank for rank, letter in enumerate(_PRIMARY)}
_SECONDARY_BASE = {"á": "a", "ď": "d", "é": "e", "ě": "e", "í": "i", "ň": "n", "ó": "o", "ť": "t", "ú": "u",
                   "ů": "u", "ý": "y"}


def czech_key(text):
    lower = text.lower()
    primary = []
    i = 0
    while i < len(lower):
        if lower.startswith("ch", i):
            primary.append((1, _PRIMARY_RANK["ch"], ""))
            i += 2
            continue
        c = lower[i]
        base = _SECONDARY_BASE.get(c, c)
        if base in _PRIMARY_RANK:
            primary.append((1, _PRIMARY_RANK[base], ""))
        else:
            primary.append((0 if not c.isalnum() else 2, 0, c))  # blanks and marks first, digits after letters
        i += 1
    return (primary, [_SECONDARY_BASE.get(c, "") != "" for c in lower], text)


def read_table(path, columns, header):
    """The rows of a tab-separated UTF-8 table, each with exactly `columns` fields; the first line is skipped when
    the table has a header."""
    try:
        lines = path.read_text(encoding="utf-8").splitlines()
    except OSError as e:
        raise SourceError(f"{path}: {e.strerror}")
    except UnicodeDecodeError:
        raise SourceError(f"{path}: not UTF-8")
    rows = []
    for number, line in enumerate(lines[1:] if header else lines, start=2 if header else 1):
        fields = line.split("\t")
        if len(fields) != columns:
            raise SourceError(f"{path}:{number}: {len(fields)} fields, expected {columns}")
        rows.append((number, fields))
    return rows


def read_weights(path, header):
    """(text, weight) pairs of a two-column table whose second column is a positive whole number."""
    result = []
    for number, (text, weight) in read_table(path, 2, header):
        if not re.fullmatch(r"[1-9][0-9]*", weight):
            raise SourceError(f"{path}:{number}: '{weight}' is not a positive whole number")
        result.append((text, int(weight)))
    return result


def largest_remainder(weights, seats):
    """Seats shared out in proportion to the weights: each gets the whole part of its quota, the seats left go to the
    largest remainders, a tie to the earlier weight. Integer arithmetic, so every machine gets the same shares."""
    total = sum(weights)
    quotas = [(w * seats) // total for w in weights]
    remainders = [(w * seats) % total for w in weights]
    left = seats - sum(quotas)
    for index in sorted(range(len(weights)), key=lambda i: (-remainders[i], i))[:left]:
        quotas[index] += 1
    return quotas


def check_entry(source, text, cell):
    """What the loader stores must be the text itself: not empty, no blank at an end, no control character, no
    character outside code page 1250, nothing cut off."""
    if not text or text != text.strip():
        raise SourceError(f"{source}: '{text}' is empty or has a blank at an end")
    if any(unicodedata.category(c) == "Cc" for c in text):
        raise SourceError(f"{source}: '{text}' holds a control character")
    try:
        text.encode("cp1250")
    except UnicodeEncodeError:
        raise SourceError(f"{source}: '{text}' holds a character that code page 1250 lacks")
    if len(text) > cell:
        raise SourceError(f"{source}: '{text}' is longer than the {cell} characters the program keeps")


def check_register(path, rows):
    seen = set()
    previous = None
    for name, bearers in rows:
        check_entry(path, name, NAME_CELL)
        if name in seen:
            raise SourceError(f"{path}: '{name}' stands twice")
        if previous is not None and bearers > previous:
            raise SourceError(f"{path}: '{name}' is out of order: the register tables go from the most bearers down")
        seen.add(name)
        previous = bearers


def weighted_names(rows, capacity):
    lines = []
    for (name, _), copies in zip(rows, largest_remainder([b for _, b in rows], capacity)):
        lines.extend([name] * copies)
    return lines


# --- postal list -------------------------------------------------------------------------------------------------

def is_abbreviation(long_name, short_name):
    """Whether short_name is long_name with some words written as an abbreviation (a start of the word and a full
    stop): never a word cut without its stop, dropped or changed."""
    words = re.split(r"[ \-]+", long_name)
    tokens = re.findall(r"[^ .\-]+\.?", short_name)
    if len(words) != len(tokens):
        return False
    for word, token in zip(words, tokens):
        if token == word:
            continue
        if not token.endswith(".") or not word.startswith(token[:-1]) or len(token) - 1 >= len(word):
            return False
    return True


def postal_lines(sources):
    short = {}
    for long_name, short_name in (fields for _, fields in read_table(sources / "short-names.tsv", 2, header=True)):
        if not is_abbreviation(long_name, short_name):
            raise SourceError(f"short-names.tsv: '{short_name}' is not an abbreviation of '{long_name}'")
        short[long_name] = short_name
    used = set()
    pairs = set()
    for number, (code, _, municipality, district) in read_table(sources / "postal-codes.tsv", 4, header=True):
        if not re.fullmatch(r"[1-7][0-9]{4}", code):
            raise SourceError(f"postal-codes.tsv:{number}: '{code}' is not a postal code")
        # An address in a city split into postal districts names the district, not the city.
        name = district or municipality
        if len(name) > PLACE_CELL:
            if name not in short:
                raise SourceError(f"postal-codes.tsv:{number}: '{name}' needs a short form in short-names.tsv")
            used.add(name)
            name = short[name]
        check_entry(f"postal-codes.tsv:{number}", name, PLACE_CELL)
        pairs.add((code, name))
    if unused := sorted(set(short) - used):
        raise SourceError(f"short-names.tsv: no postal line needs '{unused[0]}'")
    ordered = sorted(pairs, key=lambda p: (p[0], czech_key(p[1])))
    return [f"{code[:3]} {code[3:]};{name}" for code, name in ordered]


# --- streets and titles ------------------------------------------------------------------------------------------

# A street name that starts with one of these general words keeps it in small letters: "náměstí Míru".
GENERAL_WORDS = {"náměstí", "třída", "nábřeží", "sady", "alej", "park"}
PREPOSITIONS = {"U", "Na", "K", "Ke", "Za", "Pod", "Nad", "V", "Ve", "Mezi", "Před", "Při", "Od", "Do", "Po", "Nade",
                "Pode", "Přes", "Proti", "Vedle", "Okolo", "Kolem", "Ku"}


def check_street_case(name):
    """Czech street names: a capital first letter, or a general word in small letters followed by a capital; after
    a leading preposition the next word in capitals too (U Školy, Na Výsluní); a date starts with its number."""
    words = name.split(" ")
    first = words[0]
    if first[0].isdigit():
        return re.fullmatch(r"[0-9]+\.", first) is not None
    if first in GENERAL_WORDS:
        return len(words) > 1 and (words[1][0].isupper() or words[1][0].isdigit())
    if not first[0].isupper():
        return False
    if first in PREPOSITIONS and len(words) > 1:
        return words[1][0].isupper() or words[1][0].isdigit()
    return True


def plain_key(name):
    """The name without diacritics, case, blanks and full stops: two names with the same key are one name written
    in two ways (Skrétova beside Škrétova)."""
    # "Ke" and "Ve" are the forms of "K" and "V" before some consonants; both are written (K Hřbitovu, Ke Hřbitovu).
    name = re.sub(r"^(K|V)e ", r"\1 ", name)
    folded = unicodedata.normalize("NFD", name.lower())
    return "".join(c for c in folded if c.isalnum())


def initial_forms(name):
    """Every way of writing the name with one of its capitalised words cut to an initial ("Boženy Němcové" gives
    "B. Němcové"), to find a name that stands both in full and abbreviated."""
    words = name.split(" ")
    forms = set()
    for i, word in enumerate(words[:-1]):
        if len(word) > 2 and word[0].isupper() and not word.endswith("."):
            forms.add(" ".join(words[:i] + [word[0] + "."] + words[i + 1:]))
    return forms


# Names that differ in their diacritics alone and are both real: streets towards Hradec and towards Hrádek, towards
# Ústí and towards Úštěk.
DISTINCT_DESPITE_DIACRITICS = {("Hradecká", "Hrádecká"), ("Ústecká", "Úštěcká")}


def street_lines(sources):
    rows = read_weights(sources / "streets.tsv", header=True)
    names = set()
    by_key = {}
    for name, _ in rows:
        check_entry("streets.tsv", name, PLACE_CELL)
        if not check_street_case(name):
            raise SourceError(f"streets.tsv: '{name}' is not capitalised as a Czech street name")
        if name in names:
            raise SourceError(f"streets.tsv: '{name}' stands twice")
        for other in by_key.get(plain_key(name), []):
            if tuple(sorted((name, other))) not in DISTINCT_DESPITE_DIACRITICS:
                raise SourceError(f"streets.tsv: '{other}' and '{name}' are one name written in two ways")
        by_key.setdefault(plain_key(name), []).append(name)
        names.add(name)
    for name in names:
        for form in initial_forms(name):
            if form in names:
                raise SourceError(f"streets.tsv: '{form}' and '{name}' are one name written in two ways")
    lines = []
    copies = [(name, max(1, (towns + TOWNS_PER_STREET_LINE // 2) // TOWNS_PER_STREET_LINE)) for name, towns in rows]
    for name, count in sorted(copies, key=lambda c: (-c[1], czech_key(c[0]))):
        lines.extend([name] * count)
    return lines


def title_lines(sources):
    rows = read_weights(sources / "titles.tsv", header=True)
    lines = []
    for title, count in sorted(rows, key=lambda r: -r[1]):
        check_entry("titles.tsv", title, NAME_CELL)
        lines.extend([title] * count)
    return lines


# --- writing -----------------------------------------------------------------------------------------------------

def write_list(path, lines, capacity):
    if len(lines) > capacity:
        raise SourceError(f"{path.name}: {len(lines)} lines, the program reads {capacity}")
    if not lines:
        raise SourceError(f"{path.name}: no lines")
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1250"))


def build(sources, out):
    registers = {}
    for _, table, _ in NAME_TABLES:
        rows = read_weights(sources / table, header=False)
        check_register(table, rows)
        registers[table] = rows
    shared = {
        "psc.csv": (postal_lines(sources), POSTAL_CAPACITY),
        "ulice.csv": (street_lines(sources), STREET_CAPACITY),
        "titul.csv": (title_lines(sources), TITLE_CAPACITY),
    }
    wide = out / "wide"
    wide.mkdir(parents=True, exist_ok=True)
    for list_file, table, capacity in NAME_TABLES:
        rows = registers[table]
        write_list(out / list_file, weighted_names(rows, capacity), capacity)
        write_list(wide / list_file, [name for name, _ in rows[:capacity]], capacity)
    for list_file, (lines, capacity) in shared.items():
        write_list(out / list_file, lines, capacity)
        write_list(wide / list_file, lines, capacity)


# --- from the published register ---------------------------------------------------------------------------------

def prague_district(code):
    """The postal district that a Prague code's second and third digits name: 110 00 Praha 1 … 190 00 Praha 9,
    100 00 … 109 00 Praha 10."""
    digit = int(code[1])
    return f"Praha {digit if digit else 10}"


def import_register(reference, sources):
    for _, table, _ in NAME_TABLES:
        shutil.copyfile(reference / table, sources / table)
    with open(reference / "postal-codes.csv", encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    plain = set()
    # The published table pairs every postal code of a part of Prague with every postal district of that part, so a
    # part that spans districts yields pairs nobody writes. A part in one district is certain; a code found only in
    # parts that span districts keeps the district that the code's own digits name, where the table offers it.
    part_districts = collections.defaultdict(set)
    for r in rows:
        if r["nazpobvod"]:
            part_districts[r["kodcobce"]].add(r["nazpobvod"])
    certain = collections.defaultdict(set)
    offered = collections.defaultdict(set)
    for r in rows:
        if not r["nazpobvod"]:
            plain.add((r["psc"], r["kodobce"], r["nazobce"], ""))
            continue
        key = (r["psc"], r["kodobce"], r["nazobce"])
        offered[key].add(r["nazpobvod"])
        if len(part_districts[r["kodcobce"]]) == 1:
            certain[key].add(r["nazpobvod"])
    for key, districts in offered.items():
        chosen = certain.get(key) or {d for d in districts if d == prague_district(key[0])}
        if not chosen:
            raise SourceError(f"postal-codes.csv: no postal district fits the code {key[0]} of {key[2]}")
        plain.update(key + (d,) for d in chosen)
    with open(sources / "postal-codes.tsv", "w", encoding="utf-8", newline="\n") as f:
        f.write("postal code\tmunicipality code\tmunicipality\tpostal district\n")
        for row in sorted(plain, key=lambda r: (r[0], czech_key(r[2]), r[1], r[3])):
            f.write("\t".join(row) + "\n")


def main():
    parser = argparse.ArgumentParser(description="Builds the list files from the facts in data/sources.")
    parser.add_argument("command", nargs="?", choices=["build", "import-register"], default="build")
    parser.add_argument("reference", nargs="?", type=pathlib.Path, help="import-register: the published tables")
    parser.add_argument("--sources", type=pathlib.Path, default=ROOT / "data" / "sources")
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "data")
    args = parser.parse_args()
    try:
        if args.command == "import-register":
            if args.reference is None:
                parser.error("import-register needs the folder of the published tables")
            import_register(args.reference, args.sources)
        else:
            build(args.sources, args.out)
    except SourceError as e:
        print(f"build-lists.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
