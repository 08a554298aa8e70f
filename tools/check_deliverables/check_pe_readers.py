#!/usr/bin/python3
# check_pe_readers.py MODULE...
#
# Has two PE readers that we did not write look at the shipped modules, as a
# virus scanner or a careful user would before loading them:
#
# - pefile (Debian's python3-pefile, hence Debian's own python3 above) must
#   parse each file without a warning, find no import or TLS directory, and
#   compute the header checksum the file carries. One warning may stay: its
#   guess that a file more than half zero bytes may be truncated, which the
#   section padding of an 8 KB file can trip.
# - pescan (Debian's pev) must report nothing suspicious. Two remarks may
#   stay: that the image base is not the usual one for a DLL (a module's base
#   is chosen so that it rarely needs relocating), and the name .buildid,
#   which it does not know.
#
# Prints what each reader says, one line per problem, and exits 1 if there is
# any.
import json
import subprocess
import sys

import pefile

ALLOWED_PEFILE_WARNING = "This may indicate truncation / malformation."

# What pescan says of a sound file, field by field: the start of the value.
PESCAN_SOUND = {
    "file entropy": None,  # a figure, judged by its own "(normal)" below
    "cpl analysis:": "no threat",
    "fpu anti-disassembly": "no",
    "imagebase": None,
    "entrypoint": "normal",
    "DOS stub": "normal",
    "TLS directory": "not found",
    "timestamp": "normal",
    "section count": None,
    "sections": None,
}
# Remarks on a section that say nothing against it.
SECTION_REMARKS = {"normal", "small length", "zero length"}

failures = []


def fail(module, problem):
    failures.append(f"FAIL {module}: {problem}")


def check_pefile(module):
    image = pefile.PE(module)
    warnings = [w for w in image.get_warnings() if not w.endswith(ALLOWED_PEFILE_WARNING)]
    for warning in warnings:
        fail(module, f"pefile warns: {warning}")
    stored, computed = image.OPTIONAL_HEADER.CheckSum, image.generate_checksum()
    print(f"pefile  {module}: checksum {stored:#010x}, computed {computed:#010x}; "
          f"{len(image.get_warnings())} warning(s): {image.get_warnings()}")
    if stored != computed:
        fail(module, f"header checksum {stored:#x}, but pefile computes {computed:#x}")
    for directory in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT", "DIRECTORY_ENTRY_TLS"):
        if hasattr(image, directory):
            fail(module, f"pefile finds {directory}")
    image.close()


def check_pescan(module):
    run = subprocess.run(["pescan", "-f", "json", "-v", module], capture_output=True, text=True,
                         errors="replace")
    if run.returncode != 0:
        fail(module, f"pescan failed: {run.stderr.strip()}")
        return
    report = json.loads(run.stdout)
    print(f"pescan  {module}: {json.dumps(report)}")
    for field, value in report.items():
        if field not in PESCAN_SOUND:
            fail(module, f"pescan reports '{field}': {value}")
            continue
        sound = PESCAN_SOUND[field]
        if sound is not None and not str(value).startswith(sound):
            fail(module, f"pescan reports {field}: {value}")
    if "(normal)" not in report.get("file entropy", ""):
        fail(module, f"pescan finds the entropy abnormal: {report.get('file entropy')}")
    if not report.get("section count", "").isdigit():
        fail(module, f"pescan remarks on the section count: {report.get('section count')}")
    for section in report.get("sections", []):
        for name, remarks in section.items():
            for remark in (r.strip() for r in remarks.split(",")):
                # pescan reads a name of the full eight bytes past its end.
                if remark == "suspicious name" and name.startswith(".buildid"):
                    continue
                if remark not in SECTION_REMARKS:
                    fail(module, f"pescan finds section '{name}' {remark}")


def main(modules):
    if not modules:
        print("usage: check_pe_readers.py MODULE...", file=sys.stderr)
        return 2
    for module in modules:
        before = len(failures)
        check_pefile(module)
        check_pescan(module)
        if len(failures) == before:
            print(f"ok   {module}")
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
