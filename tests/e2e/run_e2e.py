#!/usr/bin/env python3
"""End-to-end tests: run the built polyxy on files in a scratch folder and check
the exact bytes written, the messages after the banner, and the exit status.

    run_e2e.py --polyxy PATH [--xyt2svg PATH] [--runner CMD] [--group NAME]
               [--corpus DIR] [--reference PATH] [--generator PATH]
               [--xyt2svg-reference PATH]

--group runs the cases of one group, and may be given more than once; the
groups are named at the end of --help.

--runner prefixes every command of the build under test (e.g. "wine" for a
Windows build, "node --no-experimental-fetch" for one with emscripten,
"qemu-s390x -L SYSROOT" for a cross build, "qemu-x86_64 -cpu
core2duo" for a processor without AVX). --reference names another polyxy,
run as it is (the native one), that must convert every drawing alike, and
--xyt2svg-reference another xyt2svg that must draw them alike; the
group "reference" compares the two on the fixtures, the sample, the stored
regressions and drawings of every style from --generator (bench's
generate_drawing, run with the runner), and the group "corpus" on the corpus.
A failing case prints the command, a hex dump of its input, and what
differed. A case whose data is missing is skipped, never passed: then the
exit status is 77, which CTest reports as a skip.
"""

import argparse
import ctypes
import os
import pty
import pwd
import re
import resource
import select
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIXTURES = HERE / "fixtures"
EXAMPLES = HERE.parent.parent / "examples"
REGRESSIONS = HERE.parent / "regressions"
sys.path.insert(0, str(HERE.parent.parent / "tools"))
import goldens  # noqa: E402  (tools/goldens.py: which files are golden, and how they are made)

USAGE = b"Usage: polyxy [plotfile] [xytabfile]\n"
BANNER = re.compile(rb"\A<[^\n]*polyxy[^\n]*1\.0[^\n]*>\n\n")

# The vertex file's lines as these tests expect them: the one place here that
# knows the line end and the break line. The inputs' own line ends, and the
# vertex files that xyt2svg is given, which it reads with any line end, are
# written as they stand.
LINE_END = b"\r\n"
BREAK = b"1e307 1e307" + LINE_END
VERTEX_LINE = re.compile(rb"(?:-?[1-9][0-9]*|0) (?:-?[1-9][0-9]*|0)" + re.escape(LINE_END) +
                         b"|" + re.escape(BREAK))


def vertex_lines(*lines):
    """The bytes of a vertex file whose lines are `lines`, each a vertex
    (x, y) or BREAK: vertex_lines((0, 0), (10, 20), BREAK)."""
    return b"".join(line if line == BREAK else b"%d %d" % line + LINE_END for line in lines)


CASES = []


def case(group, posix_only=False, windows_only=False, node=True):
    """node=False: the case needs more of the system than a program built
    with emscripten has under node, which gives it the files but not the
    rest: its standard streams are node's own, not the files they were given,
    and a signal ends node without the program's handler."""
    def register(function):
        CASES.append((group, function.__name__, posix_only, windows_only, node, function))
        return function
    return register


class Failure(Exception):
    pass


class Skipped(Exception):
    """The data a case needs is missing."""


class NotForThisUser(Exception):
    """A case that only root can set up (another user, a mount, fanotify):
    left out for anyone else, like a case of another platform, so that the
    group still passes; as root, what it needs and lacks is a Skipped."""


def needs_root(what):
    if os.geteuid() != 0:
        raise NotForThisUser(f"needs root to {what}")


SKIP_STATUS = 77


def lost_under_wine(ctx, done):
    """Whether a run under Wine ended as Wine now and then ends one, with its
    writes to a pipe lost: a failure status and not a byte of messages.
    Neither program ends so of itself: polyxy writes its banner first, and
    xyt2svg says why it fails."""
    return ctx.windows and done.returncode != 0 and not done.stderr


class Context:
    def __init__(self, command_prefix, folder, windows, node=False):
        self.prefix = command_prefix
        self.folder = Path(folder)
        self.windows = windows
        self.node = node
        self.xyt2svg = None
        self.generator = None
        self.corpus = None
        self.reference = None
        self.emulated = False
        self.holder = None
        self.last_command = ""

    def path(self, name):
        return self.folder / name

    def write(self, name, data):
        target = self.path(name)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        return target

    def run(self, *words, timeout=60):
        command = self.prefix + list(words)
        try:
            done = subprocess.run(command, cwd=self.folder, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=timeout)
            if lost_under_wine(self, done):
                done = subprocess.run(command, cwd=self.folder, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"timed out after {timeout} s: {shlex.join(command)}")
        self.last_command = shlex.join(command)
        if not BANNER.match(done.stderr):
            raise Failure(f"{self.last_command}: status {done.returncode}, "
                          f"no banner in {done.stderr[:200]!r}")
        messages = BANNER.sub(b"", done.stderr, count=1)
        return done.returncode, messages, done.stdout

    def expect(self, words, status, messages=b"", inputs=()):
        got_status, got_messages, stdout = self.run(*words)
        problems = []
        if got_status != status:
            problems.append(f"status {got_status}, expected {status}")
        if got_messages != messages:
            problems.append(f"messages {got_messages!r}, expected {messages!r}")
        if stdout:
            problems.append(f"wrote to standard output: {stdout[:200]!r}")
        if problems:
            raise Failure(describe(self.last_command, inputs, problems))


def hexdump(data, limit=256):
    lines = []
    for offset in range(0, min(len(data), limit), 16):
        chunk = data[offset:offset + 16]
        text = "".join(chr(b) if 32 <= b < 127 else "." for b in chunk)
        lines.append(f"  {offset:08x}  {chunk.hex(' '):<47}  {text}")
    if len(data) > limit:
        lines.append(f"  ... {len(data)} bytes in all")
    return "\n".join(lines)


def describe(command, inputs, problems):
    text = [f"command: {command}"]
    for name, data in inputs:
        text.append(f"input {name}:\n{hexdump(data)}")
    text.extend(problems)
    return "\n".join(text)


def expect_file(ctx, name, expected, inputs=()):
    target = ctx.path(name)
    if not target.exists():
        raise Failure(describe(ctx.last_command, inputs, [f"{name} was not written"]))
    got = target.read_bytes()
    if got != expected:
        raise Failure(describe(ctx.last_command, inputs, [
            f"{name} differs:\n  got      {got[:300]!r}\n  expected {expected[:300]!r}"]))


def expect_absent(ctx, *names):
    present = [n for n in names if ctx.path(n).exists()]
    if present:
        raise Failure(f"{ctx.last_command}: should not exist: {present}")


DRAWING = b"PU10,20;PD30,40,-50,60;PU;"
DRAWN = vertex_lines((10, 20), (30, 40), (-50, 60), BREAK)


# --- Golden pairs: each fixture NAME.plt with its NAME.xyt and NAME.err ---

@case("conversion")
def golden_fixtures(ctx):
    for source in (goldens.REPOSITORY / drawing for drawing in goldens.drawings()):
        data = source.read_bytes()
        shutil.copyfile(source, ctx.path(source.name))
        messages = source.with_suffix(".err")
        ctx.expect([source.name], 1, messages.read_bytes() if messages.exists() else b"",
                   inputs=[(source.name, data)])
        expect_file(ctx, source.stem + ".xyt", source.with_suffix(".xyt").read_bytes(),
                    inputs=[(source.name, data)])


@case("conversion")
def goldens_are_what_the_programs_give(ctx):
    # Every golden file of the repository, made as tools/goldens.py makes it
    # anew, by the programs under test: the same bytes, and none that
    # nothing makes.
    if ctx.xyt2svg is None:
        raise Skipped("no --xyt2svg, which draws the golden pictures")

    def polyxy(cwd, *words):
        ctx.folder = cwd
        status, messages, _ = ctx.run(*words)
        return status, messages

    def xyt2svg(cwd, *words):
        ctx.folder = cwd
        draw(ctx, *words)

    problems = goldens.differences(goldens.make(polyxy, xyt2svg, ctx.folder))
    if problems:
        raise Failure("\n".join(problems) + "\n(tools/goldens.py writes them anew)")


@case("conversion", posix_only=True)
def every_truncation_gives_a_prefix(ctx):
    # Streaming: whatever is converted before the input ends stays as it is.
    data = (FIXTURES / "features.plt").read_bytes()
    whole = (FIXTURES / "features.xyt").read_bytes()
    for length in range(len(data) + 1):
        ctx.write("cut.plt", data[:length])
        status, _, _ = ctx.run("cut.plt")
        got = ctx.path("cut.xyt").read_bytes()
        if status != 1 or not whole.startswith(got):
            raise Failure(describe(ctx.last_command, [("cut.plt", data[:length])],
                                   [f"status {status}, output {got!r} is not a prefix"]))


# --- The command line and the file names ---

@case("command_line")
def wrong_word_counts(ctx):
    ctx.expect([], 1, USAGE)
    ctx.expect(["a", "b", "c"], 4, USAGE)
    # The count is the status, but never more than 255: 256 would read as 0.
    ctx.expect([f"w{i}" for i in range(255)], 255, USAGE)
    ctx.expect([f"w{i}" for i in range(254)], 255, USAGE)


