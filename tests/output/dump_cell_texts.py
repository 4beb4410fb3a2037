"""Prints the text of every cell of a workbook's first sheet as a reader that decodes the format's _xHHHH_
escapes finds it (openpyxl leaves them as they stand).

Usage: dump_cell_texts.py FILE
Output: one line per non-empty cell: its coordinate, a tab and the UTF-8 bytes of its text in hex, so that any
character, tab and line feed included, keeps to its line.
"""
import re
import sys

import openpyxl

ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")

book = openpyxl.load_workbook(sys.argv[1])
for row in book.worksheets[0].iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        text = ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), str(cell.value))
        print("%s\t%s" % (cell.coordinate, text.encode("utf-8").hex()))
