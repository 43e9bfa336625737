#!/usr/bin/python3
"""Long computations end at once on a signal, in double precision, where they run longest.

Usage: long_computations.py KORVELIN

Each case starts korvelin --precision=double in a scratch folder with its answers on
standard input, waits (with a deadline) until the output shows that the computation has
begun, sends the signal and checks that the program ends with status 128 + the signal within
0.2 s. A file the program reads is a named pipe fed a piece every 10 ms without end: the
reading has begun once the program has taken more than the pipe holds. A case whose entry is
refused checks that the refusal comes at once.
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

# (name, answers, text the output shows once the computation runs, seconds more to wait,
# or the named pipe the program reads: its name, first bytes and the line repeated after)
BUSY_CASES = [
    # An arc of 1.05E8 ft staked every foot: the dry run of the field data, after the prompt
    # for the curve entry (the last output written before it).
    ("HAL's dry run", START + "1,60,0,0,0,1E8,1,0\n", "?0\n?", 0.3, None),
    # An arc of 1.05E7 ft: the field data being printed.
    ("HAL's field data", START + "1,60,0,0,0,1E7,1,0\n", "FIELD DATA", 0.1, None),
    # A point file of one point and comment lines, read after its format is answered.
    ("IMP's reading", "\nIMP\nPOINTS.CSV\nPNEZD\n", None, 0,
     ("POINTS.CSV", b"1,100,200,0,A\n", b"#" * 60 + b"\n")),
    # An observation file of long comment lines.
    ("NET's reading", "\nNET\nNET.OBS\n", None, 0, ("NET.OBS", b"", b"#" * 900 + b"\n")),
]
# (name, answers, the refusal, the most seconds it may take, far below the hours the walk
# would run)
REFUSED_CASES = [
    # An arc of 1.05E12 ft staked every foot: more intervals than a table may span.
    ("HAL beyond the table's limit", START + "1,60,0,0,0,1E12,1,0\n", "INVALID DATA\n", 10),
]


PIPE_HOLDS = 1 << 16  # bytes a pipe holds before a write waits for the reader


class Feeder:
    """Writes `first`, then 100 times `line` every 10 ms, into the named pipe `path` until the
    reader is gone; `written` counts the bytes."""

    def __init__(self, path, first, line):
        os.mkfifo(path, 0o600)
        self.written = 0
        threading.Thread(target=self.feed, args=(path, first, line * 100), daemon=True).start()

    def feed(self, path, first, block):
        try:
            with open(path, "wb", buffering=0) as pipe:
                pipe.write(first)
                while True:
                    pipe.write(block)
                    self.written += len(block)
                    time.sleep(0.01)
        except OSError:  # the reader is gone
            pass

    def wait_for_reader(self, process):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end and process.poll() is None:
            if self.written > 4 * PIPE_HOLDS:
                return True
            time.sleep(0.01)
        return False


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
                # Ended: what it wrote last may still be on its way to the reader.
                self.reader.join(DEADLINE)
                with self.lock:
                    return shown in self.seen
            time.sleep(0.01)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def check_busy(name, answers, shown, settle, fifo, signum, folder):
    feeder = Feeder(os.path.join(folder, fifo[0]), fifo[1], fifo[2]) if fifo else None
    run = Run(answers, folder, [shown] if shown else [])
    try:
        if feeder and not feeder.wait_for_reader(run.process):
            return [f"{name}: the program never read {fifo[0]}"]
        if shown and not run.wait_for(shown):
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
    # A folder for each run: a named pipe of its own, which no feeder of an earlier run holds.
    for name, answers, shown, settle, fifo in BUSY_CASES:
        for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            checks += 1
            with tempfile.TemporaryDirectory(prefix="korvelin-long-") as folder:
                faults += check_busy(name, answers, shown, settle, fifo, signum, folder)
    for name, answers, refusal, most in REFUSED_CASES:
        checks += 1
        with tempfile.TemporaryDirectory(prefix="korvelin-long-") as folder:
            faults += check_refused(name, answers, refusal, most, folder)
    for fault in faults:
        print("FAIL " + fault)
    print(f"{checks - len(faults)} of {checks} checks passed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
