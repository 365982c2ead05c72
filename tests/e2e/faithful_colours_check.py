#!/usr/bin/env python3
"""mavo-chart's faithful colours (--colours srgb) against a computation of their own, for every offered
illuminant under both observers.

Usage: faithful_colours_check.py MAVO_CHART

The faithful colours are colorimetry of what an eye adapted to the illuminant sees, so the illuminant here
is its CIE definition: D65 as published, equal energy, A by Planck's law, and CIE daylight
S0 + M1 S1 + M2 S2 with the signs of S1 and S2 kept, for the four toggles whose chart uses the zeroed basis
(d50, d73, d40, d95) as for every other daylight. The observers and illuminant spectra come from
tools/golden_rows.py (the program's rounding rules applied to the CIE extracts in data/cie); the rest is
written here from the published definitions: k = 1 / sum S y-bar; the Bradford transform (Lam 1985) from
the illuminant's white to the white of sRGB; the IEC 61966-2-1 matrix; out-of-gamut colours mixed with the
grey of their own luminance until no channel is negative, the excess over 1 clipped; the sRGB curve; 8 bits
by rounding. Every row's X, Y, Z and R, G, B must agree to 1e-9 and its #rrggbb exactly (unless a channel
lies within 1e-7 of a rounding boundary). The chart mode is checked elsewhere (golden rows).
"""

import csv
import io
import math
import os
import subprocess
import sys
from decimal import localcontext
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "tools"))
import cie_data  # noqa: E402
import golden_rows  # noqa: E402

SHORT_NAMES = {"eew": 2, "d32": 11, "d33": 12, "d40": 7, "d50": 5, "d55": 13, "d65": 1, "d68": 10,
               "d73": 6, "d95": 8, "a": 3}
OBSERVER_DEGREES = {1: "2", 2: "10"}
# The coefficients the program's chart gives these four toggles, here with S1 and S2 as published.
CIE_DAYLIGHT_OF_ZEROED_CODES = {code: golden_rows.ZEROED_BASIS_COEFFICIENTS[code] for code in (5, 6, 7, 8)}

XYZ_TO_LINEAR_SRGB = ((3.2406, -1.5372, -0.4986), (-0.9689, 1.8758, 0.0415), (0.0557, -0.2040, 1.0570))
BRADFORD = ((0.8951, 0.2664, -0.1614), (-0.7502, 1.7135, 0.0367), (0.0389, -0.0685, 1.0296))
TOLERANCE = 1e-9


def mat_vec(m, v):
    return [sum(m[r][c] * v[c] for c in range(3)) for r in range(3)]


def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def inverse(m):
    det = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    cof = [[(m[(r + 1) % 3][(c + 1) % 3] * m[(r + 2) % 3][(c + 2) % 3]
             - m[(r + 1) % 3][(c + 2) % 3] * m[(r + 2) % 3][(c + 1) % 3]) for c in range(3)] for r in range(3)]
    return [[cof[c][r] / det for c in range(3)] for r in range(3)]


LINEAR_SRGB_TO_XYZ = inverse(XYZ_TO_LINEAR_SRGB)
SRGB_WHITE = mat_vec(LINEAR_SRGB_TO_XYZ, [1.0, 1.0, 1.0])


def cie_spectra():
    """The CIE definition of every offered illuminant code, as floats."""
    with localcontext() as context:
        context.prec = 50
        tables = golden_rows.illuminants(cie_data.DEFAULT_DIR)
        components = golden_rows.daylight_components(cie_data.DEFAULT_DIR)
        for code, (m1, m2) in CIE_DAYLIGHT_OF_ZEROED_CODES.items():
            m1, m2 = Fraction(m1), Fraction(m2)
            tables[code] = [s0 + m1 * s1 + m2 * s2 for s0, s1, s2 in components]
    return {code: [float(v) for v in table] for code, table in tables.items()}


def encode(linear):
    return 12.92 * linear if linear <= 0.0031308 else 1.055 * linear ** (1 / 2.4) - 0.055


def into_gamut(linear):
    luminance = mat_vec(LINEAR_SRGB_TO_XYZ, linear)[1]
    if luminance <= 0:
        return [0.0, 0.0, 0.0]
    grey = luminance / SRGB_WHITE[1]
    share = max([0.0] + [-c / (grey - c) for c in linear if c < 0])
    return [min(1.0, max(0.0, (1 - share) * c + share * grey)) for c in linear]


def faithful_rows(cmf, spectrum):
    weighted = [[float(c) * s for c in row] for row, s in zip(cmf, spectrum)]
    white = [sum(row[i] for row in weighted) for i in range(3)]
    k = 1.0 / white[1]
    white = [k * w for w in white]
    source, target = mat_vec(BRADFORD, white), mat_vec(BRADFORD, SRGB_WHITE)
    gain = [[target[i] / source[i] if i == j else 0.0 for j in range(3)] for i in range(3)]
    to_linear = mat_mul(XYZ_TO_LINEAR_SRGB, mat_mul(inverse(BRADFORD), mat_mul(gain, BRADFORD)))
    rows = []
    for weights in golden_rows.transmission_weights():
        xyz = [k * sum(w * row[i] for w, row in zip(weights, weighted)) for i in range(3)]
        rgb = [encode(c) for c in into_gamut(mat_vec(to_linear, xyz))]
        rows.append((xyz, rgb))
    return rows


def chart_csv(binary, name, observer):
    run = subprocess.run([binary, "--colours", "srgb", "--illuminant", name, "--observer",
                          OBSERVER_DEGREES[observer], "--output", "-"], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise SystemExit(f"mavo-chart for {name} failed ({run.returncode}): {run.stderr}")
    return list(csv.DictReader(io.StringIO(run.stdout)))


def compare(binary):
    observers = golden_rows.observers(cie_data.DEFAULT_DIR)
    spectra = cie_spectra()
    faults = []
    for observer in (1, 2):
        for name, code in SHORT_NAMES.items():
            expected = faithful_rows(observers[observer], spectra[code])
            got = chart_csv(binary, name, observer)
            if len(got) != len(expected):
                faults.append(f"{name} {observer}: {len(got)} rows")
                continue
            worst = 0.0
            for i, ((xyz, rgb), row) in enumerate(zip(expected, got)):
                values = [float(row[c]) for c in ("X", "Y", "Z", "R", "G", "B")]
                worst = max(worst, max(abs(a - b) for a, b in zip(xyz + rgb, values)))
                near_half = any(abs(c * 255 - math.floor(c * 255) - 0.5) < 1e-7 for c in rgb)
                shown = "#" + "".join(f"{round(min(1.0, max(0.0, c)) * 255):02x}" for c in rgb)
                if not near_half and shown != row["colour"]:
                    faults.append(f"{name}, observer {observer}, row {i}: {row['colour']}, expected {shown}")
            if worst > TOLERANCE:
                faults.append(f"{name}, observer {observer}: largest difference {worst:.3g}")
    return faults


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    faults = compare(sys.argv[1])
    for fault in faults[:40]:
        print(fault)
    if faults:
        print(f"{len(faults)} differences")
        return 1
    print("faithful colours of all eleven illuminants under both observers agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
