#!/usr/bin/env python3
"""The folders of src/ and the order they stand in: a file includes headers of its own folder and of
folders below its own, never of a folder beside or above it. Reads every #include "..." of src/ and
fails, naming the file and line, on one that runs up or sideways, on a folder this list does not
know, on any loop among the folders, and on any loop among the files of one folder (a file's .h and
.cpp count as one).

Usage: include_layers_check.py SRC_DIR
"""
import pathlib
import re
import sys

# From the engine up. Folders on one line stand side by side and include neither each other.
LAYERS = [
    ["colorimetry"],   # the engine: spectral tables, interference sums, colour spaces
    ["retardation"],   # values from the engine: chart rows, orders, lookups, optics
    ["text"],          # numbers, colours and messages to and from text
    ["chart"],         # the X-free chart canvas
    ["michel_levy"],   # the Michel-Levy chart on a cairo context
    ["imaging"],       # photographs through libvips: read in tiles, maps computed as they are saved
    ["formats"],       # file formats
    ["output"],        # where bytes go
    ["cli"],           # words to values
    ["mavo_chart", "mavo", "mavo_view"],  # the programs
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')
INCLUDE_FILE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"/]+)\.h"')


def file_loops(src, folder):
    """Loops among the files of one folder, each told as a -> b -> a."""
    edges = {}
    for path in sorted((src / folder).glob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for line in path.read_text(encoding="utf-8").splitlines():
            match = INCLUDE_FILE.match(line)
            if match and match.group(1) == folder and match.group(2) != path.stem:
                edges.setdefault(path.stem, set()).add(match.group(2))
    loops = []
    done = set()

    def visit(name, trail):
        for target in sorted(edges.get(name, ())):
            if target in trail:
                loop = trail[trail.index(target):] + [target]
                loops.append(f"a loop of files in src/{folder}: " + " -> ".join(loop))
            elif target not in done:
                visit(target, trail + [target])
        done.add(name)

    for name in sorted(edges):
        if name not in done:
            visit(name, [name])
    return loops


def main():
    src = pathlib.Path(sys.argv[1])
    rank = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
    faults = []
    edges = {}
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in rank:
            faults.append(f"src/{folder}: a folder without a place in the layers")
            continue
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) == folder:
                    continue
                target = match.group(1)
                where = f"{path.relative_to(src.parent)}:{number}"
                edges.setdefault(folder, set()).add(target)
                if target not in rank:
                    faults.append(f"{where}: includes {target}/, which is no folder of src")
                elif rank[target] >= rank[folder]:
                    way = "beside" if rank[target] == rank[folder] else "above"
                    faults.append(f"{where}: {folder}/ includes {target}/, which stands {way} it")
    # A loop among folders, told on its own: it is what the order above rules out.
    def visit(folder, trail):
        for target in sorted(edges.get(folder, ())):
            if target in trail:
                loop = trail[trail.index(target):] + [target]
                faults.append("a loop of folders: " + " -> ".join(loop))
            elif target not in seen:
                seen.add(target)
                visit(target, trail + [target])
    seen = set()
    for folder in folders:
        if folder not in seen:
            seen.add(folder)
            visit(folder, [folder])
    for folder in folders:
        faults.extend(file_loops(src, folder))
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        return 1
    print(f"{len(folders)} folders of src, every include downward, no loop of files in any")
    return 0


if __name__ == "__main__":
    sys.exit(main())
