#!/usr/bin/env python3
"""Checks a log categories file (the format KDE's kdebugsettings reads) against the logging
categories the source declares: every category of the code is in the file with its default
severity, and the file names no other. Usage: check_categories.py CATEGORIES_FILE SOURCE_DIR...
"""
import pathlib
import re
import sys

DECLARED = re.compile(r'Q_LOGGING_CATEGORY\(\s*\w+\s*,\s*"([^"]+)"\s*(?:,\s*Qt(\w+)Msg\s*)?\)')
# name, a description, the default severity, optionally an identifier.
LINE = re.compile(r"^(\S+) (\S.*?) DEFAULT_SEVERITY \[(DEBUG|INFO|WARNING|CRITICAL)\]"
                  r"(?: IDENTIFIER \[[^\]]+\])?$")


def declared(dirs):
    found = {}
    for d in dirs:
        for path in sorted(pathlib.Path(d).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for name, level in DECLARED.findall(path.read_text(encoding="utf-8")):
                # Without a level a category lets everything through, debug messages included.
                found[name] = (level or "Debug").upper()
    return found


def listed(path):
    entries, errors = {}, []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        m = LINE.match(line)
        if not m:
            errors.append(f"{path}:{number}: not a category line: {line}")
        elif m.group(1) in entries:
            errors.append(f"{path}:{number}: {m.group(1)} listed twice")
        else:
            entries[m.group(1)] = m.group(3)
    return entries, errors


def main():
    code = declared(sys.argv[2:])
    entries, errors = listed(pathlib.Path(sys.argv[1]))
    if not code:
        errors.append("no logging category found in " + " ".join(sys.argv[2:]))
    for name, severity in sorted(code.items()):
        if name not in entries:
            errors.append(f"{name}: declared in the code, missing in {sys.argv[1]}")
        elif entries[name] != severity:
            errors.append(f"{name}: the file says {entries[name]}, the code {severity}")
    for name in sorted(set(entries) - set(code)):
        errors.append(f"{name}: listed in {sys.argv[1]}, declared nowhere in the code")
    for e in errors:
        print(e)
    verdict = "not matching" if errors else "matching"
    print(f"{len(code)} categories in the code, {len(entries)} in the file: {verdict}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
