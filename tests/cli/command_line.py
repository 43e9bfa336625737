#!/usr/bin/python3
"""The options and exit statuses of the real program, as a shell user meets them.

Usage: command_line.py KORVELIN PIPE-CASES-FOLDER

Each case runs korvelin in a fresh folder that holds a copy of the small batch job JOB.CMD
(also under the name -JOB.CMD) and a folder FOLDER.CMD, and checks the exit status, standard
error against a pattern, and standard output: empty where nothing may start, else a pattern
it must hold.
"""

import dataclasses
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

KORVELIN = os.path.abspath(sys.argv[1])
JOB = os.path.join(sys.argv[2], "JOB.CMD")

USAGE = (r"usage: korvelin \[OPTION\]\.\.\. \[COMMAND-FILE\]  "
         r"\(korvelin --help lists the options\)\n")
BANNER = r"PRESS ANY KEY TO START"
JOB_END = r"END OF COMMAND FILE REACHED\n\*+\nOPTION\?\n$"
NOTHING = None  # standard output must stay empty: nothing started


@dataclasses.dataclass
class Case:
    args: list
    stdin: str = ""
    status: int = 0
    stderr: str = ""  # re.fullmatch over the whole of standard error
    stdout: str = NOTHING  # re.search in standard output, or NOTHING
    files: dict = dataclasses.field(default_factory=dict)  # extra files in the folder
    output: str = "capture"  # capture, /dev/full, or closed-pipe
    closed: tuple = ()  # standard descriptors the run starts without


GRID_POINT = "\nKWN\n1,512345.678,2012345.678\nDSC\n1\nSTOP\n"
ALTERED_MESSAGE = "KORVELIN\r\nCOORDINATE GEOMETRY CALCULATOR FOR LAND SURVEYORZ\r\n"

CASES = [
    # Usage errors: the reason and a usage line, status 2, no banner.
    Case(["--frobnicate"], "\n", 2, r"korvelin: unrecognized option '--frobnicate'\n" + USAGE),
    Case(["-x"], "\n", 2, r"korvelin: unrecognized option '-x'\n" + USAGE),
    Case(["-hx"], "", 0, "", r"^usage: korvelin"),  # --help acts where it stands
    Case(["-xh"], "", 2, r"korvelin: unrecognized option '-x'\n" + USAGE),
    Case(["--precision"], "\n", 2, r"korvelin: option '--precision' needs a value\n" + USAGE),
    Case(["--precision=triple"], "\n", 2,
         r"korvelin: invalid precision 'triple' \(choose single or double\)\n" + USAGE),
    Case(["--precision", "JOB.CMD"], "\n", 2,
         r"korvelin: invalid precision 'JOB.CMD' \(choose single or double\)\n" + USAGE),
    Case(["--precision="], "\n", 2,
         r"korvelin: invalid precision '' \(choose single or double\)\n" + USAGE),
    Case(["--help=yes"], "", 2, r"korvelin: option '--help' takes no value\n" + USAGE),
    Case(["--no-journal=0"], "", 2, r"korvelin: option '--no-journal' takes no value\n" + USAGE),
    Case(["JOB.CMD", "OTHER.CMD"], "\n", 2,
         r"korvelin: only one command file can be given: 'OTHER.CMD' is one too many\n" + USAGE),
    Case(["--frobnicate", "NOPE.CMD"], "", 2,
         r"korvelin: unrecognized option '--frobnicate'\n" + USAGE),
    # A command file that cannot be opened: status 2, the reason, nothing started.
    Case(["NOPE.CMD"], "\nSTOP\n", 2,
         r"korvelin: cannot open the command file 'NOPE.CMD': No such file or directory\n"),
    Case(["FOLDER.CMD"], "\nSTOP\n", 2,
         r"korvelin: cannot open the command file 'FOLDER.CMD': Is a directory\n"),
    Case([""], "\nSTOP\n", 2,
         r"korvelin: cannot open the command file '': No such file or directory\n"),
    Case(["--", "--help"], "", 2,
         r"korvelin: cannot open the command file '--help': No such file or directory\n"),
    # Runs that start: status 0, nothing on standard error.
    Case([], "\nSTOP\n", 0, "", BANNER + r"(.|\n)*OPTION\? STOP\n$"),
    Case([], "", 0, "", BANNER),  # the input ends at the first key wait
    Case(["JOB.CMD"], "", 0, "", JOB_END),
    Case(["--", "-JOB.CMD"], "", 0, "", JOB_END),
    Case(["JOB.CMD", "--no-journal"], "", 0, "", JOB_END),  # options after the operand
    Case(["--precision=double", "--no-journal", "--restore", "JOB.CMD"], "", 0, "", JOB_END),
    Case(["--precision", "single", "JOB.CMD"], "", 0, "", JOB_END),
    # The precision reaches the run: grid coordinates kept as typed, or in single precision.
    Case(["--precision=double"], GRID_POINT, 0, "", r"PT   1   512345\.678 N  2012345\.678 E\n"),
    Case(["--precision=single"], GRID_POINT, 0, "", r"PT   1   512345\.688 N  2012345\.625 E\n"),
    # The message file in the current folder comes first: altered, it ends the run (status 1)
    # after its screen message, with the reason on standard error.
    Case([], "\nSTOP\n", 1, r"korvelin: the message file KORVELIN\.MSG has been altered\n",
         r"HAS BEEN MODIFIED\. RESTORE AND RERUN\n$", files={"KORVELIN.MSG": ALTERED_MESSAGE}),
    # The report cannot be written: status 3 and the reason, for a job and for --help.
    Case(["JOB.CMD"], "", 3, r"korvelin: cannot write the report: No space left on device\n",
         output="/dev/full"),
    Case([], "\nSTOP\n", 3, r"korvelin: cannot write the report: No space left on device\n",
         output="/dev/full"),
    Case(["--help"], "", 3, r"korvelin: cannot write the report: No space left on device\n",
         output="/dev/full"),
    # A reader that went away: SIGPIPE ends the program, as for any filter.
    Case(["JOB.CMD"], "", -signal.SIGPIPE, "", output="closed-pipe"),
    # Started without standard input or error: the command file does not take their numbers,
    # so the job runs to its end, its input ended, and nothing is written into a file of its own.
    Case(["JOB.CMD"], None, 0, "", JOB_END, closed=(0,)),
    Case(["JOB.CMD"], "", 0, "", JOB_END, closed=(2,)),
    Case(["JOB.CMD"], None, 0, "", JOB_END, closed=(0, 2)),
]


