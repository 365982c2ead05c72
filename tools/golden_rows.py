#!/usr/bin/env python3
"""Writes tests/unit/golden_data.h: mavo's spectral tables and charts computed from the CIE extracts alone.

Usage: tools/golden_rows.py [--cie-dir DIR] [--check] [OUTPUT]

DIR defaults to data/cie, OUTPUT to tests/unit/golden_data.h. With --check nothing is written: the script
exits with status 1 and a diff if OUTPUT differs from what it computes now (run by ctest).

This is a second implementation of the program's colour engine, written without its C++ code, so that the
tests can tell a wrong chart from a right one:

- observers: the CIE 1931 2-degree observer rounded once, half-up, to three significant figures and at most
  four decimals, except x-bar at 395 nm, which the program has always held as 0.0076 (the CIE value is
  exactly 0.00765); the CIE 1964 10-degree observer rounded once, half-up, to four decimals;
- illuminants: D65 as published; equal energy, the constant 0.2643; CIE A by Planck's law (T = 2848 K,
  c2 = 1.435e7 nm K) rounded to six significant figures; CIE daylight S0 + M1 S1 + M2 S2 from the 10 nm
  components, in-between samples being means of their neighbours: with the three-decimal CIE coefficients
  held exactly (code 10), with M1, M2 from the daylight locus at 3200 K, 3300 K and 5500 K (31.4420 in M2)
  rounded to six decimals (codes 11 to 13), and with the negative samples of S1, S2 set to 0 and the sum
  cut to four decimals (codes 4 to 8). Decimal and rational arithmetic, no binary rounding on the way;
- charts: the observer weighted by the illuminant, sums of cos^2((R/lambda + 0.5) * 3.1416) over the 81
  samples for R = 2.5 i nm, i = 0..999, the fixed matrix to CIE 1931 RGB, negatives set to 0 and the chart
  divided by its largest component when that exceeds 1; in binary floating point, in the program's order.

For every chart (the eleven illuminants of the setup window under both observers) the header holds a few
rows to twelve significant figures and a checksum of every row in blocks of 100. The checksum is FNV-1a (64 bits) over the
16-bit channel each component asks the X server for, 65535 c truncated, two bytes little-endian, in row
order, red, green, blue. A component whose 65535 c lies within 1e-6 of a whole number could truncate
either way under noise of the last bits (another compiler, fused multiply-add); such components are left
out of the checksum and listed with their value instead, to be compared with a tolerance.
"""

import argparse
import difflib
import math
import os
import sys
from decimal import ROUND_DOWN, Decimal, localcontext
from fractions import Fraction

import cie_data
from cie_data import WAVELENGTHS, four_decimals, read_rows, round_half_up, three_figures_four_decimals

DEFAULT_OUTPUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests",
                                               "unit", "golden_data.h"))

STEPS = 1000
BLOCK_ROWS = 100
SHOWN_ROWS = (100, 220, 440, 700, 999)
OFFERED_ILLUMINANTS = (1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13)
OBSERVERS = (1, 2)
BOUNDARY_MARGIN = 1e-6  # in units of the 16-bit channel

XYZ_TO_RGB = (
    (0.4184, -0.1586, -0.0828),
    (-0.0912, 0.2524, 0.0157),
    (0.0009, -0.0026, 0.1786),
)

# CIE daylight coefficients to three decimals: codes 4 to 8 (zeroed basis) and code 10.
ZEROED_BASIS_COEFFICIENTS = {
    4: ("-0.295", "-0.689"),
    5: ("-1.040", "0.367"),
    6: ("0.060", "-0.765"),
    7: ("-1.505", "2.827"),
    8: ("0.856", "-0.471"),
}
DAYLIGHT_6800K = ("-0.159", "-0.739")
COMPUTED_DAYLIGHT_KELVIN = {11: 3200, 12: 3300, 13: 5500}


# --- observers -------------------------------------------------------------------------------------------

def observers(cie_dir):
    two = [[three_figures_four_decimals(v) for v in row[:3]]
           for row in read_rows(os.path.join(cie_dir, cie_data.OBSERVER_2DEG))]
    two[WAVELENGTHS.index(395)][0] = Decimal("0.0076")
    ten = [[four_decimals(v) for v in row[:3]]
           for row in read_rows(os.path.join(cie_dir, cie_data.OBSERVER_10DEG))]
    return {1: two, 2: ten}


# --- illuminants -----------------------------------------------------------------------------------------