def version_of(ctx, program):
    """The version that `program`'s --version gives, and its package revision."""
    done = subprocess.run(program + ["--version"], cwd=ctx.folder, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    shown = re.match(rb"[a-z0-9]+ ([^ ]+) \(package ([^)]+)\)", done.stdout)
    return shown.groups() if shown else None


@case("command_line")
def help_and_version_alone_and_drawings_of_their_names(ctx):
    def run(*words):
        done = subprocess.run(ctx.prefix + list(words), cwd=ctx.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr

    # The usage line, what the program does, the naming rule, the exit
    # status and the manual page, on the standard output, without the banner.
    status, out, err = run("--help")
    parts = [b"HPGL", b"vertex file", b".plt appended", b"first '.'",
             b"house.v1.plt\ngives house.xyt", b"exit status is 1 after every conversion",
             b"man polyxy", b"polyxy.html"]
    if status != 0 or err or not out.startswith(USAGE) or not all(p in out for p in parts):
        raise Failure(f"polyxy --help: status {status}, output {out!r}, messages {err!r}")
    # The version the banner gives, with the package revision xyt2svg gives,
    # and the licence.
    banner = subprocess.run(ctx.prefix, capture_output=True, stdin=subprocess.DEVNULL,
                            timeout=60).stderr
    version = banner.partition(b"polyxy ")[2].split(b":")[0]
    status, out, err = run("--version")
    expected = rb"polyxy %s \(package %s-[1-9][0-9]*\)\nCopyright [^\n]+\nMIT License[^\n]*\n" % (
        re.escape(version), re.escape(version))
    if status != 0 or err or not re.fullmatch(expected, out):
        raise Failure(f"polyxy --version: status {status}, output {out!r}, messages {err!r}")
    if ctx.xyt2svg and version_of(ctx, ctx.prefix) != version_of(ctx, ctx.xyt2svg):
        raise Failure(f"polyxy --version gives {version_of(ctx, ctx.prefix)}, "
                      f"xyt2svg --version {version_of(ctx, ctx.xyt2svg)}")
    if not ctx.windows and not ctx.node and os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            done = subprocess.run(ctx.prefix + ["--help"], stdout=full, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, timeout=60)
        if done.returncode != 1:
            raise Failure(f"polyxy --help > /dev/full: status {done.returncode}")
    # Only the one word alone asks: anywhere else, and in any other form,
    # it is a name, and ./ reaches a drawing of that name. (Before the
    # drawings are there: Windows finds --help.plt as --Help.plt.)
    ctx.expect(["--Help"], 1, b"Input file --Help.plt does not exist.\n" + USAGE)
    for name in ("--help", "--version", "-h"):
        ctx.write(name + ".plt", DRAWING)
    for words, target in [(["./--help.plt"], "--help.xyt"), (["--help", "out"], "out.xyt"),
                          (["./--version.plt", "--version"], "--version.xyt"),
                          (["-h"], "-h.xyt")]:
        ctx.path(target).unlink(missing_ok=True)
        ctx.expect(words, 1)
        expect_file(ctx, target, DRAWN)


@case("command_line")
def default_extensions_and_derived_names(ctx):
    rows = [
        # (words, input file, output file)
        (["drawing"], "drawing.plt", "drawing.xyt"),
        (["drawing.hgl"], "drawing.hgl", "drawing.xyt"),
        (["a.b.plt"], "a.b.plt", "a.xyt"),
        (["sub.d/draw"], "sub.d/draw", "sub.d/draw.xyt"),
        (["../up/a.plt"], "../up/a.plt", "../up/a.xyt"),
        (["two", "out"], "two.plt", "out.xyt"),
        (["two", "out.txt"], "two.plt", "out.txt"),
    ]
    if ctx.windows:
        rows += [
            (["..\\win\\a.plt"], "../win/a.plt", "../win/a.xyt"),
            (["sub.e\\draw"], "sub.e/draw", "sub.e/draw.xyt"),
        ]
    ctx.folder = ctx.path("work")
    for words, source, target in rows:
        ctx.write(source, DRAWING)
        ctx.expect(words, 1, inputs=[(source, DRAWING)])
        expect_file(ctx, target, DRAWN)


@case("command_line", windows_only=True)
def drive_letter_names_derive_beside_the_input(ctx):
    ctx.write("d.e/a.b.plt", DRAWING)
    # Wine maps the drive Z: to the root of the file system.
    windows_path = "Z:" + str(ctx.path("d.e")).replace("/", "\\") + "\\a.b.plt"
    ctx.expect([windows_path], 1)
    expect_file(ctx, "d.e/a.xyt", DRAWN)


@case("command_line")
def missing_input_touches_no_output(ctx):
    ctx.expect(["drawing"], 1, b"Input file drawing.plt does not exist.\n" + USAGE)
    ctx.expect(["gone.hgl", "out"], 1, b"Input file gone.hgl does not exist.\n" + USAGE)
    expect_absent(ctx, "drawing.xyt", "out.xyt")


@case("command_line")
def input_that_is_a_folder(ctx):
    ctx.path("plots.d").mkdir()
    ctx.expect(["plots.d"], 1, b"Input file plots.d does not exist.\n" + USAGE)
    expect_absent(ctx, "plots.xyt")


@case("command_line")
def output_that_cannot_be_opened(ctx):
    ctx.write("box.plt", DRAWING)
    ctx.path("box.xyt").mkdir()
    ctx.expect(["box.plt"], 1,
               b"Error opening output file box.xyt.\nYour disk may be full.\n" + USAGE)
    ctx.expect(["box.plt", "nowhere/out.xyt"], 1,
               b"Error opening output file nowhere/out.xyt.\n" + USAGE)
    ctx.expect(["box.plt", "box.xyt"], 1, b"Error opening output file box.xyt.\n" + USAGE)
    expect_absent(ctx, "nowhere")


@case("command_line")
def output_that_is_the_input_is_refused(ctx):
    rows = [
        (["drawing.xyt"], "drawing.xyt", "drawing.xyt"),
        (["same.plt", "same.plt"], "same.plt", "same.plt"),
    ]
    if not ctx.windows:
        os.link(ctx.write("hard.plt", DRAWING), ctx.path("hard-link.xyt"))
        os.symlink("soft.plt", ctx.path("soft-link.xyt"))
        rows += [(["hard.plt", "hard-link.xyt"], "hard.plt", "hard-link.xyt"),
                 (["soft.plt", "soft-link.xyt"], "soft.plt", "soft-link.xyt")]
    for words, source, target in rows:
        ctx.write(source, DRAWING)
        ctx.expect(words, 1, f"Output file {target} is the input file.\n".encode() + USAGE)
        expect_file(ctx, source, DRAWING)


# Under node, the standard streams are node's own, not files to open by name.
@case("command_line", posix_only=True, node=False)
def a_drawing_piped_through_the_standard_streams(ctx):
    # "-" and /dev/stdin hold no "." and would get ".plt"; written with "/./",
    # the names of the standard streams hold one and are opened as they are.
    # The large drawing spans many blocks, so that reads from a pipe come short.
    features = (FIXTURES / "features.err").read_bytes()
    ctx.write("large.plt", (FIXTURES / "features.plt").read_bytes() * 4000)
    ctx.expect(["large.plt"], 1, features * 4000)
    shutil.copyfile(EXAMPLES / "house.plt", ctx.path("house.plt"))
    rows = [
        # (drawing, its vertex file, its messages)
        ("house.plt", (EXAMPLES / "house.xyt").read_bytes(), b""),
        ("large.plt", ctx.path("large.xyt").read_bytes(), features * 4000),
    ]
    words = ["/dev/./stdin", "/dev/./stdout"]
    for name, expected, messages in rows:
        data = ctx.path(name).read_bytes()
        # Through a pipe, and from the drawing's file as the standard input.
        for piped in (True, False):
            with open(ctx.path(name), "rb") as drawing:
                streams = {"input": data} if piped else {"stdin": drawing}
                done = subprocess.run(ctx.prefix + words, cwd=ctx.folder, capture_output=True,
                                      timeout=60, **streams)
            said = BANNER.sub(b"", done.stderr, count=1)
            if (done.returncode, said, done.stdout) != (1, messages, expected):
                source = "a pipe" if piped else name
                raise Failure(describe(f"polyxy {shlex.join(words)} < {source}", [(name, data)], [
                    f"status {done.returncode}, messages {said[:200]!r} "
                    f"(expected {messages[:200]!r}), standard output: "
                    + first_difference(done.stdout, expected)]))


@case("command_line")
def existing_output_is_replaced(ctx):
    ctx.write("drawing.plt", DRAWING)
    ctx.write("drawing.xyt", b"x" * 10000)
    ctx.expect(["drawing.plt"], 1)
    expect_file(ctx, "drawing.xyt", DRAWN)
    expect_only(ctx, "drawing.plt", "drawing.xyt")


def expect_only(ctx, *names):
    """The folder holds these files and nothing else: no new file left beside
    an output."""
    present = sorted(p.name for p in ctx.folder.iterdir())
    if present != sorted(names):
        raise Failure(f"{ctx.last_command}: the folder holds {present}, expected {sorted(names)}")


NOT_HPGL = (FIXTURES / "not_hpgl.plt").read_bytes()


@case("command_line")
def a_rejected_input_leaves_the_output_as_it_was(ctx):
    house = (EXAMPLES / "house.plt").read_bytes()
    rows = [
        # (words, the input, the output, what the output held before, or None)
        # The two names swapped: the drawing is the output.
        (["house.xyt", "house.plt"], "house.xyt", "house.plt", house),
        (["in.txt"], "in.txt", "in.xyt", b"1 2\r\n"),
        # No file had the name: the empty vertex file tells that the run began.
        (["in.txt", "new"], "in.txt", "new.xyt", None),
    ]
    for words, source, target, before in rows:
        for name in list(ctx.folder.iterdir()):
            name.unlink()
        ctx.write(source, NOT_HPGL)
        if before is not None:
            ctx.write(target, before)
        ctx.expect(words, 1, f"Input file {source} is not HPGL.\n".encode(),
                   inputs=[(source, NOT_HPGL)])
        expect_file(ctx, target, b"" if before is None else before)
        expect_only(ctx, source, target)


@case("command_line", windows_only=True)
def a_read_only_output_stays_read_only(ctx):
    # Windows keeps no permission bits but the read-only one. Root under Wine
    # may write a read-only file, and anyone else may not.
    ctx.write("drawing.plt", DRAWING)
    ctx.write("drawing.xyt", b"previous").chmod(0o444)
    if os.geteuid() == 0:
        ctx.expect(["drawing.plt"], 1)
        expect_file(ctx, "drawing.xyt", DRAWN)
    else:
        ctx.expect(["drawing.plt"], 1,
                   b"Error opening output file drawing.xyt.\nYour disk may be full.\n" + USAGE)
        expect_file(ctx, "drawing.xyt", b"previous")
    if os.stat(ctx.path("drawing.xyt")).st_mode & 0o222:
        raise Failure(f"{ctx.last_command}: the read-only drawing.xyt became writable")
    expect_only(ctx, "drawing.plt", "drawing.xyt")


@case("command_line", posix_only=True)
def a_replaced_output_keeps_its_mode_and_its_link(ctx):
    ctx.write("drawing.plt", DRAWING)
    ctx.write("drawing.xyt", b"previous").chmod(0o640)
    ctx.expect(["drawing.plt"], 1)
    expect_file(ctx, "drawing.xyt", DRAWN)
    mode = stat.S_IMODE(os.stat(ctx.path("drawing.xyt")).st_mode)
    if mode != 0o640:
        raise Failure(f"{ctx.last_command}: drawing.xyt of mode 0640 replaced with mode {oct(mode)}")
    # A link to a vertex file in another folder stays a link; the new file is
    # made beside the file it leads to.
    ctx.write("kept/real.xyt", b"previous")
    os.symlink("kept/real.xyt", ctx.path("link.xyt"))
    ctx.expect(["drawing.plt", "link.xyt"], 1)
    if not ctx.path("link.xyt").is_symlink() or os.readlink(ctx.path("link.xyt")) != "kept/real.xyt":
        raise Failure(f"{ctx.last_command}: link.xyt is no longer the link to kept/real.xyt")
    expect_file(ctx, "kept/real.xyt", DRAWN)
    expect_only(ctx, "drawing.plt", "drawing.xyt", "kept", "link.xyt")
    if os.listdir(ctx.path("kept")) != ["real.xyt"]:
        raise Failure(f"{ctx.last_command}: kept/ holds {os.listdir(ctx.path('kept'))}")


# --- Faults ---

@case("faults", posix_only=True)
def full_device_reports_the_lost_write_once(ctx):
    os.symlink("/dev/full", ctx.path("out.xyt"))
    ctx.write("out.plt", DRAWING)
    ctx.expect(["out.plt"], 1, b"Trouble in get_char closing xytabfile file\n")
    # Nothing to write, nothing lost.
    ctx.write("out.plt", b"PA10,10;PU20,20;")
    ctx.expect(["out.plt"], 1)


def wait_while_running(run, ready, failure):
    """Waits until `ready()` holds for the run started as `run`, which is
    still reading its input. A guard against a hang alone: the run cannot end
    before its input does."""
    waited = 0
    while not ready():
        if run.poll() is not None or waited > 60:
            run.kill()
            raise Failure(f"{failure}: status {run.wait()}, messages {run.stderr.read()!r}")
        time.sleep(0.01)
        waited += 0.01


def many_strokes(count):
    """A drawing whose vertex file is about 10 bytes a pair, and that pair."""
    pairs = [(i % 1000, i % 777) for i in range(count)]
    drawing = b"PU0,0;PD" + b",".join(f"{x},{y}".encode() for x, y in pairs) + b";"
    return drawing, vertex_lines((0, 0), *pairs)


@case("faults", posix_only=True)
@case("command_line", windows_only=True)
def a_failed_write_leaves_the_previous_output(ctx):
    # A limit on the size of a file makes every write past it fail, as a full
    # disk does.
    drawing, _ = many_strokes(30000)
    ctx.write("big.plt", drawing)

    def limit_file_size():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))

    for before in (b"previous vertex file\r\n", None):
        ctx.path("big.xyt").unlink(missing_ok=True)
        if before is not None:
            ctx.write("big.xyt", before)
        done = subprocess.run(ctx.prefix + ["big.plt"], cwd=ctx.folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60, preexec_fn=limit_file_size)
        ctx.last_command = "polyxy big.plt, with files limited to 64 KiB"
        messages = BANNER.sub(b"", done.stderr, count=1)
        if done.returncode != 1 or messages != b"Trouble in get_char closing xytabfile file\n":
            raise Failure(f"{ctx.last_command}: status {done.returncode}, messages {messages!r}")
        if before is None:
            expect_only(ctx, "big.plt")
        else:
            expect_file(ctx, "big.xyt", before)
            expect_only(ctx, "big.plt", "big.xyt")


# Under node, a named pipe cannot be read as a file, and a signal ends node
# without the program's handler.
@case("faults", posix_only=True, node=False)
def an_interrupted_conversion_leaves_the_previous_output(ctx):
    # The drawing comes through a named pipe held open, so that the run is
    # still converting when the signal comes.
    drawing, _ = many_strokes(1000)
    os.mkfifo(ctx.path("in.plt"))
    for number in INTERRUPTIONS:
        ctx.write("in.xyt", b"previous vertex file\r\n")
        run = subprocess.Popen(ctx.prefix + ["in.plt"], cwd=ctx.folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=lambda: [signal.signal(n, signal.SIG_DFL)
                                                   for n in INTERRUPTIONS])
        with open(ctx.path("in.plt"), "wb") as pipe:
            pipe.write(drawing)
            pipe.flush()
            # Until the new vertex file is made, or the run has begun to write
            # the previous one over.
            wait_while_running(run, lambda: list(ctx.folder.glob("in.xyt.*.tmp")) or ctx.path(
                "in.xyt").read_bytes() != b"previous vertex file\r\n",
                "polyxy in.plt made no new vertex file while reading")
            run.send_signal(number)
            status = run.wait(timeout=60)
        messages = BANNER.sub(b"", run.stderr.read(), count=1)
        run.stderr.close()
        ctx.last_command = f"polyxy in.plt, ended by {number.name}"
        # A shell gives the status 128 + the signal's number.
        if status != -number or messages:
            raise Failure(f"{ctx.last_command}: status {status}, expected {-number}; "
                          f"messages {messages!r}")
        expect_file(ctx, "in.xyt", b"previous vertex file\r\n")
        expect_only(ctx, "in.plt", "in.xyt")


@case("faults", posix_only=True)
def the_null_device_is_written_in_place(ctx):
    # Named with a "." in it, so that no ".xyt" is appended.
    before = sorted(os.listdir("/dev"))
    ctx.write("drawing.plt", DRAWING)
    ctx.expect(["drawing.plt", "/dev/./null"], 1)
    if not stat.S_ISCHR(os.stat("/dev/null").st_mode) or sorted(os.listdir("/dev")) != before:
        raise Failure(f"{ctx.last_command}: /dev/null is no longer the device, or /dev changed")


def programs_run_as(ctx, uid, gid, groups=()):
    """The words that run polyxy and xyt2svg (or None) as `uid`: copies of the
    programs where that user may run them. Root alone may become another."""
    needs_root("run the programs as another user")
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        raise Skipped("needs setpriv (util-linux) to run as another user")
    ctx.folder.chmod(0o755)
    user = [setpriv, f"--reuid={uid}", f"--regid={gid}"]
    user += [f"--groups={','.join(str(g) for g in groups)}"] if groups else ["--clear-groups"]
    programs = []
    for command in (ctx.prefix, ctx.xyt2svg):
        if command is not None:
            copy = ctx.path(Path(command[-1]).name)
            shutil.copyfile(command[-1], copy)
            copy.chmod(0o755)
            # A program built for node is a script and its WebAssembly.
            wasm = Path(command[-1]).with_suffix(".wasm")
            if wasm.exists():
                shutil.copyfile(wasm, ctx.path(wasm.name))
            command = user + command[:-1] + [str(copy)]
        programs.append(command)
    return programs


def as_a_user_who_may_not_write(ctx):
    """Makes a folder of a user without root's rights, `mine`, and returns
    it with the words that run polyxy and xyt2svg as that user. As root, the
    user is nobody, and the programs are copies where nobody may run them;
    as anyone else, that user."""
    mine = ctx.path("mine")
    mine.mkdir()
    if os.geteuid() != 0:
        return mine, ctx.prefix, ctx.xyt2svg
    nobody = pwd.getpwnam("nobody")
    os.chown(mine, nobody.pw_uid, nobody.pw_gid)
    return mine, *programs_run_as(ctx, nobody.pw_uid, nobody.pw_gid)


