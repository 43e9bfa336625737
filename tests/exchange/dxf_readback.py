"""The DXF drawing read back with an independent reader (ezdxf).

Runs the real program in a fresh folder through a pipe, as a batch user does: points typed and
imported with elevations and descriptions, a plot list with lines, arcs (one running through
east) and an entry naming an empty point, then DXF and EXP. The drawing must hold on its layers
exactly the points of the store (checked against the EXP file of the same session), their
numbers, elevations and descriptions (text beyond ASCII as \\U+XXXX), and the lines and arcs
the plot list names; its header gives feet, the extents around everything drawn and a point
mark that shows. A coordinate or an elevation beyond 1E15 must leave no drawing at all.

Usage: dxf_readback.py KORVELIN
"""

import csv
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
import ezdxf.bbox
from ezdxf.lldxf.encoding import decode_dxf_unicode

POINTS_FILE = (
    "Point,Northing,Easting,Elevation,Description\r\n"
    "4,0,100,12.5,\"IRON PIN, FOUND\"\r\n"
    "6,-50,86.6025403784,,EDGE\r\n"
    "7,50,86.6025403784,3.25,\r\n"
    "9,25,40,-0.0001,CAF\u00c9 \u20ac\r\n"
)
HIGH_FILE = "10,1,1,1E20,\r\n"

SESSION = [
    "",  # the key that starts the program after its banner
    "KWN", "1,0,0,2,100,100,3,100,0",
    "IMP", "PTS.CSV", "",
    "PLOT", "1,4,2,0,3,-1,4,0,2,5,3,0,6,-1,7",
    "",  # the key after the drawing
    "DXF", "JOB.DXF",
    "EXP", "STORE.CSV", "PNEZD", "",
    "KWN", "8,2E15,0",
    "DXF", "BIG.DXF",
    "CLR", "8,8",
    "IMP", "HIGH.CSV", "",
    "DXF", "HIGH.DXF",
    "STOP",
]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def close(a, b, tolerance=1e-9):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def store_from_export(path):
    """Point number -> (east, north, elevation or 0, description) from the EXP file."""
    store = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.reader(f):
            p, north, east, elevation, description = row
            store[int(p)] = (float(east), float(north), float(elevation or 0), description)
    return store


