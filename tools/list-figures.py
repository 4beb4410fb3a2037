#!/usr/bin/python3
"""Prints how a set of lists and a run made from it compare with the registers in data/sources.

    list-figures.py [--lists DIR] [--sources DIR] [--valid] [--check] [PERSONS.csv]

The lists' own figures: per sex the first names and surnames they hold and the share of the register's bearers those
names cover, the postal codes and municipalities of the postal list, and where the postal list's lines take the
persons against where people live: Praha, the ten next largest cities and five classes of municipality size.

With PERSONS.csv, a CSV that generace-cli wrote (UTF-8, its Czech headings), the run's figures, each where the CSV
has the columns it needs. From first-name and sex: per sex the share of persons whose first name fewer than 1,000
people bear, and the ten most common register names' share of the persons against their share of the register's
bearers of the listed names. From postal-code and municipality: the persons' share in Praha, the ten cities and the
size classes against the people's; the persons of a pair that joins two municipalities count for each by its share
of the pair's inhabitants, as build-lists.py weights psc.csv. With --valid, the run is a valid one ("Platné
údaje"), and also from street and house-number: whether each person lives on a street, or in a part of the
municipality, of their pair in adresy.csv of the lists, with a house number up to the pair's highest; and from
birth-date: first names against the register's by year of birth (Tereza among women born before 1965, Marie among
women born 1925-1935, Jan among men born 2005-2015), the register counting a name of both sexes half for each.

--check holds the lists and the run to their goals and exits 1, naming each goal missed with its figure, when one
is missed:
    the postal list, and a designed run: the share in Praha and in each of the ten cities is 0.8-1.2 times the
        people's share, in each size class 0.85-1.15 times, in municipalities under 500 inhabitants 0.85-1.8 times
        (every pair has at least one line of psc.csv, so the small ones come out more often). A run's postal pool
        draws 10,000 of the 30,000 lines, which moves a city of a few hundred lines by about a tenth by chance
        alone: some seeds miss a city's band.
    --valid run: every person on a street or part of their pair, none with a named street in a municipality that
        has none, no house number above the pair's highest, no pair outside adresy.csv; no Tereza born before 1965;
        Marie's and Jan's shares 0.8-1.2 times the register's.
For example:

    generace-cli -o persons.csv --count 100000 --seed 1 --postal-pool 10000 \\
        --columns first-name,sex,postal-code,municipality
    tools/list-figures.py --lists data --check persons.csv
    generace-cli -o valid.csv --count 100000 --seed 1 --valid --age 1-99
    tools/list-figures.py --valid --check valid.csv
"""

import argparse
import collections
import csv
import importlib.util
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SEXES = [
    # (sex letter, word, first-name list, register, surname list, register)
    ("M", "men", "jméno muži.csv", "first-names-male.tsv", "příjmení muži.csv", "surnames-male.tsv"),
    ("Z", "women", "jméno ženy.csv", "first-names-female.tsv", "příjmení ženy.csv", "surnames-female.tsv"),
]

# The run's columns, as generace-cli heads them.
FIRST_NAME, SEX, BIRTH_DATE, STREET, HOUSE_NUMBER, POSTAL_CODE, MUNICIPALITY = (
    "Jméno", "Pohl.", "Dat.nar.", "Ulice", "Čís.pop.", "PSČ", "Obec")

# Municipalities by inhabitants: (least inhabitants, label, the goal's lowest and highest ratio of the persons' share
# to the people's). Every postal pair has a line of psc.csv however few live there, so the smallest come out more.
SIZE_CLASSES = [
    (0, "under 500", 0.85, 1.8),
    (500, "500-1,999", 0.85, 1.15),
    (2000, "2,000-9,999", 0.85, 1.15),
    (10000, "10,000-99,999", 0.85, 1.15),
    (100000, "100,000 and more", 0.85, 1.15),
]
# Praha and each of the next largest cities.
CITY_COUNT = 11
CITY_RATIO = (0.8, 1.2)
# A run draws its postal pool of 10,000 from the list's 30,000 lines, with repetition: a city of 200 lines (Zlín)
# gets 67 of them give or take 8 by chance alone, so that some seeds put a city outside CITY_RATIO although the
# list itself holds every city within a few hundredths of 0.95.

# First names against the register by year of birth: (sex, name, first year, last year, lowest and highest ratio).
NAME_SHARES = [("Z", "Marie", 1925, 1935, 0.8, 1.2), ("M", "Jan", 2005, 2015, 0.8, 1.2)]
# A name given from about that year on: the register has 63 Terezas among the 2 million women born before 1965, and
# the goal is none at all.
NAME_NOT_BEFORE = ("Z", "Tereza", 1965)


