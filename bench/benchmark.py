#!/usr/bin/env python3
"""Measures polyxy on generated drawings of every style, and against cat.

    bench/benchmark.py [--build DIR] [--polyxy POLYXY] [--size 256M] [--runs 15]
                       [--styles a,b] [--reference POLYXY] [--smoke | --check-instructions]

polyxy is the build folder's unless --polyxy names another. The drawings
come from the build folder's bench/generate_drawing (seed 1), one style each
(generate_drawing --list-styles names them; the first, realistic, is the
benchmark drawing, and mix holds segments of all the others). In one run:

- For each style, on a 4 MiB drawing of it: the instructions that the whole
  process executes per input byte, counted by callgrind, so the same binary
  on the same drawing, with the same command line and environment, always
  gives the same count; the SHA-256 of the vertex file; and the messages on
  the error stream besides the banner. With
  --reference, the same polyxy of another build (an older one, say) converts
  the same drawings, and each row tells whether its vertex file is the same
  bytes and what it counts.
- Wall time on large drawings (--size) of the benchmark style and of the mix:
  polyxy converting the drawing, the build folder's bench/floor reading it
  and writing as many bytes as polyxy's vertex file holds, and cat copying
  it, into the same folder, alternately, each into a new file (the previous
  output is removed outside the timing); the medians, polyxy's throughput
  and the ratios polyxy / floor, polyxy / cat and floor / cat. cat copies
  inside the kernel (copy_file_range), so the floor, which moves every byte
  in and out of a process as a converter must, is the lower bound of a
  converter's time. With --reference, the reference converts it in the same
  alternation, and the row gives its median and ratios as well.
- The small drawing examples/house.plt: the instructions of the whole process
  (callgrind) and the ratio polyxy / cat of the median wall times. A run takes
  about a millisecond, less than starting a process from Python costs, so one
  bash process runs the two commands alternately, 200 runs each, and reads its
  clock ($EPOCHREALTIME, in microseconds) around each one: each time holds the
  fork, exec and run of the command alone, for both commands alike. Both write
  over the file of their previous run (polyxy replaces it, cat's > truncates).
- The peak resident memory of polyxy on a 16 MiB and the large drawing of the
  benchmark style.

--smoke converts one small drawing of each style once and checks only that
each worked and drew, and that the floor writes the bytes it is asked for; it
needs neither valgrind nor time. --check-instructions
counts the instructions per byte of the styles (all, or --styles) and fails
when one is above its bound in INSTRUCTION_BOUNDS; it is deterministic and
is meant for CI. Timings are measurements, never pass or fail.
"""

import argparse
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

MiB = 1024 * 1024
STYLE_SIZE = 4 * MiB
SMOKE_SIZE = 256 * 1024
SMALL_RUNS = 200
SAMPLE = Path(__file__).resolve().parent.parent / "examples" / "house.plt"
# The end of every line of a vertex file, vertex or break: lines are counted by it.
LINE_END = b"\r\n"

# Upper bounds of the instructions per input byte on the 4 MiB drawing of a
# style, checked by --check-instructions; None: printed, not checked. A style
# not named here is not checked either.
INSTRUCTION_BOUNDS = {
    # Each about 4 % over what the style counts today (after the #), for the
    # drift between compiler and library versions. Valgrind runs the AVX2
    # form of the byte classifier: it has no AVX-512. A change that takes a
    # style's common tokens off the short path, or makes the grammar's common
    # path longer, lands above.
    "realistic": 11.7,            # 11.18
    "compact": 10.4,              # 9.96
    "one-pair": 14.4,             # 13.80
    "no-line-ends": 15.4,         # 14.74
    "blanks": 14.7,               # 14.11
    "crlf-before-terminator": 13.0,# 12.43
    "spaces": 14.8,               # 14.14
    "decimals": 11.7,             # 11.19
    "labels": 13.0,               # 12.41
    "lower-relative": 16.7,       # 16.05
    "mix": 13.5,                  # 12.95
}

# The run of bash that times a small conversion: polyxy, then cat, RUNS times;
# one line of three clock readings per round.
SMALL_TIMING = r'''
polyxy=$1 source=$2 target=$3 copy=$4 runs=$5
for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$polyxy" "$source" "$target" 2> /dev/null
    middle=$EPOCHREALTIME
    cat "$source" > "$copy"
    end=$EPOCHREALTIME
    echo "$start $middle $end"
done
'''


