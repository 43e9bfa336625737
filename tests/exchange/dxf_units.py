"""The units a DXF drawing names, read back with an independent reader (ezdxf).

A job in international feet (the default, or --foot=international) draws with $INSUNITS 2
(feet), a job in US survey feet (--foot=us-survey) with $INSUNITS 21 (US survey feet); both
keep $MEASUREMENT 0 (imperial).

Usage: dxf_units.py KORVELIN
"""

import os
import subprocess
import sys
import tempfile

import ezdxf

SESSION = ["", "KWN", "1,100,200", "DXF", "JOB.DXF", "STOP"]

CASES = [([], 2), (["--foot=international"], 2), (["--foot=us-survey"], 21)]


def main():
    korvelin = os.path.abspath(sys.argv[1])
    failures = []
    for options, units in CASES:
        with tempfile.TemporaryDirectory() as work:
            run = subprocess.run([korvelin, "--no-journal"] + options,
                                 input="\n".join(SESSION) + "\n", cwd=work,
                                 capture_output=True, text=True, timeout=60)
            if run.returncode != 0 or "DRAWING JOB.DXF WRITTEN" not in run.stdout:
                failures.append("%s: no drawing (status %d)" % (options, run.returncode))
                continue
            header = ezdxf.readfile(os.path.join(work, "JOB.DXF")).header
            if header.get("$INSUNITS") != units:
                failures.append("%s: $INSUNITS %s, expected %d"
                                % (options, header.get("$INSUNITS"), units))
            if header.get("$MEASUREMENT") != 0:
                failures.append("%s: $MEASUREMENT %s" % (options, header.get("$MEASUREMENT")))
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