def run(case, folder):
    for name, text in case.files.items():
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(text)
    stdout_target = subprocess.PIPE
    pipe_write = None
    if case.output == "/dev/full":
        stdout_target = open("/dev/full", "wb")
    elif case.output == "closed-pipe":
        pipe_read, pipe_write = os.pipe()
        os.close(pipe_read)
        stdout_target = pipe_write
    try:
        stderr_target = subprocess.DEVNULL if 2 in case.closed else subprocess.PIPE
        result = subprocess.run([KORVELIN] + case.args, cwd=folder,
                                input=None if case.stdin is None else case.stdin.encode(),
                                stdin=subprocess.DEVNULL if case.stdin is None else None,
                                stdout=stdout_target, stderr=stderr_target, timeout=60,
                                preexec_fn=lambda: [os.close(fd) for fd in case.closed])
    finally:
        if case.output == "/dev/full":
            stdout_target.close()
        if pipe_write is not None:
            os.close(pipe_write)
    stdout = (result.stdout or b"").decode("latin-1")
    return result.returncode, stdout, (result.stderr or b"").decode("latin-1")


def check_case(case, folder):
    status, stdout, stderr = run(case, folder)
    faults = []
    if status != case.status:
        faults.append(f"status {status}, expected {case.status}")
    if not re.fullmatch(case.stderr, stderr):
        faults.append(f"standard error {stderr!r} does not match {case.stderr!r}")
    if case.output == "capture":
        if case.stdout is NOTHING and stdout:
            faults.append(f"standard output should be empty, holds {stdout[:200]!r}")
        if case.stdout is not NOTHING and not re.search(case.stdout, stdout):
            faults.append(f"standard output lacks {case.stdout!r}: {stdout[-300:]!r}")
    return faults


def check_help_and_version(folder):
    faults = []

    def output(args):
        result = subprocess.run([KORVELIN] + args, cwd=folder, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0 or result.stderr:
            faults.append(f"{args}: status {result.returncode}, stderr {result.stderr!r}")
        return result.stdout

    help_text = output(["--help"])
    if output(["-h"]) != help_text:
        faults.append("-h and --help differ")
    lines = help_text.splitlines()
    if len(lines) > 24 or max(len(line) for line in lines) > 79:
        faults.append(f"--help is {len(lines)} lines, the widest {max(map(len, lines))}")
    for needed in ["-h, --help", "-V, --version", "--precision=single|double", "--no-journal",
                   "--restore", "--  ", "korvelin JOB.CMD < answers > report",
                   "At the keyboard:  korvelin\n", "\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "]:
        if needed not in help_text:
            faults.append(f"--help lacks {needed!r}")

    version = output(["--version"])
    if output(["-V"]) != version:
        faults.append("-V and --version differ")
    # No message file in the folder: the one beside the program is the one in use.
    expected = [r"korvelin \d+\.\d+\.\d+", r"GPL-3\.0-or-later",
                r"Data folder: " + re.escape(os.path.dirname(KORVELIN)) + r"\n"]
    for pattern in expected:
        if not re.search(pattern, version):
            faults.append(f"--version lacks {pattern!r}: {version!r}")
    if len(version.splitlines()) > 6:
        faults.append(f"--version is not short: {version!r}")
    return faults


def main():
    failures = 0
    for case in CASES:
        with tempfile.TemporaryDirectory(prefix="korvelin-cli-") as folder:
            shutil.copy(JOB, os.path.join(folder, "JOB.CMD"))
            shutil.copy(JOB, os.path.join(folder, "-JOB.CMD"))
            os.mkdir(os.path.join(folder, "FOLDER.CMD"))
            faults = check_case(case, folder)
        if faults:
            failures += 1
            print(f"FAIL korvelin {case.args} ({case.output}, closed {case.closed}):")
            for fault in faults:
                print("    " + fault)
    with tempfile.TemporaryDirectory(prefix="korvelin-cli-") as folder:
        faults = check_help_and_version(folder)
    if faults:
        failures += 1
        print("FAIL --help and --version:\n    " + "\n    ".join(faults))
    print(f"{len(CASES) + 1 - failures} of {len(CASES) + 1} checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
