"""What the module's tests share: the built module and tools, the shipped
parameter file, fixed pseudo-random sequences and frames, and quenlix-sweep
run on the same frames as a LAMMPS dump."""
import csv
import io
import os
import pathlib
import subprocess
import sys

import numpy
import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("QUENLIX_BUILD_DIR", SOURCE / "build"))
if str(BUILD / "python") not in sys.path:
    sys.path.insert(0, str(BUILD / "python"))

import quenlix  # noqa: E402  (the build tree's, put first above)

PARAM = SOURCE / "examples" / "coarse_grain.param"


def tool(name):
    path = BUILD / name
    if not path.exists():
        pytest.skip("%s is not built in %s" % (name, BUILD))
    return str(path)


def bases(nbp, seed):
    """`nbp` letters of A, C, G and T, the same for the same seed."""
    return "".join(numpy.random.default_rng(seed).choice(list("ACGT"), nbp))


def displaced(duplex, nframes, scale, seed):
    """Frames of the built duplex with every coordinate moved by a normal
    deviate of `scale` Å; the first frame is the built duplex itself."""
    rng = numpy.random.default_rng(seed)
    frames = duplex.positions[None] + scale * rng.standard_normal((nframes, duplex.n_sites, 3))
    frames[0] = duplex.positions
    return frames


def write_dump(path, frames):
    """The frames as a LAMMPS text dump, every number written so that it
    reads back to the same double."""
    with open(path, "w") as out:
        for step, frame in enumerate(frames):
            out.write("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n" % (step, len(frame)))
            out.write("ITEM: BOX BOUNDS ff ff ff\n-1e5 1e5\n-1e5 1e5\n-1e5 1e5\nITEM: ATOMS id x y z\n")
            out.write("".join("%d %r %r %r\n" % (i + 1, x, y, z) for i, (x, y, z) in enumerate(frame.tolist())))


def sweep_table(directory, sequence, model, temperatures, salts, frames=None, env=None):
    """quenlix-sweep's table for the sequence (and the frames, as a dump), as
    a dict of arrays of the numbers it prints."""
    directory = pathlib.Path(directory)
    (directory / "s.seq").write_text(sequence + "\n")
    args = [tool("quenlix-sweep"), "--param", str(PARAM), "-t", ",".join(map(repr, temperatures)),
            "-s", ",".join(map(repr, salts))]
    if frames is not None:
        write_dump(directory / "frames.dump", frames)
        args += ["--coordinates", "frames.dump"]
    done = subprocess.run(args + ["s.seq", str(model)], cwd=directory, capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    return {key: numpy.array([float(r[key]) for r in rows]) for key in rows[0]}


@pytest.fixture(scope="session")
def example_duplex():
    return quenlix.Duplex((SOURCE / "examples" / "example.seq").read_text(), 2007, param=PARAM)
