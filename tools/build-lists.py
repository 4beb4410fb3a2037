#!/usr/bin/python3
"""Builds the program's list files from the facts kept in data/sources.

    build-lists.py [--sources DIR] [--out DIR]
        Writes the seven default list files and the valid profile's two tables (adresy.csv, jména podle roku.csv)
        into OUT (data/ by default), and the wide set of the seven into OUT/wide.
    build-lists.py import-register REFERENCE_DIR [--sources DIR]
        Rewrites the register tables of data/sources from the published tables: the name, population and street
        tables as they are, the postal table reduced to the columns the lists need and the parts of municipalities
        under each postal code (see data/README.md).

The same sources always give the same bytes: code page 1250, CR LF after every line, no heading line. A fact the
program could not take as it stands (a name longer than its cell, a character outside the code page, a street name
written in two ways, a table over its capacity) stops the build with a message that names it.
"""

import argparse
import collections
import csv
import fractions
import math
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

# Persons in a household: a part of a municipality with p inhabitants numbers its houses up to about p / 2.4.
PERSONS_PER_HOUSE = fractions.Fraction(12, 5)

# The register tables copied from the published ones as they are, beside the name tables.
COPIED_TABLES = ["municipality-population.tsv", "first-names-by-year.tsv", "streets-by-postcode.tsv",
                 "streets-big-cities-subset-2018.tsv"]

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
    character outside code page 1250, nothing cut off (a cell of None keeps any length)."""
    if not text or text != text.strip():
        raise SourceError(f"{source}: '{text}' is empty or has a blank at an end")
    if any(unicodedata.category(c) == "Cc" for c in text):
        raise SourceError(f"{source}: '{text}' holds a control character")
    try:
        text.encode("cp1250")
    except UnicodeEncodeError:
        raise SourceError(f"{source}: '{text}' holds a character that code page 1250 lacks")
    if cell is not None and len(text) > cell:
        raise SourceError(f"{source}: '{text}' is longer than the {cell} characters the program keeps")


def check_field(source, text, cell=None):
    """A text of a table whose fields are separated by ';': an entry as check_entry has it, and no ';' inside."""
    check_entry(source, text, cell)
    if ";" in text:
        raise SourceError(f"{source}: '{text}' holds a ';', which separates the fields")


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


def postal_rows(sources):
    """The rows of postal-codes.tsv as (postal code, municipality code, name), the name as psc.csv writes it: the
    postal district where there is one (Prague), else the municipality, in its short form where it is longer than a
    cell."""
    short = {}
    for long_name, short_name in (fields for _, fields in read_table(sources / "short-names.tsv", 2, header=True)):
        if not is_abbreviation(long_name, short_name):
            raise SourceError(f"short-names.tsv: '{short_name}' is not an abbreviation of '{long_name}'")
        short[long_name] = short_name
    used = set()
    rows = []
    for number, (code, municipality_code, municipality, district) in read_table(sources / "postal-codes.tsv", 4,
                                                                                header=True):
        if not re.fullmatch(r"[1-7][0-9]{4}", code):
            raise SourceError(f"postal-codes.tsv:{number}: '{code}' is not a postal code")
        # An address in a city split into postal districts names the district, not the city.
        name = district or municipality
        if len(name) > PLACE_CELL:
            if name not in short:
                raise SourceError(f"postal-codes.tsv:{number}: '{name}' needs a short form in short-names.tsv")
            used.add(name)
            name = short[name]
        # adresy.csv writes the name between ';' too.
        check_field(f"postal-codes.tsv:{number}", name, PLACE_CELL)
        rows.append((code, municipality_code, name))
    if unused := sorted(set(short) - used):
        raise SourceError(f"short-names.tsv: no postal line needs '{unused[0]}'")
    return rows


def postal_pairs(rows):
    """The distinct (postal code, name) pairs in the order of psc.csv: by code, then by name in Czech order."""
    return sorted({(code, name) for code, _, name in rows}, key=lambda p: (p[0], czech_key(p[1])))


def postal_line(pair):
    code, name = pair
    return f"{code[:3]} {code[3:]};{name}"


def whole_number(source, text, least=1):
    """The text as a whole number of at least `least` (0 or 1), written without a sign or a leading zero."""
    if not re.fullmatch(r"[1-9][0-9]*" if least else r"0|[1-9][0-9]*", text):
        raise SourceError(f"{source}: '{text}' is not a {'positive ' if least else ''}whole number")
    return int(text)


def read_population(sources):
    """Inhabitants by municipality code."""
    population = {}
    for number, (code, _, people) in read_table(sources / "municipality-population.tsv", 3, header=False):
        if code in population:
            raise SourceError(f"municipality-population.tsv:{number}: the municipality {code} stands twice")
        population[code] = whole_number(f"municipality-population.tsv:{number}", people, least=0)
    return population


def read_streets(sources):
    """The named streets of each (municipality code, postal code) as (street, address points, line number), in the
    order of streets-by-postcode.tsv."""
    streets = collections.defaultdict(list)
    for number, (municipality, code, street, points) in read_table(sources / "streets-by-postcode.tsv", 4,
                                                                   header=False):
        source = f"streets-by-postcode.tsv:{number}"
        check_field(source, street)
        streets[(municipality, code)].append((street, whole_number(source, points), number))
    return streets


def pair_populations(rows, population, streets):
    """The inhabitants behind each postal pair, by the municipalities that give it, as exact fractions.

    A municipality shares its inhabitants among its postal codes: a code without named streets there gets an even
    share (population / codes), and the codes with streets share the rest by their address points, so that where the
    street table knows every code the address points alone decide. A code's share is split evenly among the pairs it
    makes with the municipality (a Prague code may lie in two postal districts)."""
    codes = collections.defaultdict(set)
    names = collections.defaultdict(set)
    for code, municipality, name in rows:
        codes[municipality].add(code)
        names[(municipality, code)].add(name)
    for (municipality, code), named in streets.items():
        if code not in codes.get(municipality, ()):
            raise SourceError(f"streets-by-postcode.tsv:{named[0][2]}: the postal code {code} is not one of the "
                              f"municipality {municipality} in postal-codes.tsv")
    shares = collections.defaultdict(lambda: collections.defaultdict(fractions.Fraction))
    for municipality, its_codes in codes.items():
        if municipality not in population:
            raise SourceError(f"municipality-population.tsv: no inhabitants given for the municipality {municipality}")
        people = population[municipality]
        points = {code: sum(p for _, p, _ in streets[(municipality, code)])
                  for code in its_codes if (municipality, code) in streets}
        all_points = sum(points.values())
        for code in its_codes:
            if code in points:
                share = fractions.Fraction(people * len(points) * points[code], len(its_codes) * all_points)
            else:
                share = fractions.Fraction(people, len(its_codes))
            pairs = names[(municipality, code)]
            for name in pairs:
                shares[(code, name)][municipality] += share / len(pairs)
    return shares


def lines_at_least_one(weights, seats):
    """Seats for each weight, at least one each: a weight whose proportional share is below one seat takes exactly
    one, and the others share the seats left by largest_remainder. Taking a seat away from the shares lowers the
    others' quotas, so the weights below one seat are gathered until no more fall below."""
    if len(weights) > seats:
        raise SourceError(f"{len(weights)} entries do not fit into {seats} lines")
    fixed = set()
    while True:
        free = seats - len(fixed)
        total = sum(w for i, w in enumerate(weights) if i not in fixed)
        below = {i for i, w in enumerate(weights) if i not in fixed and w * free < total}
        if not below:
            break
        fixed |= below
    others = [i for i in range(len(weights)) if i not in fixed]
    copies = [1] * len(weights)
    for i, share in zip(others, largest_remainder([weights[i] for i in others], seats - len(fixed))):
        copies[i] = share
    return copies


