#!/usr/bin/env python3
"""Batch throughput of KORVELIN against the floor program (baseline.c).

Writes jobs of 20,000 and 200,000 DAB lines (plus a quarter as many LZB lines) with
make-job.py, runs `korvelin JOB.CMD < /dev/null > report.txt` (with its session journal, and
with --no-journal) and the floor side by side, alternating, five runs each after a warm-up,
and prints the median times, their ratios, the
linearity of the 200,000-line job against the 20,000-line one, the peak resident memory of
KORVELIN on both jobs, and the time to the first prompt against the floor on an empty job.

Usage: bench.py KORVELIN FLOOR WORKDIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(argv, cwd, stdin_data=None):
    """Runs argv, returns (seconds, peak resident KiB).

    The peak comes from /usr/bin/time, not from wait4(): the child of a fork starts as a copy
    of this Python process, and its resident size before the exec would count as the peak."""
    rss_file = os.path.join(cwd, "rss.txt")
    with open(os.path.join(cwd, "report.txt"), "wb") as out:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv, cwd=cwd,
                              stdout=out, input=stdin_data or b"", stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s failed with status %d" % (argv[0], proc.returncode))
    with open(rss_file) as f:
        return elapsed, int(f.read().split()[-1])


def compare(korvelin, floor, cwd, job, runs, korvelin_input=b"", floor_input=b""):
    """Median times of KORVELIN (with its journal, and with --no-journal) and the floor,
    run in turn, and KORVELIN's peak resident memory."""
    kargs = [korvelin] + ([job] if job else [])
    nargs = [korvelin, "--no-journal"] + ([job] if job else [])
    fargs = [floor] + ([job] if job else [os.devnull])
    run(kargs, cwd, korvelin_input)
    run(nargs, cwd, korvelin_input)
    run(fargs, cwd, floor_input)
    k_times, n_times, f_times, k_rss = [], [], [], 0
    for _ in range(runs):
        t, rss = run(kargs, cwd, korvelin_input)
        k_times.append(t)
        k_rss = max(k_rss, rss)
        n_times.append(run(nargs, cwd, korvelin_input)[0])
        f_times.append(run(fargs, cwd, floor_input)[0])
    return (statistics.median(k_times), statistics.median(n_times), statistics.median(f_times),
            k_rss)


def main():
    korvelin, floor, work = (os.path.abspath(a) for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    os.makedirs(work, exist_ok=True)
    print("cores: %d" % os.cpu_count())
    results = {}
    for lines in (20000, 200000):
        name = "JOB%d.CMD" % lines
        with open(os.path.join(work, name), "wb") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "make-job.py"), str(lines)],
                           stdout=f, check=True)
        k, nj, fl, rss = compare(korvelin, floor, work, name, runs)
        results[lines] = k
        print("job %7d lines: korvelin %.3f s, floor %.3f s, ratio %.2f, peak RSS %.1f MiB"
              % (lines, k, fl, k / fl, rss / 1024))
        print("                 journal on %.3f s, --no-journal %.3f s, ratio %.3f"
              % (k, nj, k / nj))
    print("linearity (200,000 / 20,000 lines): %.2f" % (results[200000] / results[20000]))
    k, _, fl, rss = compare(korvelin, floor, work, None, runs, korvelin_input=b"\nSTOP\n")
    print("start-up to the first prompt: korvelin %.4f s, floor %.4f s, ratio %.2f, peak RSS %.1f MiB"
          % (k, fl, k / fl, rss / 1024))


if __name__ == "__main__":
    main()
