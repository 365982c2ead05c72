#!/usr/bin/python3
"""The peer of the map benchmark: what a scientist would write in an afternoon with numpy and scipy.

Reads a photograph and its open field (or the open field's levels R,G,B), divides one by the other
in linear light, converts each pixel to CIELAB and asks a KD-tree of the chart's rows for the
nearest, then writes the retardation of every pixel as a 32-bit float TIFF. A grain off the
diagonal shows its row dimmed, so each row is put in the tree at --dim-steps levels of light
(its light times c^3 for c = 1/N ... 1, evenly spaced in CIELAB along the dimmed row), the nearest
of which stands for the row: the map's dimmed comparison, sampled instead of exact.

    kdtree_peer.py PHOTO (OPEN_FIELD | R,G,B) ROWS.csv OUT.tif [--dim-steps N]

ROWS.csv is `mavo-chart --illuminant NAME --colours srgb --output ROWS.csv`: each row's share of
the open field, sRGB-encoded, in its R, G and B columns. Needs python3-numpy, python3-scipy and
python3-pil (Debian packages; scripts/install-deps installs them).
"""
import argparse
import csv
import os

import numpy as np
from PIL import Image
from scipy.spatial import cKDTree

Image.MAX_IMAGE_PIXELS = None

# Linear sRGB (D65) to CIE XYZ, and the white the shares are relative to.
SRGB_TO_XYZ = np.array([[0.4124, 0.3576, 0.1805],
                        [0.2126, 0.7152, 0.0722],
                        [0.0193, 0.1192, 0.9505]])
WHITE = SRGB_TO_XYZ.sum(axis=1)


def lab_of_linear(rgb):
    """CIELAB of linear sRGB shares, an (n, 3) array."""
    xyz = rgb @ SRGB_TO_XYZ.T / WHITE
    knee = (6 / 29) ** 3
    f = np.where(xyz > knee, np.cbrt(np.maximum(xyz, knee)), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[:, 1] - 16, 500 * (f[:, 0] - f[:, 1]), 200 * (f[:, 1] - f[:, 2])],
                    axis=1)


def linear_table():
    """The sRGB decoding of the 256 levels of an 8-bit image."""
    v = np.arange(256) / 255.0
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("photo")
    parser.add_argument("open_field")
    parser.add_argument("rows")
    parser.add_argument("output")
    parser.add_argument("--dim-steps", type=int, default=16)
    parser.add_argument("--strip", type=int, default=256, help="image rows per step")
    args = parser.parse_args()

    with open(args.rows, newline="") as f:
        table = list(csv.DictReader(f))
    retardation = np.array([float(r["retardation_nm"]) for r in table], dtype=np.float32)
    encoded = np.array([[float(r["R"]), float(r["G"]), float(r["B"])] for r in table])
    rows = np.where(encoded <= 0.04045, encoded / 12.92, ((encoded + 0.055) / 1.055) ** 2.4)
    c = np.arange(1, args.dim_steps + 1) / args.dim_steps
    dimmed = (rows[:, None, :] * (c ** 3)[None, :, None]).reshape(-1, 3)
    tree = cKDTree(lab_of_linear(dimmed))

    linear = linear_table()
    photo = np.asarray(Image.open(args.photo).convert("RGB"))
    if not os.path.exists(args.open_field):
        levels = np.array([float(v) for v in args.open_field.split(",")]).astype(int)
        open_linear = linear[levels][None, None, :]
    else:
        open_linear = None
        open_image = np.asarray(Image.open(args.open_field).convert("RGB"))
    height, width, _ = photo.shape
    out = np.empty((height, width), dtype=np.float32)
    for top in range(0, height, args.strip):
        strip = linear[photo[top:top + args.strip]]
        field = open_linear if open_linear is not None else linear[open_image[top:top + args.strip]]
        share = (strip / np.maximum(field, 1e-6)).reshape(-1, 3)
        _, nearest = tree.query(lab_of_linear(share), workers=-1)
        out[top:top + args.strip] = retardation[nearest // args.dim_steps].reshape(-1, width)
    Image.fromarray(out, mode="F").save(args.output)


if __name__ == "__main__":
    main()
