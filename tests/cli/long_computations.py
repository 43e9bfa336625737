#!/usr/bin/python3
"""Long computations end at once on a signal, in double precision, where they run longest.

Usage: long_computations.py KORVELIN

Each case starts korvelin --precision=double in a scratch folder with its answers on
standard input, waits (with a deadline) until the output shows that the computation has
begun, sends the signal and checks that the program ends with status 128 + the signal within
0.2 s. A case whose entry is refused checks that the refusal comes at once.
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

KORVELIN = os.path.abspath(sys.argv[1])
START = "\nHAL\n3,CURVE\n0\n"
ACT_WITHIN = 0.2  # seconds from the signal to the end of the program
DEADLINE = 30  # seconds for the output to show what a case waits for

# (name, answers, text the output shows once the computation runs, seconds more to wait)
BUSY_CASES = [
    # An arc of 1.05E8 ft staked every foot: the dry run of the field data, after the prompt
    # for the curve entry (the last output written before it).
    ("HAL's dry run", START + "1,60,0,0,0,1E8,1,0\n", "?0\n?", 0.3),
    # An arc of 1.05E7 ft: the field data being printed.
    ("HAL's field data", START + "1,60,0,0,0,1E7,1,0\n", "FIELD DATA", 0.1),
]
# (name, answers, the refusal, the most seconds it may take, far below the hours the walk
# would run)
REFUSED_CASES = [
    # An arc of 1.05E12 ft staked every foot: more intervals than a table may span.
    ("HAL beyond the table's limit", START + "1,60,0,0,0,1E12,1,0\n", "INVALID DATA\n", 10),
]


class Run:
    """The program with its output read as it comes, into `text`."""

    def __init__(self, answers, folder, watched):
        self.watched = watched
        self.text = ""
        self.seen = set()
        self.lock = threading.Lock()
        self.process = subprocess.Popen([KORVELIN, "--precision=double", "--no-journal"],
                                        cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.process.stdin.write(answers.encode())
        self.process.stdin.close()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while chunk := self.process.stdout.read1(1 << 16):
            with self.lock:
                # Only the tail is kept, where what is watched for is looked for: a table
                # runs to millions of rows.
                self.text = (self.text + chunk.decode("latin-1"))[-(1 << 16):]
                self.seen.update(w for w in self.watched if w in self.text)

    def wait_for(self, shown):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            with self.lock:
                if shown in self.seen:
                    return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.01)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def check_busy(name, answers, shown, settle, signum, folder):
    run = Run(answers, folder, [shown])
    try:
        if not run.wait_for(shown):
            return [f"{name}: the output never showed {shown!r}"]
        time.sleep(settle)
        if run.process.poll() is not None:
            return [f"{name}: ended with {run.process.returncode} before the signal"]
        sent = time.monotonic()
        run.process.send_signal(signum)
        try:
            status = run.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            return [f"{name}: still running {DEADLINE} s after {signum.name}"]
        took = time.monotonic() - sent
        faults = []
        if status != 128 + signum:
            faults.append(f"{name}: {signum.name} gave status {status}")
        if took > ACT_WITHIN:
            faults.append(f"{name}: {signum.name} took {took:.3f} s")
        return faults
    finally:
        run.stop()


def check_refused(name, answers, refusal, most, folder):
    started = time.monotonic()
    run = Run(answers, folder, [refusal])
    try:
        if not run.wait_for(refusal) or time.monotonic() - started > most:
            return [f"{name}: no {refusal!r} within {most} s"]
        return []
    finally:
        run.stop()


def main():
    faults = []
    checks = 0
    with tempfile.TemporaryDirectory(prefix="korvelin-long-") as folder:
        for name, answers, shown, settle in BUSY_CASES:
            for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                checks += 1
                faults += check_busy(name, answers, shown, settle, signum, folder)
        for name, answers, refusal, most in REFUSED_CASES:
            checks += 1
            faults += check_refused(name, answers, refusal, most, folder)
    for fault in faults:
        print("FAIL " + fault)
    print(f"{checks - len(faults)} of {checks} checks passed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
