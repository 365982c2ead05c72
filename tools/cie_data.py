"""Reading the CIE extracts in data/cie and rounding their decimal text, shared by the table generators.

Every rounding here starts from the published decimal text through Python's decimal module, never from a
binary float: rounding a binary approximation, or rounding twice, can move a value that ends in 5.
"""

import csv
import os
from decimal import ROUND_HALF_UP, Decimal

FIRST_NM, LAST_NM, STEP_NM = 380, 780, 5
WAVELENGTHS = tuple(range(FIRST_NM, LAST_NM + 1, STEP_NM))
DEFAULT_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data", "cie"))

OBSERVER_2DEG = "cie1931_2deg_5nm.csv"
OBSERVER_10DEG = "cie1964_10deg_5nm.csv"
D65 = "d65_5nm.csv"
DAYLIGHT_COMPONENTS = "daylight_components_10nm.csv"


def cell(text):
    """A table cell as an exact decimal; empty and NaN cells (the CIE's undefined z-bar) are 0."""
    text = text.strip()
    if text == "" or text.lower() == "nan":
        return Decimal(0)
    return Decimal(text)


def read_rows(path, step_nm=STEP_NM):
    """The rows of a CIE CSV at FIRST_NM, FIRST_NM + step_nm, ..., LAST_NM as lists of decimals.

    A header line is skipped; rows off that grid (a 1 nm file) are ignored; a missing row is an error.
    """
    rows = {}
    with open(path, newline="") as f:
        for fields in csv.reader(f):
            if not fields or not fields[0].strip().lstrip("-").isdigit():
                continue  # header line
            nm = int(fields[0])
            if FIRST_NM <= nm <= LAST_NM and (nm - FIRST_NM) % step_nm == 0:
                rows[nm] = [cell(x) for x in fields[1:]]
    expected = list(range(FIRST_NM, LAST_NM + 1, step_nm))
    if sorted(rows) != expected:
        raise SystemExit(f"{path}: expected the rows {FIRST_NM}..{LAST_NM} nm every {step_nm} nm")
    return [rows[nm] for nm in expected]


def round_half_up(value, quantum):
    return value.quantize(quantum, rounding=ROUND_HALF_UP)


def four_decimals(value):
    """Rounded once, half-up, to four decimals."""
    return round_half_up(value, Decimal("0.0001"))


def three_figures_four_decimals(value):
    """Rounded once, half-up, to three significant figures but never more than four decimals."""
    if value == 0:
        return Decimal(0)
    return round_half_up(value, Decimal(1).scaleb(max(value.adjusted() - 2, -4)))
