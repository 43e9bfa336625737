#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from real inputs.

Run it again after changing the seeds below; the files it writes are checked in.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def registers(*values):
    """The 40-byte register header of the data-entry and calculator targets."""
    values = (list(values) + [0.0] * 5)[:5]
    return struct.pack("<5d", *values)


def doubles(*values):
    return b"".join(struct.pack("<d", v) for v in values)


def text(value, length=None):
    raw = value.encode()
    return bytes([len(raw) if length is None else length]) + raw.ljust(7, b"\0")[:7]


SEEDS = {
    "data_entry": {
        "counts": registers(12.5, 100, 0, 45.25, -3) + b"1,2\n1,,3\n1,2,\n3\n1,2,\n\n",
        "repeats": registers() + b"1,2/\n1,2,/\n/\n,\n\n",
        "registers": registers(12.5, 100, 0.1, 359.9999, -7)
        + b"A0,A1\n-A1,CA2\n-D3\nA100\n5A\na5\nD99,D4\n",
        "numbers": registers() + b"C45,30,0\n1E3\n 1 2 . 5 \n+7,-0,1.5E-3\n123456789\nQ,1\n Q\nq\n",
        "limit": registers(1, 2, 3, 4, 5) + (",".join(["1"] * 300) + "\n").encode()
        + (",".join(["2"] * 299) + ",A1\n").encode() + b"1,2,\nQ\n",
        # A field with both letters reads one distance but counts an angle's three values
        # against the limit: 299 values and "1ID DATA" are refused, "3" replaces the line.
        "both_letters": registers(1, 2, 3, 4, 5)
        + (",".join(["1"] * 296) + ",2A2,1ID DATA\n").encode() + b"3\n",
    },
    "calculator": {
        "sums": registers(100, 50.5, 90, 22.5, 0) + b"D3=D1+D2\nD3=\nA1=90\nA2=A1/4\n",
        "edges": registers() + b"D5=-3\nD5=2*-3\nD5=1E-3\n=5+3\n5=\n5+3=\nD5\nD0=1\nD100=1\nA99=1\n",
        "faults": registers(1e38, 0, -1, 1e300, 3) + b"D1=D1*D1\nD2=1/0\nD3=A4\nD4=D3^0.5\nD5=D3^D1\n",
        "blanks": registers(1, 2, 3, 4, 5) + b" D 1 = D 2 + D 3\n END\nA1=\nD1=1.5E38*10\n",
    },
    "format": {
        "point_line": b"PT ### ########.### ! ########.### !\n"
        + doubles(7, 12.5) + text("N") + doubles(5.25) + text("W"),
        "dist": b"DIST ##=#######.###\n" + doubles(7, 12.5, 99, 1e9),
        "angle": b"ANGLE ##=###- ##- ##-\n" + doubles(5, 90, -5, 0.4999999),
        "arc": b"ARC ###-###\n" + doubles(2, 3, -2, 1000),
        "literal_point": b"AT PT. ###.\n" + doubles(12, 0.5, -0.5),
        "area": b"AREA       = ##########.### SQ.FT.   OR ########.### ACRES\n"
        + doubles(43560, 1, 2.0625, 1.0005),
        "strings": b"\\    \\|!|\\\\\n" + text("SEVENTH") + text("X") + text("AB") + text(""),
        "extremes": b"#.## .## ##+\n" + doubles(1e308, 5e-324, -0.0, 0.005, -0.995, 2.5),
    },
    "file_reader": {
        "coordinates": b" 1 , 500 , 500 \r\n 12 , 12.5 ,-.25 \r\n",
        "registers": b" 5 , 12.5 \r\n 7 ,-45.125 \r\n",
        "forms": b"3,1D2,-1E-3\n 4 , +.5 , 7.\n\n1200,0,0\n",
        "broken": b"1,2\n3,x,4\n,,\n1E999,1,1\n",
        "ranges": b"1201,1,1\n-1,2,2\n100,1,1\n0.4,5,5\n",
    },
    "observations": {
        "levelling": b"E 1 437.596\nL 1 2 10.509 0.006\nL 2 3 5.360 0.004\n"
        b"L 3 4 -8.523 0.005\nL 4 1 -7.348 0.003\nL 2 4 -3.167 0.004\nL 1 3 15.881 0.012\n",
        "traverse": b"C 0 1000 900\nC 1 1000 1000\nC 5 1000 1400\nC 6 1000 1500\n"
        b"A 1 0 2 180-00-00\nA 2 1 3 180-00-00\nA 3 2 4 180-00-00\nA 4 3 5 180-00-00\n"
        b"A 5 4 6 180-00-00\nD 1 2 100.01\nD 2 3 100.01\nD 3 4 100.01\nD 4 5 100.01\n",
        "directions": b"C 1 1000 1000\nC 2,1000,2000\nB 1 3 N45-00-00E 2\n.SIGMA DN 3\n"
        b"DB 2\nDN 1 0-00-00\nDN 3 45-00-00.5\nDE\nD 1 3 707.1068 0.01\n",
        "weighted": b"# weighted control\r\nC 1 0 0 0.01 0.01\r\nC 2 0 100 0.01 0.01\r\n"
        b".SIGMA D 0.005 2\r\nD 1 3 100\r\nD 2 3 100\r\nB 1 3 -30-00-00\r\nE 3 10 0.1\r\n",
        "refused": b"C 1 0 0\nD 1 2 -5\nA 1 2 3 400-00-00\nDB 1\nDN 2 1O-00-00\n",
    },
    # Shaped as field controllers, GNSS receivers and office software export points; the
    # first byte picks the format answered (0 PNEZD, 1 PENZD, 2 PNE, 3 PEN).
    "point_file": {
        "office_pnezd": b"\x00Point Number,Northing,Easting,Elevation,Description\r\n"
        b"1,5000.1234,3000.5678,101.25,\"IP, FOUND\"\r\n2,5100.0,3050.75,,CP\r\n"
        b"3,4950.5,2990.125,99.5,\"FENCE \"\"OLD\"\" COR\",ATTR1\r\n",
        "code_and_description": b"\x00\xef\xbb\xbfPoint ID,Easting,Northing,Elevation,Code,"
        b"Code description\r\n100,331000.1,6252000.2,45.6,CP,CONTROL POINT\r\n"
        b"101,331010.5,6252003.25,45.1,TREE,OAK 12IN\r\n",
        "controller_tabs": b"\x01" b"1\t3000.5\t5000.25\t10.5\tIRON PIN, OLD\n"
        b"2\t3100\t5200\t\tMON\n",
        "gnss": b"\x00Name,Latitude,Longitude,Ellipsoid Height,Easting,Northing,Ortho Height,Code\n"
        b"BASE1,44.1,-93.2,250.1,331000.25,6252000.5,280.4,CTRL\n"
        b"IT II DP 135443,44.2,-93.1,251.7,331100.75,6252100.25,281.9,\n",
        "blanks": b"\x00JOB 12 EXPORT\n  1   5000.000   3000.000   100.00  EP  EDGE OF PAVEMENT\n"
        b"  2   5010.000   3005.000   100.10  EP\n",
        "semicolons": b"\x02PT;N;E\n1;5000.5;3000.25\n2;5001;3001\n",
        "comments_and_title": b"\x00# PNEZD export\nJOB17\n1,100,200,5,TREE\n// end\n2,1,2,,\n",
        "beyond_the_store": b"\x00Point,Northing,Easting,Elevation,Description\n"
        b"10001,1,1,1,A\n26309,2,2,,B\n10002,3,3,,\n",
        "x_and_y": b"\x03P,X,Y,Z,D\n1,3000,5000,10,IP\n2,3001,5001,,\n",
        "refusals": b"\x00" b"1,1,1,,\"IP\n2,2,2,,CP\n1,1E39,1,,\n0,1,1\n1e-400,2,2\n",
    },
    "session": {
        "points": b"KWN\n1,100,100,2,200,200\nDSC\n\nDAB\n1,2,2,1\nCLR\n1,1\nDSC\n1,10\nSTOP\n",
        "registers": b"ANG\n5,1,2,3\nAZM\n6,1,4\nDIS\n7,1,2\nDSA\n\nDSD\n\nDSA\n90,150\n",
        "transform": b"TAX\n1\nROT\n90,0,0\nROT\n0,-30,0\nTAX\n1,2\nDSC\n\n",
        "errors": b"dab\n\nKWN\n1,2,3,4\nQ\nDAB\n1,2,3\n1,2\nKWN\n1201,1,1\n5,1,1\nLZB\nQ\n",
        "files": b"DCF\nA.CRD\nCLR\n1,1200\nRCF\nA.CRD\nRCF\nMISSING\nDDF\nB.REG\nDAF\nC.REG\n"
        b"RDF\nB.REG\nRAF\nC.REG\nDSC\n\n",
        "command_file": b"CCF\nRUN.CMD\nDAB\n1,2/\n3,4\nKWN\n20,1,1\nEND\nXCF\nRUN.CMD\nKB\nXCF\n\n",
        "calculator": b"RTH\nD3=D1+D2\nD3=\nA3=A1/0\nEND\nDSD\n\n",
        "cogo": b"LZB\n1,20,100,1,45,0,0\nPTS\n21,1,2,3,4\nZBI\n22,1,0,45,0,0,2,0,135,0,0\n"
        b"ARR\n23,1,100,2,100,1\nTAN\n24,1,50,25,2,50,1,1\nPLL\n1,2,10,30,31\nLLN\n1,2,32,5\n"
        b"DVL\n1,2,4,40,41,42\nTOF\n43,3,1,2\nCPA\n1,2,44,10\nARC\n1,1,2,3,5\nDVA\n2,1,3,2,45\n",
        "traverse": b"TAJ\n0,2\n1,0,0,0\n1,0,0,0\n2,90,0,20,100/\n3,90,0,0,100/\n4,90,0,0,100/\n"
        b"5,90,0,0,100\nY\nY\nY\nPAJ\n\nTPR\n1,2,3\n\nARE\n1,2,3\n\n",
        "curves": b"HAL\n\n1,2,3\n\nDSC\n\n",
        "spiral": b"KWN\n1,0,0,2,1000,0,3,1211.4,977.4\nSPI\n1,1,2,3,300,200,1000,50,101/\n"
        b"2,1,2,3,300,200,1E6,0,1196/\n9,1,2,1,300,200,0,0,0\n9,3,2,1,300,200,0,25,0\nDSC\n\n",
        "deed": b"MAP\n0,101\n2,50,10,1\n1,0,0,0,0,100/\n2,50,78.54,1/\n3,50,90,0,0,-1/\n"
        b"4,100,2,90,0,0,100,1/\n2,0,1,1\n1,2,0,0,0,100\nTPR\n2,DEED\n0,101,-102,103\n"
        b"MAP\n0,1199\n1,0,0,0,0,1E38/\n3,1E38,359,0,0,1\nDSC\n\n",
        "vertical_curve": b"VCV\n5650,1325,5,-3.5,500,0,100\n5694.118,5300,C1/\n\n"
        b"VCV\n1000,100,-3,5,200,300,12.5/\n925\nQ\n1E38,1E38,1E38,-1E38,1E38,1E38,0\n\n"
        b"VCV\n0,0,1,1,1,0,0\n0,0,1,-1,1,0,1E-30\nQ\n",
        "tools": b"HELP\n\n\n\nQ\nPLOT\n1,2,3,0,4,-5,6/\n7,8\nDSC\n\n",
        "fit_resection": b"KWN\n1,100,100,2,100,300,3,400,300,101,1100,1900,102,1300,1900,"
        b"103,1300,1600\nFIT\n1,1,101,2,102,3,103\n1,3\nFIT\n3,1,101,2,102,3,103/\nQ\n"
        b"RES\n200,1,236,18,35.76,2,105,56,43.43,3,339,26,38.24,101,10,0,0\n"
        b"RES\n201,1,0,0,0,2,0,0,0,3,0,0,0\nUNDO\nDSC\n\n",
        "repeat_limit": b"KWN\n" + (",".join(["1"] * 301)).encode() + b"\n1,1,1\n",
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