def run_timed(command, stdout=subprocess.DEVNULL):
    """Runs a command; returns (wall seconds, exit status)."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=stdout, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL)
    return time.perf_counter() - start, done.returncode


def peak_memory_kib(command, folder, stdin=None):
    """Peak resident memory of a command, by GNU time. (The rusage of a child
    of this script would count the Python process it was forked from.)"""
    report = folder / "time.out"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + command,
                   stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return int(report.read_text().split()[-1])


def list_styles(generator):
    done = subprocess.run([str(generator), "--list-styles"], capture_output=True,
                          text=True, check=True)
    return done.stdout.split()


def generate(generator, style, size, folder):
    """The drawing of `style` and `size`, made again when the generator is
    newer than it."""
    target = folder / f"{style}-{size}.plt"
    if not target.exists() or target.stat().st_mtime < generator.stat().st_mtime:
        with open(target, "wb") as out:
            subprocess.run([str(generator), str(size), "1", style], stdout=out, check=True)
    return target


def messages(error_stream):
    """The lines on polyxy's error stream after its banner, blank ones left out."""
    return [line for line in error_stream.splitlines()[1:] if line.strip()]


def convert(polyxy, source, target):
    """Converts, and exits unless polyxy ended as a finished conversion does."""
    target.unlink(missing_ok=True)  # see copy_with_cat
    elapsed, status = run_timed([str(polyxy), str(source), str(target)])
    if status != 1:
        sys.exit(f"{polyxy} ended with status {status} on {source}")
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


def floor_copy(floor, source, target, size):
    """Runs the floor, writing `size` bytes into a new file."""
    target.unlink(missing_ok=True)  # see copy_with_cat
    elapsed, status = run_timed([str(floor), str(source), str(target), str(size)])
    if status != 0:
        sys.exit(f"{floor} ended with status {status} on {source}")
    return elapsed


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(MiB), b""):
            digest.update(block)
    return digest.hexdigest()


def count_instructions(polyxy, source, folder):
    """Converts under callgrind; returns (instructions of the whole process,
    SHA-256 of the vertex file, messages). Every run writes the same file, so
    that two builds are counted on the same command line. Valgrind's own
    report goes to a file, so the error stream is polyxy's alone."""
    profile, target = folder / "callgrind.out", folder / "callgrind.xyt"
    target.unlink(missing_ok=True)
    done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                           f"--log-file={folder / 'valgrind.log'}",
                           str(polyxy), str(source), str(target)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, text=True, errors="replace")
    if done.returncode != 1:
        sys.exit(f"{polyxy} ended with status {done.returncode} under callgrind on {source}")
    summary = re.search(r"^summary:\s*(\d+)", profile.read_text(), re.MULTILINE)
    return int(summary.group(1)), sha256(target), messages(done.stderr)


def per_byte(polyxy, source, folder):
    """(instructions per input byte, SHA-256 of the vertex file, messages)."""
    count, digest, said = count_instructions(polyxy, source, folder)
    return count / source.stat().st_size, digest, said


def time_against_cat(polyxy, floor, source, folder, runs, reference=None):
    """Median wall seconds of polyxy, of the floor, of cat and of the
    reference (None without one), alternately, on `source`."""
    copy_with_cat(source, folder / "copy.plt")  # into the page cache
    convert(polyxy, source, folder / "large.xyt")  # the size the floor writes
    output_size = (folder / "large.xyt").stat().st_size
    polyxy_times, floor_times, cat_times, reference_times = [], [], [], []
    for round_number in range(runs):
        # The two converters take turns at running first, just after cat.
        if reference is not None and round_number % 2 == 1:
            reference_times.append(convert(reference, source, folder / "reference-large.xyt"))
        polyxy_times.append(convert(polyxy, source, folder / "large.xyt"))
        if reference is not None and round_number % 2 == 0:
            reference_times.append(convert(reference, source, folder / "reference-large.xyt"))
        floor_times.append(floor_copy(floor, source, folder / "floor.out", output_size))
        cat_times.append(copy_with_cat(source, folder / "copy.plt"))
    return (statistics.median(polyxy_times), statistics.median(floor_times),
            statistics.median(cat_times),
            statistics.median(reference_times) if reference is not None else None)


