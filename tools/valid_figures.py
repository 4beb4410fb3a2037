#!/usr/bin/python3
"""Prints how many persons of a generace-cli CSV would fail the checks real systems make.

Usage: tools/valid_figures.py PERSONS.CSV [TODAY]

PERSONS.CSV is generace-cli's CSV with all columns (UTF-8, as written); TODAY is the day it was made, dd.mm.yyyy
(default: today), for the ages. Each figure counts persons (phone numbers: numbers) and gives the share.
"""

import csv
import datetime
import sys

# The first groups of mobile numbers the operators use.
MOBILE = (set(range(601, 609)) | set(range(702, 706)) | set(range(720, 740)) | set(range(770, 780))
          | set(range(790, 800)))
# The real area codes of fixed lines.
AREA_CODES = ("2", "31", "32", "35", "37", "38", "41", "47", "46", "48", "49", "51", "53", "54", "55", "59", "56",
              "57", "58")
# Title: the earliest age, and the span of years in which it was awarded.
TITLES = {
    "Bc.": (21, 1990, 9999), "BcA.": (21, 1998, 9999), "Mgr.": (24, 1990, 9999), "MgA.": (24, 1998, 9999),
    "Ing.": (24, 0, 9999), "Ing. arch.": (24, 0, 9999), "MUDr.": (24, 0, 9999), "MDDr.": (24, 2004, 9999),
    "MVDr.": (24, 0, 9999), "JUDr.": (24, 0, 9999), "PhDr.": (24, 0, 9999), "RNDr.": (24, 1966, 9999),
    "PaedDr.": (24, 1976, 9999), "PharmDr.": (24, 1966, 9999), "PhMr.": (24, 0, 1953), "ThDr.": (24, 0, 9999),
    "ThLic.": (24, 1990, 9999), "ICDr.": (24, 1990, 9999), "ICLic.": (24, 1990, 9999), "RSDr.": (24, 1967, 1989),
    "Dr.": (30, 1990, 1998), "Ph.D.": (30, 1998, 9999), "doc.": (30, 0, 9999), "prof.": (35, 0, 9999),
}


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    today = (datetime.datetime.strptime(sys.argv[2], "%d.%m.%Y").date() if len(sys.argv) == 3
             else datetime.date.today())
    with open(sys.argv[1], encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))[1:]
    persons = len(rows)
    figures = {name: 0 for name in (
        "birth numbers failing modulo 11", "duplicate birth numbers", "duplicate e-mail addresses",
        "phone numbers with fewer than nine digits", "mobile numbers with an unused prefix",
        "fixed or fax numbers with an unreal area code", "born before 1954 with ten digits",
        "ages one year too high", "titles at an impossible age", "addresses not plain ASCII")}
    numbers, mails = set(), set()
    for row in rows:
        number = row[1].replace(" / ", "")
        day, month, year = (int(part) for part in row[6].split("."))
        if len(number) == 10 and int(number) % 11 != 0:
            figures["birth numbers failing modulo 11"] += 1
        if len(number) == 10 and year < 1954:
            figures["born before 1954 with ten digits"] += 1
        figures["duplicate birth numbers"] += number in numbers
        numbers.add(number)
        figures["duplicate e-mail addresses"] += row[20] in mails
        mails.add(row[20])
        for phone in row[17:20]:
            figures["phone numbers with fewer than nine digits"] += len(phone.replace(" ", "")) < 9
        figures["mobile numbers with an unused prefix"] += int(row[17].split()[0]) not in MOBILE
        for phone in row[18:20]:
            figures["fixed or fax numbers with an unreal area code"] += not phone.startswith(AREA_CODES)
        completed = today.year - year - ((today.month, today.day) < (month, day))
        figures["ages one year too high"] += int(row[7]) == completed + 1
        if row[4]:
            age_needed, first, last = TITLES.get(row[4], (35, 0, 9999))
            if completed < age_needed or max(year + age_needed, first) > min(today.year, last):
                figures["titles at an impossible age"] += 1
        figures["addresses not plain ASCII"] += not (row[20].isascii() and row[21].isascii())
    phones = 3 * persons
    print("%d persons" % persons)
    for name, count in figures.items():
        base = phones if name.startswith("phone") else 2 * persons if name.startswith("fixed") else persons
        print("%-48s %8d  %6.2f %%" % (name, count, 100.0 * count / base if base else 0.0))


if __name__ == "__main__":
    main()
