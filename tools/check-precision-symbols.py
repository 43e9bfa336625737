#!/usr/bin/python3
"""The two precisions' libraries share no definition of a project name (src/core/precision.hpp).

Reads the built libraries with nm (binutils):
  check-precision-symbols.py --single LIB... --double LIB... --once LIB...
- every name of namespace korvelin that a library compiled twice defines is in its
  precision's namespace (korvelin::single_precision, korvelin::double_precision), but for an
  inline or template definition (a weak symbol) of a header compiled once, which the other
  precision defines with the same code or not at all: no name is defined differently by the
  two (the double build would silently use the single build's definition, or the reverse);
- the libraries compiled once define nothing in either precision's namespace.
Prints every symbol that breaks a rule; exits 1 when there is one.
"""

import argparse
import re
import subprocess
import sys

PROJECT = re.compile(r"^_Z(?:T[IVST]|GV|Th[^_]*_|Tv[^_]*_[^_]*_|Z)?N[VKRO]*8korvelin")
PRECISIONS = {"single": "16single_precision", "double": "16double_precision"}
WEAK = set("WVu")
LOCAL_LABEL = re.compile(r"<[^>]*>|\.L[A-Z]*\d+")


def defined(libraries):
    """{mangled name: (nm type, library)} of the global symbols the libraries define."""
    symbols = {}
    for library in libraries:
        out = subprocess.run(["nm", "--defined-only", "--extern-only", library],
                             check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            fields = line.split()
            if len(fields) == 3:
                symbols.setdefault(fields[2], (fields[1], library))
    return symbols


def code(library, name):
    """The disassembly of a weak definition with its relocations, its section named after it."""
    out = subprocess.run(["objdump", "-dr", "--no-show-raw-insn", "-j", ".text." + name, library],
                         capture_output=True, text=True).stdout
    body = out.split("Disassembly of section", 1)
    first = body[1].split("Disassembly of section", 1)[0] if len(body) > 1 else ""
    # The names the disassembler gives local labels and constants depend on the rest of the
    # file: left out, the instructions and the relocations against named symbols stay.
    return [LOCAL_LABEL.sub(".L", line) for line in first.splitlines()
            if "file format" not in line and not line.startswith("In archive")]


def precision_of(name):
    """The precision whose namespace holds a project name, or None."""
    rest = PROJECT.sub("", name, count=1)
    for precision, mangled in PRECISIONS.items():
        if rest.startswith(mangled):
            return precision
    return None


def demangled(name):
    return subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    for group in ("single", "double", "once"):
        parser.add_argument("--" + group, nargs="*", default=[])
    args = parser.parse_args()
    twice = {precision: defined(getattr(args, precision)) for precision in PRECISIONS}
    faults = []
    for precision, symbols in twice.items():
        other = twice["double" if precision == "single" else "single"]
        for name, (kind, library) in symbols.items():
            if not PROJECT.match(name) or precision_of(name) == precision:
                continue
            # An inline or template definition (weak) outside both namespaces is a name of a
            # header compiled once: the other precision defines it alike, or not at all (a
            # template instantiated with the kept precision's types has a name of its own).
            shared = kind in WEAK and precision_of(name) is None and (
                name not in other or
                (other[name][0] in WEAK and code(library, name) == code(other[name][1], name)))
            if not shared:
                faults.append(f"{library}: {kind} {demangled(name)}: compiled in {precision} "
                              f"precision outside korvelin::{precision}_precision")
    for name, (kind, library) in defined(args.once).items():
        if PROJECT.match(name) and precision_of(name) is not None:
            faults.append(f"{library}: {kind} {demangled(name)}: compiled once, in a precision's "
                          "namespace")
    for fault in sorted(faults):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
