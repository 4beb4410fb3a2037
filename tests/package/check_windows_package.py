"""Checks a Windows build's zip and installer from the outside, without running them.

The zip must hold the programs, the read-me, the seven list files and the valid run's two tables under their Czech
names, with the wide set of the same seven in wide/, marked as UTF-8 so that Windows unpacks them under those names,
each list byte for byte as the source has it. Every image (the
programs and the installer) must be of the build's format, and the programs may import nothing but Windows' own
DLLs: the C and C++ runtimes are linked in. Each program carries the icon as resource 1.
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile
import zipfile

# DLLs that every Windows has; a mingw runtime DLL (libstdc++-6.dll, libgcc_s_*.dll, libwinpthread-1.dll) is not.
WINDOWS_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "ws2_32.dll",
}
ZIP_UTF8_FLAG = 0x800

failures = []


def fail(text):
    failures.append(text)


def image_format_and_imports(objdump, image):
    dump = subprocess.run([objdump, "-p", str(image)], check=True, capture_output=True, text=True).stdout
    form = next((line.split("file format")[1].strip() for line in dump.splitlines() if "file format" in line), "")
    dlls = [line.split("DLL Name:")[1].strip() for line in dump.splitlines() if "DLL Name:" in line]
    return form, dlls


def check_image(objdump, image, form, program):
    found, dlls = image_format_and_imports(objdump, image)
    if found != form:
        fail(f"{image.name}: format {found!r}, expected {form!r}")
    if not program:
        return
    foreign = sorted(d for d in dlls if d.lower() not in WINDOWS_DLLS)
    if foreign:
        fail(f"{image.name}: imports DLLs that Windows does not have: {', '.join(foreign)}")
    resources = subprocess.run(["wrestool", "-l", str(image)], capture_output=True, text=True).stdout
    if "--type=14 --name=1 " not in resources and "--type=14 --name=1\n" not in resources:
        fail(f"{image.name}: no icon group with the ID 1 among its resources:\n{resources}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", type=pathlib.Path, required=True)
    parser.add_argument("--installer", type=pathlib.Path, required=True)
    parser.add_argument("--lists", type=pathlib.Path, required=True)
    parser.add_argument("--programs", required=True, help="comma-separated program file names")
    parser.add_argument("--format", required=True)
    parser.add_argument("--objdump", required=True)
    args = parser.parse_args()

    programs = args.programs.split(",")
    # The seven lists and the valid run's two tables beside them.
    lists = sorted(p.name for p in args.lists.glob("*.csv"))
    if len(lists) != 9:
        fail(f"{args.lists}: {len(lists)} list files and tables, expected 9")
    wide = sorted(f"wide/{p.name}" for p in (args.lists / "wide").glob("*.csv"))
    if len(wide) != 7:
        fail(f"{args.lists / 'wide'}: {len(wide)} list files, expected 7")

    with zipfile.ZipFile(args.zip) as archive, tempfile.TemporaryDirectory() as scratch:
        entries = [e for e in archive.infolist() if not e.is_dir()]
        top = {e.filename.split("/")[0] for e in entries}
        if len(top) != 1:
            fail(f"{args.zip.name}: expected one top folder, found {sorted(top)}")
        names = {e.filename.split("/", 1)[-1]: e for e in entries}
        expected = set(programs) | set(lists) | set(wide) | {"README.txt"}
        if set(names) != expected:
            fail(f"{args.zip.name}: holds {sorted(names)}, expected {sorted(expected)}")
        for name, entry in names.items():
            if not name.isascii() and not entry.flag_bits & ZIP_UTF8_FLAG:
                fail(f"{args.zip.name}: {name} is not marked as a UTF-8 name; Windows would unpack it misnamed")
        for name in lists + wide:
            if name in names and archive.read(names[name]) != (args.lists / name).read_bytes():
                fail(f"{args.zip.name}: {name} differs from the source's list file")
        for name in programs:
            if name in names:
                image = pathlib.Path(scratch) / name
                image.write_bytes(archive.read(names[name]))
                check_image(args.objdump, image, args.format, program=True)

    check_image(args.objdump, args.installer, args.format, program=False)

    for text in failures:
        print(text, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