def weighted_postal_lines(pairs, populations):
    """Each pair as often as people live there, each at least once, all of a pair's lines together."""
    lines = []
    weights = [sum(populations[pair].values()) for pair in pairs]
    for pair, copies in zip(pairs, lines_at_least_one(weights, POSTAL_CAPACITY)):
        lines.extend([postal_line(pair)] * copies)
    return lines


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


# --- the valid profile's tables ----------------------------------------------------------------------------------

def read_parts(sources):
    """The parts of each (postal code, municipality code), in the order of postal-parts.tsv."""
    parts = collections.defaultdict(list)
    for number, (code, municipality, part) in read_table(sources / "postal-parts.tsv", 3, header=True):
        check_field(f"postal-parts.tsv:{number}", part)
        parts[(code, municipality)].append(part)
    return parts


def read_city_streets(sources):
    """The street names of each city that streets-by-postcode.tsv lacks, by municipality code."""
    city_streets = collections.defaultdict(list)
    seen = set()
    for number, (municipality, code, street, points) in read_table(
            sources / "streets-big-cities-subset-2018.tsv", 4, header=False):
        source = f"streets-big-cities-subset-2018.tsv:{number}"
        if code or points:
            raise SourceError(f"{source}: a postal code or address points where the table has none")
        check_field(source, street)
        if (municipality, street) in seen:
            raise SourceError(f"{source}: '{street}' stands twice")
        seen.add((municipality, street))
        city_streets[municipality].append(street)
    return city_streets


