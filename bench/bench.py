#!/usr/bin/env python3
"""Batch throughput of KORVELIN against the limit program (limit.c).

The limit program does the least work that still prints KORVELIN's report of a make-job.py
job byte for byte. This script writes jobs of 20,000 and 200,000 DAB lines (plus a quarter as
many LZB lines), runs `korvelin JOB.CMD < /dev/null > report` and `limit JOB.CMD > report`
side by side, alternating, RUNS runs each after a warm-up, and prints the median times and
their ratio, the linearity of KORVELIN (200,000-line job against 20,000-line job), its peak
resident memory on both jobs and its start-up on an empty command file against the limit's.
The two reports of every job must be the same byte for byte. Runs with --precision=double
(whose report differs by design) and --no-journal are measured where KORVELIN has the option.
Each target is printed with PASS or FAIL; the exit status is 1 when any fails.

Usage: bench.py KORVELIN LIMIT WORKDIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

JOB_LINES = (20000, 200000)
STARTUP_LAUNCHES = 20  # launches timed together in one start-up measurement

TARGET_RATIO = 1.5
TARGET_DOUBLE_RATIO = 2.0
TARGET_JOURNAL_RATIO = 1.10  # the journal costs a batch run at most 10 %
TARGET_LINEARITY = 10.5
TARGET_RSS_MIB = 8.0
TARGET_STARTUP_RATIO = 1.5
# Peak memory counts as independent of the job's length when the ten times longer job
# needs at most this much more.
RSS_GROWTH_KIB = 512


def fresh(out_path):
    """Removes the last run's report, so that the next run writes a new file. Truncating it
    instead makes ext4 (auto_da_alloc) flush all of it when it is closed, and the next fsync in
    the system, the journal's first commit, waits for that flush: about 0.1 s on this machine
    after the 200,000-line job, a cost of the run before, not of the one measured."""
    if os.path.exists(out_path):
        os.unlink(out_path)


def launch(argv, out_path):
    """Runs argv with standard input from /dev/null and standard output to out_path; returns
    (wall seconds, CPU seconds of the child). posix_spawn keeps the launcher's own cost small
    and equal for both programs."""
    fresh(out_path)
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
    ]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), code))
    return wall, usage.ru_utime + usage.ru_stime


def exit_status(argv, out_path):
    """The exit status of argv run as launch() runs it (no failure on a nonzero status)."""
    fresh(out_path)
    with open(os.devnull, "rb") as devnull, open(out_path, "wb") as out:
        return subprocess.run(argv, stdin=devnull, stdout=out, stderr=subprocess.DEVNULL).returncode


def peak_rss_kib(argv, out_path):
    """Peak resident memory of argv in KiB, read by /usr/bin/time: the child of a fork starts
    as a copy of this Python process, and wait4() would count that copy's size as the peak."""
    rss_file = out_path + ".rss"
    fresh(out_path)
    with open(os.devnull, "rb") as devnull, open(out_path, "wb") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv, stdin=devnull,
                       stdout=out, stderr=subprocess.DEVNULL, check=True)
    with open(rss_file) as f:
        return int(f.read().split()[-1])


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


def alternate(first, second, runs, launches=1):
    """Medians of wall and CPU time per launch of the two commands, each (argv, out_path),
    run alternately `runs` times after one warm-up each."""
    def once(cmd):
        wall = cpu = 0.0
        for _ in range(launches):
            w, c = launch(*cmd)
            wall += w
            cpu += c
        return wall / launches, cpu / launches

    once(first)
    once(second)
    times = ([], [])
    for _ in range(runs):
        for cmd, out in zip((first, second), times):
            out.append(once(cmd))
    return [(statistics.median(t[0] for t in ts), statistics.median(t[1] for t in ts))
            for ts in times]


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