@case("faults", posix_only=True)
def read_only_outputs_are_refused_and_left_as_they_were(ctx):
    mine, polyxy, xyt2svg = as_a_user_who_may_not_write(ctx)
    files = {"house.plt": (EXAMPLES / "house.plt").read_bytes(),
             "house.xyt": b"previous vertex file\r\n", "house.svg": b"previous picture",
             "drawn.xyt": (EXAMPLES / "house.xyt").read_bytes()}
    for name, data in files.items():
        (mine / name).write_bytes(data)
        os.chown(mine / name, mine.stat().st_uid, mine.stat().st_gid)
    (mine / "house.xyt").chmod(0o444)
    (mine / "house.svg").chmod(0o444)
    done = subprocess.run(polyxy + ["house.plt"], cwd=mine, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    ctx.last_command = shlex.join(polyxy + ["house.plt"])
    messages = BANNER.sub(b"", done.stderr, count=1)
    expected = b"Error opening output file house.xyt.\nYour disk may be full.\n" + USAGE
    if done.returncode != 1 or messages != expected:
        raise Failure(f"{ctx.last_command}: status {done.returncode}, messages {messages!r}")
    if xyt2svg is not None:
        done = subprocess.run(xyt2svg + ["drawn.xyt", "house.svg"], cwd=mine,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        refusal = b"xyt2svg: cannot replace house.svg: Permission denied\n"
        if done.returncode != 1 or done.stderr != refusal:
            raise Failure(f"xyt2svg drawn.xyt house.svg as a user who may not write house.svg: "
                          f"status {done.returncode}, messages {done.stderr!r}")
    ctx.folder = mine
    for name, data in files.items():
        expect_file(ctx, name, data)
    expect_only(ctx, *files)


@case("faults", posix_only=True)
def an_output_in_a_folder_that_takes_no_new_file_is_replaced_from_the_temporary_folder(ctx):
    mine, polyxy, _ = as_a_user_who_may_not_write(ctx)
    owner = (mine.stat().st_uid, mine.stat().st_gid)
    for name, data in (("drawing.plt", DRAWING), ("drawing.xyt", b"previous")):
        (mine / name).write_bytes(data)
        os.chown(mine / name, *owner)
    # A folder the user may not write to: root's when the user is nobody.
    if os.geteuid() == 0:
        os.chown(mine, 0, 0)
    mine.chmod(0o555)
    try:
        done = subprocess.run(polyxy + ["drawing.plt"], cwd=mine, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
    finally:
        mine.chmod(0o755)
    ctx.last_command = shlex.join(polyxy + ["drawing.plt"]) + ", in a folder it may not write to"
    messages = BANNER.sub(b"", done.stderr, count=1)
    if done.returncode != 1 or messages:
        raise Failure(f"{ctx.last_command}: status {done.returncode}, messages {messages!r}")
    ctx.folder = mine
    expect_file(ctx, "drawing.xyt", DRAWN)
    expect_only(ctx, "drawing.plt", "drawing.xyt")


@case("faults", posix_only=True)
def messages_never_reach_the_output_when_standard_streams_are_closed(ctx):
    # With descriptors 1 and 2 closed, the input would get number 1 and the
    # output number 2, where the message about the empty parameter goes.
    ctx.write("gap.plt", b"PD1,,2;")
    done = subprocess.run(ctx.prefix + ["gap.plt"], cwd=ctx.folder, timeout=60,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL,
                          preexec_fn=lambda: [os.close(fd) for fd in (1, 2)])
    ctx.last_command = "polyxy gap.plt, with descriptors 1 and 2 closed"
    if done.returncode != 1:
        raise Failure(f"{ctx.last_command}: status {done.returncode}")
    expect_file(ctx, "gap.xyt", vertex_lines((0, 0), (1, 0)))


@case("large", posix_only=True)
def input_larger_than_4_gib(ctx):
    # Sparse: a stroke, a NUL gap past 4 GiB, another stroke. NULs are blanks
    # between instructions, so the pen path runs on across the gap.
    source = ctx.path("huge.plt")
    head, tail = b"PA1,2;PD3,4;", b"PD5,6;PU;PA-7,8;PD;"
    with open(source, "wb") as f:
        f.write(head)
        f.seek((4 << 30) + 12345)
        f.write(tail)
    ctx.expect(["huge.plt"], 1)
    expect_file(ctx, "huge.xyt", vertex_lines((1, 2), (3, 4), (3, 4), (5, 6), BREAK, (-7, 8)))
    # Bounded memory, measured by GNU time where the machine has it. Under an
    # emulator the figure would be the emulator's.
    if ctx.emulated:
        print("  peak memory not measured: under an emulator it is the emulator's")
    elif Path("/usr/bin/time").exists():
        report = ctx.path("time.txt")
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + ctx.prefix + ["huge.plt"],
                       cwd=ctx.folder, capture_output=True, check=False)
        peak_kib = int(report.read_text().split()[-1])
        if peak_kib > 16 * 1024:
            raise Failure(f"peak resident memory {peak_kib} KiB on a 4 GiB input")


# --- Where the new file goes, and how it becomes the output ---

# Every signal that ends a program by default and that another program, the
# terminal or a limit can send.
ENDING_SIGNALS = tuple(getattr(signal, name) for name in (
    "SIGHUP", "SIGINT", "SIGQUIT", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGUSR1", "SIGUSR2",
    "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF"))
HOUSE = (EXAMPLES / "house.plt").read_bytes()
HOUSE_DRAWN = (EXAMPLES / "house.xyt").read_bytes()


def at_defaults():
    """Every ending signal at its default, and no core file for SIGQUIT to
    leave in the folder."""
    for number in ENDING_SIGNALS:
        signal.signal(number, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def listing(*folders):
    """Every file under the folders: its bytes (a link's target), owner,
    group, mode, inode and link count."""
    found = {}
    for folder in folders:
        for path in sorted(Path(folder).rglob("*")):
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                content = os.readlink(path)
            elif stat.S_ISREG(info.st_mode):
                content = path.read_bytes()
            else:
                content = None
            found[str(path)] = (content, info.st_uid, info.st_gid, stat.S_IMODE(info.st_mode),
                                info.st_ino, info.st_nlink)
    return found


def expect_listing(what, before, *folders):
    after = listing(*folders)
    if after != before:
        changed = sorted(name for name in set(before) | set(after)
                         if before.get(name) != after.get(name))
        raise Failure(f"{what}: changed or left behind: {changed}")


def without_emulator_notes(messages):
    """The messages after the banner, without the line in which qemu-user
    tells of a signal that ends a program with a core file."""
    return re.sub(rb"qemu: uncaught target signal [^\n]*\n", b"",
                  BANNER.sub(b"", messages, count=1))


def run_in(folder, command, env=None, preexec_fn=at_defaults, ctx=None):
    """Runs `command` in `folder`; with `ctx`, once more where Wine lost the
    run."""
    def run():
        return subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60, env=env, preexec_fn=preexec_fn)

    done = run()
    if ctx is not None and lost_under_wine(ctx, done):
        done = run()
    return done.returncode, without_emulator_notes(done.stderr)


def expect_run(folder, command, status, messages, env=None, preexec_fn=at_defaults, ctx=None):
    got = run_in(folder, command, env, preexec_fn, ctx)
    if got != (status, messages) and not (isinstance(messages, re.Pattern) and got[0] == status
                                          and messages.fullmatch(got[1])):
        raise Failure(f"{shlex.join(command)} in {folder}: status {got[0]}, messages {got[1]!r}; "
                      f"expected {status}, {messages!r}")


def interrupt_while_reading(command, folder, number, watch, output, fifo=None, env=None):
    """Runs `command` in `folder` on a drawing or vertex file that comes
    through a pipe held open (the named pipe `fifo`, else the standard
    input); once a new file is in one of the folders `watch`, or `output` has
    changed, sends it signal `number`. Returns its status and messages."""
    data = many_strokes(1000)[0] if fifo else DRAWN.replace(LINE_END, b"\n")
    before = Path(output).read_bytes() if Path(output).exists() else None
    run = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL if fifo else subprocess.PIPE, env=env,
                           preexec_fn=at_defaults)
    pipe = open(fifo, "wb") if fifo else run.stdin
    try:
        pipe.write(data)
        pipe.flush()
        wait_while_running(run, lambda: any(Path(w).glob("*.tmp") for w in watch) or (
            Path(output).read_bytes() if Path(output).exists() else None) != before,
            f"{shlex.join(command)} made no new file while reading")
        run.send_signal(number)
        status = run.wait(timeout=60)
    finally:
        try:
            pipe.close()
        except BrokenPipeError:
            pass
    messages = without_emulator_notes(run.stderr.read())
    run.stderr.close()
    return status, messages


def expect_interrupted(command, folder, number, watch, output, fifo=None, env=None):
    """The run ended by `number` leaves every file in `watch` as it was."""
    before = listing(*watch)
    status, messages = interrupt_while_reading(command, folder, number, watch, output, fifo, env)
    what = f"{shlex.join(command)} ended by {signal.Signals(number).name}"
    if status != -number or messages:
        raise Failure(f"{what}: status {status}, expected {-number}; messages {messages!r}")
    expect_listing(what, before, *watch)


@case("command_line", windows_only=True)
def outputs_held_open_or_hard_linked_are_copied_into(ctx):
    # Another program holds the output open without leave to rename it over,
    # or it has a second name, which Windows counts as POSIX systems do: the
    # new file is copied into it.
    if ctx.holder is None:
        raise Skipped("no --holder (tests/e2e/hold_open) to hold a file open")
    ctx.write("drawing.plt", DRAWING)
    ctx.write("v.xyt", DRAWN)
    runs = [("drawing.xyt", lambda: ctx.expect(["drawing.plt"], 1))]
    if ctx.xyt2svg is not None:
        runs.append(("v.svg", lambda: draw(ctx, "v.xyt")))
    for name, run in runs:
        for held in (True, False):
            ctx.write(name, b"previous")
            other = ctx.path("other")
            other.unlink(missing_ok=True)
            os.link(ctx.path(name), other)
            if held:
                # Its second name goes, so that only the holding is in the way.
                other.unlink()
                holder = subprocess.Popen(ctx.holder + [name], cwd=ctx.folder,
                                          stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL)
                try:
                    if holder.stdout.readline().strip() != b"open":
                        raise Failure(f"hold_open {name} did not hold it: status {holder.wait()}")
                    run()
                finally:
                    holder.stdin.close()
                    holder.stdout.close()
                    holder.wait(timeout=60)
                os.link(ctx.path(name), other)
            else:
                run()
            if not new_through_both_names(ctx.path(name), other, DRAWN):
                raise Failure(f"{name}, {'held open elsewhere' if held else 'of two links'}: "
                              f"holds {ctx.path(name).read_bytes()[:100]!r}, its other name "
                              f"{other.read_bytes()[:100]!r}")
    expect_only(ctx, "drawing.plt", "v.xyt", "other", *(name for name, _ in runs))


@case("faults", posix_only=True, node=False)
def a_folder_the_user_may_not_write(ctx):
    # The new file goes into TMPDIR and is copied into the output at the end.
    nobody = pwd.getpwnam("nobody")
    polyxy, xyt2svg = programs_run_as(ctx, nobody.pw_uid, nobody.pw_gid)
    mine, scratch = ctx.path("mine"), ctx.path("scratch")
    mine.mkdir()
    scratch.mkdir()
    os.chown(scratch, nobody.pw_uid, nobody.pw_gid)
    env = dict(os.environ, TMPDIR=str(scratch))
    files = {"house.plt": HOUSE, "house.xyt": NOT_HPGL, "in.xyt": b"previous vertex file\r\n",
             "out.xyt": b"previous", "v.xyt": DRAWN, "v.svg": b"previous picture"}
    for name, data in files.items():
        (mine / name).write_bytes(data)
        os.chown(mine / name, nobody.pw_uid, nobody.pw_gid)
        (mine / name).chmod(0o666)
    os.mkfifo(mine / "in.plt")
    mine.chmod(0o555)
    # The names swapped: the drawing, which the user may write, is the output.
    before = listing(mine, scratch)
    expect_run(mine, polyxy + ["house.xyt", "house.plt"], 1,
               b"Input file house.xyt is not HPGL.\n", env)
    expect_listing("polyxy house.xyt house.plt", before, mine, scratch)
    expect_interrupted(polyxy + ["in.plt"], mine, signal.SIGINT, (mine, scratch), mine / "in.xyt",
                       fifo=mine / "in.plt", env=env)
    expect_run(mine, polyxy + ["house.plt", "out.xyt"], 1, b"", env)
    if xyt2svg is not None:
        expect_run(mine, xyt2svg + ["house.plt", "v.svg"], 1,
                   re.compile(rb"xyt2svg: house\.plt:[0-9]+: .*\n"), env)
        expect_interrupted(xyt2svg + ["-", "v.svg"], mine, signal.SIGINT, (mine, scratch),
                           mine / "v.svg", env=env)
        expect_run(mine, xyt2svg + ["v.xyt", "v.svg"], 0, b"", env)
    after = listing(mine)
    for name, content in (("out.xyt", HOUSE_DRAWN), ("v.svg", None)):
        path = str(mine / name)
        if after[path][1:] != before[path][1:] or (content is not None and after[path][0] != content):
            raise Failure(f"{name} replaced in a folder the user may not write: {after[path][1:]}, "
                          f"was {before[path][1:]}")
    if xyt2svg is not None and len(polylines(mine / "v.svg")) != 1:
        raise Failure("v.svg was not drawn in a folder the user may not write")
    if list(scratch.iterdir()):
        raise Failure(f"left in TMPDIR: {list(scratch.iterdir())}")


@case("faults", posix_only=True, node=False)
@case("command_line", windows_only=True)
def a_writable_output_in_a_read_only_folder(ctx):
    # A folder on a file system mounted read-only, and in it an output that
    # is a writable file mounted over one of its names: no new file can be
    # made beside it, for root too, and under Wine as natively. The new file
    # goes into the temporary folder.
    needs_root("mount a read-only folder")
    if shutil.which("mount") is None:
        raise Skipped("needs mount to make a read-only folder for root")
    folder, kept = ctx.path("read-only"), ctx.path("kept")
    folder.mkdir()
    kept.mkdir()
    scratch = ctx.path("scratch")
    scratch.mkdir()
    names = ("house.plt", "out.xyt", "v.svg")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(folder)], check=True,
                   capture_output=True)
    mounted = [folder]
    try:
        for name, data in zip(names, (HOUSE, b"previous", b"previous picture")):
            (kept / name).write_bytes(data)
            (folder / name).write_bytes(b"")
            subprocess.run(["mount", "--bind", str(kept / name), str(folder / name)], check=True)
            mounted.insert(0, folder / name)
        subprocess.run(["mount", "-o", "remount,ro,bind", str(folder)], check=True)
        ctx.write("not.xyt", NOT_HPGL)
        ctx.write("v.xyt", DRAWN)
        # Wine keeps its own server's folder in TMPDIR: its programs' folder
        # for temporary files is the one in its prefix.
        env = None if ctx.windows else dict(os.environ, TMPDIR=str(scratch))
        if ctx.windows:
            prefix = Path(os.environ.get("WINEPREFIX", Path.home() / ".wine"))
            scratch = next((p for pattern in ("drive_c/users/*/Temp",
                                              "drive_c/users/*/AppData/Local/Temp")
                            for p in prefix.glob(pattern)), scratch)
        before = sorted(p.name for p in scratch.iterdir())
        # The names swapped: the drawing is the output.
        ctx.expect(["not.xyt", "read-only/house.plt"], 1, b"Input file not.xyt is not HPGL.\n")
        expect_file(ctx, "read-only/house.plt", HOUSE)
        expect_run(ctx.folder, ctx.prefix + ["read-only/house.plt", "read-only/out.xyt"], 1, b"",
                   env=env, ctx=ctx)
        expect_file(ctx, "read-only/out.xyt", HOUSE_DRAWN)
        if ctx.xyt2svg is not None:
            draw(ctx, "v.xyt", "read-only/v.svg", env=env)
            if len(polylines(ctx.path("read-only/v.svg"))) != 1:
                raise Failure("read-only/v.svg was not drawn")
        if sorted(os.listdir(folder)) != sorted(names) or sorted(
                p.name for p in scratch.iterdir()) != before:
            raise Failure(f"left behind: {os.listdir(folder)}, in TMPDIR {os.listdir(scratch)}")
    finally:
        for path in mounted:
            subprocess.run(["umount", str(path)], check=False, capture_output=True)


