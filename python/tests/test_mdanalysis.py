"""quenlix.mdanalysis: trajectories written by MDAnalysis over the export's
PSF give the energies of the same frames evaluated from the array, within
each format's precision; atoms are matched to the sites by strand, residue
and name, other residues passed over, another duplex refused."""
import subprocess
import sys
import types
import warnings

import numpy
import pytest

import quenlix
from conftest import PARAM, bases, displaced, tool

MDAnalysis = pytest.importorskip("MDAnalysis")
import quenlix.mdanalysis  # noqa: E402

TEMPERATURES = [290.0, 330.0, 370.0]
SALTS = [20.0, 200.0]
NBP = 40


@pytest.fixture(scope="module")
def system(tmp_path_factory):
    """A 40-bp duplex under model 2009, its export's PSF and five frames."""
    directory = tmp_path_factory.mktemp("md")
    sequence = bases(NBP, seed=21)
    (directory / "s.seq").write_text(sequence + "\n")
    subprocess.run([tool("quenlix-export"), "-o", "x", "s.seq"], cwd=directory, check=True, capture_output=True)
    duplex = quenlix.Duplex(sequence, 2009, param=PARAM)
    frames = displaced(duplex, 5, 0.1, seed=22)
    return directory, duplex, frames


def universe(system, trajectory=None):
    directory = system[0]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if trajectory is None:
            return MDAnalysis.Universe(str(directory / "x.std.psf"), str(directory / "x.std.crd"))
        return MDAnalysis.Universe(str(directory / "x.std.psf"), str(trajectory))


def write_trajectory(system, path, frames):
    u = universe(system)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with MDAnalysis.Writer(str(path), u.atoms.n_atoms) as out:
            for frame in frames:
                u.atoms.positions = frame
                out.write(u.atoms)