def round_half_up(value):
    return math.floor(value + fractions.Fraction(1, 2))


def address_lines(pairs, populations, streets, parts, city_streets):
    """adresy.csv: the streets, or the parts of the municipality, that each postal pair's persons live in.

    A group is a run of pair lines (P;code;name;highest house number) and the run of entries after them that each
    of those pairs draws from: a named street with its address points (U;street;points), or a part of a municipality
    without named streets (C;part;1), where an address is the part and the house number. A city whose streets have no
    postal codes is one group of all its pairs; every other pair is a group of its own, drawing from the streets of
    its code in its municipality, else from the parts there. Groups stand in the order of their first pair in psc.csv,
    entries by weight, then by name."""
    groups = {}
    for pair in pairs:
        code, name = pair
        municipalities = populations[pair]
        cities = [m for m in municipalities if m in city_streets]
        if cities and len(municipalities) > 1:
            raise SourceError(f"postal-codes.tsv: {code} {name} joins a city whose streets have no postal codes "
                              f"with another municipality")
        if cities:
            group = groups.setdefault(cities[0], ([], {("U", street): 1 for street in city_streets[cities[0]]}))
        else:
            entries = collections.Counter()
            for municipality in sorted(municipalities):
                if (municipality, code) in streets:
                    for street, points, _ in streets[(municipality, code)]:
                        entries[("U", street)] += points
                elif not parts[(code, municipality)]:
                    raise SourceError(f"postal-parts.tsv: no part of the municipality {municipality} has the postal "
                                      f"code {code}")
                else:
                    entries.update({("C", part): 1 for part in parts[(code, municipality)]})
            group = groups.setdefault(pair, ([], entries))
        # House numbers count the houses of a part; a street's number runs through its part of the town.
        houses = sum(1 for kind, _ in group[1] if kind == "C") or 1
        people = sum(municipalities.values())
        group[0].append((pair, max(1, round_half_up(people / PERSONS_PER_HOUSE / houses))))
    lines = []
    for group_pairs, entries in groups.values():
        lines.extend(f"P;{postal_line(pair)};{bound}" for pair, bound in group_pairs)
        for (kind, text), weight in sorted(entries.items(), key=lambda e: (-e[1], czech_key(e[0][1]), e[0][0])):
            lines.append(f"{kind};{text};{weight}")
    return lines


# A name stands in a year of birth only where at least this many of its living bearers were born in it, the lower
# bound the register's own tables set for a name: below it a year's count is a few odd registrations (one Tereza born
# in 1921), not the names parents gave that year.
LEAST_BEARERS_IN_A_YEAR = 10


