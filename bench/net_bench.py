#!/usr/bin/env python3
"""The time and memory of NET on generated networks (make-network.py).

For each network size it writes the observation file and a command file that runs NET on it,
runs `korvelin --no-journal NET.CMD < /dev/null > report` RUNS times after a warm-up and
prints the median wall and CPU time (the whole run: reading, locating, adjusting, every ellipse
and relative ellipse, the report) and the peak resident memory; the growth from the small to
the large network is taken on CPU time. A network larger than the point
store is run with --points=N where the program takes that option, and is skipped otherwise.
The report must show the adjustment (not a refusal) with the chi-square test passed. Each
target is printed with PASS, FAIL or SKIP; the exit status is 1 when any fails.

Usage: net_bench.py KORVELIN WORKDIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

SMALL, LARGE = 1200, 9999  # stations; the store holds 1200 points by default
TARGET_SMALL_S = 0.3
TARGET_LARGE_S = 3.0
TARGET_LARGE_MIB = 400
TARGET_GROWTH = 12  # time of the large network over the small one


def run(argv, out_path):
    """Runs argv with standard input from /dev/null and standard output to a new out_path;
    returns (wall seconds, CPU seconds of the child, exit status)."""
    if os.path.exists(out_path):
        os.unlink(out_path)
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
    ]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    return (time.perf_counter() - start, usage.ru_utime + usage.ru_stime,
            os.waitstatus_to_exitcode(status))


def peak_rss_kib(argv, out_path):
    rss_file = out_path + ".rss"
    with open(os.devnull, "rb") as devnull, open(out_path, "wb") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv, stdin=devnull,
                       stdout=out, stderr=subprocess.DEVNULL, check=True)
    with open(rss_file) as f:
        return int(f.read().split()[-1])


def main():
    korvelin, work = (os.path.abspath(a) for a in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    lines, failed = [], False

    def verdict(ok, text):
        nonlocal failed
        failed |= not ok
        lines.append(("PASS  " if ok else "FAIL  ") + text)

    empty = os.path.join(work, "EMPTY.CMD")
    open(empty, "wb").close()
    medians, cpu = {}, {}
    for stations in (SMALL, LARGE):
        options = ["--no-journal"]
        if stations > SMALL:
            if run([korvelin, "--points=%d" % stations, empty], "probe.txt")[2] != 0:
                lines.append("SKIP  %d stations: this KORVELIN has no --points" % stations)
                continue
            options.append("--points=%d" % stations)
        network = "NET%d.NET" % stations
        with open(network, "wb") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "make-network.py"), str(stations)],
                           stdout=f, check=True)
        command = "NET%d.CMD" % stations
        with open(command, "w") as f:
            f.write("NET\n%s\n" % network)
        argv = [korvelin] + options + [command]
        report = "net%d-report.txt" % stations
        run(argv, report)
        times = [run(argv, report) for _ in range(runs)]
        medians[stations] = statistics.median(t[0] for t in times)
        cpu[stations] = statistics.median(t[1] for t in times)
        rss = peak_rss_kib(argv, report) / 1024
        with open(report, "rb") as f:
            text = f.read().decode("latin-1")
        print("%d stations: %.3f s (median of %d; CPU time %.3f s), peak RSS %.1f MiB"
              % (stations, medians[stations], runs, cpu[stations], rss))
        verdict("PASSED" in text.split("CHI-SQUARE TEST", 1)[-1].split("\n", 1)[0],
                "%d stations: adjusted, chi-square test passed" % stations)
        bound = TARGET_SMALL_S if stations == SMALL else TARGET_LARGE_S
        verdict(medians[stations] <= bound, "%d stations: %.3f s (target at most %.1f s)"
                % (stations, medians[stations], bound))
        if stations == LARGE:
            verdict(rss <= TARGET_LARGE_MIB, "%d stations: peak RSS %.1f MiB (target at most %d)"
                    % (stations, rss, TARGET_LARGE_MIB))
    if SMALL in medians and LARGE in medians:
        # On CPU time: a shared machine's load moves the wall time of a short run too much.
        growth = cpu[LARGE] / cpu[SMALL]
        verdict(growth <= TARGET_GROWTH, "%d over %d stations, CPU time: %.1f x (target at most "
                "%d x)" % (LARGE, SMALL, growth, TARGET_GROWTH))
    print("\n".join(lines))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
