#!/usr/bin/python3
"""The manual page: formatted by groff without a warning, of the program's version, and listing
every command of the help file's COMMANDS BY SUBJECT page.

Usage: man_page.py MAN-PAGE KORVELIN HELP-FILE
"""

import re
import subprocess
import sys

man_page, korvelin, help_file = sys.argv[1:4]
faults = []

formatted = subprocess.run(["groff", "-man", "-ww", "-z", man_page], capture_output=True,
                           text=True)
if formatted.returncode != 0 or formatted.stderr:
    faults.append(f"groff: status {formatted.returncode}: {formatted.stderr}")

with open(man_page, encoding="utf-8") as f:
    source = f.read()
version = subprocess.run([korvelin, "--version"], capture_output=True, text=True,
                         check=True).stdout.splitlines()[0]
title = re.search(r'^\.TH KORVELIN 1 \S+ "([^"]*)"', source, re.MULTILINE)
if not title or title.group(1) != version:
    faults.append(f"the .TH line names {title and title.group(1)!r}, the program {version!r}")

# The help file's list: group rows ("Points   page 12"), command rows ("  KWN  enter ...") and
# blank rows, up to the next heading.
commands = []
with open(help_file, encoding="latin-1") as f:
    lines = [line.rstrip("\r\n") for line in f]
start = lines.index("COMMANDS BY SUBJECT") + 1
for line in lines[start:]:
    command = re.match(r"  ([A-Z]{2,4}) ", line)
    if command:
        commands.append(command.group(1))
    elif line.strip() and not re.match(r"\S.*page +\d+ *$", line):
        break
described = set(re.findall(r"^\.TP 6n\n\.B ([A-Z]+)$|^\.TQ\n\.B ([A-Z]+)$", source,
                           re.MULTILINE))
described = {a or b for a, b in described}
if len(commands) < 45:
    faults.append(f"only {len(commands)} commands read from {help_file}")
for command in commands:
    if command not in described:
        faults.append(f"{command} is in the help file but not in the COMMANDS section")

for fault in faults:
    print("FAIL " + fault)
if not faults:
    print(f"the manual page formats cleanly and lists the {len(commands)} commands of the help file")
sys.exit(1 if faults else 0)
