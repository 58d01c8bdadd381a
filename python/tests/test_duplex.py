"""The Duplex's arrays are the tools' files; its order parameters a plain
computation's; its names documented; the package light to import."""
import pydoc
import subprocess
import sys

import numpy
import pytest

import quenlix
from conftest import BUILD, PARAM, bases, tool


def psf_sections(text):
    """The atom records and the bond, angle and dihedral lists of a PSF file."""
    lines = text.splitlines()
    sections = {}
    k = 0
    while k < len(lines):
        words = lines[k].split()
        if len(words) >= 2 and words[1].startswith("!N"):
            count, name = int(words[0]), words[1].rstrip(":")
            body = []
            k += 1
            while k < len(lines) and lines[k].strip():
                body.append(lines[k])
                k += 1
            width = {"!NBOND": 2, "!NTHETA": 3, "!NPHI": 4}.get(name)
            if name == "!NATOM":
                sections[name] = [line.split() for line in body]
            elif width:
                numbers = [int(w) - 1 for line in body for w in line.split()]
                sections[name] = numpy.array(numbers, dtype=numpy.int64).reshape(count, width)
        k += 1
    return sections


@pytest.fixture(scope="module")
def exported(tmp_path_factory):
    """A 17-bp duplex and the export's PSF and quenlix's PDB of its sequence."""
    directory = tmp_path_factory.mktemp("files")
    sequence = bases(17, seed=8)
    (directory / "s.seq").write_text(sequence + "\n")
    (directory / "coarse_grain.param").write_bytes(PARAM.read_bytes())
    subprocess.run([tool("quenlix-export"), "-o", "x", "s.seq"], cwd=directory, check=True, capture_output=True)
    subprocess.run([tool("quenlix"), "s.seq", "300", "100", "2009"], cwd=directory, check=True, capture_output=True)
    return (quenlix.Duplex(sequence, 2009, param=PARAM), psf_sections((directory / "x.std.psf").read_text()),
            (directory / "s.seq.pdb").read_text())


def test_site_arrays_are_the_psfs(exported):
    duplex, psf, _ = exported
    atoms = psf["!NATOM"]
    assert duplex.n_sites == len(atoms) == 6 * 17 - 2
    assert duplex.names.tolist() == [a[4] for a in atoms]
    assert duplex.residue_names.tolist() == [a[3] for a in atoms]
    assert duplex.residue_ids.tolist() == [int(a[2]) for a in atoms]
    assert duplex.strands.tolist() == [int(a[1][-1]) - 1 for a in atoms]
    assert duplex.types.tolist() == [int(a[5]) for a in atoms]
    assert duplex.charges.tolist() == [float(a[6]) for a in atoms]
    assert numpy.allclose(duplex.masses, [float(a[7]) for a in atoms], rtol=0, atol=5e-7)
    for key, name in (("bonds", "!NBOND"), ("angles", "!NTHETA"), ("dihedrals", "!NPHI")):
        assert numpy.array_equal(getattr(duplex, key), psf[name]), key


def test_positions_are_quenlix_own_to_its_three_decimals(exported):
    duplex, _, pdb = exported
    rows = [line for line in pdb.splitlines() if line.startswith("ATOM")]
    written = numpy.array([[float(line[30:38]), float(line[38:46]), float(line[46:54])] for line in rows])
    assert duplex.positions.shape == (duplex.n_sites, 3) and duplex.positions.dtype == numpy.float64
    assert numpy.abs(duplex.positions - written).max() < 1e-9
    # Each access is a new array: changing one changes nothing else.
    moved = duplex.positions
    moved += 10
    assert numpy.abs(duplex.positions - written).max() < 1e-9


def test_the_duplex_says_what_it_is(exported, tmp_path):
    duplex = exported[0]
    assert (duplex.sequence, duplex.model, duplex.n_base_pairs) == (bases(17, seed=8), 2009, 17)
    assert repr(duplex) == "<quenlix.Duplex 17 bp, model 2009, 100 sites>"
    # Case and white space of the text, and a FASTA file's records, give the same duplex.
    lower = quenlix.Duplex(" \n".join(duplex.sequence.lower()), 2009, param=PARAM)
    (tmp_path / "s.fa").write_text(">other\nACGT\n>this one\n%s\n%s\n" % (duplex.sequence[:9], duplex.sequence[9:]))
    read = quenlix.Duplex.from_file(tmp_path / "s.fa", 2009, record="this", param=PARAM)
    for other in (lower, read):
        assert other.sequence == duplex.sequence
        assert numpy.array_equal(other.positions, duplex.positions)
        assert other.energy(300, 100) == duplex.energy(300, 100)


