"""What the module refuses, and how: ValueError naming the argument for a
bad array, sequence or model; quenlix.Error with the tools' message and
status for what the tools refuse. No call ends the interpreter."""
import os
import pickle
import re
import subprocess
import sys
import warnings

import numpy
import pytest

import quenlix
from conftest import BUILD, PARAM, SOURCE


def frames_of(duplex, count=2):
    return numpy.repeat(duplex.positions[None], count, axis=0)


def nan_at(array, index):
    array = array.copy()
    array[index] = numpy.nan
    return array


# (what the frames are made of, the message's start); n is the site count of the example duplex, 178.
BAD_FRAMES = [
    ("float32", lambda d: frames_of(d).astype(numpy.float32),
     "frames must hold float64 numbers (Å), not float32: convert it with frames.astype(numpy.float64)"),
    ("whole numbers", lambda d: numpy.zeros((1, 178, 3), dtype=numpy.int64), "frames must hold float64 numbers (Å), not int64"),
    ("one frame without its axis", lambda d: d.positions, "frames must have the shape (F, 178, 3)"),
    ("a site short", lambda d: frames_of(d)[:, 1:], "frames must have the shape (F, 178, 3), x, y, z of each of the 178 sites"),
    ("two columns", lambda d: frames_of(d)[:, :, :2], "it has the shape (2, 178, 2)"),
    ("no frame", lambda d: frames_of(d)[:0], "frames is empty: it holds no frame"),
    ("a NaN", lambda d: nan_at(frames_of(d), (1, 17, 2)), "frames[1, 17, 2] is nan: every value must be a finite number"),
    ("an infinity", lambda d: frames_of(d) * numpy.array([1, 1, numpy.inf]), "frames[0, 0, 2] is inf"),
    ("text", lambda d: [["x"]], "frames must hold float64 numbers"),
]


@pytest.mark.parametrize("make, message", [c[1:] for c in BAD_FRAMES], ids=[c[0] for c in BAD_FRAMES])
def test_bad_frames_are_refused_by_name(example_duplex, make, message):
    frames = make(example_duplex)
    for call in (lambda: example_duplex.energies(frames, 300, 100), lambda: example_duplex.order_parameters(frames)):
        with pytest.raises(ValueError, match=re.escape(message)):
            call()


