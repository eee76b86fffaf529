#!/usr/bin/env python3
"""Measures polyxy against cat on generated drawings.

    bench/benchmark.py [--build DIR] [--size 256M] [--runs 15] [--smoke]

In one run: generates the drawings (deterministic, seed 1), then times polyxy
converting the large one and cat copying it into the same folder, alternately,
each into a new file (the previous output is removed outside the timing), and
prints the medians, polyxy's throughput and the ratio polyxy / cat; the peak
resident memory of polyxy on a 16 MB and the large drawing; the SHA-256
of the large drawing's vertex file; and, with valgrind, the instructions per
input byte on a 4 MB drawing. --smoke converts one small drawing once and
checks only that it worked. Timings are measurements, never pass or fail.
"""

import argparse
import hashlib
import re
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

MiB = 1024 * 1024


def run_timed(command, stdout=subprocess.DEVNULL):
    """Runs a command; returns (wall seconds, exit status)."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=stdout, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL)
    return time.perf_counter() - start, done.returncode


def peak_memory_kib(command, folder):
    """Peak resident memory of a command, by GNU time. (The rusage of a child
    of this script would count the Python process it was forked from.)"""
    report = folder / "time.out"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + command,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return int(report.read_text().split()[-1])


def generate(generator, size, target):
    if not target.exists() or target.stat().st_size < size:
        with open(target, "wb") as out:
            subprocess.run([str(generator), str(size), "1"], stdout=out, check=True)
    return target


def convert(polyxy, source, target):
    target.unlink(missing_ok=True)  # see copy_with_cat
    elapsed, status = run_timed([str(polyxy), str(source), str(target)])
    if status != 1:
        sys.exit(f"polyxy ended with status {status} on {source}")
    return elapsed


def copy_with_cat(source, target):
    # Both commands write a new file: dropping the previous run's pages is
    # left out of both timings alike.
    target.unlink(missing_ok=True)
    with open(target, "wb") as out:
        elapsed, status = run_timed(["cat", str(source)], stdout=out)
    if status != 0:
        sys.exit("cat failed")
    return elapsed


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(MiB), b""):
            digest.update(block)
    return digest.hexdigest()


def instructions_per_byte(polyxy, source, folder):
    if shutil.which("valgrind") is None:
        return None
    profile = folder / "callgrind.out"
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                    str(polyxy), str(source), str(folder / "callgrind.xyt")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    summary = re.search(r"^summary:\s*(\d+)", profile.read_text(), re.MULTILINE)
    return int(summary.group(1)) / source.stat().st_size


def parse_size(text):
    units = {"K": 1024, "M": MiB, "G": 1024 * MiB}
    return int(text[:-1]) * units[text[-1].upper()] if text[-1].isalpha() else int(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--size", default="256M", help="size of the large drawing")
    parser.add_argument("--runs", type=int, default=15, help="timed runs of each command")
    parser.add_argument("--smoke", action="store_true", help="one small conversion, no timing")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    polyxy = build / "polyxy"
    generator = build / "bench" / "generate_drawing"
    folder = build / "bench-data"
    folder.mkdir(exist_ok=True)

    if args.smoke:
        source = generate(generator, MiB, folder / "smoke.plt")
        convert(polyxy, source, folder / "smoke.xyt")  # exits unless status 1
        lines = (folder / "smoke.xyt").read_bytes().count(b"\r\n")
        if lines < 1000:
            sys.exit(f"smoke conversion wrote only {lines} lines")
        print(f"smoke: converted {source.stat().st_size} bytes into {lines} lines")
        return

    size = parse_size(args.size)
    large = generate(generator, size, folder / "large.plt")
    medium = generate(generator, 16 * MiB, folder / "medium.plt")
    small = generate(generator, 4 * MiB, folder / "small.plt")
    large_mb = large.stat().st_size / 1e6

    copy_with_cat(large, folder / "copy.plt")  # into the page cache
    polyxy_times, cat_times = [], []
    for _ in range(args.runs):
        polyxy_times.append(convert(polyxy, large, folder / "large.xyt"))
        cat_times.append(copy_with_cat(large, folder / "copy.plt"))
    medium_rss = peak_memory_kib([str(polyxy), str(medium), str(folder / "medium.xyt")], folder)
    large_rss = peak_memory_kib([str(polyxy), str(large), str(folder / "large.xyt")], folder)

    polyxy_median = statistics.median(polyxy_times)
    cat_median = statistics.median(cat_times)
    print(f"input: {large_mb:.1f} MB generated drawing, output "
          f"{(folder / 'large.xyt').stat().st_size / 1e6:.1f} MB, {args.runs} runs each")
    print(f"polyxy median: {polyxy_median:.3f} s  ({large_mb / polyxy_median:.0f} MB/s)")
    print(f"cat    median: {cat_median:.3f} s  ({large_mb / cat_median:.0f} MB/s)")
    print(f"ratio polyxy / cat: {polyxy_median / cat_median:.2f}")
    print(f"peak resident memory: {medium_rss / 1024:.2f} MiB on 16 MiB, "
          f"{large_rss / 1024:.2f} MiB on {size // MiB} MiB")
    print(f"vertex file sha256: {sha256(folder / 'large.xyt')}")
    per_byte = instructions_per_byte(polyxy, small, folder)
    if per_byte is None:
        print("instructions per byte: valgrind not found")
    else:
        print(f"instructions per input byte (callgrind, 4 MiB): {per_byte:.2f}")


if __name__ == "__main__":
    main()