def plain_order_parameters(duplex, frame, factor, box=None):
    """Paired bases and strand separation from the sites' names and residues."""
    nbp = duplex.n_base_pairs
    built = duplex.positions
    base = {int(r): s for s, (r, n) in enumerate(zip(duplex.residue_ids, duplex.names)) if n not in ("P", "S")}

    def image(d):
        return d if box is None else d - box * numpy.round(d / box)

    count = 0
    for r in range(1, nbp + 1):
        a, b = base[r], base[2 * nbp + 1 - r]
        if numpy.linalg.norm(image(frame[a] - frame[b])) <= factor * numpy.linalg.norm(built[a] - built[b]):
            count += 1
    centres = []
    for s in (0, 1):
        sites = numpy.flatnonzero(duplex.strands == s)
        steps = numpy.array([image(d) for d in numpy.diff(frame[sites], axis=0)])
        whole = frame[sites[0]] + numpy.vstack([numpy.zeros(3), numpy.cumsum(steps, axis=0)])
        m = duplex.masses[sites]
        centres.append((m[:, None] * whole).sum(axis=0) / m.sum())
    return count, numpy.linalg.norm(image(centres[0] - centres[1]))


def test_order_parameters_are_the_plain_computations():
    duplex = quenlix.Duplex(bases(20, seed=4), 2009, param=PARAM)
    rng = numpy.random.default_rng(6)
    second = duplex.strands == 1
    frayed = duplex.positions.copy()
    ends = numpy.isin(duplex.residue_ids, [1, 2, 19, 20, 21, 22, 39, 40])
    frayed[ends] += rng.normal(0, 4.0, (ends.sum(), 3))
    apart = duplex.positions.copy()
    apart[second] += [40.0, 0, 0]
    frames = numpy.stack([duplex.positions, duplex.positions + rng.normal(0, 0.3, duplex.positions.shape), frayed, apart])
    found = duplex.order_parameters(frames)
    assert found["paired_count"].tolist()[0] == 20 and found["paired_count"].tolist()[-1] == 0
    for f, frame in enumerate(frames):
        count, separation = plain_order_parameters(duplex, frame, 1.2)
        assert found["paired_count"][f] == count
        assert found["paired_fraction"][f] == count / 20
        assert found["strand_separation"][f] == pytest.approx(separation, abs=1e-9)
    tight = duplex.order_parameters(frames, pair_factor=0.5)
    assert tight["paired_count"].tolist() == [0, 0, 0, 0]


def test_order_parameters_take_the_minimum_image_in_a_box():
    duplex = quenlix.Duplex(bases(12, seed=2), 2007, param=PARAM)
    side = numpy.array([60.0, 70.0, 80.0])
    wrapped = duplex.positions.copy()
    # Sites wrapped across every face of the box, each by whole sides.
    shifts = numpy.random.default_rng(1).integers(-2, 3, wrapped.shape)
    wrapped += shifts * side
    plain = duplex.order_parameters(duplex.positions[None])
    for box in (side, side[None]):
        boxed = duplex.order_parameters(wrapped[None], box=box)
        assert boxed["paired_count"][0] == plain["paired_count"][0] == 12
        assert boxed["strand_separation"][0] == pytest.approx(plain["strand_separation"][0], abs=1e-9)
    count, separation = plain_order_parameters(duplex, wrapped, 1.2, box=side)
    assert (count, separation) == pytest.approx((12, plain["strand_separation"][0]), abs=1e-9)
    with pytest.raises(ValueError, match="box must have the shape"):
        duplex.order_parameters(wrapped[None], box=[1.0, 2.0])


def test_every_name_has_its_documentation():
    names = [n for n in dir(quenlix.Duplex) if not n.startswith("_")]
    assert set(names) >= {"from_file", "energy", "energies", "order_parameters", "write", "positions", "names",
                          "residue_ids", "residue_names", "strands", "types", "charges", "masses", "bonds",
                          "angles", "dihedrals", "sequence", "model", "n_base_pairs"}
    for name in names:
        assert (getattr(quenlix.Duplex, name).__doc__ or "").strip(), name
    for thing in (quenlix, quenlix.Duplex, quenlix.Error):
        assert len(thing.__doc__.strip()) > 100
    text = pydoc.render_doc(quenlix.Duplex, renderer=pydoc.plaintext)
    for signature in ("energy(self: quenlix.Duplex, temperature: float, salt: float, positions: object = None) -> dict",
                      "energies(self: quenlix.Duplex, frames: object, temperatures: object, salts: object) -> dict",
                      "from_file(path: object, model: int, record: object = None, param: object = None) -> "
                      "quenlix.Duplex"):
        assert signature in text


def test_import_leaves_mdanalysis_until_it_is_used():
    script = ("import sys; sys.path.insert(0, %r); import quenlix\n"
              "assert 'MDAnalysis' not in sys.modules and 'quenlix.mdanalysis' not in sys.modules\n"
              "quenlix.mdanalysis.energies\n"
              "assert 'quenlix.mdanalysis' in sys.modules\n") % str(BUILD / "python")
    subprocess.run([sys.executable, "-c", script], check=True)
