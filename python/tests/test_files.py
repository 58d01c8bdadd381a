"""Duplex.write: the tools' own files, byte for byte, and its failures."""
import os
import subprocess

import pytest

import quenlix
from conftest import PARAM, bases, tool


def run_tool(args, cwd):
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


@pytest.fixture(scope="module")
def duplexes():
    sequence = bases(24, seed=11)
    return sequence, {m: quenlix.Duplex(sequence, m, param=PARAM) for m in (2007, 2009)}


def test_structure_files_are_quenlix_own(duplexes, tmp_path):
    sequence, duplex = duplexes
    ours, theirs = tmp_path / "ours", tmp_path / "theirs"
    ours.mkdir()
    theirs.mkdir()
    (theirs / "s.seq").write_text(sequence + "\n")
    (theirs / "coarse_grain.param").write_bytes(PARAM.read_bytes())
    run_tool([tool("quenlix"), "s.seq", "300", "100", "2007"], theirs)
    written = duplex[2007].write("structure", ours / "s.seq")
    names = ["s.seq.crd", "s.seq.psf", "s.seq.pdb", "s.seq.allatom.pdb"]
    assert written == [str(ours / n) for n in names]
    for n in names:
        assert (ours / n).read_bytes() == (theirs / n).read_bytes(), n


def test_export_files_are_the_exports(duplexes, tmp_path):
    sequence, duplex = duplexes
    (tmp_path / "s.seq").write_text(sequence + "\n")
    listing = run_tool([tool("quenlix-export"), "-o", "theirs", "s.seq"], tmp_path).stdout
    written = duplex[2009].write("export", str(tmp_path / "ours"))
    extensions = [".std.pdb", ".cif", ".std.psf", ".std.crd", ".allatom.std.pdb", ".allatom.cif"]
    assert written == [str(tmp_path / ("ours" + e)) for e in extensions]
    assert [line.split(":")[0] for line in listing.splitlines()] == ["theirs" + e for e in extensions]
    for e in extensions:
        assert (tmp_path / ("ours" + e)).read_bytes() == (tmp_path / ("theirs" + e)).read_bytes(), e


def test_a_model_too_large_for_pdb_has_its_mmcif_files_alone(tmp_path):
    duplex = quenlix.Duplex(bases(3000, seed=3), 2007, param=PARAM)
    (tmp_path / "big.std.pdb").write_text("an older, smaller model\n")
    written = duplex.write("export", tmp_path / "big")
    assert [os.path.basename(p) for p in written] == ["big.cif", "big.std.psf", "big.std.crd", "big.allatom.cif"]
    # The older PDB file would be taken for this model: it goes.
    assert not (tmp_path / "big.std.pdb").exists()


@pytest.mark.parametrize("model, temperature, salt, site_types", [
    (2007, 300, 100, False), (2009, 310.5, 25, False), (2009, 330, 100, True)])
def test_lammps_files_are_quenlix_lammps_own(duplexes, tmp_path, model, temperature, salt, site_types):
    sequence, duplex = duplexes
    (tmp_path / "s.seq").write_text(sequence + "\n")
    run_tool([tool("quenlix-lammps"), "--param", str(PARAM), "-o", "theirs"] + (["--site-types"] if site_types else [])
             + ["s.seq", repr(temperature), repr(salt), str(model)], tmp_path)
    written = duplex[model].write("lammps", tmp_path / "ours", temperature=temperature, salt=salt,
                                  site_types=site_types)
    extensions = [".lammps.data", ".lammps.in"] if site_types else [".lammps.data", ".lammps.pairs", ".lammps.in"]
    assert written == [str(tmp_path / ("ours" + e)) for e in extensions]
    for e in extensions:
        ours = (tmp_path / ("ours" + e)).read_text().splitlines()
        theirs = (tmp_path / ("theirs" + e)).read_text().replace("theirs.lammps", "ours.lammps").splitlines()
        # The title names the sequence's origin and the program.
        differ = [k for k, (a, b) in enumerate(zip(ours, theirs)) if a != b]
        assert len(ours) == len(theirs) and len(differ) <= 1, e
        for k in differ:
            assert "a sequence given as text" in ours[k] and "quenlix Python module" in ours[k]
            assert ours[k].split("(")[0].replace("a sequence given as text", "s.seq") == theirs[k].split("(")[0]


@pytest.mark.parametrize("kind, status, extra", [
    ("structure", 2, {}),
    ("export", 3, {}),
    ("lammps", 3, {"temperature": 300, "salt": 100}),
])
def test_a_file_that_cannot_be_written_fails_with_the_tools_status(duplexes, tmp_path, capfd, kind, status, extra):
    duplex = duplexes[1][2007]
    with pytest.raises(quenlix.Error) as caught:
        duplex.write(kind, tmp_path / "missing" / "x", **extra)
    assert caught.value.status == status
    assert str(tmp_path / "missing" / "x") in str(caught.value)
    assert "cannot write" in str(caught.value) or "could not write" in str(caught.value)
    if kind != "lammps":
        # The writers have said why, each of its own file.
        assert "missing/x" in capfd.readouterr().err


@pytest.mark.parametrize("kind, extra, message", [
    ("pdb", {}, "kind must be 'structure', 'export' or 'lammps', not 'pdb'"),
    ("lammps", {}, "give temperature= (K) and salt= (mM)"),
    ("lammps", {"temperature": 300}, "give temperature= (K) and salt= (mM)"),
    ("export", {"temperature": 300}, "temperature and salt are for the LAMMPS files alone"),
    ("lammps", {"temperature": [300, 310], "salt": 100}, "at one temperature and one salt"),
    ("lammps", {"temperature": float("nan"), "salt": 100}, "temperature is nan: every value must be a finite number"),
])
def test_write_refuses_arguments_it_cannot_use(duplexes, tmp_path, kind, extra, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        duplexes[1][2007].write(kind, tmp_path / "x", **extra)
    assert os.listdir(tmp_path) == []


def test_lammps_files_of_a_refused_condition_are_not_written(duplexes, tmp_path):
    with pytest.raises(quenlix.Error) as caught:
        duplexes[1][2009].write("lammps", tmp_path / "x", temperature=0, salt=100)
    assert caught.value.status == 1
    assert "refused condition temperature 0 K, salt 100 mM" in str(caught.value)
    assert os.listdir(tmp_path) == []