def daylight_components(cie_dir):
    """S0, S1, S2 at all 81 samples as exact fractions: 10 nm rows as published, the others their means."""
    tenth = read_rows(os.path.join(cie_dir, cie_data.DAYLIGHT_COMPONENTS), step_nm=10)
    samples = []
    for j in range(len(WAVELENGTHS)):
        lower, upper = tenth[j // 2], tenth[(j + 1) // 2]
        samples.append([(Fraction(a) + Fraction(b)) / 2 for a, b in zip(lower[:3], upper[:3])])
    return samples


def to_decimal(fraction):
    return Decimal(fraction.numerator) / Decimal(fraction.denominator)


def daylight_exact(components, m1, m2):
    m1, m2 = Fraction(m1), Fraction(m2)
    return [to_decimal(s0 + m1 * s1 + m2 * s2) for s0, s1, s2 in components]


def zeroed_basis(components, m1, m2):
    m1, m2 = Fraction(m1), Fraction(m2)
    table = []
    for s0, s1, s2 in components:
        exact = s0 + m1 * max(s1, 0) + m2 * max(s2, 0)
        if (exact * 20000).denominator != 1:
            raise SystemExit("a zeroed-basis sum has more than five decimals")
        table.append(to_decimal(exact).quantize(Decimal("0.0001"), rounding=ROUND_DOWN))
    return table


def computed_daylight(components, kelvin):
    t = Decimal(kelvin)
    x = Decimal("-4.6070e9") / t ** 3 + Decimal("2.9678e6") / t ** 2 + Decimal("0.09911e3") / t + Decimal("0.244063")
    y = Decimal("-3.000") * x * x + Decimal("2.870") * x - Decimal("0.275")
    m = Decimal("0.0241") + Decimal("0.2562") * x - Decimal("0.7341") * y
    m1 = (Decimal("-1.3515") - Decimal("1.7703") * x + Decimal("5.9114") * y) / m
    m2 = (Decimal("0.0300") - Decimal("31.4420") * x + Decimal("30.0717") * y) / m
    return [round_half_up(to_decimal(s0) + m1 * to_decimal(s1) + m2 * to_decimal(s2), Decimal("0.000001"))
            for s0, s1, s2 in components]


def planck_a():
    c2, temperature, reference = Decimal("1.435e7"), Decimal(2848), Decimal(560)
    reference_term = (c2 / (temperature * reference)).exp() - 1
    table = []
    for nm in WAVELENGTHS:
        lam = Decimal(nm)
        power = 100 * (reference / lam) ** 5 * reference_term / ((c2 / (temperature * lam)).exp() - 1)
        table.append(round_half_up(power, Decimal(1).scaleb(power.adjusted() - 5)))
    return table


def illuminants(cie_dir):
    components = daylight_components(cie_dir)
    tables = {
        1: [row[0] for row in read_rows(os.path.join(cie_dir, cie_data.D65))],
        2: [Decimal("0.2643")] * len(WAVELENGTHS),
        3: planck_a(),
        10: daylight_exact(components, *DAYLIGHT_6800K),
    }
    for code, (m1, m2) in ZEROED_BASIS_COEFFICIENTS.items():
        tables[code] = zeroed_basis(components, m1, m2)
    for code, kelvin in COMPUTED_DAYLIGHT_KELVIN.items():
        tables[code] = computed_daylight(components, kelvin)
    return dict(sorted(tables.items()))


# --- charts ----------------------------------------------------------------------------------------------

def transmission_weights():
    weights = []
    for i in range(STEPS):
        retardation = 2.5 * i
        row = []
        for nm in WAVELENGTHS:
            cosine = math.cos((retardation / nm + 0.5) * 3.1416)
            row.append(cosine * cosine)
        weights.append(row)
    return weights


def chart(cmf, power, weights):
    weighted = [[float(c) * float(p) for c in row] for row, p in zip(cmf, power)]
    rgb_rows = []
    for row_weights in weights:
        x = y = z = 0.0
        for w, (wx, wy, wz) in zip(row_weights, weighted):
            x += w * wx
            y += w * wy
            z += w * wz
        rgb_rows.append([(m[0] * x + m[1] * y) + m[2] * z for m in XYZ_TO_RGB])
    top = max(0.0, max(max(row) for row in rgb_rows))
    rows = [[max(v, 0.0) for v in row] for row in rgb_rows]
    if top > 1:
        rows = [[v / top for v in row] for row in rows]
    return rows


def near_boundary(component):
    """True if 65535 c could truncate to another channel value under noise in the last bits."""
    if component in (0.0, 1.0):
        return False  # exact: a clipped negative, or the chart's largest component divided by itself
    scaled = 65535.0 * component
    nearest = round(scaled)
    return nearest >= 1 and abs(scaled - nearest) < BOUNDARY_MARGIN


def fnv1a(hash_value, data):
    for byte in data:
        hash_value = ((hash_value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return hash_value


def block_checksums(rows):
    sums = []
    for first in range(0, STEPS, BLOCK_ROWS):
        h = 0xCBF29CE484222325
        for row in rows[first:first + BLOCK_ROWS]:
            for component in row:
                if not near_boundary(component):
                    h = fnv1a(h, int(65535.0 * component).to_bytes(2, "little"))
        sums.append(h)
    return sums


# --- output ----------------------------------------------------------------------------------------------

def literal(value):
    return repr(float(value))


def computed_literal(value):
    """A computed chart component to twelve significant figures: the tests compare it within 1e-9, and
    the text does not change with the last bits of another C library's cosine."""
    text = f"{value:.12g}"
    return text if any(c in text for c in ".e") else text + ".0"


def render(cie_dir):
    cmfs = observers(cie_dir)
    spds = illuminants(cie_dir)
    weights = transmission_weights()
    out = [
        "// Generated by tools/golden_rows.py from the CIE extracts in data/cie; do not edit by hand",
        "// (tools/golden_rows.py --check, run by ctest, tells whether this file is still what it computes).",
        "// A second computation of mavo's spectral tables and charts, independent of the C++ engine; the",
        "// script's help describes the rules and the checksum.",
        "// Data licence CC BY-SA 4.0, attribution: International Commission on Illumination (CIE), Vienna.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "namespace mavo::golden {",
        "",
        f"constexpr int kSamples = {len(WAVELENGTHS)};",
        f"constexpr int kChecksumBlockRows = {BLOCK_ROWS};",
        "",
        "struct ObserverValues {",
        "    double xbar, ybar, zbar;",
        "};",
        "struct Observer {",
        "    int code;",
        "    std::array<ObserverValues, kSamples> rows;  // 380 nm to 780 nm every 5 nm",
        "};",
        "struct Illuminant {",
        "    int code;",
        "    std::array<double, kSamples> power;  // 380 nm to 780 nm every 5 nm",
        "};",
        "struct ShownRow {",
        "    int row;",
        "    double r, g, b;",
        "};",
        "struct Chart {",
        "    int illuminant;",
        "    int observer;",
        f"    std::array<ShownRow, {len(SHOWN_ROWS)}> rows;",
        f"    std::array<std::uint64_t, {STEPS // BLOCK_ROWS}> blockChecksums;",
        "};",
        "// A component left out of the checksum because it lies too near a truncation boundary.",
        "struct NearBoundary {",
        "    int illuminant, observer, row, channel;",
        "    double value;",
        "};",
        "",
        f"inline constexpr std::array<Observer, {len(cmfs)}> kObservers = {{{{",
    ]
    for code, table in cmfs.items():
        out.append(f"    {{{code}, {{{{")
        for nm, row in zip(WAVELENGTHS, table):
            out.append(f"        {{{', '.join(literal(v) for v in row)}}},  // {nm}")
        out.append("    }}},")
    out.append("}};")
    out.append("")
    out.append(f"inline constexpr std::array<Illuminant, {len(spds)}> kIlluminants = {{{{")
    for code, table in spds.items():
        out.append(f"    {{{code}, {{{{  // from 380 nm, eight samples a line")
        for first in range(0, len(table), 8):
            out.append("        " + " ".join(literal(v) + "," for v in table[first:first + 8]))
        out.append("    }}},")
    out.append("}};")
    out.append("")

    charts, boundary = [], []
    for observer in OBSERVERS:
        for code in OFFERED_ILLUMINANTS:
            rows = chart(cmfs[observer], spds[code], weights)
            shown = ",\n      ".join(f"{{{i}, {', '.join(computed_literal(v) for v in rows[i])}}}" for i in SHOWN_ROWS)
            sums = [f"0x{h:016x}u" for h in block_checksums(rows)]
            half = len(sums) // 2
            charts.append(f"    {{{code}, {observer},\n"
                          f"     {{{{{shown}}}}},\n"
                          f"     {{{{{', '.join(sums[:half])},\n"
                          f"       {', '.join(sums[half:])}}}}}}},")
            for i, row in enumerate(rows):
                for channel, component in enumerate(row):
                    if near_boundary(component):
                        boundary.append(f"    {{{code}, {observer}, {i}, {channel}, {computed_literal(component)}}},")
    out.append(f"inline constexpr std::array<Chart, {len(charts)}> kCharts = {{{{")
    out.extend(charts)
    out.append("}};")
    out.append("")
    out.append(f"inline constexpr std::array<NearBoundary, {len(boundary)}> kNearBoundary = {{{{")
    out.extend(boundary)
    out.append("}};")
    out.append("")
    out.append("}  // namespace mavo::golden")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cie-dir", default=cie_data.DEFAULT_DIR)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("output", nargs="?", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    with localcontext() as context:
        context.prec = 50
        text = render(args.cie_dir)
    if not args.check:
        with open(args.output, "w") as f:
            f.write(text)
        return 0
    try:
        with open(args.output) as f:
            committed = f.read()
    except OSError as error:
        print(f"{args.output}: {error.strerror}", file=sys.stderr)
        return 1
    if committed == text:
        return 0
    sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), text.splitlines(True),
                                               args.output, "computed now"))
    print(f"{args.output} is not what tools/golden_rows.py computes from {args.cie_dir}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
