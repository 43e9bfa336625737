#!/usr/bin/env python3
"""Batch throughput of KORVELIN against the limit program (limit.c), and the journal's cost.

The limit program does the least work that still prints KORVELIN's report of a make-job.py
job byte for byte. This script writes jobs of 20,000 and 200,000 DAB lines (plus a quarter as
many LZB lines) and measures in interleaved pairs: each round runs the two programs of a figure
one after the other, the order changing from round to round, so that a change in the machine's
load falls on both. Every figure is the median over ROUNDS rounds (at least 11) of the ratio
within each pair, printed with its spread (the lowest and highest ratio), in CPU time (user +
system, the children included) and wall time.

- Jobs: `korvelin JOB.CMD < /dev/null` against `limit JOB.CMD`, the report sent to /dev/null
  (the targets) and to a new file (printed beside: a fresh file adds the kernel's page set-up,
  which is erratic and says nothing about either program). The two reports of every job must
  be the same byte for byte.
- Linearity: KORVELIN's 200,000-line job over its 20,000-line job, CPU time, report to
  /dev/null, both run in each round.
- Peak resident memory of both jobs, which must be under the bound, and about the same
  without the journal (the shorter job ends before its first commit, which makes it).
- Start-up: the wall time of 200 start-ups on an empty command file in one shell loop.
- The journal, in wall time (a sync waits without using the CPU): a one-point KWN job with the
  journal against the same job with --no-journal; 1000 KWN commands piped to standard input,
  with the journal and without.

BENCH_CPU=n pins every measured run to core n: a pair then shares that core's caches and load,
and the spread narrows, but the ratio depends on the core chosen (another program's work on it,
its sibling thread); by default the runs are not pinned.

Each target is printed with PASS or FAIL; the exit status is 1 when any fails.

Usage: bench.py KORVELIN LIMIT WORKDIR [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

JOB_LINES = (20000, 200000)
MIN_ROUNDS = 11
STARTUP_LAUNCHES = 200  # start-ups in the one shell loop of a start-up measurement
PIPED_COMMANDS = 1000

TARGET_RATIO = 1.2
TARGET_DOUBLE_RATIO = 1.5
TARGET_LINEARITY = 10.5
TARGET_RSS_MIB = 8.0
TARGET_STARTUP_RATIO = 1.3
TARGET_ONE_POINT_JOURNAL = 1.5
TARGET_PIPED_JOURNAL = 1.5
# Peak memory counts as independent of the job's length when the ten times longer job
# needs at most this much more.
RSS_GROWTH_KIB = 512


def fresh(path):
    """Removes a file left by the run before, so that the next run writes a new one. Truncating
    it instead makes ext4 (auto_da_alloc) flush all of it when it is closed, and the next fsync
    in the system, the journal's first commit, waits for that flush: a cost of the run before,
    not of the one measured."""
    if path != os.devnull and os.path.exists(path):
        os.unlink(path)


def clean_journal():
    """Removes a journal a run may have left in the working folder (an unfinished batch run
    keeps it), so that every run starts a new one."""
    for name in ("KORVELIN.JNL", "KORVELIN.JNL-wal", "KORVELIN.JNL-seq", "KORVELIN.JNL-shm"):
        if os.path.exists(name):
            os.unlink(name)


class Run:
    """One command to measure: argv, where its standard output goes, and what its standard
    input is (a file name, or bytes written to a pipe)."""

    def __init__(self, argv, out=os.devnull, stdin=os.devnull):
        self.argv, self.out, self.stdin = argv, out, stdin

    def launch(self):
        """Runs the command once; returns (wall seconds, CPU seconds). posix_spawn keeps the
        launcher's own cost small and the same for both programs of a pair."""
        fresh(self.out)
        clean_journal()
        actions = [
            (os.POSIX_SPAWN_OPEN, 1, self.out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
            (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
        ]
        read_end = None
        if isinstance(self.stdin, bytes):
            # The whole input fits the pipe's buffer, so it is written before the start.
            assert len(self.stdin) < 65536
            read_end, write_end = os.pipe()
            os.write(write_end, self.stdin)
            os.close(write_end)
            actions.insert(0, (os.POSIX_SPAWN_DUP2, read_end, 0))
            actions.append((os.POSIX_SPAWN_CLOSE, read_end))
        else:
            actions.insert(0, (os.POSIX_SPAWN_OPEN, 0, self.stdin, os.O_RDONLY, 0))
        start = time.perf_counter()
        pid = os.posix_spawn(self.argv[0], self.argv, os.environ, file_actions=actions)
        if read_end is not None:
            os.close(read_end)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            sys.exit("%s failed with status %d" % (" ".join(self.argv), code))
        return wall, usage.ru_utime + usage.ru_stime


class Figure:
    """The pairs of one figure: per round the wall and CPU times of both runs."""

    def __init__(self, first, second, rounds):
        first.launch()  # warm-up: the page cache, the binary's pages
        second.launch()
        self.times = ([], [])
        for n in range(rounds):
            pair = (first, second) if n % 2 == 0 else (second, first)
            measured = [run.launch() for run in pair]
            if n % 2:
                measured.reverse()
            for out, m in zip(self.times, measured):
                out.append(m)

    def median(self, which, clock):
        return statistics.median(t[clock] for t in self.times[which])

    def ratios(self, clock):
        """The median, lowest and highest ratio first / second in the one clock (0 wall,
        1 CPU) over the rounds."""
        r = [a[clock] / b[clock] for a, b in zip(*self.times)]
        return statistics.median(r), min(r), max(r)


def spread(ratios):
    return "%.2f (%.2f-%.2f)" % ratios


def peak_rss_kib(argv):
    """Peak resident memory of argv in KiB, read by /usr/bin/time: the child of a fork starts
    as a copy of this Python process, and wait4() would count that copy's size as the peak."""
    rss_file = os.path.abspath("peak.rss")
    clean_journal()
    with open(os.devnull, "rb") as devnull, open(os.devnull, "wb") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv, stdin=devnull,
                       stdout=out, stderr=subprocess.DEVNULL, check=True)
    with open(rss_file) as f:
        return int(f.read().split()[-1])


def exit_status_and_report(argv, out_path):
    """The exit status of argv run as Run.launch() runs it, and the report it wrote."""
    fresh(out_path)
    clean_journal()
    with open(os.devnull, "rb") as devnull, open(out_path, "wb") as out:
        code = subprocess.run(argv, stdin=devnull, stdout=out, stderr=subprocess.DEVNULL).returncode
    with open(out_path, "rb") as f:
        return code, f.read()


def first_difference(path_a, path_b):
    """None when the two files are the same byte for byte, else a description of the first
    line that differs."""
    with open(path_a, "rb") as fa, open(path_b, "rb") as fb:
        a, b = fa.read(), fb.read()
    if a == b:
        return None
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for n, (la, lb) in enumerate(zip(lines_a, lines_b), start=1):
        if la != lb:
            return "line %d: %r against %r" % (n, la, lb)
    n = min(len(lines_a), len(lines_b))
    return "line %d: one report ends there (%d against %d lines)" % (n, len(lines_a), len(lines_b))


class Verdicts:
    def __init__(self):
        self.failed = False
        self.lines = []

    def target(self, name, value, bound, unit=""):
        ok = value <= bound
        self.failed |= not ok
        self.lines.append("%s  %s: %.2f%s (target at most %.2f%s)"
                          % ("PASS" if ok else "FAIL", name, value, unit, bound, unit))

    def check(self, name, ok, detail=""):
        self.failed |= not ok
        self.lines.append("%s  %s%s" % ("PASS" if ok else "FAIL", name,
                                         "" if ok or not detail else ": " + detail))

    def skip(self, name, why):
        self.lines.append("SKIP  %s: %s" % (name, why))


def shell_loop(argv, launches):
    """A shell that starts argv `launches` times in one loop, each with standard input from
    /dev/null and its output to /dev/null."""
    quoted = " ".join("'%s'" % a.replace("'", "'\\''") for a in argv)
    script = ('i=0; while [ "$i" -lt %d ]; do %s </dev/null >/dev/null 2>&1 || exit 1; '
              'i=$((i+1)); done' % (launches, quoted))
    return ["/bin/sh", "-c", script]


def main():
    korvelin, limit, work = (os.path.abspath(a) for a in sys.argv[1:4])
    rounds = max(MIN_ROUNDS, int(sys.argv[4]) if len(sys.argv) > 4 else MIN_ROUNDS)
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    k_out, l_out = os.path.join(work, "korvelin-report.txt"), os.path.join(work, "limit-report.txt")
    verdicts = Verdicts()
    pin = os.environ.get("BENCH_CPU", "none")
    if pin != "none":
        os.sched_setaffinity(0, {int(pin)})  # the runs inherit it
    print("cores: %d; load averages %.2f %.2f %.2f; %s; %d interleaved rounds a figure; "
          "ratios as median (lowest-highest)"
          % ((os.cpu_count(),) + os.getloadavg()
             + ("unpinned" if pin == "none" else "pinned to CPU " + pin, rounds)))

    empty = os.path.join(work, "EMPTY.CMD")
    open(empty, "wb").close()
    one_point = os.path.join(work, "ONEPOINT.CMD")
    with open(one_point, "wb") as f:
        f.write(b"KWN\r\n1,5000,5000\r\n")
    # A line for the key press the title waits for, the commands, and the end.
    piped = b"\n" + b"".join(b"KWN\n%d,%d.5,%d.25\n" % (n % 1200 + 1, 1000 + n, 2000 + n)
                     for n in range(PIPED_COMMANDS)) + b"STOP\n"
    jobs = {}
    for lines in JOB_LINES:
        jobs[lines] = os.path.join(work, "JOB%d.CMD" % lines)
        with open(jobs[lines], "wb") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "make-job.py"), str(lines)],
                           stdout=f, check=True)

    def same_report(name, k_argv, l_argv):
        Run(k_argv, k_out).launch()
        Run(l_argv, l_out).launch()
        diff = first_difference(k_out, l_out)
        verdicts.check("%s: report the same as the limit's byte for byte" % name, diff is None, diff)
        if diff:
            print("  report differs from the limit's at %s" % diff)

    # The options other work adds: supported when KORVELIN accepts them on the empty job
    # and prints the same report (an older KORVELIN takes an option for a file name).
    _, empty_report = exit_status_and_report([korvelin, empty], k_out)

    def supports(option):
        code, report = exit_status_and_report([korvelin, option, empty], os.path.join(work, "probe.txt"))
        return code == 0 and report == empty_report

    cpu = {}
    for lines in JOB_LINES:
        name = "%d-line job" % lines
        argv_k, argv_l = [korvelin, jobs[lines]], [limit, jobs[lines]]
        same_report(name, argv_k, argv_l)
        null = Figure(Run(argv_k), Run(argv_l), rounds)
        to_file = Figure(Run(argv_k, k_out), Run(argv_l, l_out), rounds)
        cpu[lines] = null
        print("%s, KORVELIN / limit, report to /dev/null: CPU %s, wall %s (medians %.3f s "
              "against %.3f s CPU); report to a file: CPU %s, wall %s"
              % (name, spread(null.ratios(1)), spread(null.ratios(0)), null.median(0, 1),
                 null.median(1, 1), spread(to_file.ratios(1)), spread(to_file.ratios(0))))
        if lines == max(JOB_LINES):
            verdicts.target("%s, KORVELIN / limit, CPU time" % name, null.ratios(1)[0],
                            TARGET_RATIO)

    big, small = max(JOB_LINES), min(JOB_LINES)
    lin = Figure(Run([korvelin, jobs[big]]), Run([korvelin, jobs[small]]), rounds)
    print("linearity (%d / %d lines): CPU %s, wall %s"
          % (big, small, spread(lin.ratios(1)), spread(lin.ratios(0))))
    verdicts.target("linearity, CPU time", lin.ratios(1)[0], TARGET_LINEARITY)

    # The journal is made by a run's first commit, 0.2 s after its first change: the shorter
    # job ends before then and never opens it, so the growth with the job's length is measured
    # without the journal, and the bound with it.
    rss = {lines: peak_rss_kib([korvelin, jobs[lines]]) for lines in JOB_LINES}
    bare = {lines: peak_rss_kib([korvelin, "--no-journal", jobs[lines]]) for lines in JOB_LINES}
    print("peak RSS: %s; without the journal %s"
          % (", ".join("%.1f MiB (%d lines)" % (rss[n] / 1024, n) for n in JOB_LINES),
             ", ".join("%.1f MiB" % (bare[n] / 1024) for n in JOB_LINES)))
    for lines in JOB_LINES:
        verdicts.target("peak RSS, %d-line job" % lines, rss[lines] / 1024, TARGET_RSS_MIB, " MiB")
    growth = bare[big] - bare[small]
    verdicts.check("peak RSS independent of the job's length (%d KiB more for the longer job, "
                   "without the journal)" % growth, growth <= RSS_GROWTH_KIB,
                   "more than %d KiB" % RSS_GROWTH_KIB)

    same_report("empty job", [korvelin, empty], [limit, empty])
    start = Figure(Run(shell_loop([korvelin, empty], STARTUP_LAUNCHES)),
                   Run(shell_loop([limit, empty], STARTUP_LAUNCHES)), rounds)
    print("start-up, %d in one shell loop, KORVELIN / limit: wall %s, CPU %s (medians %.3f ms "
          "against %.3f ms wall a start-up)"
          % (STARTUP_LAUNCHES, spread(start.ratios(0)), spread(start.ratios(1)),
             start.median(0, 0) / STARTUP_LAUNCHES * 1e3,
             start.median(1, 0) / STARTUP_LAUNCHES * 1e3))
    verdicts.target("start-up, KORVELIN / limit, wall time", start.ratios(0)[0],
                    TARGET_STARTUP_RATIO)

    job = jobs[big]
    name = "--precision=double, %d-line job, KORVELIN / limit, CPU time" % big
    if supports("--precision=double"):
        double = Figure(Run([korvelin, "--precision=double", job]), Run([limit, job]), rounds)
        print("--precision=double, %d-line job, KORVELIN / limit: CPU %s, wall %s"
              % (big, spread(double.ratios(1)), spread(double.ratios(0))))
        verdicts.target(name, double.ratios(1)[0], TARGET_DOUBLE_RATIO)
    else:
        verdicts.skip(name, "this KORVELIN has no --precision=double")

    if supports("--no-journal"):
        off = [korvelin, "--no-journal"]
        Run([korvelin, job], k_out).launch()
        Run(off + [job], l_out).launch()
        diff = first_difference(k_out, l_out)
        verdicts.check("--no-journal: report the same as with the journal", diff is None, diff)
        batch = Figure(Run([korvelin, job]), Run(off + [job]), rounds)
        print("journal on / --no-journal, %d-line job: CPU %s, wall %s"
              % (big, spread(batch.ratios(1)), spread(batch.ratios(0))))
        point = Figure(Run([korvelin, one_point]), Run(off + [one_point]), rounds)
        print("journal on / --no-journal, one-point KWN job: wall %s, CPU %s (medians %.2f ms "
              "against %.2f ms wall)" % (spread(point.ratios(0)), spread(point.ratios(1)),
                                        point.median(0, 0) * 1e3, point.median(1, 0) * 1e3))
        verdicts.target("journal on / --no-journal, one-point KWN job, wall time",
                        point.ratios(0)[0], TARGET_ONE_POINT_JOURNAL)
        pipe = Figure(Run([korvelin], stdin=piped), Run(off, stdin=piped), rounds)
        print("journal on / --no-journal, %d piped KWN commands: wall %s, CPU %s (medians "
              "%.1f ms against %.1f ms wall)"
              % (PIPED_COMMANDS, spread(pipe.ratios(0)), spread(pipe.ratios(1)),
                 pipe.median(0, 0) * 1e3, pipe.median(1, 0) * 1e3))
        verdicts.target("journal on / --no-journal, %d piped KWN commands, wall time"
                        % PIPED_COMMANDS, pipe.ratios(0)[0], TARGET_PIPED_JOURNAL)
    else:
        verdicts.skip("journal figures", "this KORVELIN has no --no-journal")
    clean_journal()

    print()
    print("\n".join(verdicts.lines))
    return 1 if verdicts.failed else 0


if __name__ == "__main__":
    sys.exit(main())
