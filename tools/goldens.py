#!/usr/bin/env python3
"""Writes the golden files anew with the built programs: the vertex file
(NAME.xyt) and the messages (NAME.err, none where there are none) of every
drawing of tests/e2e/fixtures and of examples/house.plt, and the pictures
(NAME.svg) of examples/house and tests/e2e/fixtures/features, drawn from
those vertex files.

    python3 tools/goldens.py --polyxy build/polyxy --xyt2svg build/tools/xyt2svg/xyt2svg

or `cmake --build build --target goldens`. --check writes nothing, and says
which golden files differ from what the programs give (status 1 then). The
end-to-end test conversion.goldens_are_what_the_programs_give makes them as
this does and fails where one differs, so a change to what the programs
write shows there until they are written anew and the change is seen in the
diff.
"""

import argparse
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent
# The folders that hold golden files, and the drawings whose pictures are
# golden too, each by its path without the extension.
FOLDERS = ("examples", "tests/e2e/fixtures")
PICTURES = ("examples/house", "tests/e2e/fixtures/features")
GOLDEN_SUFFIXES = (".xyt", ".err", ".svg")
BANNER = re.compile(rb"\A<[^\n]*>\n\n")


def drawings():
    """The drawings whose vertex files and messages are golden, by their
    paths in the repository."""
    return sorted(path.relative_to(REPOSITORY).as_posix()
                  for path in (REPOSITORY / "tests/e2e/fixtures").glob("*.plt")) + \
        ["examples/house.plt"]


def golden_files():
    """The golden files the repository holds, by their paths in it."""
    return sorted(path.relative_to(REPOSITORY).as_posix()
                  for folder in FOLDERS for path in (REPOSITORY / folder).iterdir()
                  if path.suffix in GOLDEN_SUFFIXES)


def make(polyxy, xyt2svg, folder):
    """Makes every golden file in `folder`, by its path in the repository:
    polyxy(cwd, *words) runs polyxy in the folder cwd and returns its status
    and its messages after the banner, xyt2svg(cwd, *words) runs xyt2svg
    there. Returns {path: its bytes} of the golden files made."""
    made = {}
    for drawing in drawings():
        where = folder / Path(drawing).parent
        where.mkdir(parents=True, exist_ok=True)
        name = Path(drawing).name
        shutil.copyfile(REPOSITORY / drawing, where / name)
        stem = drawing[:-len(".plt")]
        status, messages = polyxy(where, name, Path(stem).name + ".xyt")
        if status != 1:
            raise RuntimeError(f"polyxy {drawing}: status {status}")
        made[stem + ".xyt"] = (where / (Path(stem).name + ".xyt")).read_bytes()
        if messages:
            made[stem + ".err"] = messages
    for stem in PICTURES:
        where = folder / Path(stem).parent
        xyt2svg(where, Path(stem).name + ".xyt", Path(stem).name + ".svg")
        made[stem + ".svg"] = (where / (Path(stem).name + ".svg")).read_bytes()
    return made


def differences(made):
    """The golden files of the repository that are not as `made` has them,
    or that nothing makes, each with what is wrong."""
    problems = []
    for path in sorted(set(made) | set(golden_files())):
        stored = REPOSITORY / path
        if path not in made:
            problems.append(f"{path}: no program makes it")
        elif not stored.exists():
            problems.append(f"{path}: missing")
        elif stored.read_bytes() != made[path]:
            problems.append(f"{path}: differs from what the programs give")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--polyxy", required=True)
    parser.add_argument("--xyt2svg", required=True)
    parser.add_argument("--runner", default="", help="a prefix for both programs, as run_e2e.py's")
    parser.add_argument("--check", action="store_true", help="write nothing, only compare")
    args = parser.parse_args()
    runner = shlex.split(args.runner)

    def polyxy(cwd, *words):
        done = subprocess.run(runner + [str(Path(args.polyxy).resolve()), *words], cwd=cwd,
                              capture_output=True, stdin=subprocess.DEVNULL, check=False)
        return done.returncode, BANNER.sub(b"", done.stderr, count=1)

    def xyt2svg(cwd, *words):
        subprocess.run(runner + [str(Path(args.xyt2svg).resolve()), *words], cwd=cwd,
                       stdin=subprocess.DEVNULL, check=True)

    with tempfile.TemporaryDirectory(prefix="polyxy-goldens-") as folder:
        made = make(polyxy, xyt2svg, Path(folder))
    problems = differences(made)
    if args.check:
        print("\n".join(problems) if problems else "every golden file is what the programs give")
        return 1 if problems else 0
    unknown = []
    for path in golden_files():
        if path.endswith(".err") and path[:-len(".err")] + ".plt" in drawings():
            if path not in made:
                (REPOSITORY / path).unlink()  # the drawing says nothing now
                print(f"removed {path}")
        elif path not in made:
            unknown.append(path)
    for path, data in sorted(made.items()):
        stored = REPOSITORY / path
        if not stored.exists() or stored.read_bytes() != data:
            stored.write_bytes(data)
            print(f"wrote {path}")
    for path in unknown:
        print(f"{path}: no program makes it; add it to {Path(__file__).name} or remove it")
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