@case("command_line", node=False)
def a_long_output_name_is_replaced_whole(ctx):
    # With its ".PID-N.tmp", a new file beside a 250-byte name would pass the
    # folder's 255-byte limit: its name is cut.
    long_plt, long_xyt, long_svg = ("n" * 246 + suffix for suffix in (".plt", ".xyt", ".svg"))
    ctx.write("v.xyt", NOT_HPGL)
    ctx.write(long_plt, HOUSE)
    before = listing(ctx.folder)
    ctx.expect(["v.xyt", long_plt], 1, b"Input file v.xyt is not HPGL.\n")
    expect_listing("polyxy v.xyt LONG.plt", before, ctx.folder)
    ctx.write("drawing.plt", DRAWING)
    ctx.write(long_xyt, b"previous")
    ctx.expect(["drawing.plt", long_xyt], 1)
    expect_file(ctx, long_xyt, DRAWN)
    expect_only(ctx, "v.xyt", "drawing.plt", long_plt, long_xyt)
    if ctx.xyt2svg is not None:
        ctx.write(long_svg, b"previous picture")
        draw(ctx, "v.xyt", long_svg, status=1,
             message=re.compile(rb"xyt2svg: v\.xyt:1: .*\n"))
        expect_file(ctx, long_svg, b"previous picture")
        ctx.write("v.xyt", DRAWN)
        draw(ctx, "v.xyt", long_svg)
        if len(polylines(ctx.path(long_svg))) != 1:
            raise Failure(f"xyt2svg v.xyt LONG.svg: not drawn")
        expect_only(ctx, "v.xyt", "drawing.plt", long_plt, long_xyt, long_svg)
    if ctx.windows:
        return
    os.mkfifo(ctx.path("in.plt"))
    expect_interrupted(ctx.prefix + ["in.plt", long_xyt], ctx.folder, signal.SIGINT,
                       (ctx.folder,), ctx.path(long_xyt), fifo=ctx.path("in.plt"))
    if ctx.xyt2svg is not None:
        expect_interrupted(ctx.xyt2svg + ["-", long_svg], ctx.folder, signal.SIGINT,
                           (ctx.folder,), ctx.path(long_svg), env=dict(os.environ,
                                                                      TMPDIR=str(ctx.folder)))


@case("faults", posix_only=True, node=False)
def every_ending_signal_removes_the_new_file(ctx):
    ctx.write("in.xyt", b"previous vertex file\r\n")
    ctx.write("v.svg", b"previous picture")
    os.mkfifo(ctx.path("in.plt"))
    env = dict(os.environ, TMPDIR=str(ctx.folder))
    for number in ENDING_SIGNALS:
        expect_interrupted(ctx.prefix + ["in.plt"], ctx.folder, number, (ctx.folder,),
                           ctx.path("in.xyt"), fifo=ctx.path("in.plt"))
        if ctx.xyt2svg is not None:
            expect_interrupted(ctx.xyt2svg + ["-", "v.svg"], ctx.folder, number, (ctx.folder,),
                               ctx.path("v.svg"), env=env)
    # A limit on the size of files, as a shell's ulimit -f sets it, with
    # SIGXFSZ at its default: the first write past it ends the run.
    drawing, _ = many_strokes(30000)
    ctx.write("big.plt", drawing)
    ctx.write("big.xyt", b"previous vertex file\r\n")
    ctx.write("v.xyt", b"".join(f"{i} {i % 100}\n".encode() for i in range(40000)))

    def limit(size, ignored):
        def limit_file_size():
            at_defaults()
            if ignored:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        return limit_file_size

    before = listing(ctx.folder)
    expect_run(ctx.folder, ctx.prefix + ["big.plt"], -signal.SIGXFSZ, b"",
               preexec_fn=limit(65536, False))
    expect_listing("polyxy big.plt with files limited to 64 KiB", before, ctx.folder)
    if ctx.xyt2svg is None:
        return
    expect_run(ctx.folder, ctx.xyt2svg + ["v.xyt", "v.svg"], -signal.SIGXFSZ, b"",
               preexec_fn=limit(100000, False))
    expect_listing("xyt2svg v.xyt v.svg with files limited to 100000 bytes", before, ctx.folder)
    # Ignored, the limit fails the close of a small picture: a failure.
    ctx.write("small.xyt", DRAWN)
    before = listing(ctx.folder)
    expect_run(ctx.folder, ctx.xyt2svg + ["small.xyt", "v.svg"], 1,
               b"xyt2svg: cannot write v.svg: File too large\n", preexec_fn=limit(0, True))
    expect_listing("xyt2svg small.xyt v.svg with files limited to 0 bytes", before, ctx.folder)


def new_through_both_names(path, other, drawn):
    """Whether an output and its second name hold its new content: the
    vertex file `drawn`, or for a picture one polyline."""
    got = path.read_bytes()
    return other.read_bytes() == got and (
        got == drawn if path.suffix == ".xyt" else len(polylines(got)) == 1)


@case("faults", posix_only=True)
def owners_modes_and_hard_links_are_kept(ctx):
    nobody = pwd.getpwnam("nobody")
    # Root replacing another user's file: a rename would make it root's.
    polyxy, xyt2svg = ctx.prefix, ctx.xyt2svg
    ctx.write("house.plt", HOUSE)
    ctx.write("v.xyt", DRAWN)
    rows = [
        # (the output, what runs, the content it gets, or None for a picture)
        ("theirs.xyt", polyxy + ["house.plt", "theirs.xyt"], HOUSE_DRAWN),
        ("linked.xyt", polyxy + ["house.plt", "linked.xyt"], HOUSE_DRAWN),
    ]
    if xyt2svg is not None:
        rows += [("theirs.svg", xyt2svg + ["v.xyt", "theirs.svg"], None),
                 ("linked.svg", xyt2svg + ["v.xyt", "linked.svg"], None)]
    for name, command, content in rows:
        ctx.write(name, b"previous").chmod(0o604)
        if name.startswith("theirs") and os.geteuid() == 0:
            os.chown(ctx.path(name), nobody.pw_uid, nobody.pw_gid)
        if name.startswith("linked"):
            os.link(ctx.path(name), ctx.path("other-" + name))
        before = os.stat(ctx.path(name))
        status, messages = run_in(ctx.folder, command)
        after = os.stat(ctx.path(name))
        got = ctx.path(name).read_bytes()
        # A file of one link may be renamed over, once the new one has its
        # owner, group and mode.
        if (messages or (after.st_uid, after.st_gid, after.st_mode, after.st_nlink)
                != (before.st_uid, before.st_gid, before.st_mode, before.st_nlink)
                or (before.st_nlink > 1 and after.st_ino != before.st_ino)
                or (content is not None and got != content)
                or (content is None and len(polylines(ctx.path(name))) != 1)):
            raise Failure(f"{shlex.join(command)}: status {status}, messages {messages!r}; "
                          f"{name} was {before}, is {after}")
        if name.startswith("linked") and ctx.path("other-" + name).read_bytes() != got:
            raise Failure(f"{shlex.join(command)}: other-{name}, a hard link, kept the old bytes")
    expect_no_scratch_files(ctx)


@case("faults", posix_only=True)
def a_sticky_folder_and_a_shared_group(ctx):
    # A user who may write another user's file, in a folder where only the
    # owner may replace it (1777), or through a group: the file is written
    # in place and stays the owner's.
    nobody = pwd.getpwnam("nobody")
    shared_group = 4242
    polyxy, xyt2svg = programs_run_as(ctx, 1001, 1001, groups=(shared_group,))
    rows = [("sticky", 0o1777, "theirs", 0o666, nobody.pw_gid),
            ("shared", 0o777, "group", 0o664, shared_group)]
    for folder_name, folder_mode, stem, mode, group in rows:
        folder = ctx.path(folder_name)
        folder.mkdir()
        folder.chmod(folder_mode)
        (folder / "house.plt").write_bytes(HOUSE)
        (folder / "v.xyt").write_bytes(DRAWN)
        names = [stem + ".xyt"] + ([stem + ".svg"] if xyt2svg is not None else [])
        for name in names:
            (folder / name).write_bytes(b"previous")
            os.chown(folder / name, nobody.pw_uid, group)
            (folder / name).chmod(mode)
            before = os.stat(folder / name)
            command = (polyxy + ["house.plt", name] if name.endswith(".xyt")
                       else xyt2svg + ["v.xyt", name])
            expect_run(folder, command, 1 if name.endswith(".xyt") else 0, b"")
            after = os.stat(folder / name)
            what = f"{shlex.join(command)} in a folder of mode {oct(folder_mode)}"
            if (after.st_uid, after.st_gid, after.st_mode) != (before.st_uid, before.st_gid,
                                                              before.st_mode):
                raise Failure(f"{what}: {name} was {before}, is {after}")
            if name.endswith(".xyt") and (folder / name).read_bytes() != HOUSE_DRAWN:
                raise Failure(f"{what}: {name} not replaced")
            if name.endswith(".svg") and len(polylines(folder / name)) != 1:
                raise Failure(f"{what}: {name} not drawn")
        expect_no_scratch_files(ctx, folder)


@case("faults", posix_only=True)
def a_failed_final_copy_keeps_the_new_file(ctx):
    # A small file system, of room for the new file and not for its copy: the
    # output has a second link, so that the new file is copied into it.
    needs_root("mount a small file system")
    full = ctx.path("full")
    full.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(full)],
                             capture_output=True)
    if mounted.returncode != 0:
        raise Skipped(f"no tmpfs could be mounted: {mounted.stderr!r}")
    drawing, drawn = many_strokes(15000)
    ctx.write("big.plt", drawing)
    ctx.write("v.xyt", b"".join(f"{i} {i % 100}\n".encode() for i in range(20000)))
    rows = [
        # (the output, what runs, the messages with the kept file's name, and
        # whether that file is whole)
        ("big.xyt", ctx.prefix + ["big.plt", "full/big.xyt"],
         rb"Trouble in get_char closing xytabfile file\n"
         rb"The vertex file is kept as (full/big\.xyt\.[0-9]+-0\.tmp)\.\n",
         lambda kept: kept.read_bytes() == drawn),
    ]
    if ctx.xyt2svg is not None:
        rows.append(("v.svg", ctx.xyt2svg + ["v.xyt", "full/v.svg"],
                     rb"xyt2svg: cannot write full/v\.svg: No space left on device\n"
                     rb"xyt2svg: the picture is kept as (full/v\.svg\.[0-9]+-0\.tmp)\n",
                     lambda kept: len(polylines(kept)) == 1))
    try:
        for name, command, expected, whole in rows:
            for left in os.listdir(full):
                (full / left).unlink()
            (full / name).write_bytes(b"previous")
            os.link(full / name, full / "other")
            status, messages = run_in(ctx.folder, command)
            kept = re.fullmatch(expected, messages)
            if status != 1 or not kept or not whole(ctx.path(kept.group(1).decode())):
                raise Failure(f"{shlex.join(command)}: status {status}, messages {messages!r}")
            # Cut where the disk was full, through both its names.
            cut = (full / name).read_bytes()
            if (not ctx.path(kept.group(1).decode()).read_bytes().startswith(cut)
                    or (full / "other").read_bytes() != cut):
                raise Failure(f"{shlex.join(command)}: full/{name} is not the kept file's start")
    finally:
        subprocess.run(["umount", str(full)], check=True)


class OpenStops:
    """Holds every opening of a file in `folder`, by any program, until
    `stop(path, pid)` has returned: fanotify's permission events (Linux, as
    root). A run is so stopped at a chosen moment, every time."""
    FAN_CLOEXEC, FAN_NONBLOCK, FAN_CLASS_CONTENT = 0x1, 0x2, 0x4
    FAN_MARK_ADD, FAN_OPEN_PERM, FAN_EVENT_ON_CHILD, FAN_ALLOW = 0x1, 0x10000, 0x08000000, 0x1
    EVENT = struct.Struct("IBBHQii")

    def __init__(self, folder, stop):
        needs_root("hold a program's opening of a file")
        libc = ctypes.CDLL(None, use_errno=True)
        libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64,
                                       ctypes.c_int, ctypes.c_char_p]
        self.fd = libc.fanotify_init(self.FAN_CLASS_CONTENT | self.FAN_CLOEXEC | self.FAN_NONBLOCK,
                                     os.O_RDONLY)
        if self.fd < 0:
            raise Skipped(f"no fanotify: {os.strerror(ctypes.get_errno())}")
        if libc.fanotify_mark(self.fd, self.FAN_MARK_ADD,
                              self.FAN_OPEN_PERM | self.FAN_EVENT_ON_CHILD, -100,
                              os.fsencode(folder)) != 0:
            os.close(self.fd)
            raise Skipped(f"no fanotify mark: {os.strerror(ctypes.get_errno())}")
        self.stop = stop
        self.running = True
        self.thread = threading.Thread(target=self.answer, daemon=True)
        self.thread.start()

    def answer(self):
        while self.running:
            if not select.select([self.fd], [], [], 0.05)[0]:
                continue
            data = os.read(self.fd, 4096)
            offset = 0
            while offset < len(data):
                length, _, _, _, _, fd, pid = self.EVENT.unpack_from(data, offset)
                offset += length
                try:
                    self.stop(os.readlink(f"/proc/self/fd/{fd}"), pid)
                finally:
                    os.write(self.fd, struct.pack("iI", fd, self.FAN_ALLOW))
                    os.close(fd)

    def close(self):
        self.running = False
        self.thread.join()
        os.close(self.fd)


