"""Prints what an independent reader finds in a workbook, for the tests to compare.

Usage: dump_xlsx.py FILE [ROWS]
Output: "sheets NAME,...", "rows N" (the last row holding a value), then one line per non-empty cell of the
first ROWS rows (all by default) of the first sheet: coordinate, type (n number, s string), value, number format,
separated by tabs.
"""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
limit = int(sys.argv[2]) if len(sys.argv) > 2 else None
sheet = book.worksheets[0]
print("sheets " + ",".join(book.sheetnames))
last = 0
for index, values in enumerate(sheet.iter_rows(values_only=True), start=1):
    if any(v is not None for v in values):
        last = index
print("rows %d" % last)
for row in sheet.iter_rows(max_row=limit):
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        if isinstance(value, float) and value.is_integer():
            value = int(value)
        print("%s\t%s\t%s\t%s" % (cell.coordinate, cell.data_type, value, cell.number_format))
