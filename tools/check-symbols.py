#!/usr/bin/python3
"""The libraries as built: the two precisions share no definition of a project name
(src/core/precision.hpp), and no library calls across the layers (ARCHITECTURE.md).

Reads the built libraries with nm (binutils):
  check-symbols.py --single LIB... --double LIB... --once LIB...
- every name of namespace korvelin that a library compiled twice defines is in its
  precision's namespace (korvelin::single_precision, korvelin::double_precision), but for an
  inline or template definition (a weak symbol) of a header compiled once, which the other
  precision defines with the same code or not at all: no name is defined differently by the
  two (the double build would silently use the single build's definition, or the reverse);
- the libraries compiled once define nothing in either precision's namespace;
- with --layers FOLDER=SEEN,... (CMakeLists.txt's table: the folders FOLDER stands on,
  directly or not, itself included), every project name a folder's library uses is defined
  by the libraries of those folders: no call across the layers (libkorvelin_FOLDER.a and
  libkorvelin_FOLDER_PRECISION.a are FOLDER's).
Prints every symbol that breaks a rule; exits 1 when there is one.
"""

import argparse
import functools
import re
import subprocess
import sys

PROJECT = re.compile(r"^_Z(?:T[IVST]|GV|Th[^_]*_|Tv[^_]*_[^_]*_|Z)?N[VKRO]*8korvelin")
PRECISIONS = {"single": "16single_precision", "double": "16double_precision"}
WEAK = set("WVu")
LOCAL_LABEL = re.compile(r"<[^>]*>|\.L[A-Za-z_]*\d+|(?<=\s)(\.[\w.]+)[+-]0x[0-9a-f]+")


@functools.cache
def defined_by(library):
    """{mangled name: nm type} of the global symbols the library defines."""
    out = subprocess.run(["nm", "--defined-only", "--extern-only", library],
                         check=True, capture_output=True, text=True).stdout
    symbols = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3:
            symbols.setdefault(fields[2], fields[1])
    return symbols


def defined(libraries):
    """{mangled name: (nm type, library)} of the global symbols the libraries define."""
    symbols = {}
    for library in libraries:
        for name, kind in defined_by(library).items():
            symbols.setdefault(name, (kind, library))
    return symbols


def used(library):
    """The mangled names the library uses and does not define itself."""
    out = subprocess.run(["nm", "--undefined-only", library],
                         check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in out.splitlines() if line.strip()}


LIBRARY = re.compile(r"libkorvelin_([a-z]+)(?:_(single|double))?\.a$")


def layer_faults(libraries, layers):
    """The project names a library uses that no library of the folders it stands on defines."""
    by_folder = {}
    for library in libraries:
        match = LIBRARY.search(library)
        if match:
            by_folder.setdefault(match.group(1), []).append((library, match.group(2)))
    faults = []
    for folder, seen in layers.items():
        for library, precision in by_folder.get(folder, []):
            below = [other for f in seen for other, p in by_folder.get(f, [])
                     if p is None or p == precision]
            known = set().union(*(defined_by(other).keys() for other in below))
            for name in sorted(used(library)):
                if PROJECT.match(name) and name not in known:
                    faults.append(f"{library}: uses {demangled(name)}, defined by no library of: "
                                  f"{' '.join(seen)}")
    return faults


def code(library, name):
    """The disassembly of a weak definition with its relocations, its section named after it."""
    out = subprocess.run(["objdump", "-dr", "--no-show-raw-insn", "-j", ".text." + name, library],
                         capture_output=True, text=True).stdout
    body = out.split("Disassembly of section", 1)
    first = body[1].split("Disassembly of section", 1)[0] if len(body) > 1 else ""
    # The names of local labels and constants, and the places in the file's own sections, depend
    # on the rest of the file: left out, the instructions and the relocations against named
    # symbols stay.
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
    parser.add_argument("--layers", nargs="*", default=[])
    args = parser.parse_args()
    layers = dict((entry.split("=")[0], entry.split("=")[1].split(",")) for entry in args.layers)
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
    faults += layer_faults(args.single + args.double + args.once, layers)
    for fault in sorted(faults):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
