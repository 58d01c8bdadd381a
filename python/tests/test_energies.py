"""The module's energies are quenlix-sweep's, to the last bit: on the built
duplex and on displaced frames, both models, several conditions, 2 to
2 000 base pairs; and they stay so on several threads."""
import os
import subprocess
import sys
import threading
import time

import numpy
import pytest

import quenlix
from conftest import BUILD, PARAM, bases, displaced, sweep_table

TERMS = ["e_bond", "e_bend", "e_torsion", "e_stacking", "e_base_pairing", "e_excluded_volume",
         "e_electrostatic", "e_solvent", "e_total"]
COLUMNS = ["frame", "temperature", "salt_mM", "salt_molar", "kT", "dielectric", "debye_length"] + TERMS + [
    "paired_fraction", "paired_count", "strand_separation"]

# (base pairs, model, displacement in Å, frames)
CASES = [
    (2, 2007, 0.3, 3),
    (2, 2009, 0.3, 3),
    (3, 2009, 1.0, 3),
    (30, 2007, 0.1, 4),
    (30, 2009, 0.5, 4),
    (200, 2007, 1.5, 3),
    (200, 2009, 0.2, 3),
    (2000, 2007, 0.5, 3),
    (2000, 2009, 0.5, 3),
]
TEMPERATURES = [280.0, 310.5, 360.0]
SALTS = [5.0, 100.0, 1000.0]


def case_id(case):
    return "%dbp_%d_%gA" % case[:3]


def assert_same_bits(ours, theirs, columns):
    for key in columns:
        a, b = numpy.asarray(ours[key], dtype=numpy.float64), numpy.asarray(theirs[key], dtype=numpy.float64)
        assert a.shape == b.shape, key
        differ = numpy.flatnonzero(a.view(numpy.int64) != b.view(numpy.int64))
        assert len(differ) == 0, "%s differs in row %d: %r against %r" % (key, differ[0], a[differ[0]], b[differ[0]])


@pytest.mark.parametrize("case", CASES, ids=case_id)
def test_frames_give_the_sweeps_rows(case, tmp_path):
    nbp, model, scale, nframes = case
    sequence = bases(nbp, seed=nbp + model)
    duplex = quenlix.Duplex(sequence, model, param=PARAM)
    frames = displaced(duplex, nframes, scale, seed=nbp)
    # One site sent far away and two brought together: the sums' edges.
    frames[-1, 0] += 80.0
    frames[-1, 2] = frames[-1, 1] + 0.05
    ours = duplex.energies(frames, TEMPERATURES, SALTS)
    theirs = sweep_table(tmp_path, sequence, model, TEMPERATURES, SALTS, frames)
    assert list(ours) == COLUMNS
    assert_same_bits(ours, theirs, COLUMNS)


@pytest.mark.parametrize("case", [c for c in CASES if c[0] in (2, 30, 2000)], ids=case_id)
def test_the_built_duplex_gives_the_sweeps_rows_without_frames(case, tmp_path):
    nbp, model = case[:2]
    sequence = bases(nbp, seed=nbp + model)
    duplex = quenlix.Duplex(sequence, model, param=PARAM)
    theirs = sweep_table(tmp_path, sequence, model, TEMPERATURES, SALTS)
    row = 0
    for t in TEMPERATURES:
        for s in SALTS:
            ours = duplex.energy(t, s)
            assert list(ours) == TERMS
            assert_same_bits({k: [v] for k, v in ours.items()}, {k: theirs[k][row:row + 1] for k in TERMS}, TERMS)
            row += 1
    # The built positions given as an array are the built duplex.
    assert duplex.energy(300, 100, positions=duplex.positions) == duplex.energy(300, 100)


def test_energy_of_one_frame_is_its_row_of_energies(example_duplex):
    frames = displaced(example_duplex, 3, 0.4, seed=5)
    table = example_duplex.energies(frames, [290, 330], [20, 200])
    row = 0
    for f in range(3):
        for t in (290, 330):
            for s in (20, 200):
                one = example_duplex.energy(t, s, positions=frames[f])
                assert table["frame"][row] == f + 1
                assert all(one[k] == table[k][row] for k in TERMS)
                row += 1


def test_arrays_of_any_layout_give_the_same_rows(example_duplex):
    frames = displaced(example_duplex, 4, 0.3, seed=9)
    plain = example_duplex.energies(frames, 300, 100)
    fortran = example_duplex.energies(numpy.asfortranarray(frames), 300, 100)
    strided = example_duplex.energies(numpy.repeat(frames, 2, axis=0)[::2], 300, 100)
    listed = example_duplex.energies(frames.tolist(), [300], [100])
    for other in (fortran, strided, listed):
        assert_same_bits(other, plain, COLUMNS)
    # The caller's array is read, never changed.
    assert numpy.array_equal(frames, displaced(example_duplex, 4, 0.3, seed=9))


def test_one_thread_gives_the_rows_of_many(tmp_path):
    """Frames evaluated side by side give the rows of a serial run."""
    script = (
        "import sys, numpy; sys.path.insert(0, %r); import quenlix\n"
        "d = quenlix.Duplex(%r, 2009, param=%r)\n"
        "rng = numpy.random.default_rng(4)\n"
        "f = d.positions[None] + 0.5 * rng.standard_normal((24, d.n_sites, 3))\n"
        "e = d.energies(f, [300, 340], [50, 150])\n"
        "numpy.save(sys.argv[1], numpy.stack([e[k] for k in sorted(e)]))\n"
    ) % (str(BUILD / "python"), bases(400, seed=1), str(PARAM))
    tables = []
    for threads in ("1", "7"):
        out = tmp_path / ("t%s.npy" % threads)
        env = dict(os.environ, QUENLIX_THREADS=threads)
        subprocess.run([sys.executable, "-c", script, str(out)], check=True, env=env)
        tables.append(numpy.load(out))
    assert tables[0].tobytes() == tables[1].tobytes()


def test_other_python_threads_run_while_frames_are_evaluated():
    duplex = quenlix.Duplex(bases(2000, seed=2), 2009, param=PARAM)
    frames = displaced(duplex, 40, 0.5, seed=3)
    done = threading.Event()
    ticks = 0

    def evaluate():
        duplex.energies(frames, [300, 320, 340], [10, 100])
        done.set()

    worker = threading.Thread(target=evaluate)
    started = time.perf_counter()
    worker.start()
    while not done.is_set():
        ticks += 1
        time.sleep(0.001)
    worker.join()
    elapsed = time.perf_counter() - started
    # With the lock held the loop would not come round until the end.
    if elapsed < 0.05:
        pytest.skip("the evaluation took %.3f s, too little to tell" % elapsed)
    assert ticks >= 10


def test_calls_from_several_python_threads_at_once_give_the_rows_of_one():
    duplex = quenlix.Duplex(bases(1500, seed=1), 2009, param=PARAM)
    frames = displaced(duplex, 30, 0.5, seed=2)
    alone = duplex.energies(frames, [300, 350], [10, 100])
    tables = [None] * 4

    def evaluate(k):
        tables[k] = duplex.energies(frames, [300, 350], [10, 100])

    workers = [threading.Thread(target=evaluate, args=(k,)) for k in range(4)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    for table in tables:
        assert_same_bits(table, alone, COLUMNS)
