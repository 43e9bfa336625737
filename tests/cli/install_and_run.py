#!/usr/bin/python3
"""An install into a scratch prefix, and the installed program run from another folder.

Usage: install_and_run.py CMAKE BUILD-FOLDER PIPE-CASES-FOLDER BUILT-IN-DATA-FOLDER

`cmake --install` puts the program, its data files and its manual page under the prefix; run
from an empty folder, the program finds its data files in PREFIX/share/korvelin (--version
names it, HELP pages the help file) and a batch job gives the same report as from the build.
A copy of the program with no data files near it searches the data folder built in last.
"""

import os
import shutil
import subprocess
import sys
import tempfile

cmake, build, cases, built_in = sys.argv[1:5]
faults = []


def run(program, args, folder, stdin=""):
    return subprocess.run([program] + args, cwd=folder, input=stdin, capture_output=True,
                          text=True, timeout=120)


def expect(result, what, status=0):
    if result.returncode != status:
        faults.append(f"{what}: status {result.returncode}, expected {status}; "
                      f"stderr {result.stderr!r}")


with tempfile.TemporaryDirectory(prefix="korvelin-install-") as scratch:
    prefix = os.path.join(scratch, "prefix")
    installed = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                               capture_output=True, text=True)
    if installed.returncode != 0:
        print(f"FAIL cmake --install: {installed.stdout}{installed.stderr}")
        sys.exit(1)
    for path in ["bin/korvelin", "share/korvelin/KORVELIN.MSG", "share/korvelin/KORVELIN.HLP",
                 "share/man/man1/korvelin.1"]:
        if not os.path.isfile(os.path.join(prefix, path)):
            faults.append(f"{path} not installed")
    program = os.path.join(prefix, "bin", "korvelin")
    data = os.path.join(prefix, "share", "korvelin")

    work = os.path.join(scratch, "work")
    os.mkdir(work)
    version = run(program, ["--version"], work)
    expect(version, "--version")
    if f"Data folder: {data}\n" not in version.stdout:
        faults.append(f"--version does not name {data}: {version.stdout!r}")

    shutil.copy(os.path.join(cases, "JOB.CMD"), work)
    job = run(program, ["JOB.CMD"], work)
    expect(job, "the batch job")
    with open(os.path.join(cases, "job_report.expected")) as f:
        if job.stdout != f.read():
            faults.append("the report of the installed program differs from job_report.expected")

    helped = run(program, [], work, "\nHELP\n\nSTOP\n")
    expect(helped, "HELP")
    if "CONTENTS" not in helped.stdout or "NOT FOUND" in helped.stdout:
        faults.append(f"HELP did not page the installed help file: {helped.stdout[-400:]!r}")

    # A copy alone: the data folder built in is the last one searched.
    alone = os.path.join(scratch, "alone")
    os.mkdir(alone)
    shutil.copy(program, alone)
    version = run(os.path.join(alone, "korvelin"), ["--version"], work)
    expect(version, "--version of a copy alone")
    if os.path.isfile(os.path.join(built_in, "KORVELIN.MSG")):
        wanted = f"Data folder: {os.path.realpath(built_in)}\n"
    else:
        wanted = f" {built_in}\n"
    if not version.stdout.endswith(wanted):
        faults.append(f"--version of a copy alone does not end {wanted!r}: {version.stdout!r}")

for fault in faults:
    print("FAIL " + fault)
if not faults:
    print("installed, found its data files and ran its job from another folder")
sys.exit(1 if faults else 0)