def time_small_against_cat(polyxy, source, folder, runs):
    """Median wall seconds of polyxy and of cat on a small drawing, timed by
    one bash process (see the top of the file)."""
    target, copy = folder / "small.xyt", folder / "small-copy.plt"
    convert(polyxy, source, target)  # the status is checked once; also warms the caches
    done = subprocess.run(["bash", "-c", SMALL_TIMING, "bash", str(polyxy), str(source),
                           str(target), str(copy), str(runs)],
                          capture_output=True, text=True, check=True,
                          env=dict(os.environ, LC_ALL="C"))
    rounds = [[float(word) for word in line.split()] for line in done.stdout.splitlines()]
    return (statistics.median(middle - start for start, middle, _ in rounds),
            statistics.median(end - middle for _, middle, end in rounds))


def parse_size(text):
    units = {"K": 1024, "M": MiB, "G": 1024 * MiB}
    return int(text[:-1]) * units[text[-1].upper()] if text[-1].isalpha() else int(text)


def smoke(generator, polyxy, floor, styles, folder):
    """Every style converts with status 1, draws, and says nothing; the floor
    writes as many bytes as the first style's vertex file holds."""
    sizes = {styles[0]: MiB}
    for style in styles:
        source = generate(generator, style, sizes.get(style, SMOKE_SIZE), folder)
        target = folder / f"smoke-{style}.xyt"
        done = subprocess.run([str(polyxy), str(source), str(target)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, errors="replace")
        lines = target.read_bytes().count(LINE_END) if target.exists() else 0
        if done.returncode != 1:
            sys.exit(f"smoke: {style}: status {done.returncode}")
        if lines < 1000:
            sys.exit(f"smoke: {style}: converted into only {lines} lines")
        if messages(done.stderr):
            sys.exit(f"smoke: {style}: {messages(done.stderr)[0]}")
        print(f"smoke: {style}: converted {source.stat().st_size} bytes into {lines} lines")
    source = generate(generator, styles[0], sizes[styles[0]], folder)
    size = (folder / f"smoke-{styles[0]}.xyt").stat().st_size
    floor_copy(floor, source, folder / "smoke-floor.out", size)
    if (folder / "smoke-floor.out").stat().st_size != size:
        sys.exit(f"smoke: the floor wrote {(folder / 'smoke-floor.out').stat().st_size} bytes "
                 f"for {size}")
    print(f"smoke: floor: read {source.stat().st_size} bytes and wrote {size}")


def check_instructions(generator, polyxy, styles, folder):
    """Exits non-zero when a style counts more instructions per byte than its
    bound."""
    if shutil.which("valgrind") is None:
        sys.exit("--check-instructions needs valgrind")
    over = []
    for style in styles:
        source = generate(generator, style, STYLE_SIZE, folder)
        count, _, _ = per_byte(polyxy, source, folder)
        bound = INSTRUCTION_BOUNDS.get(style)
        verdict = "not checked" if bound is None else f"bound {bound}"
        if bound is not None and count > bound:
            over.append(style)
            verdict += ": ABOVE"
        print(f"{style:<24} {count:6.2f} instructions per byte  ({verdict})")
    if over:
        sys.exit(f"instructions per byte above the bound: {', '.join(over)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--polyxy", help="the polyxy to measure (default: polyxy in the build folder)")
    parser.add_argument("--size", default="256M", help="size of the large drawings")
    parser.add_argument("--runs", type=int, default=15, help="timed runs of each command")
    parser.add_argument("--styles", help="styles of the table, comma-separated (default: all)")
    parser.add_argument("--reference", help="a second polyxy to compare output and counts with")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--smoke", action="store_true", help="one small conversion a style, no timing")
    mode.add_argument("--check-instructions", action="store_true",
                      help="fail when instructions per byte are above their bounds")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    polyxy = Path(args.polyxy).resolve() if args.polyxy else build / "polyxy"
    generator = build / "bench" / "generate_drawing"
    floor = build / "bench" / "floor"
    folder = build / "bench-data"
    folder.mkdir(exist_ok=True)
    every_style = list_styles(generator)
    styles = args.styles.split(",") if args.styles else every_style
    unknown = [style for style in styles if style not in every_style]
    if unknown:
        sys.exit(f"unknown style {unknown[0]}; the styles are {', '.join(every_style)}")
    benchmark_style, mix = every_style[0], "mix"

    if args.smoke:
        smoke(generator, polyxy, floor, styles, folder)
        return
    if args.check_instructions:
        check_instructions(generator, polyxy, styles, folder)
        return
    if shutil.which("valgrind") is None:
        sys.exit("the instruction counts need valgrind")
    reference = Path(args.reference).resolve() if args.reference else None

    print(f"per style, {STYLE_SIZE // MiB} MiB drawings; instructions of the whole process "
          "(callgrind) per input byte")
    header = f"{'style':<24} {'instr/byte':>10} {'messages':>8}  vertex file sha256"
    if reference is not None:
        header += f"{'':<46} {'reference':>10}  same output"
    print(header)
    for style in styles:
        source = generate(generator, style, STYLE_SIZE, folder)
        count, digest, said = per_byte(polyxy, source, folder)
        row = f"{style:<24} {count:10.2f} {len(said):8}  {digest}"
        if reference is not None:
            reference_count, reference_digest, _ = per_byte(reference, source, folder)
            same = "yes" if reference_digest == digest else "NO"
            row += f" {reference_count:10.2f}  {same}"
        print(row, flush=True)

    size = parse_size(args.size)
    print(f"\nlarge drawings, {args.runs} runs of each command, alternately, "
          "each writing a new file in the same folder")
    print(f"{'drawing':<12} {'MB in':>7} {'MB out':>7} {'polyxy s':>9} {'MB/s':>6} "
          f"{'floor s':>8} {'cat s':>7} {'MB/s':>6} {'p/floor':>8} {'p/cat':>6} "
          f"{'floor/cat':>9}  vertex file sha256")
    for style in (benchmark_style, mix):
        large = generate(generator, style, size, folder)
        polyxy_median, floor_median, cat_median, reference_median = time_against_cat(
            polyxy, floor, large, folder, args.runs, reference)
        large_mb = large.stat().st_size / 1e6
        digest = sha256(folder / "large.xyt")
        row = (f"{style:<12} {large_mb:7.1f} {(folder / 'large.xyt').stat().st_size / 1e6:7.1f} "
               f"{polyxy_median:9.3f} {large_mb / polyxy_median:6.0f} {floor_median:8.3f} "
               f"{cat_median:7.3f} {large_mb / cat_median:6.0f} "
               f"{polyxy_median / floor_median:8.2f} {polyxy_median / cat_median:6.2f} "
               f"{floor_median / cat_median:9.2f}  {digest}")
        if reference is not None:
            same = sha256(folder / "reference-large.xyt") == digest
            row += (f"  same output as the reference: {'yes' if same else 'NO'}; "
                    f"reference {reference_median:.3f} s, ratios "
                    f"{reference_median / floor_median:.2f} / floor, "
                    f"{reference_median / cat_median:.2f} / cat")
        print(row, flush=True)

    sample_count, sample_digest, _ = count_instructions(polyxy, SAMPLE, folder)
    polyxy_small, cat_small = time_small_against_cat(polyxy, SAMPLE, folder, SMALL_RUNS)
    print(f"\nexamples/house.plt ({SAMPLE.stat().st_size} bytes): {sample_count} instructions "
          f"(callgrind, whole process)")
    print(f"  {SMALL_RUNS} runs of each command, alternately: polyxy median "
          f"{polyxy_small * 1e3:.3f} ms, cat median {cat_small * 1e3:.3f} ms, "
          f"ratio polyxy / cat {polyxy_small / cat_small:.2f}")
    if reference is not None:
        reference_count, reference_digest, _ = count_instructions(reference, SAMPLE, folder)
        same = reference_digest == sample_digest
        print(f"  reference: {reference_count} instructions, same output: "
              f"{'yes' if same else 'NO'}")

    medium = generate(generator, benchmark_style, 16 * MiB, folder)
    large = generate(generator, benchmark_style, size, folder)
    medium_rss = peak_memory_kib([str(polyxy), str(medium), str(folder / "medium.xyt")], folder)
    large_rss = peak_memory_kib([str(polyxy), str(large), str(folder / "large.xyt")], folder)
    print(f"\npeak resident memory ({benchmark_style}): {medium_rss / 1024:.2f} MiB on 16 MiB, "
          f"{large_rss / 1024:.2f} MiB on {size // MiB} MiB")


if __name__ == "__main__":
    main()