def signal_at_an_opening(ctx, command, stdin, chosen):
    """Runs `command` in the folder and sends it SIGTERM while it is stopped
    in the opening that `chosen(path, names opened before)` picks; returns
    its status and messages. The signal comes while the program waits in the
    system, so that what it holds off then is tested every run."""
    opened = []
    started = []

    def stop(path, pid):
        if started and pid == started[0].pid:
            if chosen(path, opened) and not opened.count("signalled"):
                started[0].send_signal(signal.SIGTERM)
                opened.append("signalled")
            opened.append(path)

    stops = OpenStops(ctx.folder, stop)
    try:
        run = subprocess.Popen(command, cwd=ctx.folder, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=at_defaults)
        started.append(run)
        _, messages = run.communicate(stdin, timeout=60)
    finally:
        stops.close()
    if "signalled" not in opened:
        raise Failure(f"{shlex.join(command)}: the chosen opening never came; opened {opened}")
    return run.returncode, BANNER.sub(b"", messages, count=1)


@case("faults", posix_only=True, node=False)
def no_signal_cuts_in_where_they_are_held(ctx):
    # The scratch copy of the standard input, between its making and its
    # unlinking: an interruption there would leave it.
    if ctx.xyt2svg is not None:
        ctx.write("v.svg", b"previous picture")
        before = listing(ctx.folder)
        status, messages = signal_at_an_opening(
            ctx, ctx.xyt2svg + ["-", "v.svg"], DRAWN,
            lambda path, opened: path.endswith(".tmp") and any(p.endswith(".tmp") for p in opened))
        if status != -signal.SIGTERM or messages:
            raise Failure(f"xyt2svg - v.svg, SIGTERM as its scratch file is made: status {status}, "
                          f"messages {messages!r}")
        expect_listing("xyt2svg - v.svg, SIGTERM as its scratch file is made", before, ctx.folder)
    # The copy into an output with a second link: the signal at its start is
    # taken once it is whole.
    ctx.write("house.plt", HOUSE)
    rows = [("out.xyt", ctx.prefix + ["house.plt", "out.xyt"], b"")]
    if ctx.xyt2svg is not None:
        ctx.write("v.xyt", DRAWN)
        rows.append(("v.svg", ctx.xyt2svg + ["v.xyt", "v.svg"], b""))
    for name, command, stdin in rows:
        ctx.write(name, b"previous")
        ctx.path("other").unlink(missing_ok=True)
        os.link(ctx.path(name), ctx.path("other"))
        target = str(ctx.path(name))
        status, messages = signal_at_an_opening(
            ctx, command, stdin,
            lambda path, opened: path == target and any(p.endswith(".tmp") for p in opened))
        if (status != -signal.SIGTERM or messages
                or not new_through_both_names(ctx.path(name), ctx.path("other"), HOUSE_DRAWN)):
            raise Failure(f"{shlex.join(command)}, SIGTERM as the copy into {name} begins: status "
                          f"{status}, messages {messages!r}, {name} holds "
                          f"{ctx.path(name).read_bytes()[:100]!r}")
        expect_no_scratch_files(ctx)


@case("faults", posix_only=True)
def links_lead_to_the_file_they_name(ctx):
    ctx.write("drawing.plt", DRAWING)
    # Each link read from its own folder: sub/middle.xyt's real.xyt is sub's.
    ctx.write("sub/real.xyt", b"previous").chmod(0o600)
    ctx.write("real.xyt", b"unrelated")
    os.symlink("real.xyt", ctx.path("sub/middle.xyt"))
    os.symlink("sub/middle.xyt", ctx.path("link.xyt"))
    # A link to nowhere is written through: the file it names is made.
    os.symlink("nowhere.xyt", ctx.path("dangling.xyt"))
    for link in ("link.xyt", "dangling.xyt"):
        ctx.expect(["drawing.plt", link], 1)
    expect_file(ctx, "sub/real.xyt", DRAWN)
    expect_file(ctx, "nowhere.xyt", DRAWN)
    expect_file(ctx, "real.xyt", b"unrelated")
    mode = stat.S_IMODE(os.stat(ctx.path("sub/real.xyt")).st_mode)
    links = [os.readlink(ctx.path(n)) for n in ("link.xyt", "sub/middle.xyt", "dangling.xyt")]
    if mode != 0o600 or links != ["sub/middle.xyt", "real.xyt", "nowhere.xyt"]:
        raise Failure(f"through links: sub/real.xyt of mode {oct(mode)}, the links {links}")
    expect_only(ctx, "drawing.plt", "sub", "real.xyt", "link.xyt", "dangling.xyt", "nowhere.xyt")
    expect_no_scratch_files(ctx)
    if ctx.xyt2svg is None:
        return
    # A picture named by a link to the vertex file is the vertex file, told
    # as such even where the user may not write it.
    nobody = pwd.getpwnam("nobody")
    _, xyt2svg = (programs_run_as(ctx, nobody.pw_uid, nobody.pw_gid) if os.geteuid() == 0
                  else (None, ctx.xyt2svg))
    ctx.write("v.xyt", DRAWN).chmod(0o444)
    os.symlink("v.xyt", ctx.path("v-link.svg"))
    expect_run(ctx.folder, xyt2svg + ["v.xyt", "v-link.svg"], 1,
               b"xyt2svg: output file v-link.svg is the input file\n")
    expect_file(ctx, "v.xyt", DRAWN)


@case("faults", posix_only=True, node=False)
def a_new_file_that_cannot_become_the_output_is_removed_and_said(ctx):
    # The output turned into a folder while the run converts: the rename at
    # the end fails.
    os.mkfifo(ctx.path("in.plt"))
    drawing, _ = many_strokes(1000)
    rows = [(ctx.prefix + ["in.plt", "out.xyt"], "out.xyt", True,
             b"Trouble in get_char closing xytabfile file\n")]
    if ctx.xyt2svg is not None:
        rows.append((ctx.xyt2svg + ["-", "v.svg"], "v.svg", False,
                     b"xyt2svg: cannot write v.svg: Is a directory\n"))
    for command, name, by_name, expected in rows:
        ctx.write(name, b"previous")
        run = subprocess.Popen(command, cwd=ctx.folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, preexec_fn=at_defaults,
                               stdin=subprocess.DEVNULL if by_name else subprocess.PIPE)
        pipe = open(ctx.path("in.plt"), "wb") if by_name else run.stdin
        pipe.write(drawing if by_name else DRAWN)
        pipe.flush()
        wait_while_running(run, lambda: list(ctx.folder.glob("*.tmp")),
                           f"{shlex.join(command)} made no new file")
        ctx.path(name).unlink()
        ctx.write(name + "/inside", b"")
        pipe.close()
        status = run.wait(timeout=60)
        messages = BANNER.sub(b"", run.stderr.read(), count=1)
        run.stderr.close()
        if status != 1 or messages != expected:
            raise Failure(f"{shlex.join(command)}, its output made a folder: status {status}, "
                          f"messages {messages!r}")
        expect_no_scratch_files(ctx)


# --- Real drawings ---