def main():
    korvelin, limit, work = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    k_out, l_out = os.path.join(work, "korvelin-report.txt"), os.path.join(work, "limit-report.txt")
    verdicts = Verdicts()
    print("cores: %d; %d alternating runs after a warm-up, medians of wall time" % (os.cpu_count(), runs))

    empty = os.path.join(work, "EMPTY.CMD")
    open(empty, "wb").close()
    jobs = {}
    for lines in JOB_LINES:
        jobs[lines] = os.path.join(work, "JOB%d.CMD" % lines)
        with open(jobs[lines], "wb") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "make-job.py"), str(lines)],
                           stdout=f, check=True)

    def same_report(name):
        diff = first_difference(k_out, l_out)
        verdicts.check("%s: report the same as the limit's byte for byte" % name, diff is None, diff)
        if diff:
            print("  report differs from the limit's at %s" % diff)

    # The options other work adds: supported when KORVELIN accepts them on the empty job
    # and prints the same report (an older KORVELIN takes an option for a file name).
    launch([korvelin, empty], k_out)
    with open(k_out, "rb") as f:
        empty_report = f.read()

    def supports(option):
        probe = os.path.join(work, "probe.txt")
        if exit_status([korvelin, option, empty], probe) != 0:
            return False
        with open(probe, "rb") as f:
            return f.read() == empty_report

    medians, rss = {}, {}
    for lines in JOB_LINES:
        name = "%d-line job" % lines
        (k, kc), (l, lc) = alternate(([korvelin, jobs[lines]], k_out),
                                     ([limit, jobs[lines]], l_out), runs)
        medians[lines] = k
        rss[lines] = peak_rss_kib([korvelin, jobs[lines]], k_out)
        print("%s: korvelin %.3f s, limit %.3f s, ratio %.2f (CPU time ratio %.2f), "
              "peak RSS %.1f MiB" % (name, k, l, k / l, kc / lc, rss[lines] / 1024))
        same_report(name)
        if lines == max(JOB_LINES):
            verdicts.target("%s, KORVELIN / limit" % name, k / l, TARGET_RATIO)
    big, small = max(JOB_LINES), min(JOB_LINES)
    linearity = medians[big] / medians[small]
    print("linearity (%d / %d lines): %.2f" % (big, small, linearity))
    verdicts.target("linearity", linearity, TARGET_LINEARITY)
    for lines in JOB_LINES:
        verdicts.target("peak RSS, %d-line job" % lines, rss[lines] / 1024, TARGET_RSS_MIB, " MiB")
    growth = rss[big] - rss[small]
    verdicts.check("peak RSS independent of the job's length (%d KiB more for the longer job)"
                   % growth, growth <= RSS_GROWTH_KIB, "more than %d KiB" % RSS_GROWTH_KIB)

    (k, kc), (l, lc) = alternate(([korvelin, empty], k_out), ([limit, empty], l_out), runs,
                                 STARTUP_LAUNCHES)
    print("start-up on an empty command file: korvelin %.2f ms, limit %.2f ms, ratio %.2f "
          "(CPU time %.2f ms against %.2f ms, ratio %.2f)"
          % (k * 1e3, l * 1e3, k / l, kc * 1e3, lc * 1e3, kc / lc))
    same_report("empty job")
    verdicts.target("start-up, KORVELIN / limit", k / l, TARGET_STARTUP_RATIO)

    job = jobs[big]
    name = "--precision=double, %d-line job, KORVELIN / limit" % big
    if supports("--precision=double"):
        (k, _), (l, _) = alternate(([korvelin, "--precision=double", job], k_out),
                                   ([limit, job], l_out), runs)
        print("--precision=double, %d-line job: korvelin %.3f s, limit %.3f s, ratio %.2f"
              % (big, k, l, k / l))
        verdicts.target(name, k / l, TARGET_DOUBLE_RATIO)
    else:
        verdicts.skip(name, "this KORVELIN has no --precision=double")

    if supports("--no-journal"):
        (k, _), (kn, _) = alternate(([korvelin, job], k_out),
                                    ([korvelin, "--no-journal", job], l_out), runs)
        print("journal, %d-line job: on %.3f s, --no-journal %.3f s, on / off %.2f"
              % (big, k, kn, k / kn))
        verdicts.target("journal on / --no-journal, %d-line job" % big, k / kn,
                        TARGET_JOURNAL_RATIO)
        diff = first_difference(k_out, l_out)
        verdicts.check("--no-journal: report the same as with the journal", diff is None, diff)
    else:
        verdicts.skip("journal overhead", "this KORVELIN has no --no-journal")

    print()
    print("\n".join(verdicts.lines))
    return 1 if verdicts.failed else 0


if __name__ == "__main__":
    sys.exit(main())