@pytest.mark.parametrize("positions, message", [
    (numpy.zeros((178, 3), dtype=numpy.float32), "positions must hold float64 numbers"),
    (numpy.zeros((1, 178, 3)), "positions must have the shape (178, 3)"),
    (numpy.zeros((177, 3)), "it has the shape (177, 3)"),
    (nan_at(numpy.zeros((178, 3)), (3, 0)), "positions[3, 0] is nan"),
])
def test_bad_positions_are_refused_by_name(example_duplex, positions, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        example_duplex.energy(300, 100, positions=positions)


@pytest.mark.parametrize("temperatures, salts, error, message", [
    ([], 100, ValueError, "temperatures is empty: it holds no value"),
    (300, [], ValueError, "salts is empty"),
    ([300, numpy.nan], 100, ValueError, "temperatures[1] is nan"),
    (300, [10, numpy.inf], ValueError, "salts[1] is inf"),
    (numpy.array([300], dtype=numpy.float32), 100, ValueError, "temperatures must hold float64 numbers, not float32"),
    ([[300, 310]], 100, ValueError, "temperatures must be a number or a list of numbers; it has the shape (1, 2)"),
    ("300", 100, ValueError, "temperatures must be a number or a list of numbers, not <U3"),
    (list(range(1, 1002)), list(range(1, 1001)), ValueError, "1001 temperatures by 1000 salts are more conditions than 1000000"),
    ([300, 0], 100, quenlix.Error, "refused condition temperature 0 K, salt 100 mM: the temperature must be finite and above 0 K"),
])
def test_bad_conditions_are_refused(example_duplex, temperatures, salts, error, message):
    with pytest.raises(error, match=re.escape(message)) as caught:
        example_duplex.energies(frames_of(example_duplex, 1), temperatures, salts)
    if error is quenlix.Error:
        assert caught.value.status == 1


def test_conditions_that_look_in_another_unit_are_warned_about(example_duplex):
    with pytest.warns(UserWarning) as caught:
        example_duplex.energies(frames_of(example_duplex, 1), [25, 30, 300], [0.1, 100])
    messages = [str(w.message) for w in caught]
    assert messages == [
        "temperature 25 K is below 200 K; temperatures are in kelvin, not degrees Celsius (25 °C would be 298.15 K);"
        " so are 1 more temperatures of the list",
        "salt 0.1 mM is below 1 mM; concentrations are in mM (millimoles per litre), not mol/L (0.1 mol/L would be 100 mM)",
    ]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        example_duplex.energy(300, 100)


@pytest.mark.parametrize("sequence, message", [
    ("ACGU", "sequence: 'U' at position 3 is not a base"),
    ("ACG T\nN", "sequence: 'N' at position 6 is not a base"),
    ("AC-GT", "sequence: '-' at position 2"),
    ("ACGé", "sequence: 'é' at position 3"),
    ("", "sequence holds no bases"),
    (" \n\t", "sequence holds no bases"),
])
def test_bad_sequences_are_refused(sequence, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        quenlix.Duplex(sequence, 2007, param=PARAM)


def test_one_base_pair_is_the_tools_failure():
    with pytest.raises(quenlix.Error) as caught:
        quenlix.Duplex("A", 2009, param=PARAM)
    assert caught.value.status == 20


@pytest.mark.parametrize("model", [2008, 0, -2007])
def test_a_model_other_than_2007_or_2009_is_refused(model):
    with pytest.raises(ValueError, match="model must be 2007 or 2009, not %d" % model):
        quenlix.Duplex("ACGT", model, param=PARAM)


def test_a_missing_parameter_file_says_where_one_is_looked_for(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(quenlix.Error) as caught:
        quenlix.Duplex("ACGTACGT", 2007)
    assert caught.value.status == 1
    assert caught.value.message.startswith("ERROR: configuration file coarse_grain.param does not exist!!!\n")
    assert "looked for in the working directory, then in share/quenlix/ of the installation; name one with param=" \
        in caught.value.message
    with pytest.raises(quenlix.Error) as named:
        quenlix.Duplex("ACGTACGT", 2007, param=tmp_path / "none.param")
    assert named.value.status == 1 and "none.param does not exist" in str(named.value)
    assert "looked for" not in str(named.value)


def test_the_working_directorys_parameter_file_is_the_default(tmp_path, monkeypatch):
    (tmp_path / "coarse_grain.param").write_bytes(PARAM.read_bytes())
    monkeypatch.chdir(tmp_path)
    default = quenlix.Duplex("ACGTTGCA", 2009)
    assert default.energy(300, 100) == quenlix.Duplex("ACGTTGCA", 2009, param=PARAM).energy(300, 100)


def test_a_malformed_parameter_file_gives_the_readers_message(tmp_path):
    broken = tmp_path / "broken.param"
    broken.write_text(PARAM.read_text().replace("2  S   83.1104", "2  S   x"))
    with pytest.raises(quenlix.Error) as caught:
        quenlix.Duplex("ACGTACGT", 2007, param=broken)
    assert caught.value.status == 1
    assert caught.value.message == ("ERROR: configuration file %s, line 4: expected the mass of an atom type, found \"x\"\n"
                                    % broken)


@pytest.mark.parametrize("text, record, message", [
    (None, None, "s.fa does not exist or cannot be opened."),
    (">one\nACGT\n>two\nGGCC\n", None, "holds 2 records (one, two); choose one"),
    (">one\nACGT\n>two\nGGCC\n", "three", "has no record named 'three'; its records are one, two"),
    (">one\n\n", None, "holds no bases"),
])
def test_sequence_files_the_companions_refuse_are_refused(tmp_path, text, record, message):
    path = tmp_path / "s.fa"
    if text is not None:
        path.write_text(text)
    with pytest.raises(quenlix.Error, match=re.escape(message)) as caught:
        quenlix.Duplex.from_file(path, 2007, record=record, param=PARAM)
    assert caught.value.status == 1


def test_bad_arguments_of_from_file(tmp_path):
    with pytest.raises(ValueError, match="record must name a FASTA record: it is empty"):
        quenlix.Duplex.from_file(tmp_path / "s.fa", 2007, record="")
    with pytest.raises(TypeError, match="path must be a path"):
        quenlix.Duplex.from_file(12, 2007)
    with pytest.raises(ValueError, match="model must be 2007 or 2009"):
        quenlix.Duplex.from_file(tmp_path / "s.fa", 2010)


def test_the_error_carries_message_and_status():
    error = quenlix.Error("ERROR: something\n", 11)
    assert isinstance(error, Exception)
    assert (error.message, error.status, str(error)) == ("ERROR: something\n", 11, "ERROR: something")
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), copy.message, copy.status) == (quenlix.Error, error.message, 11)
    assert quenlix.Error.__module__ == "quenlix" and quenlix.Duplex.__module__ == "quenlix"


def test_a_failed_allocation_is_an_exception_not_the_end(tmp_path):
    """Memory that runs out in the set-up raises in Python; the interpreter
    goes on."""
    script = (
        "import resource, sys\n"
        "sys.path.insert(0, %r)\n"
        "import numpy, quenlix\n"
        "limit = 1 << 30\n"
        "resource.setrlimit(resource.RLIMIT_AS, (limit, limit))\n"
        "try:\n"
        "    quenlix.Duplex('ACGT' * 250000, 2009, param=%r)\n"
        "except quenlix.Error as e:\n"
        "    print('Error', e.status)\n"
        "except MemoryError:\n"
        "    print('MemoryError')\n"
        "print('alive')\n"
    ) % (str(BUILD / "python"), str(PARAM))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, cwd=tmp_path,
                          env=dict(os.environ, QUENLIX_THREADS="2"))
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[-1] == "alive"
    assert done.stdout.splitlines()[0] in ("Error 11", "MemoryError")
