#!/usr/bin/python3
"""Runs the command blocks of README.md and docs/*.md as they are written.

The convention the docs follow, and this check holds them to:

- A fenced block opened by ```sh is a command block: it is run. A block of
  anything else (a synopsis, printed output, a message, a file) is fenced as
  ```text (or another language) and only shown. Indented code blocks and
  fences without a language are refused, so that every block says which it is.
- The paragraph before a command block names the directory it runs from:
  "from the clone's root", or "in" or "from" a directory in backquotes ending
  in a slash ("in `examples/`"; the last such), relative to the clone's root;
  `~/` is the home directory.
- Every command block runs in a fresh copy of the files git tracks, in which
  the tools have been built into build/ by the quick start's first command
  (made once, copied into each copy). The blocks of one file run in order and
  share one fresh home directory ($HOME), so that a block may use what an
  earlier one installed there. The tools are on no path but the one a block
  gives them.
- A block that would take minutes runs with the smaller inputs of SUBSTITUTIONS
  below (file, text as written, text run instead, why); a substitution that
  no longer matches its file fails the check, so the list stays true.

Usage: docs.py [--list] [FILE.md ...]  (default: README.md and docs/*.md)
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The quick start's first command: the tools alone, into build/.
BUILD_TOOLS = "cmake -S . -B build -DQUENLIX_BUILD_TESTS=OFF && cmake --build build -j 4"

SUBSTITUTIONS = [
    ("README.md", "ctest --test-dir build -j 4 --output-on-failure",
     "ctest --test-dir build -j 4 --output-on-failure -R 'GoldenRunTest|ParameterFile'",
     "CI has just run the whole suite; here the command line is what is checked"),
    ("README.md", "bench/run.sh", "BENCH_QUICK=1 BENCH_RUNS=1 bench/run.sh",
     "the small sizes, one run each"),
    ("docs/lammps.md", "-var steps 100000", "-var steps 1000", "a thousand steps, not a hundred thousand"),
    ("docs/export.md", "gmx mdrun -deffnm em", "gmx mdrun -deffnm em -nsteps 500",
     "500 steps of the minimisation: after 50 the solvent's clashes can still break the NVT steps"),
    ("docs/export.md", "gmx mdrun -deffnm nvt", "gmx mdrun -deffnm nvt -nsteps 50",
     "50 steps of the dynamics"),
]

TIMEOUT = 900  # s, for one block

FENCE = re.compile(r"^(\s*)(```+|~~~+)\s*([^\s`]*)\s*$")


class Block:
    def __init__(self, path, line, language, text, directory, problem):
        self.path, self.line, self.language, self.text = path, line, language, text
        self.directory, self.problem = directory, problem


def directory_named(paragraph):
    """The directory that the paragraph before a block names, or None."""
    if "the clone's root" in paragraph:
        return "."
    found = re.findall(r"\b(?:in|from) `([^`\s]*/)`", paragraph, re.I)
    return found[-1] if found else None


def blocks_of(path):
    """Every code block of a Markdown file, fenced or indented."""
    rel = os.path.relpath(path, ROOT)
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks, i, last_text = [], 0, ""
    previous_blank = True
    while i < len(lines):
        line = lines[i]
        m = FENCE.match(line)
        if m:
            indent, fence, language = m.group(1), m.group(2), m.group(3)
            start = i + 1
            body = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith(fence):
                body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i].lstrip())
                i += 1
            problem = None
            directory = None
            if language == "":
                problem = "a fence without a language: ```sh to run it, ```text to show it"
            elif language == "sh":
                directory = directory_named(last_text)
                if directory is None:
                    problem = ("the line before names no directory (\"from the clone's root\" or "
                               "a directory in backquotes, such as `examples/`)")
            blocks.append(Block(rel, start, language, "\n".join(body) + "\n", directory, problem))
            i += 1
            previous_blank = True
            continue
        if previous_blank and line.startswith("    ") and line.strip() and not line.lstrip().startswith(("|", "-", "*")):
            start = i + 1
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                i += 1
            blocks.append(Block(rel, start, "", "", None,
                                "an indented code block: fence it, ```sh to run it, ```text to show it"))
            previous_blank = False
            continue
        if line.strip():
            last_text = line if previous_blank else last_text + " " + line.strip()
        previous_blank = not line.strip()
        i += 1
    return blocks


def copy_tree(destination):
    """The files git tracks, as they are in the working tree."""
    listed = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True, capture_output=True).stdout
    for name in listed.decode().split("\0"):
        if not name:
            continue
        source = os.path.join(ROOT, name)
        if not os.path.lexists(source):
            continue
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def run_shell(script, cwd, env, log):
    started = time.monotonic()
    try:
        p = subprocess.run(["bash", "-c", "set -eo pipefail\n" + script], cwd=cwd, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=TIMEOUT)
        status, output = p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        status, output = "timeout", e.stdout or b""
    with open(log, "wb") as f:
        f.write(output)
    return status, output.decode(errors="replace"), time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", action="store_true", help="list the blocks and their directories; run none")
    parser.add_argument("files", nargs="*", help="Markdown files (default: README.md and docs/*.md)")
    args = parser.parse_args()
    files = [os.path.abspath(f) for f in args.files] or \
        [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))

    blocks = [b for f in files for b in blocks_of(f)]
    failures = 0
    for b in blocks:
        if b.problem:
            print(f"FAIL {b.path}:{b.line}: {b.problem}")
            failures += 1
    commands = [b for b in blocks if b.language == "sh" and not b.problem]
    for rel, old, new, why in SUBSTITUTIONS:
        if not any(rel == os.path.relpath(f, ROOT) for f in files):
            continue
        hits = [b for b in commands if b.path == rel and old in b.text]
        if not hits:
            print(f"FAIL substitution for {rel} ({why}): no command block holds {old!r}")
            failures += 1
        for b in hits:
            b.text = b.text.replace(old, new)
    if args.list:
        for b in commands:
            print(f"---- {b.path}:{b.line}, in {b.directory}\n{b.text}", end="")
        return 1 if failures else 0

    work = tempfile.mkdtemp(prefix="quenlix-docs-")
    tree = os.path.join(work, "tree")
    pristine = os.path.join(work, "pristine")
    seed = os.path.join(work, "build-tools")
    env = dict(os.environ)
    if shutil.which("ccache") and "CMAKE_CXX_COMPILER_LAUNCHER" not in env:
        env["CMAKE_CXX_COMPILER_LAUNCHER"] = "ccache"  # the builds of later blocks hit its cache
    try:
        copy_tree(pristine)
        # The tools, built once where every copy will stand, so that the
        # copies' cmake caches name their own directory.
        shutil.copytree(pristine, tree, symlinks=True)
        status, output, seconds = run_shell(BUILD_TOOLS, tree, env, os.path.join(work, "build-tools.log"))
        if status != 0:
            print(f"FAIL the tools do not build ({BUILD_TOOLS}):\n{output[-3000:]}")
            return 1
        print(f"ok   the tools built into build/ ({seconds:.0f} s)")
        os.rename(os.path.join(tree, "build"), seed)
        homes = {}
        for k, b in enumerate(commands):
            shutil.rmtree(tree)
            shutil.copytree(pristine, tree, symlinks=True)
            shutil.copytree(seed, os.path.join(tree, "build"), symlinks=True)
            home = homes.setdefault(b.path, os.path.join(work, "home-%d" % len(homes)))
            os.makedirs(home, exist_ok=True)
            block_env = dict(env, HOME=home)
            if b.directory.startswith("~/"):
                cwd = os.path.join(home, b.directory[2:])
                os.makedirs(cwd, exist_ok=True)
            else:
                cwd = os.path.join(tree, b.directory)
            where = f"{b.path}:{b.line} (in {b.directory})"
            if not os.path.isdir(cwd):
                failures += 1
                print(f"FAIL {where}: the directory {b.directory} is not in the tree git tracks", flush=True)
                continue
            status, output, seconds = run_shell(b.text, cwd, block_env, os.path.join(work, "block-%d.log" % k))
            if status == 0:
                print(f"ok   {where} ({seconds:.0f} s)", flush=True)
            else:
                failures += 1
                text = "".join("     | " + line + "\n" for line in b.text.rstrip("\n").split("\n"))
                tail = "".join("     > " + line + "\n" for line in output.rstrip("\n").split("\n")[-40:])
                print(f"FAIL {where}: status {status}\n{text}{tail}", end="", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"docs: {len(commands)} command blocks, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