def read_list(path):
    return [line for line in path.read_bytes().decode("cp1250").split("\r\n") if line]


def read_register(path):
    rows = []
    for line in path.read_text(encoding="utf-8").splitlines():
        name, bearers = line.split("\t")
        rows.append((name, int(bearers)))
    return rows


def percent(part, whole):
    return f"{100 * part / whole:.1f} %" if whole else "-"


def build_lists():
    """tools/build-lists.py as a module: the figures share the postal pairs and their inhabitants with the build."""
    spec = importlib.util.spec_from_file_location("build_lists", ROOT / "tools" / "build-lists.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class Places:
    """Where the register's people live: each municipality's inhabitants, and for each postal pair as psc.csv
    writes it ("110 00", "Praha 1") its municipalities with their shares of the pair's inhabitants."""

    def __init__(self, sources):
        build = build_lists()
        self.population = build.read_population(sources)
        self.names = {code: name for _, (code, name, _) in
                      build.read_table(sources / "municipality-population.tsv", 3, header=False)}
        rows = build.postal_rows(sources)
        self.split = {}
        for (code, name), shares in build.pair_populations(rows, self.population, build.read_streets(sources)).items():
            people = sum(shares.values())
            self.split[(f"{code[:3]} {code[3:]}", name)] = [
                (municipality, float(share / people) if people else 1 / len(shares))
                for municipality, share in shares.items()]


def place_figures(what, pairs, places, missed):
    """Prints the share of `what` (postal lines, persons) that the (code, name) pairs counted in `pairs` put in Praha,
    in each of the next largest cities and in each size class, against the people's share; with a list `missed`,
    adds every goal that the figures miss."""
    counted = collections.defaultdict(float)
    unknown = 0
    for pair, count in pairs.items():
        if pair not in places.split:
            unknown += count
            continue
        for municipality, share in places.split[pair]:
            counted[municipality] += count * share
    total = sum(pairs.values())
    people = sum(places.population.values())
    print(f"{what} against people, by where they live ({total} {what}"
          f"{f', {unknown} with a pair the register lacks' if unknown else ''}):")
    rows = []
    largest = sorted(places.population, key=lambda m: (-places.population[m], m))[:CITY_COUNT]
    for rank, municipality in enumerate(largest):
        rows.append((places.names[municipality], counted[municipality], places.population[municipality],
                     CITY_RATIO))
    for i, (least, label, low, high) in enumerate(SIZE_CLASSES):
        below = SIZE_CLASSES[i + 1][0] if i + 1 < len(SIZE_CLASSES) else None
        members = [m for m, n in places.population.items() if n >= least and (below is None or n < below)]
        rows.append((label, sum(counted[m] for m in members), sum(places.population[m] for m in members),
                     (low, high)))
    for label, drawn, inhabitants, (low, high) in rows:
        ratio = (drawn / total) / (inhabitants / people) if total and inhabitants else 0
        print(f"  {label:<18} {percent(drawn, total):>7} of the {what}, {percent(inhabitants, people):>7} of the "
              f"people: {ratio:.2f}x")
        if missed is not None and not low <= ratio <= high:
            missed.append(f"{label}: {what} {ratio:.3f} times the people's share, wanted {low}-{high}")


def list_figures(lists, sources, places, missed=None):
    for _, word, first_file, first_register, surname_file, surname_register in SEXES:
        for kind, list_file, register_file in (("first names", first_file, first_register),
                                               ("surnames", surname_file, surname_register)):
            listed = set(read_list(lists / list_file))
            register = read_register(sources / register_file)
            covered = sum(b for n, b in register if n in listed)
            total = sum(b for _, b in register)
            print(f"{word}, {kind}: {len(listed)} distinct in {len(read_list(lists / list_file))} lines, "
                  f"covering {percent(covered, total)} of the register's {total} bearers")
    pairs = [line.split(";", 1) for line in read_list(lists / "psc.csv")]
    codes = {code for code, _ in pairs}
    names = {name for _, name in pairs}
    written = {(code.replace(" ", ""), name) for code, name in pairs}
    short = dict(line.split("\t") for line in (sources / "short-names.tsv").read_text(encoding="utf-8").splitlines()[1:])
    register_codes = set()
    municipalities = set()
    covered_municipalities = set()
    for line in (sources / "postal-codes.tsv").read_text(encoding="utf-8").splitlines()[1:]:
        code, municipality_code, municipality, district = line.split("\t")
        register_codes.add(code)
        municipalities.add(municipality_code)
        name = district or municipality
        if (code, short.get(name, name)) in written:
            covered_municipalities.add(municipality_code)
    print(f"postal list: {len(pairs)} lines, {len(codes)} distinct postal codes "
          f"({percent(len(codes & {c[:3] + ' ' + c[3:] for c in register_codes}), len(register_codes))} of the "
          f"register's {len(register_codes)}), {len(names)} distinct municipality names; "
          f"{len(covered_municipalities)} of the register's {len(municipalities)} municipalities "
          f"({percent(len(covered_municipalities), len(municipalities))})")
    place_figures("postal lines", collections.Counter(tuple(pair) for pair in pairs), places, missed)


def read_addresses(lists):
    """adresy.csv: each pair's highest house number and the group it draws from, as {"U": streets, "C": parts}."""
    pairs = {}
    group = None
    previous = None
    for line in read_list(lists / "adresy.csv"):
        kind, rest = line.split(";", 1)
        if kind == "P":
            if previous != "P":
                group = {"U": set(), "C": set()}
            code, name, highest = rest.split(";")
            pairs[(code, name)] = (int(highest), group)
        else:
            group[kind].add(rest.rsplit(";", 1)[0])
        previous = kind
    return pairs


def address_figures(run, lists, missed):
    if not (lists / "adresy.csv").is_file():
        print(f"(no {lists / 'adresy.csv'}: address figures left out)")
        if missed is not None:
            missed.append(f"no {lists / 'adresy.csv'} to judge the addresses by")
        return
    pairs = read_addresses(lists)
    with_streets = on_street = off_parts = above = unknown = 0
    for code, municipality, street, number in zip(run[POSTAL_CODE], run[MUNICIPALITY], run[STREET],
                                                  run[HOUSE_NUMBER]):
        found = pairs.get((code, municipality))
        if found is None:
            unknown += 1
            continue
        highest, group = found
        if group["U"]:
            with_streets += 1
            on_street += street in group["U"] or street in group["C"]
        elif street not in group["C"]:
            off_parts += 1
        if not number.isdigit() or not 1 <= int(number) <= highest:
            above += 1
    figures = [
        # (text, figure, goal met)
        (f"persons in a municipality with named streets: {with_streets}, on one of their pair's streets",
         percent(on_street, with_streets), on_street == with_streets),
        ("persons with a named street in a municipality that has none", off_parts, off_parts == 0),
        ("persons with a house number above their pair's highest (or no number)", above, above == 0),
        ("persons whose postal pair adresy.csv lacks", unknown, unknown == 0),
    ]
    print(f"valid run, addresses against {lists / 'adresy.csv'}:")
    for text, figure, met in figures:
        print(f"  {text}: {figure}")
        if missed is not None and not met:
            missed.append(f"{text}: {figure}")


def names_by_year(sources):
    """The register's living bearers by (sex, year of birth, name), each name under the sex of the first-name
    tables, a name of both sexes half for each (rounded up), as jména podle roku.csv counts them."""
    sexes = collections.defaultdict(list)
    for sex, _, _, register, _, _ in SEXES:
        for name, _ in read_register(sources / register):
            sexes[name].append(sex)
    bearers = collections.Counter()
    for line in (sources / "first-names-by-year.tsv").read_text(encoding="utf-8").splitlines():
        name, year, count = line.split("\t")
        for sex in sexes.get(name, []):
            bearers[(sex, int(year), name)] += int(count) if len(sexes[name]) == 1 else (int(count) + 1) // 2
    return bearers


def name_year_figures(run, sources, missed):
    register = names_by_year(sources)
    persons = collections.Counter(
        (sex, int(date[-4:]), name) for sex, date, name in zip(run[SEX], run[BIRTH_DATE], run[FIRST_NAME]))
    print("valid run, first names by year of birth against the register:")
    sex, name, before = NAME_NOT_BEFORE
    early = sum(n for (s, year, first), n in persons.items() if s == sex and first == name and year < before)
    print(f"  {name} born before {before}: {early} persons")
    if missed is not None and early:
        missed.append(f"{name} born before {before}: {early} persons, wanted none")
    for sex, name, first, last, low, high in NAME_SHARES:
        def share(counts):
            within = [(n, c) for (s, year, n), c in counts.items() if s == sex and first <= year <= last]
            return sum(c for n, c in within if n == name), sum(c for _, c in within)
        drawn, drawn_total = share(persons)
        borne, borne_total = share(register)
        ratio = (drawn / drawn_total) / (borne / borne_total) if drawn_total and borne else 0
        word = "women" if sex == "Z" else "men"
        print(f"  {name} among {word} born {first}-{last}: {percent(drawn, drawn_total)} of {drawn_total} persons, "
              f"{percent(borne, borne_total)} of the register: {ratio:.2f}x")
        if missed is not None and not low <= ratio <= high:
            missed.append(f"{name} among {word} born {first}-{last}: {ratio:.3f} times the register's share, "
                          f"wanted {low}-{high}")


def first_name_figures(run, lists, sources):
    for sex, word, first_file, first_register, _, _ in SEXES:
        drawn = collections.Counter(name for name, s in zip(run[FIRST_NAME], run[SEX]) if s == sex)
        persons = sum(drawn.values())
        register = read_register(sources / first_register)
        bearers = dict(register)
        listed = set(read_list(lists / first_file))
        in_list = sum(b for n, b in register if n in listed)
        rare = sum(count for name, count in drawn.items() if bearers.get(name, 0) < 1000)
        print(f"{word}: {persons} persons, {percent(rare, persons)} with a first name that fewer than 1,000 bear")
        top = register[:10]
        top_drawn = sum(drawn[n] for n, _ in top)
        top_register = sum(b for _, b in top)
        print(f"  the ten most common names: {percent(top_drawn, persons)} of the persons, "
              f"{percent(top_register, in_list)} of the listed names' bearers, "
              f"{percent(top_register, sum(bearers.values()))} of all bearers")
        for name, b in top:
            print(f"    {name:<10} drawn {percent(drawn[name], persons):>7}  register {percent(b, in_list):>7}")


def run_figures(lists, sources, places, persons_csv, valid, missed):
    """Prints each of the run's figures whose columns the CSV has; with a list `missed`, adds every goal of the
    run's kind that it misses, or that it cannot judge for a missing column."""
    with open(persons_csv, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        headings = next(reader, [])
        rows = list(reader)
    # The columns the figures read, each as a list: a fraction of the time that a dictionary per row takes.
    run = {heading: [row[i] for row in rows] for i, heading in enumerate(headings)
           if heading in {FIRST_NAME, SEX, BIRTH_DATE, STREET, HOUSE_NUMBER, POSTAL_CODE, MUNICIPALITY}}
    columns = set(run)
    count = len(rows)
    pairs = collections.Counter(zip(run.get(POSTAL_CODE, ()), run.get(MUNICIPALITY, ())))
    groups = [
        # (figures, the columns they need, whether they are goals of this run)
        (lambda: first_name_figures(run, lists, sources), {FIRST_NAME, SEX}, False),
        (lambda: place_figures("persons", pairs, places, missed if not valid else None),
         {POSTAL_CODE, MUNICIPALITY}, not valid),
    ]
    if valid:
        groups += [
            (lambda: address_figures(run, lists, missed), {POSTAL_CODE, MUNICIPALITY, STREET, HOUSE_NUMBER}, True),
            (lambda: name_year_figures(run, sources, missed), {FIRST_NAME, SEX, BIRTH_DATE}, True),
        ]
    print(f"run: {count} persons" + (f", {len(pairs)} distinct postal pairs" if pairs else ""))
    for figures, needed, goals in groups:
        if lacking := needed - columns:
            print(f"(no column {', '.join(sorted(lacking))}: figures left out)")
            if goals and missed is not None:
                missed.append(f"no column {', '.join(sorted(lacking))} to judge the run by")
            continue
        figures()


def main():
    parser = argparse.ArgumentParser(description="Compares lists and a run made from them with the registers.")
    parser.add_argument("persons", nargs="?", type=pathlib.Path, help="a CSV written by generace-cli")
    parser.add_argument("--lists", type=pathlib.Path, default=ROOT / "data")
    parser.add_argument("--sources", type=pathlib.Path, default=ROOT / "data" / "sources")
    parser.add_argument("--valid", action="store_true", help="the run is a valid one (--valid): its goals apply")
    parser.add_argument("--check", action="store_true", help="exit 1 when the run misses a goal")
    args = parser.parse_args()
    if args.check and not args.persons:
        parser.error("--check needs the CSV of a run")
    places = Places(args.sources)
    missed = [] if args.check else None
    list_figures(args.lists, args.sources, places, missed)
    if args.persons:
        run_figures(args.lists, args.sources, places, args.persons, args.valid, missed)
    for goal in missed or []:
        print(f"list-figures.py: goal missed: {goal}", file=sys.stderr)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