def evaluate(atoms, duplex, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return quenlix.mdanalysis.energies(atoms, duplex, TEMPERATURES, SALTS, **options)


def as_float32(frames):
    return frames.astype(numpy.float32).astype(numpy.float64)


def as_xtc(frames):
    """What XTC keeps of a frame: nm to three decimals, in float32."""
    nm = numpy.round(frames.astype(numpy.float32) / numpy.float32(10) * 1000) / 1000
    return (nm.astype(numpy.float32) * numpy.float32(10)).astype(numpy.float64)


# (format, what the format keeps of the frames, the largest difference of a term, kJ/mol)
FORMATS = [
    ("dcd", as_float32, 0.0),     # Å in float32
    ("nc", as_float32, 0.0),      # NetCDF (AMBER): Å in float32
    ("trr", as_float32, 0.02),    # nm in float32: Å / 10 and back, a few ulp
    ("xtc", as_xtc, 0.02),        # nm to 0.001, then float32
]


@pytest.mark.parametrize("extension, kept, tolerance", FORMATS, ids=[f[0] for f in FORMATS])
def test_trajectories_give_the_energies_of_the_array(system, tmp_path, extension, kept, tolerance):
    _, duplex, frames = system
    path = tmp_path / ("t." + extension)
    write_trajectory(system, path, frames)
    table = evaluate(universe(system, path), duplex)
    reference = duplex.energies(kept(frames), TEMPERATURES, SALTS)
    assert list(table) == list(reference)
    assert numpy.array_equal(table["frame"], reference["frame"])
    for key in reference:
        if tolerance == 0:
            assert numpy.array_equal(table[key], reference[key]), key
        else:
            assert numpy.abs(table[key] - reference[key]).max() <= tolerance, key
    # The format's precision is what parts the trajectory from the frames.
    assert numpy.abs(table["e_total"] - duplex.energies(frames, TEMPERATURES, SALTS)["e_total"]).max() < 50


def test_ions_are_passed_over_with_a_warning(system, tmp_path):
    _, duplex, frames = system
    path = tmp_path / "t.dcd"
    write_trajectory(system, path, frames)
    dna = universe(system, path)
    ions = MDAnalysis.Universe.empty(3, n_residues=3, atom_resindex=[0, 1, 2], trajectory=True)
    ions.add_TopologyAttr("name", ["NA", "NA", "CL"])
    ions.add_TopologyAttr("resname", ["NA", "NA", "CL"])
    ions.add_TopologyAttr("resid", [1, 2, 3])
    ions.add_TopologyAttr("segid", ["ION"])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        merged = MDAnalysis.Merge(ions.atoms, dna.atoms)
    coordinates = numpy.stack([numpy.vstack([numpy.full((3, 3), 11.0 * f), ts.positions])
                               for f, ts in enumerate(dna.trajectory)])
    merged.load_new(coordinates.astype(numpy.float32), format=MDAnalysis.coordinates.memory.MemoryReader)
    with pytest.warns(UserWarning, match=r"passed over 3 atoms that are no site of the duplex, of residues "
                                         r"CL \(1\), NA \(2\)"):
        with_ions = quenlix.mdanalysis.energies(merged, duplex, TEMPERATURES, SALTS)
    alone = evaluate(dna, duplex)
    for key in alone:
        assert numpy.array_equal(with_ions[key], alone[key]), key


def test_atoms_are_taken_by_name_in_any_order(system):
    _, duplex, _ = system
    u = universe(system)
    order = numpy.random.default_rng(3).permutation(u.atoms.n_atoms)
    shuffled = u.atoms[order]
    index = quenlix.mdanalysis.match_sites(shuffled, duplex)
    assert numpy.array_equal(order[index], numpy.arange(duplex.n_sites))
    assert numpy.array_equal(evaluate(shuffled, duplex)["e_total"], evaluate(u, duplex)["e_total"])


def renumbered_second_strand(u):
    second = u.residues[u.residues.segids == "DNA2"]
    second.resids = second.resids - NBP
    return u


def without_segments(u):
    u.segments.segids = ["SYSTEM"] * len(u.segments)
    return u


@pytest.mark.parametrize("change", [renumbered_second_strand, without_segments],
                         ids=["second strand numbered from 1", "strands by residue number"])
def test_strands_are_found_as_other_tools_number_them(system, change):
    _, duplex, _ = system
    index = quenlix.mdanalysis.match_sites(change(universe(system)), duplex)
    assert numpy.array_equal(index, numpy.arange(duplex.n_sites))


def test_a_pdb_file_matches_by_chain(system, tmp_path):
    _, duplex, _ = system
    u = universe(system)
    u.segments.segids = ["SYSTEM"] * len(u.segments)
    u.add_TopologyAttr("chainID", ["B" if s == "DNA2" else "A" for s in universe(system).atoms.segids])
    second = u.residues[u.residues.resids > NBP]
    second.resids = second.resids - NBP
    assert numpy.array_equal(quenlix.mdanalysis.match_sites(u, duplex), numpy.arange(duplex.n_sites))


def swapped_strands(u):
    u.segments.segids = ["DNA2", "DNA1"]
    return u


def another_sequence(u):
    first = u.residues[0]
    first.resname = {"ADE": "CYT"}.get(first.resname, "ADE")
    return u


REFUSED = [
    ("another sequence", another_sequence, "they are of another sequence than the duplex's"),
    ("swapped strands", swapped_strands, "strand 2 of the duplex of 40 base pairs holds residues 41 to 80"),
    ("a site missing", lambda u: u.atoms[1:], "site 1 of the duplex (residue 1"),
    ("a site twice", lambda u: u.atoms[[0] + list(range(u.atoms.n_atoms))], "found twice, also as atom 1"),
    ("an all-atom name", lambda u: (setattr(u.atoms[4], "name", "C1'"), u)[1],
     "no site of the duplex; residue 2 has the sites P, S,"),
]


@pytest.mark.parametrize("change, message", [r[1:] for r in REFUSED], ids=[r[0] for r in REFUSED])
def test_atoms_of_another_duplex_are_refused(system, change, message):
    _, duplex, _ = system
    with pytest.raises(quenlix.Error, match=message.replace("(", r"\(")) as caught:
        evaluate(change(universe(system)), duplex)
    assert caught.value.status == 4
    assert caught.value.message.startswith("quenlix.mdanalysis: ")


def test_a_duplex_of_another_length_is_refused(system):
    other = quenlix.Duplex(bases(NBP - 1, seed=21), 2009, param=PARAM)
    with pytest.raises(quenlix.Error, match="holds residues 1 to 39") as caught:
        evaluate(universe(system), other)
    assert caught.value.status == 4


def test_frames_are_read_batch_by_batch_and_every_step_th(system, tmp_path, monkeypatch):
    _, duplex, frames = system
    path = tmp_path / "t.dcd"
    write_trajectory(system, path, frames)
    u = universe(system, path)
    whole = evaluate(u, duplex)
    monkeypatch.setattr(quenlix.mdanalysis, "_most_frames_a_batch", 2)
    batched = evaluate(u, duplex)
    for key in whole:
        assert numpy.array_equal(batched[key], whole[key]), key
    stepped = evaluate(u, duplex, step=2)
    rows = numpy.isin(whole["frame"], [1, 3, 5])
    assert stepped["frame"].tolist() == [1] * 6 + [3] * 6 + [5] * 6
    for key in whole:
        assert numpy.array_equal(stepped[key], whole[key][rows]), key


@pytest.mark.parametrize("step", [0, -1, 1.5, True])
def test_step_is_a_whole_number_from_one(system, step):
    with pytest.raises(ValueError, match="step must be a whole number from 1 up"):
        evaluate(universe(system), system[1], step=step)


def test_atoms_must_be_mdanalysis_atoms(system):
    with pytest.raises(TypeError, match="atoms must be an MDAnalysis Universe or AtomGroup, not ndarray"):
        quenlix.mdanalysis.energies(system[2], system[1], 300, 100)


def test_the_table_is_a_pandas_frame_when_pandas_is_there(system, monkeypatch):
    made = []
    fake = types.ModuleType("pandas")
    fake.DataFrame = lambda columns: made.append(columns) or "a frame"
    monkeypatch.setitem(sys.modules, "pandas", fake)
    assert evaluate(universe(system), system[1]) == "a frame"
    assert list(made[0]) == ["frame", "temperature", "salt_mM", "salt_molar", "kT", "dielectric", "debye_length",
                             "e_bond", "e_bend", "e_torsion", "e_stacking", "e_base_pairing", "e_excluded_volume",
                             "e_electrostatic", "e_solvent", "e_total", "paired_fraction", "paired_count",
                             "strand_separation"]
    monkeypatch.setitem(sys.modules, "pandas", None)
    assert isinstance(evaluate(universe(system), system[1]), dict)
