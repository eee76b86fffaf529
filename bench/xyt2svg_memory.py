#!/usr/bin/env python3
"""Measures the peak resident memory of xyt2svg on a large vertex file.

    bench/xyt2svg_memory.py [--build DIR] [--xyt2svg XYT2SVG] [--size 256M]

The vertex file is polyxy's conversion of the benchmark drawing (the first
style of bench/generate_drawing, seed 1) of --size; with the default, about
300 MB. xyt2svg, the build folder's unless --xyt2svg names another, draws it
three ways: by name into a picture file, from its standard input (which it
copies, as it cannot read it twice) into a picture file, and by name onto
its standard output. Each row gives the peak resident memory by GNU time,
the wall time and the picture's size. A measurement, never pass or fail.
"""

import argparse
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from benchmark import generate, list_styles, parse_size, peak_memory_kib  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--xyt2svg", help="the xyt2svg to measure (default: the build folder's)")
    parser.add_argument("--size", default="256M", help="size of the drawing converted")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    xyt2svg = Path(args.xyt2svg).resolve() if args.xyt2svg else build / "tools/xyt2svg/xyt2svg"
    generator = build / "bench" / "generate_drawing"
    folder = build / "bench-data"
    folder.mkdir(exist_ok=True)
    style = list_styles(generator)[0]
    drawing = generate(generator, style, parse_size(args.size), folder)
    vertices = drawing.with_suffix(".xyt")
    if not vertices.exists() or vertices.stat().st_mtime < drawing.stat().st_mtime:
        subprocess.run([str(build / "polyxy"), str(drawing), str(vertices)],
                       stderr=subprocess.DEVNULL, check=False)  # 1 on success too
    picture = folder / "memory.svg"

    print(f"xyt2svg on {vertices.name}, {vertices.stat().st_size / 1e6:.1f} MB "
          f"({style}, {args.size} drawing): peak resident memory by GNU time")
    print(f"{'run':<28} {'peak MiB':>9} {'wall s':>7} {'picture MB':>11}")
    rows = [
        ("by name, to a file", [str(vertices), str(picture)], None),
        ("standard input, to a file", ["-", str(picture)], vertices),
        ("by name, standard output", [str(vertices), "-"], None),
    ]
    for name, words, stdin in rows:
        picture.unlink(missing_ok=True)
        started = time.monotonic()
        if stdin is None:
            peak = peak_memory_kib([str(xyt2svg)] + words, folder)
        else:
            with open(stdin, "rb") as stream:
                peak = peak_memory_kib([str(xyt2svg)] + words, folder, stdin=stream)
        elapsed = time.monotonic() - started
        size = f"{picture.stat().st_size / 1e6:11.1f}" if picture.exists() else f"{'-':>11}"
        print(f"{name:<28} {peak / 1024:9.2f} {elapsed:7.2f} {size}", flush=True)
    picture.unlink(missing_ok=True)


if __name__ == "__main__":
    main()
