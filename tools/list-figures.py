#!/usr/bin/python3
"""Prints how a set of lists and a run made from it compare with the registers in data/sources.

    list-figures.py [--lists DIR] [--sources DIR] [PERSONS.csv]

The lists' own figures: per sex the first names and surnames they hold and the share of the register's bearers those
names cover, and the postal codes and municipalities of the postal list. With PERSONS.csv, a CSV that generace-cli
wrote with at least the columns first-name, sex, postal-code and municipality, also per sex the share of persons whose
first name fewer than 1,000 people bear, and the ten most common register names' share of the persons against their
share of the register's bearers of the listed names. For example:

    generace-cli -o persons.csv --count 100000 --seed 1 --postal-pool 10000 \\
        --columns first-name,sex,postal-code,municipality
    tools/list-figures.py --lists data persons.csv
"""

import argparse
import collections
import csv
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SEXES = [
    # (sex letter, word, first-name list, register, surname list, register)
    ("M", "men", "jméno muži.csv", "first-names-male.tsv", "příjmení muži.csv", "surnames-male.tsv"),
    ("Z", "women", "jméno ženy.csv", "first-names-female.tsv", "příjmení ženy.csv", "surnames-female.tsv"),
]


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


def list_figures(lists, sources):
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


def run_figures(lists, sources, persons_csv):
    with open(persons_csv, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    missing = {"Jméno", "Pohl.", "PSČ", "Obec"} - set(rows[0] if rows else {})
    if missing:
        sys.exit(f"{persons_csv}: no column {', '.join(sorted(missing))}")
    print(f"run: {len(rows)} persons, {len({(r['PSČ'], r['Obec']) for r in rows})} distinct postal pairs")
    for sex, word, first_file, first_register, _, _ in SEXES:
        drawn = collections.Counter(r["Jméno"] for r in rows if r["Pohl."] == sex)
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


def main():
    parser = argparse.ArgumentParser(description="Compares lists and a run made from them with the registers.")
    parser.add_argument("persons", nargs="?", type=pathlib.Path, help="a CSV written by generace-cli")
    parser.add_argument("--lists", type=pathlib.Path, default=ROOT / "data")
    parser.add_argument("--sources", type=pathlib.Path, default=ROOT / "data" / "sources")
    args = parser.parse_args()
    list_figures(args.lists, args.sources)
    if args.persons:
        run_figures(args.lists, args.sources, args.persons)
    return 0


if __name__ == "__main__":
    sys.exit(main())
