#!/usr/bin/env python3
"""The soak run: a long generated session through the real program, checked against an
independent model (model.py).

    python3 soak/soak.py --korvelin build/korvelin [--commands 100000] [--seed 1]

The generator writes a session of random commands, well-formed and ill-formed (wrong counts,
point and register numbers out of range, values beyond single precision, overlong entries,
quit answers, unknown mnemonics, refused calculator lines, missing files, files of the wrong
kind), mixed with file commands in a scratch folder and command files that are run. It feeds
every line to the model as it goes, so that it knows which points are in use. The program
reads the whole session through a pipe in plain mode. Every 10,000 commands, and at the end,
the session writes the points and both registers to checkpoint files; each checkpoint must
match the model value for value. The counts of "INVALID OPTION" and "FILE ... NOT FOUND"
messages must match the model's, the program must end by itself with status 0, and its
screen text must hold no "nan" or "inf".
"""
import argparse
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model as M  # noqa: E402

CHECKPOINT_EVERY = int(os.environ.get("SOAK_CHECKPOINT_EVERY", "10000"))


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.model = M.Model()
        self.loop = self.model.run()
        next(self.loop)
        self.lines = []
        self.commands = 0
        self.kinds = {}

    # ---- feeding ------------------------------------------------------------------------
    def feed(self, *lines):
        for line in lines:
            self.lines.append(line)
            try:
                self.loop.send(line)
            except StopIteration:
                self.loop = None  # the session has ended (STOP)

    def command(self, kind, mnemonic, *lines):
        self.commands += 1
        self.kinds[kind] = self.kinds.get(kind, 0) + 1
        self.feed(mnemonic, *lines)

    # ---- values -------------------------------------------------------------------------
    def used(self):
        return [p for p in self.model.used_points() if p < M.UNKNOWN_FROM]

    def some_used(self, n):
        used = self.used()
        if len(used) < n:
            return None
        return self.rng.sample(used, n)

    def new_point(self):
        r = self.rng.random()
        if r < 0.7:
            return str(self.rng.randint(1, 150))
        if r < 0.9:
            return str(self.rng.randint(0, 1000))
        return self.rng.choice(["12.4", "12.5", "-0.4", "999.5", "1E2", "+7"])

    def coordinate(self):
        r = self.rng.random()
        if r < 0.55:
            return "%.3f" % self.rng.uniform(-20000, 20000)
        if r < 0.75:
            return str(self.rng.randint(-5000, 5000))
        if r < 0.82:
            return "C%.2f" % self.rng.uniform(0, 1000)
        if r < 0.88:
            return "D%d" % self.rng.randint(0, 99)
        if r < 0.91:
            return "-D%d" % self.rng.randint(0, 99)
        if r < 0.93:
            return "-1E30"
        if r < 0.96:
            return "%.6E" % self.rng.uniform(-1e6, 1e6)
        return self.rng.choice(["", " 12 . 5 ", ".5", "-0", "1E3", "123456789", "0.1"])

    def triplets(self, n):
        return ",".join("%s,%s,%s" % (self.new_point(), self.coordinate(), self.coordinate()) for _ in range(n))

    def dms(self):
        r = self.rng.random()
        if r < 0.6:
            return "%d,%d,%.1f" % (self.rng.randint(0, 359), self.rng.randint(0, 59), self.rng.uniform(0, 59.9))
        if r < 0.8:
            return "%d,%d,%d" % (self.rng.randint(-90, 90), self.rng.randint(-59, 59), self.rng.randint(0, 59))
        if r < 0.9:
            return "A%d" % self.rng.randint(0, 99)
        return self.rng.choice(["0,0,0", "90,0,0", "-90,0,0", "0,-30,0", "360,0,0", "C45,30,0"])

    def register(self):
        return str(self.rng.randint(0, 99))

    # ---- follow-ups after a refused entry -----------------------------------------------
    def answer_again(self, valid):
        """The command asks again after INVALID DATA: quit, or give a valid entry."""
        if self.rng.random() < 0.5:
            self.feed("Q")
        else:
            self.feed(valid())

    # ---- commands -----------------------------------------------------------------------
    def kwn(self):
        r = self.rng.random()
        if r < 0.55:
            self.command("KWN", "KWN", self.triplets(self.rng.randint(1, 4)))
        elif r < 0.65:
            # A repeat chain: each line but the last ends with "/".
            n = self.rng.randint(2, 4)
            lines = [self.triplets(1) + ("/" if i < n - 1 else "") for i in range(n)]
            self.command("KWN chain", "KWN", *lines)
        elif r < 0.7:
            self.command("KWN continued", "KWN", self.triplets(1) + ",", self.triplets(1))
        elif r < 0.78:
            bad = self.rng.choice(["1,2,3,4", "1,2", "1201,5,5", "-1,5,5", "5,1E39,1", "5,1,-1E39", "7,A1", "Q5"])
            self.command("KWN refused", "KWN", bad)
            if bad != "Q5":
                self.answer_again(lambda: self.triplets(1))
        elif r < 0.83:
            # A register reference beyond 99 refuses the line; the parser reads it again.
            self.command("KWN register refused", "KWN", "5,A100,1", self.triplets(1))
        elif r < 0.86:
            self.command("KWN over limit", "KWN", ",".join(["1"] * 301), self.triplets(1))
        elif r < 0.9:
            self.command("KWN quit", "KWN", "Q")
        else:
            self.command("KWN big", "KWN", self.triplets(self.rng.randint(20, 100)))

    def clr(self):
        r = self.rng.random()
        if r < 0.75:
            a = self.rng.randint(0, 160)
            b = a + self.rng.randint(-3, 12)
            self.command("CLR", "CLR", "%d,%d" % (a, b))
        else:
            self.command("CLR refused", "CLR", self.rng.choice(["3", "1,2,3", "1,1201", "-5,2"]))
            self.answer_again(lambda: "%d,%d" % (self.rng.randint(1, 150), self.rng.randint(1, 150)))

    def tax(self):
        used = self.some_used(1)
        r = self.rng.random()
        if used and r < 0.7:
            self.command("TAX", "TAX", str(used[0]))
        elif r < 0.85:
            empty = [p for p in range(1, 200) if self.model.empty(p)]
            if empty:
                self.command("TAX empty origin", "TAX", str(self.rng.choice(empty)))
        else:
            self.command("TAX refused", "TAX", self.rng.choice(["1,2", "", "1201"]))

    def rot(self):
        if self.rng.random() < 0.8:
            self.command("ROT", "ROT", self.dms())
        else:
            self.command("ROT refused", "ROT", self.rng.choice(["1,2", "1", "1,2,3,4"]))
            self.answer_again(self.dms)

    def group(self, size):
        pts = self.some_used(size - 1)
        if not pts:
            return None
        return ",".join([self.register()] + [str(p) for p in pts])

    def register_command(self, mnemonic, size):
        groups = [self.group(size) for _ in range(self.rng.randint(1, 3))]
        if None in groups:
            return
        r = self.rng.random()
        if r < 0.8:
            self.command(mnemonic, mnemonic, ",".join(groups))
        elif r < 0.9:
            # A register beyond 99 in the last group: the groups before it are stored.
            last = groups[-1].split(",")
            last[0] = "100"
            self.command(mnemonic + " register refused", mnemonic, ",".join(groups[:-1] + [",".join(last)]))
            self.feed("Q")
        else:
            empty = [p for p in range(1, 200) if self.model.empty(p)]
            if not empty:
                return
            self.command(mnemonic + " empty point", mnemonic, "%s,%d,%s" % (self.register(), self.rng.choice(empty),
                                                                            groups[0].split(",")[1]) +
                         ("," + groups[0].split(",")[2] if size == 4 else ""))
            self.feed("Q")

    def rth(self):
        lines = []
        for _ in range(self.rng.randint(1, 5)):
            a, b, c = (self.rng.randint(1, 99) for _ in range(3))
            lines.append(self.rng.choice([
                "D%d=D%d+D%d" % (a, b, c), "D%d=D%d-D%d" % (a, b, c), "D%d=D%d*%.2f" % (a, b, self.rng.uniform(-3, 3)),
                "D%d=D%d/D%d" % (a, b, c), "A%d=%.4f" % (a, self.rng.uniform(-400, 400)), "A%d=A%d+A%d" % (a, b, c),
                "D%d=%.3f" % (a, self.rng.uniform(0, 5000)), "D%d=" % a, "A%d=" % a, " D %d = D %d + 1" % (a, b),
                "D0=1", "D100=1", "D%d" % a, "", "5+3=", "=5+3", "D%d=1/0" % a, "D%d=2*-3" % a,
            ]))
        lines.append(self.rng.choice(["END", "RETURN", "Q"]))
        self.command("RTH", "RTH", *lines)

    def listing(self):
        r = self.rng.random()
        if r < 0.4:
            a = self.rng.randint(0, 300)
            b = max(0, min(1000, a + self.rng.randint(-5, 120)))
            shown = sum(1 for p in range(a, b + 1) if not self.model.empty(p))
            self.command("DSC", "DSC", "%d,%d" % (a, b), *[""] * (shown // 23))
        elif r < 0.7:
            self.command("DSA", "DSA", self.rng.choice(["", "1,50", "90,150", "20,10"]))
        else:
            self.command("DSD", "DSD", self.rng.choice(["", "1,50", "90,150", "20,10"]))

    def unknown(self):
        r = self.rng.random()
        pts = self.some_used(4)
        if not pts:
            return
        if r < 0.4:
            self.command("DAB", "DAB", "%d,%d,%d,%d" % tuple(pts))
        elif r < 0.7:
            self.command("LZB", "LZB", "%d,%d,%.2f,%d,%s" % (pts[0], self.rng.randint(1001, 1200),
                                                            self.rng.uniform(1, 500), self.rng.randint(0, 4),
                                                            "%d,%d,%d" % (self.rng.randint(0, 89), self.rng.randint(0, 59),
                                                                          self.rng.randint(0, 59))))
        else:
            self.command("PTS", "PTS", "%d,%d,%d,%d,%d" % (self.rng.randint(1001, 1200), *pts))
        # Answers a repeated question as its quit, or else is an unknown mnemonic.
        self.feed("Q")

    def junk(self):
        r = self.rng.random()
        if r < 0.5:
            self.command("unknown mnemonic", self.rng.choice(["dab", "XYZ", "Kwn", "D AB", "Q", "", " ", "STOPP", '"KWN"x']))
        elif r < 0.7:
            # A line of two items at the prompt is asked again.
            self.command("two items", "DAB,1,2", "COM", "after a refused prompt")
        else:
            self.command("COM", "COM", *self.rng.choice([["A COMMENT"], ["FIRST LINE/", "SECOND LINE"], ["1,2,3"]]))

    def files(self):
        r = self.rng.random()
        coordinate = "P%d.CRD" % self.rng.randint(1, 4)
        registers = "R%d.REG" % self.rng.randint(1, 4)
        if r < 0.2:
            self.command("DCF", "DCF", coordinate)
        elif r < 0.4:
            self.command("RCF", "RCF", self.rng.choice([coordinate, coordinate, "NONE.CRD", registers]))
        elif r < 0.55:
            self.command("DDF/DAF", self.rng.choice(["DDF", "DAF"]), registers)
        elif r < 0.75:
            self.command("RDF/RAF", self.rng.choice(["RDF", "RAF"]), self.rng.choice([registers, registers, "NONE.REG", coordinate]))
        else:
            name = "C%d.CMD" % self.rng.randint(1, 3)
            body = []
            for _ in range(self.rng.randint(1, 4)):
                kind = self.rng.random()
                if kind < 0.5:
                    body += ["KWN", self.triplets(self.rng.randint(1, 3))]
                elif kind < 0.7:
                    body += ["ROT", self.dms()]
                elif kind < 0.85:
                    a = self.rng.randint(1, 150)
                    body += ["CLR", "%d,%d" % (a, a + self.rng.randint(0, 3))]
                else:
                    body += ["COM", "FROM A COMMAND FILE"]
            self.command("CCF+XCF", "CCF", name, *body, "END")
            self.command("CCF+XCF", "XCF", name)

    def checkpoint(self, n):
        self.command("checkpoint", "DCF", "CK%d.CRD" % n)
        self.command("checkpoint", "DDF", "CK%d.DRG" % n)
        self.command("checkpoint", "DAF", "CK%d.ARG" % n)

    def generate(self, total):
        self.lines.append("")  # the key that closes the start-up banner
        actions = [(self.kwn, 22), (self.clr, 6), (self.tax, 3), (self.rot, 5),
                   (lambda: self.register_command("ANG", 4), 5), (lambda: self.register_command("AZM", 3), 5),
                   (lambda: self.register_command("DIS", 3), 5), (self.rth, 6), (self.listing, 8),
                   (self.unknown, 6), (self.junk, 8), (self.files, 12)]
        funcs = [a for a, _ in actions]
        weights = [w for _, w in actions]
        checkpoints = 0
        while self.commands < total:
            if self.commands // CHECKPOINT_EVERY > checkpoints:
                checkpoints += 1
                self.checkpoint(checkpoints)
            self.rng.choices(funcs, weights)[0]()
        self.checkpoint(checkpoints + 1)
        self.command("STOP", "STOP")
        return checkpoints + 1


def numbers_of(path):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    return [float(x) for x in re.split(r"[,\r\n]+", text) if x.strip()]


def compare(work, expected):
    """Checks every checkpoint file against the model; returns (values compared, mismatches)."""
    compared, problems = 0, []
    for name, (kind, want) in sorted(expected.items()):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            problems.append("%s: not written" % name)
            continue
        numbers = numbers_of(path)
        if kind == "points":
            got = {int(numbers[k]): (numbers[k + 1], numbers[k + 2]) for k in range(0, len(numbers), 3)}
            keys = sorted(set(p for p in got if p < M.UNKNOWN_FROM) | set(p for p in want if p < M.UNKNOWN_FROM))
            for p in keys:
                compared += 2
                if p not in got or p not in want:
                    problems.append("%s: point %d %s" % (name, p, "missing" if p not in got else "not expected"))
                    continue
                w = (M.plain16(want[p][0]), M.plain16(want[p][1]))
                if got[p] != w:
                    problems.append("%s: point %d is %r, model %r" % (name, p, got[p], w))
        else:
            got = {int(numbers[k]): numbers[k + 1] for k in range(0, len(numbers), 2)}
            for r in sorted(set(got) | set(want)):
                compared += 1
                if got.get(r) != (M.plain16(want[r]) if r in want else None):
                    problems.append("%s: register %d is %r, model %r" % (name, r, got.get(r), want.get(r)))
    return compared, problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--korvelin", default="build/korvelin")
    ap.add_argument("--commands", type=int, default=100000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--work", help="scratch folder (default: a new temporary one, removed after a pass)")
    ap.add_argument("--timeout", type=int, default=900)
    args = ap.parse_args()

    started = time.time()
    gen = Generator(args.seed)
    checkpoints = gen.generate(args.commands)
    generated = time.time() - started

    work = args.work or tempfile.mkdtemp(prefix="korvelin-soak-")
    if args.work:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    session = "\n".join(gen.lines) + "\n"
    with open(os.path.join(work, "session.in"), "w") as f:
        f.write(session)
    started = time.time()
    with open(os.path.join(work, "session.in"), "rb") as stdin, open(os.path.join(work, "session.out"), "wb") as out:
        try:
            run = subprocess.run([os.path.abspath(args.korvelin)], stdin=stdin, stdout=out, stderr=subprocess.PIPE,
                                 cwd=work, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print("soak: FAILED: the program did not finish within %d s" % args.timeout)
            return 1
    elapsed = time.time() - started

    problems = []
    if run.returncode != 0:
        problems.append("exit status %d: %s" % (run.returncode, run.stderr.decode(errors="replace")[-2000:]))
    with open(os.path.join(work, "session.out"), "rb") as f:
        screen = f.read().decode("latin-1")
    counts = gen.model.counts
    invalid_option = screen.count("INVALID OPTION")
    file_failures = len(re.findall(r"^FILE .* NOT FOUND$", screen, re.M))
    if invalid_option != counts["invalid_option"]:
        problems.append("INVALID OPTION shown %d times, model %d" % (invalid_option, counts["invalid_option"]))
    if file_failures != counts["file_failures"]:
        problems.append("FILE ... NOT FOUND shown %d times, model %d" % (file_failures, counts["file_failures"]))
    if re.search(r"(?i)(?<![a-z])(nan|inf|infinity)(?![a-z])", screen):
        problems.append("the screen shows a value that is not a number")
    compared, mismatches = compare(work, gen.model.expected)
    problems += mismatches

    print("soak: %d commands (%d lines, %d bytes), seed %d, %d checkpoints" %
          (gen.commands, len(gen.lines), len(session), args.seed, checkpoints))
    print("soak: generated and modelled in %.1f s; the program ran in %.1f s" % (generated, elapsed))
    print("soak: %d values compared; %d refused entries, %d INVALID OPTION, %d file failures in the model" %
          (compared, counts["refused"], counts["invalid_option"], counts["file_failures"]))
    print("soak: command mix: " + ", ".join("%s %d" % kv for kv in sorted(gen.kinds.items())))
    if problems:
        print("soak: FAILED, %d problems; session kept in %s" % (len(problems), work))
        for p in problems[:30]:
            print("  " + p)
        return 1
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    print("soak: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
