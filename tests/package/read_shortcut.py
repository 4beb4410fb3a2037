"""Prints the working folder of a Windows shortcut (.lnk): the folder a program started through it starts in."""

import struct
import sys

HAS_TARGET_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
HAS_NAME = 0x4
HAS_RELATIVE_PATH = 0x8
HAS_WORKING_DIR = 0x10
IS_UNICODE = 0x80
HEADER_SIZE = 0x4C


def working_folder(data):
    (flags,) = struct.unpack_from("<I", data, 0x14)
    at = HEADER_SIZE
    if flags & HAS_TARGET_ID_LIST:
        (size,) = struct.unpack_from("<H", data, at)
        at += 2 + size
    if flags & HAS_LINK_INFO:
        (size,) = struct.unpack_from("<I", data, at)
        at += size
    # The strings follow in a fixed order, each present only with its flag.
    unit = 2 if flags & IS_UNICODE else 1
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if not flags & flag:
            continue
        (count,) = struct.unpack_from("<H", data, at)
        text = data[at + 2 : at + 2 + count * unit]
        at += 2 + count * unit
        if flag == HAS_WORKING_DIR:
            return text.decode("utf-16-le" if unit == 2 else "cp1252")
    return ""


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print(working_folder(f.read()))
