#!/usr/bin/env python3
"""Writes the observation file of a generated survey network for NET to standard output.

A grid of STATIONS stations 100 ft apart (each moved at random by up to 5 ft), numbered row
by row from 1: the distance from each station to its neighbours east and south, the
clockwise angles at each station between its neighbours in turn, all with random errors of
their standard deviations (0.01 ft + 5 ppm, 5"). One station in a hundred, spread over the
grid, is control held fixed, with an azimuth to its east neighbour, so that every other
station can be located from the observations.

Usage: make-network.py STATIONS [SEED]
"""
import math
import random
import sys


def dms(degrees):
    tenths = round(degrees * 36000) % (360 * 36000)
    d, rest = divmod(tenths, 36000)
    m, s = divmod(rest, 600)
    return "%d-%02d-%04.1f" % (d, m, s / 10)


def main():
    stations = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    cols = math.ceil(math.sqrt(stations))
    rows = math.ceil(stations / cols)
    at = {}
    for k in range(stations):
        r, c = divmod(k, cols)
        at[k + 1] = (10000 - 100 * r + rng.uniform(-5, 5), 10000 + 100 * c + rng.uniform(-5, 5))

    def neighbour(p, dr, dc):
        r, c = divmod(p - 1, cols)
        r, c = r + dr, c + dc
        q = r * cols + c + 1
        return q if 0 <= r < rows and 0 <= c < cols and q <= stations else None

    def azimuth(a, b):
        return math.degrees(math.atan2(at[b][1] - at[a][1], at[b][0] - at[a][0])) % 360

    out = sys.stdout
    # Station 50 of every hundred (or the next one that has an east neighbour) is control.
    for first in range(1, stations + 1, 100):
        p = min(first + 49, stations)
        while p < stations and not neighbour(p, 0, 1):
            p += 1
        east = neighbour(p, 0, 1)
        if not east:
            continue
        out.write("C %d %.4f %.4f\n" % (p, *at[p]))
        out.write("B %d %d %s\n" % (p, east, dms(azimuth(p, east) + rng.gauss(0, 5) / 3600)))
    for p in range(1, stations + 1):
        for q in (neighbour(p, 0, 1), neighbour(p, 1, 0)):
            if q:
                d = math.dist(at[p], at[q])
                sd = math.hypot(0.01, 5e-6 * d)
                out.write("D %d %d %.4f\n" % (p, q, d + rng.gauss(0, sd)))
        around = [q for q in (neighbour(p, -1, 0), neighbour(p, 0, 1), neighbour(p, 1, 0),
                              neighbour(p, 0, -1)) if q]
        for back, fore in zip(around, around[1:] + around[:1]):
            if len(around) < 2 or (len(around) == 2 and back == around[1]):
                continue
            angle = (azimuth(p, fore) - azimuth(p, back)) % 360
            out.write("A %d %d %d %s\n" % (p, back, fore, dms(angle + rng.gauss(0, 5) / 3600)))


if __name__ == "__main__":
    main()