@case("corpus")
def corpus_converts_without_crash_or_hang(ctx):
    if ctx.corpus is None:
        raise Skipped("corpus folder not found")
    known = re.compile(rb"(Can't get numeric argument\n|String buffer space exceeded\n|"
                       rb"Input file [^\n]* is not HPGL\.\n)*\Z")
    for drawing in sorted(ctx.corpus.iterdir()):
        if drawing.name == "SOURCES.md":
            continue
        shutil.copyfile(drawing, ctx.path("in.plt"))
        status, messages, _ = ctx.run("in.plt", "out.xyt", timeout=60)
        output = ctx.path("out.xyt").read_bytes()
        bad = VERTEX_LINE.sub(b"", output)
        if status != 1 or bad or not known.match(messages):
            raise Failure(f"{drawing.name}: status {status}, messages {messages[:200]!r}, "
                          f"lines that are neither vertex nor break: {bad[:200]!r}")
        if ctx.reference:
            # Another build of polyxy (the native one, for a Windows build)
            # must write the same bytes and say the same.
            done = subprocess.run(ctx.reference + ["in.plt", "same.xyt"], cwd=ctx.folder,
                                  capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
            if (done.returncode, BANNER.sub(b"", done.stderr, count=1)) != (status, messages) \
                    or ctx.path("same.xyt").read_bytes() != output:
                raise Failure(f"{drawing.name}: the reference build converts it otherwise")
            difference = picture_difference(ctx, "out.xyt")
            if difference:
                raise Failure(f"{drawing.name}: the reference xyt2svg draws it otherwise: {difference}")
        if ctx.xyt2svg:
            drawn = output.replace(BREAK, b"") != b""
            draw(ctx, "out.xyt", "out.svg", message=b"" if drawn else
                 b"xyt2svg: out.xyt: no vertex to draw; the picture is blank\n")
            strokes = output.count(BREAK) + (0 if output.endswith(BREAK) else 1)
            if output and len(polylines(ctx.path("out.svg"))) != strokes:
                raise Failure(f"{drawing.name}: the picture does not have {strokes} strokes")


# --- The same bytes as another build ---

# Two drawings of each style: one block end or more falls in each, at
# different places.
GENERATED = [("256K", "1"), ("256K", "2")]


def picture_difference(ctx, vertex_name):
    """How the picture of `vertex_name` by the xyt2svg under test differs
    from the one by --xyt2svg-reference, or None when they are alike or there
    is no reference."""
    if ctx.xyt2svg is None or ctx.xyt2svg_reference is None:
        return None
    runs = []
    for command, picture in ((ctx.xyt2svg, "drawn.svg"), (ctx.xyt2svg_reference, "same.svg")):
        ctx.path(picture).unlink(missing_ok=True)
        done = subprocess.run(command + [vertex_name, picture], cwd=ctx.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        runs.append((done.returncode, done.stderr,
                     ctx.path(picture).read_bytes() if ctx.path(picture).exists() else None))
    if runs[0] == runs[1]:
        return None
    (status, messages, svg), (same_status, same_messages, same_svg) = runs
    return (f"xyt2svg: status {status}, messages {messages[:200]!r}, {len(svg or b'')} bytes; "
            f"the reference status {same_status}, messages {same_messages[:200]!r}, "
            f"{len(same_svg or b'')} bytes" + ("" if svg is None or same_svg is None else
                                               ", " + first_difference(svg, same_svg)))


def first_difference(got, expected):
    """Where two vertex files first differ, by line."""
    got_lines, expected_lines = got.splitlines(), expected.splitlines()
    for number, (ours, theirs) in enumerate(zip(got_lines, expected_lines), 1):
        if ours != theirs:
            return f"line {number}: {ours[:80]!r}, the reference {theirs[:80]!r}"
    return f"{len(got_lines)} lines, the reference {len(expected_lines)}"


def generated(ctx, words):
    """What generate_drawing writes for `words`. Under a runner a failed run
    is tried once more: Wine was seen to fail a program's write to a pipe
    now and then (generate_drawing then ends with status 1), and here the
    drawing is the input, not what is tested."""
    done = subprocess.run(ctx.generator + words, capture_output=True, timeout=60)
    if done.returncode != 0 and ctx.emulated:
        done = subprocess.run(ctx.generator + words, capture_output=True, timeout=60)
    done.check_returncode()
    return done.stdout


@case("reference")
def every_drawing_converts_as_the_reference_does(ctx):
    # Status, the whole error stream and the vertex file's bytes.
    if ctx.reference is None or ctx.generator is None:
        raise Skipped("needs a reference build (--reference) and a generator (--generator)")
    drawings = sorted(FIXTURES.glob("*.plt")) + [EXAMPLES / "house.plt"]
    drawings += sorted(p for p in REGRESSIONS.iterdir() if p.suffix != ".md")
    drawings = [(p.name, p.read_bytes()) for p in drawings]
    styles = generated(ctx, ["--list-styles"]).split()
    for style in styles:
        for size, seed in GENERATED:
            drawings.append((f"{style.decode()}-{size}-{seed}.plt",
                             generated(ctx, ["--style", style, size, seed])))
    differ = []
    for name, data in drawings:
        ctx.write("in.plt", data)
        for stale in ("out.xyt", "same.xyt"):
            ctx.path(stale).unlink(missing_ok=True)
        got = subprocess.run(ctx.prefix + ["in.plt", "out.xyt"], cwd=ctx.folder,
                             capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        expected = subprocess.run(ctx.reference + ["in.plt", "same.xyt"], cwd=ctx.folder,
                                  capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        output, same = (ctx.path(n).read_bytes() if ctx.path(n).exists() else None
                        for n in ("out.xyt", "same.xyt"))
        if got.returncode != expected.returncode:
            differ.append(f"{name}: status {got.returncode}, the reference {expected.returncode}")
        if got.stderr != expected.stderr:
            differ.append(f"{name}: messages {got.stderr[:200]!r}, "
                          f"the reference {expected.stderr[:200]!r}")
        if output != same:
            differ.append(f"{name}: vertex file " + (
                first_difference(output, same) if None not in (output, same)
                else f"written: {output is not None}, by the reference: {same is not None}"))
        elif output is not None and (difference := picture_difference(ctx, "out.xyt")):
            differ.append(f"{name}: {difference}")
    if differ:
        raise Failure(f"{len(differ)} differences from {shlex.join(ctx.reference)} in "
                      f"{len(drawings)} drawings (STYLE-SIZE-SEED.plt is written by "
                      f"generate_drawing --style STYLE SIZE SEED):\n" + "\n".join(differ[:20]))
    print(f"  {len(drawings)} drawings, each the same as the reference's")


# --- xyt2svg ---

XYT2SVG_USAGE = b"Usage: xyt2svg vertexfile [svgfile] [-s size] [-w width] [-c colour]\n"
BAD_LINE = 'expected two numbers "x y"'
SVG = "{http://www.w3.org/2000/svg}"


def draw(ctx, *words, status=0, message=b"", data=None, stdin=subprocess.DEVNULL,
         stdout=subprocess.PIPE, env=None, preexec_fn=None):
    """Runs xyt2svg, with `data` or `stdin` as its standard input; checks its
    status and its messages, bytes or a pattern, and returns what it wrote to
    its standard output."""
    streams = {"input": data} if data is not None else {"stdin": stdin}

    def run():
        return subprocess.run(ctx.xyt2svg + list(words), cwd=ctx.folder, stdout=stdout,
                              stderr=subprocess.PIPE, timeout=60, env=env,
                              preexec_fn=preexec_fn, **streams)

    done = run()
    if lost_under_wine(ctx, done):
        if hasattr(stdin, "seek"):
            stdin.seek(0)  # the first run read it to its end
        done = run()
    # Its messages are text: a Windows build ends them in CR LF.
    got = done.stderr.replace(b"\r\n", b"\n")
    if done.returncode != status or not (message.fullmatch(got) if isinstance(message, re.Pattern)
                                         else got == message):
        raise Failure(f"xyt2svg {shlex.join(words)}: status {done.returncode}, expected "
                      f"{status}; messages {done.stderr!r}, expected {message!r}")
    return done.stdout


def svg_root(picture):
    """The root element of a well-formed SVG file, or of its bytes."""
    if isinstance(picture, bytes):
        root = ElementTree.fromstring(picture)
    else:
        root = ElementTree.parse(picture).getroot()
    if root.tag != SVG + "svg":
        raise Failure(f"the root element is {root.tag}")
    return root


def polylines(picture):
    """The points of each polyline of an SVG file or its bytes, as (x, y) pairs."""
    return [[tuple(float(n) for n in p.split(",")) for p in line.get("points").split()]
            for line in svg_root(picture).iter(SVG + "polyline")]


def expect_no_scratch_files(ctx, *folders):
    left = [p.name for folder in folders or (ctx.folder,) for p in Path(folder).rglob("*")
            if p.name.endswith(".tmp")]
    if left:
        raise Failure(f"scratch files left behind: {left}")


@case("xyt2svg")
def polyxy_vertex_files_draw_as_before(ctx):
    # Pictures made by the xyt2svg that read polyxy's lines alone: the same
    # bytes still, views in whole units included.
    tiny = (b"0 0\r\n10 0\r\n10 10\r\n0 10\r\n0 0\r\n",
            b'<?xml version="1.0" encoding="UTF-8"?>\n'
            b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1 -11 12 12" width="800" '
            b'height="800">\n<g fill="none" stroke="black" stroke-width="0.0225" '
            b'stroke-linecap="round" stroke-linejoin="round">\n'
            b'<polyline points="0,0 10,0 10,-10 0,-10 0,0"/>\n</g>\n</svg>\n')
    rows = [
        ("house", (EXAMPLES / "house.xyt").read_bytes(), (EXAMPLES / "house.svg").read_bytes()),
        ("features", (FIXTURES / "features.xyt").read_bytes(),
         (FIXTURES / "features.svg").read_bytes()),
        ("tiny", *tiny),
    ]
    for name, data, picture in rows:
        ctx.write(name + ".xyt", data)
        draw(ctx, name + ".xyt")
        expect_file(ctx, name + ".svg", picture, inputs=[(name + ".xyt", data)])
    if len(polylines(ctx.path("house.svg"))) != 5:
        raise Failure("the house should have 5 strokes")


@case("xyt2svg")
def strokes_with_the_y_axis_up_in_a_fitted_box(ctx):
    ctx.write("v.xyt", b"0 0\r\n1000 0\r\n1000 500\r\n1e307 1e307\r\n"
                       b"-200 300\n1e307 1e307\n1e307 1e307\n7 8\r\n")
    draw(ctx, "v.xyt", "picture.svg")
    lines = polylines(ctx.path("picture.svg"))
    expected = [[(0, 0), (1000, 0), (1000, -500)], [(-200, -300), (-200, -300)], [(7, -8), (7, -8)]]
    if lines != expected:
        raise Failure(f"polylines {lines}, expected {expected}")
    root = svg_root(ctx.path("picture.svg"))
    left, top, width, height = (int(n) for n in root.get("viewBox").split())
    if not (left < -200 and top < -500 and left + width > 1000 and top + height > 0):
        raise Failure(f"viewBox {root.get('viewBox')} does not hold the drawing")
    if width > 1200 + 200 or height > 500 + 200:
        raise Failure(f"viewBox {root.get('viewBox')} is not fitted to the drawing")


@case("xyt2svg")
def tables_written_by_other_tools(ctx):
    rows = [
        # (what the file shows, vertex file, its strokes as drawn: y negated)
        ("tabs, LF", b"0\t0\n10\t20\n", [[(0, 0), (10, -20)]]),
        ("runs of blanks", b"  0   0 \r\n\t10 \t 20  \v\f\r\n", [[(0, 0), (10, -20)]]),
        ("blank lines, even within a stroke", b"\n0 0\n\n \t\r\n10 20\n\n",
         [[(0, 0), (10, -20)]]),
        ("no line end at the end", b"0 0\r\n10 20", [[(0, 0), (10, -20)]]),
        ("10.0, +5, -0", b"10.0 +5\n-3.50 -0\n", [[(10, -5), (-3.5, 0)]]),
        ("breaks as 1E307 and 1e+307", b"0 0\n1 1\n1E307 1E307\n2 2\n1e+307 1e+307\n4 4\n",
         [[(0, 0), (1, -1)], [(2, -2), (2, -2)], [(4, -4), (4, -4)]]),
        ("numpy.savetxt", b"1.000000000000000000e+01 2.500000000000000000e-01\n"
                          b"-1.000000000000000000e+01 -2.500000000000000000e-01\n",
         [[(10, -0.25), (-10, 0.25)]]),
        ("hexadecimal, as strtod reads it", b"0x10 0x1p4\n-0x8 0X0\n", [[(16, -16), (-8, 0)]]),
        ("1e300 is a coordinate; one value beyond it is a break",
         b"1e300 -1e300\n0 0\n1.000001e300 0\n2 2\n3 3\n0 -1.000001e300\n4 4\n-1e300 1e300\n",
         [[(1e300, 1e300), (0, 0)], [(2, -2), (3, -3)], [(4, -4), (-1e300, -1e300)]]),
        ("infinities and NaN are breaks", b"0 0\n1 1\ninf -INF\n2 2\n3 3\nnan 5\n4 4\n",
         [[(0, 0), (1, -1)], [(2, -2), (3, -3)], [(4, -4), (4, -4)]]),
        ("numpy.savetxt's header and footer", b"# x y\n0 0\n1 1\n1e307 1e307\n2 2\n# end\n",
         [[(0, 0), (1, -1)], [(2, -2), (2, -2)]]),
        ("comment lines within a stroke", b"0 0\n  # a note, 5 6\r\n\t#\n1 1\n",
         [[(0, 0), (1, -1)]]),
        ("numpy.savetxt with delimiter=','",
         b"1.000000000000000000e+01,2.500000000000000000e-01\n"
         b"1.000000000000000000e+307,1.000000000000000000e+307\n0,0\n",
         [[(10, -0.25), (10, -0.25)], [(0, 0), (0, 0)]]),
        ("a spreadsheet's CSV: a byte-order mark, commas, CR LF",
         b"\xef\xbb\xbf# x,y\r\n0,0\r\n10 , 20\r\n-5.5, 3\r\n",
         [[(0, 0), (10, -20), (-5.5, -3)]]),
        ("a spreadsheet's CSV export with its heading", b"x,y\r\n0,0\r\n10,20\r\n",
         [[(0, 0), (10, -20)]]),
    ]
    for what, data, expected in rows:
        ctx.write("t.xyt", data)
        draw(ctx, "t.xyt")
        lines = polylines(ctx.path("t.svg"))
        if lines != expected:
            raise Failure(describe(ctx.last_command, [("t.xyt", data)],
                                   [f"{what}: polylines {lines}, expected {expected}"]))
        left, top, width, height = (float(n) for n in
                                    svg_root(ctx.path("t.svg")).get("viewBox").split())
        outside = [p for line in lines for p in line
                   if not (left < p[0] < left + width and top < p[1] < top + height)]
        if outside:
            raise Failure(f"{what}: {outside} outside the view {left} {top} {width} {height}")


@case("xyt2svg")
def a_file_without_vertices_is_a_blank_picture_and_said_so(ctx):
    for data in (b"", b"\r\n \n\t\n", b"1e307 1e307\r\n1e307 1e307\r\n"):
        ctx.write("empty.xyt", data)
        draw(ctx, "empty.xyt",
             message=b"xyt2svg: empty.xyt: no vertex to draw; the picture is blank\n")
        if polylines(ctx.path("empty.svg")) != []:
            raise Failure(f"{data!r} should draw nothing")


@case("xyt2svg")
def bad_lines_are_reported_and_the_previous_picture_stays(ctx):
    rows = [
        # (vertex file, the bad line)
        (b"1 2\r\nfoo\r\n", 2),
        (b"1 2\n3\n", 2),
        (b"1 2\n3 4 5\n", 2),
        (b"1 2\n\n3,,4\n", 3),
        (b"1 2\n3 4 # a note\n", 2),
        (b"x,y\nx,y\n1,2\n", 2),
        (b"x 5\n1 2\n", 1),
        (b"1 2\n\xef\xbb\xbf3 4\n", 2),
        (b"1 2\n3 4x\n", 2),
        (b"1 2\n1e 2\n", 2),
        (b"1 2\n+-1 2\n", 2),
        (b"1 2\n1\x002 3\n", 2),
        (b"1 2\n3 4\n5", 3),
        # A CR alone ends no line: four numbers on the first.
        (b"1 2\r3 4\r", 1),
    ]
    for data, line in rows:
        ctx.write("bad.xyt", data)
        ctx.write("bad.svg", b"previous picture")
        draw(ctx, "bad.xyt", status=1, message=f"xyt2svg: bad.xyt:{line}: {BAD_LINE}\n".encode())
        expect_file(ctx, "bad.svg", b"previous picture", inputs=[("bad.xyt", data)])
        draw(ctx, "bad.xyt", "new.svg", status=1,
             message=f"xyt2svg: bad.xyt:{line}: {BAD_LINE}\n".encode())
        expect_absent(ctx, "new.svg")
    # Each with the system's reason: a folder is opened and cannot be read on
    # POSIX systems, and cannot be opened on Windows.
    draw(ctx, "missing.xyt", status=1,
         message=b"xyt2svg: cannot read missing.xyt: No such file or directory\n")
    ctx.path("folder.xyt").mkdir()
    reason = b"Permission denied" if ctx.windows else b"Is a directory"
    draw(ctx, "folder.xyt", status=1, message=b"xyt2svg: cannot read folder.xyt: " + reason + b"\n")
    expect_absent(ctx, "missing.svg", "folder.svg")
    expect_no_scratch_files(ctx)


@case("xyt2svg")
def an_output_that_is_the_input_is_refused(ctx):
    rows = [(["a.xyt", "a.xyt"], "a.xyt", "a.xyt")]
    if not ctx.windows:
        os.link(ctx.write("hard.xyt", DRAWN), ctx.path("hard-link.svg"))
        os.symlink("soft.xyt", ctx.path("soft-link.svg"))
        os.symlink("soft-link.svg", ctx.path("link-to-link.svg"))
        rows += [(["hard.xyt", "hard-link.svg"], "hard.xyt", "hard-link.svg"),
                 (["soft.xyt", "soft-link.svg"], "soft.xyt", "soft-link.svg"),
                 (["soft.xyt", "link-to-link.svg"], "soft.xyt", "link-to-link.svg")]
    for words, source, target in rows:
        ctx.write(source, DRAWN)
        draw(ctx, *words, status=1,
             message=f"xyt2svg: output file {target} is the input file\n".encode())
        expect_file(ctx, source, DRAWN)
    # The same file as the standard input, and as the standard output: opened
    # to append, so that the input is still whole when the program starts.
    # (Wine cannot tell which file a standard stream it was given is, nor can
    # a program under node.)
    if not ctx.windows and not ctx.node:
        with open(ctx.path("a.xyt"), "rb") as stream:
            draw(ctx, "-", "a.xyt", stdin=stream, status=1,
                 message=b"xyt2svg: output file a.xyt is the input file\n")
        with open(ctx.path("a.xyt"), "ab") as stream:
            draw(ctx, "a.xyt", "-", stdout=stream, status=1,
                 message=b"xyt2svg: output file - is the input file\n")
        expect_file(ctx, "a.xyt", DRAWN)
    expect_no_scratch_files(ctx)


@case("xyt2svg")
def a_dash_reads_standard_input_and_writes_standard_output(ctx):
    # Thousands of strokes, so that the copy of the standard input and the
    # picture each cross many blocks.
    data = b"".join(f"{i} {-i}\r\n{i + 1} {i * 7 % 1000}\r\n1e307 1e307\r\n".encode()
                    for i in range(20000))
    ctx.write("v.xyt", data)
    draw(ctx, "v.xyt", "by-name.svg")
    picture = ctx.path("by-name.svg").read_bytes()
    if len(polylines(picture)) != 20000:
        raise Failure("by-name.svg does not hold the 20000 strokes")
    scratch = ctx.path("scratch")
    scratch.mkdir()
    env = dict(os.environ, TMPDIR=str(scratch))
    with open(ctx.path("v.xyt"), "rb") as stream:
        if draw(ctx, "-", stdin=stream, env=env) != picture:
            raise Failure("xyt2svg - < v.xyt differs from xyt2svg v.xyt")
    if draw(ctx, "-", "-", data=data, env=env) != picture:
        raise Failure("xyt2svg - - from a pipe differs from xyt2svg v.xyt")
    if draw(ctx, "v.xyt", "-", env=env) != picture:
        raise Failure("xyt2svg v.xyt - differs from xyt2svg v.xyt")
    if draw(ctx, "-", "out.svg", data=data, env=env) != b"":
        raise Failure("xyt2svg - out.svg wrote to the standard output")
    expect_file(ctx, "out.svg", picture)
    # A bad line from a pipe writes nothing at all.
    if draw(ctx, "-", data=data + b"x\n", env=env, status=1,
            message=f"xyt2svg: -:60001: {BAD_LINE}\n".encode()) != b"":
        raise Failure("a bad vertex file from a pipe wrote to the standard output")
    expect_no_scratch_files(ctx, ctx.folder)


# Under node, a named pipe cannot be read as a file.
@case("xyt2svg", posix_only=True, node=False)
def pipes_by_name_are_read_once_and_written_in_place(ctx):
    data = (EXAMPLES / "house.xyt").read_bytes()
    picture = (EXAMPLES / "house.svg").read_bytes()
    got = []

    def feed():
        with open(ctx.path("in.xyt"), "wb") as pipe:
            pipe.write(data)

    def take():
        with open(ctx.path("out.svg"), "rb") as pipe:
            got.append(pipe.read())

    os.mkfifo(ctx.path("in.xyt"))
    os.mkfifo(ctx.path("out.svg"))
    threads = [threading.Thread(target=feed), threading.Thread(target=take)]
    for thread in threads:
        thread.start()
    draw(ctx, "in.xyt", "out.svg")
    for thread in threads:
        thread.join(timeout=60)
    if got != [picture] or not stat.S_ISFIFO(os.stat(ctx.path("out.svg")).st_mode):
        raise Failure(f"through pipes by name: {got[:1]!r}, expected the house")
    expect_no_scratch_files(ctx)


@case("xyt2svg", windows_only=True)
def the_null_device_is_written_in_place(ctx):
    ctx.write("v.xyt", DRAWN)
    draw(ctx, "v.xyt", "NUL")
    expect_no_scratch_files(ctx)


@case("xyt2svg", posix_only=True)
def a_failed_write_leaves_the_previous_picture(ctx):
    # A limit on the size of a file makes every write past it fail, as a full
    # disk does; the first 100000 bytes of the picture or of the copy of the
    # standard input are written, the rest is not.
    data = b"".join(f"{i} {i % 100}\n".encode() for i in range(40000))
    ctx.write("v.xyt", data)

    def limit_file_size():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))

    for words, streams in ((["v.xyt"], {}), (["-", "v.svg"], {"data": data})):
        ctx.write("v.svg", b"previous picture")
        draw(ctx, *words, status=1, message=b"xyt2svg: cannot write v.svg: File too large\n",
             preexec_fn=limit_file_size, **streams)
        expect_file(ctx, "v.svg", b"previous picture")
    ctx.path("folder.svg").mkdir()
    draw(ctx, "v.xyt", "folder.svg", status=1,
         message=b"xyt2svg: cannot write folder.svg: Is a directory\n")
    draw(ctx, "v.xyt", "nowhere/v.svg", status=1,
         message=b"xyt2svg: cannot write nowhere/v.svg: No such file or directory\n")
    expect_no_scratch_files(ctx)


@case("xyt2svg", posix_only=True)
def a_link_to_a_picture_stays_a_link(ctx):
    ctx.write("pictures/v.svg", b"previous picture")
    os.symlink("pictures/v.svg", ctx.path("v.svg"))
    ctx.write("v.xyt", DRAWN)
    draw(ctx, "v.xyt")
    if not ctx.path("v.svg").is_symlink() or len(polylines(ctx.path("pictures/v.svg"))) != 1:
        raise Failure("the link v.svg was replaced, or the picture it leads to was not")
    expect_no_scratch_files(ctx)


INTERRUPTIONS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def start_drawing_from_a_pipe(ctx, *words, ignored=()):
    """Starts xyt2svg on a vertex file that comes through a pipe held open,
    with the interruptions at their defaults but `ignored`; returns once its
    new picture is made, while it waits for the rest of the vertex file."""
    def dispositions():
        for number in INTERRUPTIONS:
            signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)

    run = subprocess.Popen(ctx.xyt2svg + list(words), cwd=ctx.folder, stdin=subprocess.PIPE,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           preexec_fn=dispositions)
    run.stdin.write(b"0 0\n10 10\n")
    run.stdin.flush()
    wait_while_running(run, lambda: list(ctx.folder.glob("*.svg.*.tmp")),
                       f"xyt2svg {shlex.join(words)} made no new picture while reading")
    return run


@case("xyt2svg", posix_only=True, node=False)
def an_interrupted_run_removes_its_new_picture(ctx):
    for number in INTERRUPTIONS:
        ctx.write("v.svg", b"previous picture")
        run = start_drawing_from_a_pipe(ctx, "-", "v.svg")
        run.send_signal(number)
        # Whatever the run does once its input ends, the signal came first.
        _, messages = run.communicate(timeout=60)
        status = run.returncode
        # A shell gives the status 128 + the signal's number.
        if status != -number or messages:
            raise Failure(f"xyt2svg - v.svg ended by {number.name}: status {status}, "
                          f"expected {-number}; messages {messages!r}")
        expect_file(ctx, "v.svg", b"previous picture")
        expect_no_scratch_files(ctx)
    # A signal the moment the new picture is seen can come while the copy of
    # the standard input, made next beside it, still has its name.
    def defaults():
        signal.signal(signal.SIGTERM, signal.SIG_DFL)

    for _ in range(100):
        run = subprocess.Popen(ctx.xyt2svg + ["-", "v.svg"], cwd=ctx.folder,
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, preexec_fn=defaults)
        while not list(ctx.folder.glob("v.svg.*.tmp")) and run.poll() is None:
            pass
        run.send_signal(signal.SIGTERM)
        run.stdin.close()
        status = run.wait(timeout=60)
        if status != -signal.SIGTERM:
            raise Failure(f"xyt2svg - v.svg ended by SIGTERM at once: status {status}")
        expect_no_scratch_files(ctx)
    # An interruption ignored when the run begins (nohup) stays ignored. Under
    # qemu-user an ignored signal still fails the read it comes in, in any
    # program.
    if ctx.emulated:
        return
    run = start_drawing_from_a_pipe(ctx, "-", "v.svg", ignored=(signal.SIGHUP,))
    run.send_signal(signal.SIGHUP)
    _, messages = run.communicate(b"20 0\n", timeout=60)
    if run.returncode != 0 or messages or polylines(ctx.path("v.svg")) != [
            [(0, 0), (10, -10), (20, 0)]]:
        raise Failure(f"xyt2svg - v.svg with SIGHUP ignored: status {run.returncode}, "
                      f"messages {messages!r}")
    expect_no_scratch_files(ctx)


def draw_on_a_terminal(ctx, *words, delay, stdin=subprocess.DEVNULL):
    """Runs xyt2svg with its error stream on a pseudo-terminal, the progress
    line shown after `delay` seconds (None: as without the setting);
    returns its status and what it wrote to the terminal, in the terminal's
    line ends (CR LF)."""
    controller, terminal = pty.openpty()
    env = {name: value for name, value in os.environ.items() if name != "XYT2SVG_PROGRESS_DELAY"}
    if delay is not None:
        env["XYT2SVG_PROGRESS_DELAY"] = delay
    run = subprocess.Popen(ctx.xyt2svg + list(words), cwd=ctx.folder, stdin=stdin,
                           stdout=subprocess.DEVNULL, stderr=terminal, env=env)
    os.close(terminal)
    written = b""
    while True:
        try:
            chunk = os.read(controller, 65536)
        except OSError:  # EIO: the program has ended, and with it the terminal
            break
        if not chunk:
            break
        written += chunk
    os.close(controller)
    return run.wait(timeout=60), written


# Under node, the error stream is node's own, which the program never sees
# as a terminal.
@case("xyt2svg", posix_only=True, node=False)
def progress_is_shown_on_a_terminal_and_cleared(ctx):
    # Four blocks of 64 KiB and a bit; each reading hands over each block.
    data = b"".join(f"{i % 3000} {i * 7 % 2000}\r\n".encode() for i in range(28000))
    ctx.write("v.xyt", data)
    draw(ctx, "v.xyt", "quiet.svg")
    # Shown from the first block: a rising percentage, each line written
    # over the last from its start, then blanked, and the picture as ever.
    # The 281,360 bytes are read twice in blocks of 64 KiB, and the share
    # rises through both readings: 4 blocks and the rest of the first, then
    # the second's, all but its last, after which the line is cleared.
    status, written = draw_on_a_terminal(ctx, "v.xyt", "v.svg", delay="0")
    shown = re.fullmatch(rb"((?:\rxyt2svg: v\.xyt: [0-9]+%)+)\r( +)\r", written)
    percents = [int(p) for p in re.findall(rb"([0-9]+)%", shown.group(1))] if shown else []
    if (status != 0 or percents != [11, 23, 34, 46, 50, 61, 73, 84, 96]
            or len(shown.group(2)) != len(f"xyt2svg: v.xyt: {percents[-1]}%")
            or ctx.path("v.svg").read_bytes() != ctx.path("quiet.svg").read_bytes()):
        raise Failure(f"xyt2svg v.xyt v.svg on a terminal: status {status}, wrote {written!r}")
    # A failure's message comes after the line is cleared.
    ctx.write("bad.xyt", data + b"x\r\n")
    status, written = draw_on_a_terminal(ctx, "bad.xyt", delay="0")
    if status != 1 or not re.fullmatch(
            rb"(\rxyt2svg: bad\.xyt: [0-9]+%)+\r +\rxyt2svg: bad\.xyt:28001: "
            + re.escape(BAD_LINE.encode()) + rb"\r\n", written):
        raise Failure(f"xyt2svg bad.xyt on a terminal: status {status}, wrote {written!r}")
    # Nothing before the delay: a small file is drawn long before a second.
    # Nothing from a pipe, whose size is not known, nor off a terminal.
    ctx.write("small.xyt", DRAWN)
    with open(ctx.path("v.xyt"), "rb") as pipe_source:
        feeder = subprocess.Popen(["cat"], stdin=pipe_source, stdout=subprocess.PIPE)
        quiet = [draw_on_a_terminal(ctx, "small.xyt", delay=None),
                 draw_on_a_terminal(ctx, "small.xyt", delay="a second"),
                 draw_on_a_terminal(ctx, "-", "piped.svg", delay="0", stdin=feeder.stdout)]
        feeder.wait(timeout=60)
    if quiet != [(0, b"")] * 3:
        raise Failure(f"a small file, and a pipe, on a terminal: {quiet}")
    draw(ctx, "v.xyt", "v.svg", env=dict(os.environ, XYT2SVG_PROGRESS_DELAY="0"))


@case("xyt2svg", posix_only=True)
def a_replaced_picture_keeps_its_permissions(ctx):
    ctx.write("v.xyt", DRAWN)
    rows = [
        # (the previous picture's mode, or None for none, the umask, the new mode)
        (0o600, 0o022, 0o600),
        (0o666, 0o077, 0o666),
        (0o751, 0o022, 0o751),
        (None, 0o027, 0o640),
        (None, 0o002, 0o664),
    ]
    # Root may write a read-only picture, which stays read-only; anyone else
    # is refused it (read_only_outputs_are_refused_and_left_as_they_were).
    if os.geteuid() == 0:
        rows.append((0o444, 0o022, 0o444))
    for before, umask, expected in rows:
        ctx.path("v.svg").unlink(missing_ok=True)
        if before is not None:
            ctx.write("v.svg", b"previous picture").chmod(before)
        draw(ctx, "v.xyt", preexec_fn=lambda: os.umask(umask))
        mode = stat.S_IMODE(os.stat(ctx.path("v.svg")).st_mode)
        if mode != expected or len(polylines(ctx.path("v.svg"))) != 1:
            raise Failure(f"v.svg of mode {before and oct(before)}, umask {oct(umask)}: "
                          f"replaced with mode {oct(mode)}, expected {oct(expected)}")


def line_widths_in_pixels(svg_path):
    """The view box, the picture's size in pixels, and the width of each
    polyline's line in pixels of the picture at that size."""
    root = svg_root(svg_path)
    box = [float(n) for n in root.get("viewBox").split()]
    size = (float(root.get("width")), float(root.get("height")))
    pixels_a_unit = size[0] / box[2]
    if abs(size[1] / box[3] - pixels_a_unit) > 0.01 * pixels_a_unit + 1 / box[3]:
        raise Failure(f"{svg_path.name}: width and height are not in the view's proportion")
    group = root.find(SVG + "g")
    widths = [float(line.get("stroke-width", group.get("stroke-width"))) * pixels_a_unit
              for line in root.iter(SVG + "polyline")]
    return box, size, widths


@case("xyt2svg")
def lines_are_thin_at_every_drawing_size(ctx):
    rows = [
        # (name, vertex file): a 10-unit square, the sample, the whole 16-bit
        # plane, and drawings in fractions of a unit and in astronomical ones
        ("tiny", b"0 0\r\n10 0\r\n10 10\r\n0 10\r\n0 0\r\n"),
        ("normal", (EXAMPLES / "house.xyt").read_bytes()),
        ("huge", b"-32768 -32768\r\n32767 -32768\r\n32767 32767\r\n-32768 32767\r\n"),
        ("fractions", b"0.001 0.002\n0.011 0.002\n0.011 0.0045\n"),
        ("astronomical", b"-3e299 1e299\n5e299 -1e299\n"),
    ]
    for name, data in rows:
        ctx.write(name + ".xyt", data)
        draw(ctx, name + ".xyt")
        box, size, widths = line_widths_in_pixels(ctx.path(name + ".svg"))
        # About 1.5 pixels in 800 on the longest side: thin, but seen.
        if max(size) != 800 or not widths or not all(0.75 <= w <= 3 for w in widths):
            raise Failure(f"{name}: view {box}, {size} pixels, line widths {widths} pixels")


@case("xyt2svg")
def a_lone_vertex_is_a_small_dot(ctx):
    rows = [
        # (vertex file, the dot); alone, beside a stroke 20000 units long, and
        # alone at a point of fractions
        (b"5 5\r\n", (5, -5)),
        (b"-20000 0\r\n0 0\r\n1e307 1e307\r\n300 -400\r\n1e307 1e307\r\n", (300, 400)),
        (b"0.5 0.25\n", (0.5, -0.25)),
    ]
    for data, dot in rows:
        ctx.write("dot.xyt", data)
        draw(ctx, "dot.xyt")
        box, _, widths = line_widths_in_pixels(ctx.path("dot.svg"))
        lines = polylines(ctx.path("dot.svg"))
        if lines[-1] != [dot, dot]:
            raise Failure(f"{data!r}: the dot is drawn as {lines[-1]}")
        # Larger than a line, so that it shows, but a dot: a few pixels of 800.
        if not (widths[-1] > widths[0] or len(widths) == 1) or not 1.5 <= widths[-1] <= 6:
            raise Failure(f"{data!r}: the dot is {widths[-1]} pixels wide, lines {widths[0]}")
        if not (box[0] < dot[0] < box[0] + box[2] and box[1] < dot[1] < box[1] + box[3]):
            raise Failure(f"{data!r}: the dot is outside the view {box}")
    # polyxy's dot, the vertex on two lines, is a line of no length at the
    # lines' own width.
    ctx.write("dot.xyt", b"5 5\r\n5 5\r\n1e307 1e307\r\n0 0\r\n10 10\r\n")
    draw(ctx, "dot.xyt")
    _, _, widths = line_widths_in_pixels(ctx.path("dot.svg"))
    if polylines(ctx.path("dot.svg"))[0] != [(5, -5), (5, -5)] or widths[0] != widths[1]:
        raise Failure(f"the vertex twice is drawn {widths[0]} pixels wide, lines {widths[1]}")


@case("xyt2svg")
def size_width_and_colour(ctx):
    ctx.write("v.xyt", b"0 0\n1000 500\n1e307 1e307\n300 300\n")
    rows = [
        # (options, longest side in pixels, line width in pixels, colour)
        ([], 800, 1.5, "black"),
        (["-s", "400"], 400, 1.5, "black"),
        (["--size=1", "-w", "0.25"], 1, 0.25, "black"),
        (["--size", "100000", "--width=1000"], 100000, 1000, "black"),
        (["-c", "DarkSlateGray"], 800, 1.5, "darkslategray"),
        (["--colour=#A0b"], 800, 1.5, "#a0b"),
        (["--color", "#00ff7F", "-s", "2000", "-w", "3"], 2000, 3, "#00ff7f"),
        # Values joined to their letters, as getopt takes them.
        (["-s1600", "-w0.5", "-cRed"], 1600, 0.5, "red"),
        (["-c#00F", "-s", "300"], 300, 1.5, "#00f"),
    ]
    for options, pixels, width, colour in rows:
        # Options stand before the names or after them.
        for words in (options + ["v.xyt", "v.svg"], ["v.xyt"] + options):
            draw(ctx, *words)
            _, size, widths = line_widths_in_pixels(ctx.path("v.svg"))
            group = svg_root(ctx.path("v.svg")).find(SVG + "g")
            # Widths are written to three significant digits; a dot is twice as wide.
            if (max(size) != pixels or abs(widths[0] / width - 1) > 0.01
                    or abs(widths[1] / width - 2) > 0.02 or group.get("stroke") != colour):
                raise Failure(f"xyt2svg {shlex.join(words)}: {size} pixels, widths {widths}, "
                              f"colour {group.get('stroke')}")
    # Options after the names, also where getopt would stop at the first name.
    draw(ctx, "v.xyt", "v.svg", "-s", "400", env=dict(os.environ, POSIXLY_CORRECT="1"))
    if max(line_widths_in_pixels(ctx.path("v.svg"))[1]) != 400:
        raise Failure("xyt2svg v.xyt v.svg -s 400 with POSIXLY_CORRECT set: not 400 pixels")


@case("xyt2svg")
def wrong_command_lines_give_the_usage_line(ctx):
    ctx.write("v.xyt", DRAWN)
    size = b'a whole number of pixels from 1 to 100000'
    width = b'a number of pixels above 0, at most 1000'
    colour = b'an SVG colour name, #rgb or #rrggbb'
    rows = [
        ([], b""),
        (["v.xyt", "b.svg", "c"], b""),
        (["-x", "v.xyt"], b"unknown option -x"),
        (["v.xyt", "--sizes=5"], b"unknown option --sizes=5"),
        (["v.xyt", "-s"], b"option -s needs a value"),
        (["v.xyt", "--width"], b"option --width needs a value"),
        (["-s", "0", "v.xyt"], b'bad size "0": ' + size),
        (["--size=100001", "v.xyt"], b'bad size "100001": ' + size),
        (["--size=8.5", "v.xyt"], b'bad size "8.5": ' + size),
        (["-s", "-5", "v.xyt"], b'bad size "-5": ' + size),
        (["-w", "0", "v.xyt"], b'bad width "0": ' + width),
        (["-w", "1000.5", "v.xyt"], b'bad width "1000.5": ' + width),
        (["--width=nan", "v.xyt"], b'bad width "nan": ' + width),
        (["-w", "1px", "v.xyt"], b'bad width "1px": ' + width),
        (["-c", "blak", "v.xyt"], b'bad colour "blak": ' + colour),
        (["-c", "#12", "v.xyt"], b'bad colour "#12": ' + colour),
        # Three hex digits or six, none between.
        (["-c", "#1234", "v.xyt"], b'bad colour "#1234": ' + colour),
        (["-c", "#12345", "v.xyt"], b'bad colour "#12345": ' + colour),
        (["-c", "#12345g", "v.xyt"], b'bad colour "#12345g": ' + colour),
        (["-c", 'red"/><script>', "v.xyt"], b'bad colour "red"/><script>": ' + colour),
        (["-s0", "v.xyt"], b'bad size "0": ' + size),
        (["v.xyt", "-w-1"], b'bad width "-1": ' + width),
        (["-cblak", "v.xyt"], b'bad colour "blak": ' + colour),
        (["-hv.xyt"], b"unknown option -hv.xyt"),
        (["-x5", "v.xyt"], b"unknown option -x5"),
        # getopt_long's own forms that are not this program's: bundled
        # letters, abbreviated names.
        (["-hV"], b"unknown option -hV"),
        (["-Vs5", "v.xyt"], b"unknown option -Vs5"),
        (["--siz=5", "v.xyt"], b"unknown option --siz=5"),
        (["v.xyt", "--wid"], b"unknown option --wid"),
        (["--col", "red", "v.xyt"], b"unknown option --col"),
        (["--help=yes"], b"unknown option --help=yes"),
        (["-s", "--", "v.xyt"], b'bad size "--": ' + size),
        (["--", "v.xyt", "b.svg", "c"], b""),
        (["v.xyt", "b.svg", "--", "c"], b""),
    ]
    for words, complaint in rows:
        message = (b"xyt2svg: " + complaint + b"\n" if complaint else b"") + XYT2SVG_USAGE
        draw(ctx, *words, status=2, message=message)
        expect_absent(ctx, "v.svg", "b.svg")
    # After "--", a word that begins with "-" is a name; before it, the names
    # keep their order.
    ctx.write("-x.xyt", DRAWN)
    draw(ctx, "--", "-x.xyt", "-s.svg")
    if len(polylines(ctx.path("-s.svg"))) != 1:
        raise Failure("xyt2svg -- -x.xyt -s.svg did not draw the file -x.xyt")
    draw(ctx, "-s", "300", "v.xyt", "-w2", "--", "-w.svg")
    if len(polylines(ctx.path("-w.svg"))) != 1:
        raise Failure("xyt2svg -s 300 v.xyt -w2 -- -w.svg did not draw into -w.svg")


@case("xyt2svg")
def picture_names_are_cut_at_the_last_dot(ctx):
    rows = [
        ("house.v1.xyt", "house.v1.svg"),
        ("house.v2.xyt", "house.v2.svg"),
        ("plain", "plain.svg"),
        ("sub.d/draw", "sub.d/draw.svg"),
        (".xyt", ".xyt.svg"),
    ]
    for vertex_name, picture_name in rows:
        ctx.write(vertex_name, DRAWN)
        draw(ctx, vertex_name)
        if len(polylines(ctx.path(picture_name))) != 1:
            raise Failure(f"xyt2svg {vertex_name}: {picture_name} does not hold the drawing")
    expect_absent(ctx, "house.svg", "sub.svg", ".svg")


@case("xyt2svg")
def help_and_version(ctx):
    def run(*words):
        done = subprocess.run(ctx.xyt2svg + list(words), cwd=ctx.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        return done.returncode, done.stdout.replace(b"\r\n", b"\n"), \
            done.stderr.replace(b"\r\n", b"\n")

    # One version for both programs: the one polyxy's banner gives.
    banner = subprocess.run(ctx.prefix, capture_output=True, stdin=subprocess.DEVNULL,
                            timeout=60).stderr
    version = banner.partition(b"polyxy ")[2].split(b":")[0]
    options = [b"--size", b"--width", b"--colour", b"-h, --help", b"-V, --version"]
    for words in (["--help"], ["-h"], ["v.xyt", "-h", "-s0"]):
        status, out, err = run(*words)
        if status != 0 or not out.startswith(XYT2SVG_USAGE) or err or \
                not all(option in out for option in options):
            raise Failure(f"{shlex.join(words)}: status {status}, output {out!r}, "
                          f"messages {err!r}")
    # The version, and the package's revision of it.
    for words in (["--version"], ["-V"]):
        status, out, err = run(*words)
        expected = rb"xyt2svg %s \(package %s-[1-9][0-9]*\)\n" % (re.escape(version),
                                                                 re.escape(version))
        if status != 0 or not re.fullmatch(expected, out) or err:
            raise Failure(f"{shlex.join(words)}: status {status}, output {out!r}, "
                          f"expected version {version!r}")


@case("xyt2svg")
def the_help_gives_the_defaults_and_the_limits_that_hold(ctx):
    # The numbers are read back from --help and tried: a picture drawn
    # without options is the one drawn with the defaults the help gives, and
    # each limit it gives is the last value taken.
    text = draw(ctx, "--help").replace(b"\r\n", b"\n").decode()
    found = [re.search(pattern, text) for pattern in (
        r"--size PIXELS .* 1 to ([0-9]+) \(([0-9]+)\)\n",
        r"--width PIXELS .* up to ([0-9.]+) \(([0-9.]+)\)\n",
        r"#rrggbb \(([^)]+)\)\n")]
    if not all(found):
        raise Failure(f"xyt2svg --help: no limits and defaults found in {text!r}")
    (largest, pixels), (widest, width), (colour,) = (match.groups() for match in found)
    ctx.write("v.xyt", DRAWN)
    draw(ctx, "v.xyt", "default.svg")
    draw(ctx, "v.xyt", "given.svg", "-s", pixels, "-w", width, "-c", colour)
    if ctx.path("default.svg").read_bytes() != ctx.path("given.svg").read_bytes():
        raise Failure(f"xyt2svg v.xyt draws otherwise than with the defaults its help gives, "
                      f"-s {pixels} -w {width} -c {colour}")
    draw(ctx, "v.xyt", "largest.svg", "-s", largest, "-w", widest)
    draw(ctx, "v.xyt", "-s", str(int(largest) + 1), status=2,
         message=re.compile(rb"xyt2svg: bad size .*\n" + re.escape(XYT2SVG_USAGE)))
    draw(ctx, "v.xyt", "-w", str(float(widest) * 1.0001), status=2,
         message=re.compile(rb"xyt2svg: bad width .*\n" + re.escape(XYT2SVG_USAGE)))
    # The manual page and the README say them by hand: each must say these.
    repository = HERE.parent.parent
    stated = {
        "man/xyt2svg.1.in": [
            rf"pixels from 1 to {largest};\n{pixels} without the option\.",
            rf"above 0 and at most {re.escape(widest)},[^;]*;\n{re.escape(width)} without the option\.",
            rf"; {re.escape(colour)} without the option\."],
        "README.md": [rf"`--size={pixels}`, `--width={re.escape(width)}` and `--colour={colour}`",
                      rf"{pixels} pixels on its longest side \(`-s`, 1 to {largest}\)"],
    }
    for name, patterns in stated.items():
        text = (repository / name).read_text()
        for pattern in patterns:
            if not re.search(pattern, text):
                raise Failure(f"{name} does not say what xyt2svg --help says: no {pattern!r}")


def main():
    groups = sorted({group for group, *_ in CASES})
    parser = argparse.ArgumentParser(description=__doc__, epilog="groups: " + ", ".join(groups),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--polyxy", required=True)
    parser.add_argument("--xyt2svg")
    parser.add_argument("--reference", help="another polyxy that must convert every drawing alike")
    parser.add_argument("--generator", help="bench's generate_drawing, for the group reference")
    parser.add_argument("--xyt2svg-reference",
                        help="another xyt2svg that must draw every vertex file of the groups "
                             "reference and corpus alike")
    parser.add_argument("--holder", help="tests/e2e/hold_open, on Windows")
    parser.add_argument("--runner", default="")
    parser.add_argument("--group", action="append")
    parser.add_argument("--corpus")
    args = parser.parse_args()

    prefix = shlex.split(args.runner) + [str(Path(args.polyxy).resolve())]
    windows = args.polyxy.lower().endswith(".exe")
    node = args.polyxy.lower().endswith(".js")  # built with emscripten
    corpus = Path(args.corpus) if args.corpus and Path(args.corpus).is_dir() else None
    passed = failed = skipped = missing = 0
    for group, name, posix_only, windows_only, under_node, function in CASES:
        if args.group and group not in args.group:
            continue
        if (posix_only and windows) or (windows_only and not windows) or (node and not under_node):
            skipped += 1
            continue
        started = time.monotonic()
        with tempfile.TemporaryDirectory(prefix="polyxy-e2e-") as folder:
            ctx = Context(prefix, folder, windows, node)
            ctx.corpus = corpus
            ctx.reference = [str(Path(args.reference).resolve())] if args.reference else None
            ctx.xyt2svg_reference = ([str(Path(args.xyt2svg_reference).resolve())]
                                     if args.xyt2svg_reference else None)
            ctx.emulated = bool(args.runner)
            ctx.holder = shlex.split(args.runner) + [str(Path(args.holder).resolve())] if args.holder else None
            if args.generator:
                ctx.generator = shlex.split(args.runner) + [str(Path(args.generator).resolve())]
            if args.xyt2svg:
                ctx.xyt2svg = shlex.split(args.runner) + [str(Path(args.xyt2svg).resolve())]
            elif group == "xyt2svg":
                continue
            try:
                function(ctx)
            except NotForThisUser as reason:
                skipped += 1
                print(f"skip {group}.{name}: {reason}")
                continue
            except Skipped as reason:
                missing += 1
                print(f"skip {group}.{name}: {reason}")
                continue
            except Exception as failure:  # a broken case fails alone
                failed += 1
                print(f"FAIL {group}.{name}\n{failure}\n")
                continue
        passed += 1
        print(f"ok   {group}.{name} ({time.monotonic() - started:.1f} s)")
    print(f"{passed} passed, {failed} failed, {skipped} not for this platform or user, "
          f"{missing} without their data")
    if failed:
        return 1
    if missing:
        return SKIP_STATUS
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
