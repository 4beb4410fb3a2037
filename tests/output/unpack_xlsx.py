"""Unpacks a workbook with Python's own zip reader (which checks every part's CRC), for the tests to compare.

Usage: unpack_xlsx.py FILE DIR
Writes each part under DIR by its name and prints the names, one a line, in the package's order.
"""
import os
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as package:
    for info in package.infolist():
        target = os.path.join(sys.argv[2], info.filename)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(package.read(info))
        print(info.filename)
