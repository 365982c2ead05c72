#!/usr/bin/env python3
"""Prints reference chart colours for tests/unit/golden_rows_test.cpp, computed without the C++ engine.

Usage: tools/golden_rows.py CIE_DIR

CIE_DIR holds 5 nm extracts (380..780 nm, with a header line) of three CIE datasets, as CSV:
  cie1931_2deg_5nm.csv            wavelength,xbar,ybar,zbar   DOI 10.25039/CIE.DS.xvudnb9b
  d65_5nm.csv                     wavelength,spd              DOI 10.25039/CIE.DS.hjfjmt59
  daylight_components_10nm.csv    wavelength,S0,S1,S2         DOI 10.25039/CIE.DS.w7zunnny (10 nm rows)
(CIE data, CC BY-SA 4.0, International Commission on Illumination (CIE), Vienna.)

From those it derives, with its own code: the 2-degree observer rounded once, half-up, to three significant
figures and at most four decimals (x-bar at 395 nm is the program's 0.0076, see below); illuminant code 1
(D65 as published) and code 10 (S0 - 0.159 S1 - 0.739 S2, in-between samples from the means of the 10 nm
components, exact rational arithmetic). It then weights the observer, sums cos^2((R/lambda + 0.5) * 3.1416)
over the 81 wavelengths for each retardation R = 2.5 i nm, converts to CIE 1931 RGB, clips negatives and
scales the chart by its largest component, and prints the rows listed in ROWS for both illuminants.
"""

import csv
import math
import os
import sys
from decimal import ROUND_HALF_UP, Decimal
from fractions import Fraction

ROWS = (100, 220, 440, 700, 999)
WAVELENGTHS = range(380, 781, 5)
STEPS = 1000

XYZ_TO_RGB = (
    (0.4184, -0.1586, -0.0828),
    (-0.0912, 0.2524, 0.0157),
    (0.0009, -0.0026, 0.1786),
)


def read(cie_dir, name):
    with open(os.path.join(cie_dir, name), newline="") as f:
        rows = list(csv.reader(f))[1:]
    return {int(r[0]): r[1:] for r in rows}


def three_figures_four_decimals(text):
    d = Decimal(text)
    if d == 0:
        return 0.0
    quantum = Decimal(1).scaleb(max(d.adjusted() - 2, -4))
    return float(d.quantize(quantum, rounding=ROUND_HALF_UP))


def observer(cie_dir):
    rows = read(cie_dir, "cie1931_2deg_5nm.csv")
    table = [[three_figures_four_decimals(v) for v in rows[nm]] for nm in WAVELENGTHS]
    # The CIE value at 395 nm is exactly 0.00765; the program's table holds 0.0076 there.
    table[(395 - 380) // 5][0] = 0.0076
    return table


def d65(cie_dir):
    rows = read(cie_dir, "d65_5nm.csv")
    return [float(Decimal(rows[nm][0])) for nm in WAVELENGTHS]


def daylight_6800(cie_dir):
    rows = read(cie_dir, "daylight_components_10nm.csv")

    def component(nm, k):
        if nm % 10 == 0:
            return Fraction(rows[nm][k])
        return (Fraction(rows[nm - 5][k]) + Fraction(rows[nm + 5][k])) / 2

    m1, m2 = Fraction("-0.159"), Fraction("-0.739")
    return [float(component(nm, 0) + m1 * component(nm, 1) + m2 * component(nm, 2)) for nm in WAVELENGTHS]


def chart(cmf, power):
    weighted = [[c * p for c in row] for row, p in zip(cmf, power)]
    rgb_rows = []
    for i in range(STEPS):
        r = 2.5 * i
        xyz = [0.0, 0.0, 0.0]
        for lam, row in zip(WAVELENGTHS, weighted):
            w = math.cos((r / lam + 0.5) * 3.1416) ** 2
            for k in range(3):
                xyz[k] += w * row[k]
        rgb_rows.append([(m[0] * xyz[0] + m[1] * xyz[1]) + m[2] * xyz[2] for m in XYZ_TO_RGB])
    top = max(max(row) for row in rgb_rows)
    scale = top if top > 1 else 1.0
    return [[max(v, 0.0) / scale for v in row] for row in rgb_rows]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    cie_dir = sys.argv[1]
    cmf = observer(cie_dir)
    for code, power in ((1, d65(cie_dir)), (10, daylight_6800(cie_dir))):
        rows = chart(cmf, power)
        for i in ROWS:
            r, g, b = rows[i]
            print(f"    {{{code}, {i}, {{{r:.17g}, {g:.17g}, {b:.17g}}}}},")


if __name__ == "__main__":
    main()
