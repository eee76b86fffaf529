#!/usr/bin/env python3
"""Measures what replacing an output costs on a large drawing.

    bench/replacing.py --build DIR --reference POLYXY [--size 256M] [--runs 9]

In one run, alternately, each over an earlier vertex file in the same
folder, with the files in the page cache: the build folder's polyxy and
--reference (an older build) replacing an output of one link, which both
do by a rename; and the build folder's polyxy replacing an output that has
a second link, which it copies into in place. Prints the medians of the
wall times and the ratios polyxy / reference (by rename) and copy / rename.
Timings are measurements, never pass or fail.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time
from pathlib import Path


def size_in_bytes(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    return int(text[:-1]) * units[text[-1]] if text[-1] in units else int(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--size", default="256M")
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    build = Path(args.build).resolve()
    commands = {"rename": build / "polyxy", "reference": Path(args.reference).resolve(),
                "copy": build / "polyxy"}
    with tempfile.TemporaryDirectory(prefix="polyxy-replacing-", dir=build) as folder:
        folder = Path(folder)
        drawing = folder / "drawing.plt"
        with open(drawing, "wb") as out:
            subprocess.run([str(build / "bench" / "generate_drawing"),
                            str(size_in_bytes(args.size)), "1", "realistic"], stdout=out,
                           check=True)
        times = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, program in commands.items():
                output = folder / "out.xyt"
                other = folder / "other.xyt"
                other.unlink(missing_ok=True)
                output.write_bytes(b"previous\r\n")
                if name == "copy":
                    os.link(output, other)
                started = time.perf_counter()
                subprocess.run([str(program), str(drawing), str(output)],
                               stderr=subprocess.DEVNULL, check=False)
                times[name].append(time.perf_counter() - started)
                if (output.stat().st_nlink == 2) != (name == "copy"):
                    raise SystemExit(f"{name}: the output's links changed")
        medians = {name: statistics.median(values) for name, values in times.items()}
    for name, median in medians.items():
        print(f"{name:10} median {median:.3f} s of {args.runs}")
    print(f"polyxy / reference, by rename: {medians['rename'] / medians['reference']:.3f}")
    print(f"copy / rename: {medians['copy'] / medians['rename']:.3f}")


if __name__ == "__main__":
    main()
