#!/usr/bin/env python3
"""Checks that every file of the application includes only headers of its own
library or of libraries that library links (directly, or handed on by what it
links), and that every header belongs to exactly one library.

    check_includes.py PARTS_JSON APP_DIR

PARTS_JSON is written by CMake (ledravine_write_parts): for each library its
folder, its files, the libraries it links and those it hands on. Exits 1 with
one line per fault.
"""

import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main(parts_file, app_dir):
    with open(parts_file, encoding="utf-8") as stream:
        parts = json.load(stream)
    app_dir = os.path.realpath(app_dir)

    owner = {}
    faults = []
    files = {}
    for name, part in parts.items():
        files[name] = []
        for source in part["sources"]:
            path = os.path.realpath(os.path.join(part["folder"], source))
            if not path.startswith(app_dir + os.sep):
                continue
            relative = os.path.relpath(path, app_dir)
            files[name].append(relative)
            if relative.endswith(".h"):
                if relative in owner:
                    faults.append(f"{relative}: listed by {owner[relative]} and {name}")
                owner[relative] = name

    for root, _, names in os.walk(app_dir):
        for file_name in names:
            relative = os.path.relpath(os.path.join(root, file_name), app_dir)
            if relative.endswith(".h") and relative not in owner:
                faults.append(f"{relative}: belongs to no library (add it to the SOURCES of its folder's library)")

    def reachable(name):
        # The library itself, what it links, and what those hand on.
        seen = {name}
        waiting = [link for link in parts[name]["links"] if link in parts]
        while waiting:
            link = waiting.pop()
            if link in seen:
                continue
            seen.add(link)
            waiting.extend(handed for handed in parts[link]["public"] if handed in parts)
        return seen

    for name in parts:
        allowed = reachable(name)
        for relative in files[name]:
            with open(os.path.join(app_dir, relative), encoding="utf-8") as stream:
                text = stream.read()
            for included in INCLUDE.findall(text):
                target = owner.get(os.path.normpath(included))
                if target is None or target in allowed:
                    continue
                faults.append(f"{relative}: includes {included} of {target}, which {name} does not link")

    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        print(f"{len(set(faults))} include fault(s)")
        return 1
    print(f"{sum(len(listed) for listed in files.values())} files of {len(parts)} libraries: every include is linked")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