def names_by_year_lines(sources, registers):
    """jména podle roku.csv: Year;Sex;Name;Bearers, the sex from the two first-name tables (a name in neither is left
    out; a name in both stands under each with half its bearers, rounded up), by year, men first, the most borne
    names first; a name with fewer than LEAST_BEARERS_IN_A_YEAR bearers born in a year is left out of that year."""
    sexes = collections.defaultdict(list)
    for letter, table in (("M", "first-names-male.tsv"), ("Z", "first-names-female.tsv")):
        for name, _ in registers[table]:
            sexes[name].append(letter)
    keys = {}
    seen = set()
    entries = []
    for number, (name, year, bearers) in read_table(sources / "first-names-by-year.tsv", 3, header=False):
        source = f"first-names-by-year.tsv:{number}"
        if not re.fullmatch(r"[12][0-9]{3}", year):
            raise SourceError(f"{source}: '{year}' is not a year")
        count = whole_number(source, bearers)
        if (name, year) in seen:
            raise SourceError(f"{source}: '{name}' stands twice for {year}")
        seen.add((name, year))
        if name not in sexes or count < LEAST_BEARERS_IN_A_YEAR:
            continue
        if name not in keys:
            check_field(source, name, NAME_CELL)
            keys[name] = czech_key(name)
        weight = count if len(sexes[name]) == 1 else (count + 1) // 2
        entries.extend((year, letter, weight, name) for letter in sexes[name])
    entries.sort(key=lambda e: (e[0], e[1], -e[2], keys[e[3]]))
    return [f"{year};{letter};{name};{weight}" for year, letter, weight, name in entries]


# --- writing -----------------------------------------------------------------------------------------------------

def write_list(path, lines, capacity=None):
    if capacity is not None and len(lines) > capacity:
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
    postal = postal_rows(sources)
    pairs = postal_pairs(postal)
    streets = read_streets(sources)
    populations = pair_populations(postal, read_population(sources), streets)
    shared = {
        "ulice.csv": (street_lines(sources), STREET_CAPACITY),
        "titul.csv": (title_lines(sources), TITLE_CAPACITY),
    }
    wide = out / "wide"
    wide.mkdir(parents=True, exist_ok=True)
    for list_file, table, capacity in NAME_TABLES:
        rows = registers[table]
        write_list(out / list_file, weighted_names(rows, capacity), capacity)
        write_list(wide / list_file, [name for name, _ in rows[:capacity]], capacity)
    # The default postal list repeats a pair as often as people live there; the wide one holds each pair once.
    write_list(out / "psc.csv", weighted_postal_lines(pairs, populations), POSTAL_CAPACITY)
    write_list(wide / "psc.csv", [postal_line(pair) for pair in pairs], POSTAL_CAPACITY)
    for list_file, (lines, capacity) in shared.items():
        write_list(out / list_file, lines, capacity)
        write_list(wide / list_file, lines, capacity)
    # Only a valid run reads these two, and only from the default set or a folder of one's own.
    write_list(out / "adresy.csv",
               address_lines(pairs, populations, streets, read_parts(sources), read_city_streets(sources)))
    write_list(out / "jména podle roku.csv", names_by_year_lines(sources, registers))


# --- from the published register ---------------------------------------------------------------------------------

def prague_district(code):
    """The postal district that a Prague code's second and third digits name: 110 00 Praha 1 … 190 00 Praha 9,
    100 00 … 109 00 Praha 10."""
    digit = int(code[1])
    return f"Praha {digit if digit else 10}"


def import_register(reference, sources):
    for table in [table for _, table, _ in NAME_TABLES] + COPIED_TABLES:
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
    # The parts of a municipality under each of its codes: the addresses of a village without named streets.
    parts = {(r["psc"], r["kodobce"], r["nazobce"], r["nazcobce"]) for r in rows}
    with open(sources / "postal-parts.tsv", "w", encoding="utf-8", newline="\n") as f:
        f.write("postal code\tmunicipality code\tpart\n")
        for code, municipality_code, _, part in sorted(parts, key=lambda r: (r[0], czech_key(r[2]), r[1],
                                                                              czech_key(r[3]))):
            f.write(f"{code}\t{municipality_code}\t{part}\n")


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