def main():
    korvelin = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "PTS.CSV"), "w", newline="", encoding="utf-8") as f:
            f.write(POINTS_FILE)
        with open(os.path.join(work, "HIGH.CSV"), "w", newline="") as f:
            f.write(HIGH_FILE)
        run = subprocess.run([korvelin], input="\n".join(SESSION) + "\n", cwd=work,
                             capture_output=True, text=True, timeout=60)
        check(run.returncode == 0, "korvelin exited with %d" % run.returncode)
        check("DRAWING JOB.DXF WRITTEN: 7 POINTS, 2 LINES, 2 ARCS" in run.stdout,
              "no result line for JOB.DXF in:\n" + run.stdout)
        check("DRAWING BIG.DXF NOT WRITTEN: COORDINATE TOO LARGE" in run.stdout,
              "no refusal for BIG.DXF")
        check("DRAWING HIGH.DXF NOT WRITTEN: COORDINATE TOO LARGE" in run.stdout,
              "no refusal for an elevation of 1E20")
        check(not os.path.exists(os.path.join(work, "BIG.DXF")), "BIG.DXF was written")
        check(sorted(os.listdir(work)) == ["HIGH.CSV", "JOB.DXF", "PLOT.PNG", "PTS.CSV",
                                           "STORE.CSV"],
              "files left: %s" % sorted(os.listdir(work)))
        with open(os.path.join(work, "JOB.DXF"), encoding="ascii") as f:
            raw = f.read()  # the drawing is ASCII throughout
        check("\nCAF\\U+00C9 \\U+20AC\n" in raw, "no escaped CAF\u00c9 \u20ac in the drawing")

        store = store_from_export(os.path.join(work, "STORE.CSV"))
        doc = ezdxf.readfile(os.path.join(work, "JOB.DXF"))
        check(len(doc.audit().errors) == 0, "the drawing has errors")
        for layer in ("PNTS", "PNTNO", "DESC", "ELEV", "PLOT"):
            check(layer in doc.layers, "no layer " + layer)
        msp = doc.modelspace()

        # The points, exactly as stored (EXP rounds to four decimals).
        points = msp.query("POINT")
        check(all(e.dxf.layer == "PNTS" for e in points), "a POINT off layer PNTS")
        drawn = sorted(tuple(e.dxf.location) for e in points)
        expected = sorted((e, n, z) for e, n, z, _ in store.values())
        check(len(drawn) == len(expected) == 7, "points drawn: %s" % drawn)
        check(all(all(abs(a - b) < 1e-4 for a, b in zip(d, x)) for d, x in zip(drawn, expected)),
              "points %s differ from the store %s" % (drawn, expected))

        # Their numbers, elevations and descriptions, beside them, one text height of 1/150 of
        # the extent: the number above and to the right, the elevation to the right, the
        # description below it.
        height = 150 / 150
        texts = msp.query("TEXT")
        numbers = {e.dxf.text: e for e in texts if e.dxf.layer == "PNTNO"}
        check(sorted(numbers) == sorted(str(p) for p in store), "numbers: %s" % sorted(numbers))
        for p, (east, north, _, _) in store.items():
            t = numbers.get(str(p))
            if t is None:
                continue
            check(close(t.dxf.height, height), "text height %g" % t.dxf.height)
            check(math.hypot(t.dxf.insert.x - east, t.dxf.insert.y - north) < 2 * height,
                  "the number of point %d is not beside it" % p)
            check(t.dxf.insert.x > east and t.dxf.insert.y > north,
                  "the number of point %d is not above and right of it" % p)
        descriptions = {decode_dxf_unicode(e.dxf.text): e for e in texts if e.dxf.layer == "DESC"}
        check(sorted(descriptions) == ["CAF\u00c9 \u20ac", "EDGE", "IRON PIN, FOUND"],
              "descriptions: %s" % sorted(descriptions))
        elevations = {e.dxf.text: e for e in texts if e.dxf.layer == "ELEV"}
        check(sorted(elevations) == ["0.000", "12.500", "3.250"],
              "elevations: %s" % sorted(elevations))
        for elevation, description, p in (("12.500", "IRON PIN, FOUND", 4),
                                          ("0.000", "CAF\u00c9 \u20ac", 9)):
            if elevation in elevations and description in descriptions and str(p) in numbers:
                ys = [numbers[str(p)].dxf.insert.y, elevations[elevation].dxf.insert.y,
                      descriptions[description].dxf.insert.y]
                check(ys == sorted(ys, reverse=True), "labels of point %d: %s" % (p, ys))

        # The header: feet, imperial, a circle with a cross for a point, 1/200 of the extent.
        header = doc.header
        check(header.get("$INSUNITS") == 2, "$INSUNITS %s" % header.get("$INSUNITS"))
        check(header.get("$MEASUREMENT") == 0, "$MEASUREMENT %s" % header.get("$MEASUREMENT"))
        check(header.get("$PDMODE") == 35, "$PDMODE %s" % header.get("$PDMODE"))
        check(close(header.get("$PDSIZE", 0), 150 / 200), "$PDSIZE %s" % header.get("$PDSIZE"))
        # The extents hold every point, line and arc and the labels, and little more.
        low, high = header.get("$EXTMIN"), header.get("$EXTMAX")
        geometry = ezdxf.bbox.extents(msp.query("POINT LINE ARC"))
        check(low[0] <= geometry.extmin.x + 1e-9 and low[1] <= geometry.extmin.y + 1e-9
              and high[0] >= geometry.extmax.x - 1e-9 and high[1] >= geometry.extmax.y - 1e-9,
              "extents %s %s do not hold %s %s" % (low, high, geometry.extmin, geometry.extmax))
        for t in texts:
            check(low[0] <= t.dxf.insert.x <= high[0] and low[1] <= t.dxf.insert.y <= high[1],
                  "the text %r stands outside the extents" % t.dxf.text)
        check(high[0] - low[0] < geometry.size.x + 20 * height
              and high[1] - low[1] < geometry.size.y + 3 * height,
              "extents %s %s much larger than %s" % (low, high, geometry.size))
        check(close(low[2], -0.0001) and high[2] == 12.5, "extents in Z %g to %g" % (low[2], high[2]))

        # The plot list 1,4,2 / 3,-1,4 / 2,5,3 (5 is empty) / 6,-1,7.
        def at(p):
            east, north, z, _ = store[p]
            return (east, north, z)

        lines = sorted((tuple(e.dxf.start), tuple(e.dxf.end)) for e in msp.query("LINE"))
        want_lines = sorted([(at(1), at(4)), (at(4), at(2))])
        check(len(lines) == 2 and all(
            all(abs(a - b) < 1e-4 for a, b in zip(l[0] + l[1], w[0] + w[1]))
            for l, w in zip(lines, want_lines)), "lines %s, expected %s" % (lines, want_lines))
        arcs = sorted((e.dxf.start_angle, e) for e in msp.query("ARC"))
        check(len(arcs) == 2, "arcs: %d" % len(arcs))
        want_arcs = [(0.0, 90.0, 100.0), (330.0, 30.0, 100.0)]  # start, end, radius about point 1
        for (_, arc), (start, end, radius) in zip(arcs, want_arcs):
            check(arc.dxf.layer == "PLOT", "an ARC off layer PLOT")
            check(abs(arc.dxf.center.x) < 1e-9 and abs(arc.dxf.center.y) < 1e-9,
                  "arc centre %s" % (arc.dxf.center,))
            check(abs(arc.dxf.radius - radius) < 1e-6, "arc radius %g" % arc.dxf.radius)
            check(abs(arc.dxf.start_angle - start) < 1e-6 and abs(arc.dxf.end_angle - end) < 1e-6,
                  "arc from %g to %g, expected %g to %g"
                  % (arc.dxf.start_angle, arc.dxf.end_angle, start, end))

    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
