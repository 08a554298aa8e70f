#!/usr/bin/env python3
"""write-zip.py ARCHIVE FOLDER ENTRY...

Writes the files FOLDER/ENTRY into the zip ARCHIVE under the names ENTRY, in
the order given, each with the same fixed time and plain permissions and no
extra fields: the same files always give the same archive, byte for byte.
"""

import os
import sys
import zipfile

FIXED_TIME = (2000, 1, 1, 0, 0, 0)


def main():
    archive, folder, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
    with zipfile.ZipFile(archive, "w") as out:
        for entry in entries:
            info = zipfile.ZipInfo(entry, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o644 << 16
            with open(os.path.join(folder, entry), "rb") as file:
                out.writestr(info, file.read())


if __name__ == "__main__":
    main()
