"""Trajectories read by MDAnalysis, evaluated by a quenlix.Duplex.

MDAnalysis reads the trajectories that MD engines write (DCD, XTC, TRR,
NetCDF and more) and the topologies quenlix-export writes (PSF, PDB,
mmCIF).  energies() matches the atoms of a Universe or AtomGroup to the
duplex's sites and evaluates every frame, frame after frame, without
holding the trajectory in memory:

    >>> import MDAnalysis, quenlix, quenlix.mdanalysis
    >>> u = MDAnalysis.Universe("duplex.std.psf", "run.dcd")
    >>> duplex = quenlix.Duplex.from_file("duplex.seq", 2009)
    >>> table = quenlix.mdanalysis.energies(u, duplex, [300, 320, 340], [10, 100])

Atoms are matched to sites by strand, residue and name, as quenlix-export
names them: the strand by segment (DNA1, DNA2) or chain (A, B), else by
residue number; the residue by its number (1 to N on the first strand,
N + 1 to 2 N on the second; a second strand numbered 1 to N again is
taken too); the site by its name (P, S, or the base letter).  Residue
names (ADE, CYT, GUA, THY, or DA, DC, DG, DT) are checked against the
duplex's sequence.  Atoms of other residues (ions, water, anything that
is no nucleotide) are passed over, with one warning.
"""

import collections
import concurrent.futures
import os
import warnings

import numpy

from . import Error

__all__ = ["energies", "match_sites"]

# The exit status of frames that are not of the duplex, as quenlix-sweep's.
_status_not_the_duplex = 4

_base_of_residue = {}
for _letter, _names in (("A", ("ADE", "DA", "DA5", "DA3", "A")), ("C", ("CYT", "DC", "DC5", "DC3", "C")),
                        ("G", ("GUA", "DG", "DG5", "DG3", "G")), ("T", ("THY", "DT", "DT5", "DT3", "T"))):
    for _name in _names:
        _base_of_residue[_name] = _letter
_strand_of_segment = {"DNA1": 0, "DNA2": 1}
_strand_of_chain = {"A": 0, "B": 1}

# Frames evaluated together: a few for each of the toolkit's threads (the
# next batch is read while one is evaluated), no more than about this many
# bytes of coordinates a batch.
_batch_bytes = 64 << 20
_most_frames_a_batch = 32


def _refuse(message):
    raise Error("quenlix.mdanalysis: " + message + "\n", _status_not_the_duplex)


def _atom_group(atoms):
    group = getattr(atoms, "atoms", None)
    if group is None or not hasattr(group, "positions") or not hasattr(group, "universe"):
        raise TypeError("atoms must be an MDAnalysis Universe or AtomGroup, not %s" % type(atoms).__name__)
    return group


def _strands(group, resids, nbp):
    """The strand of each atom (0, 1), from its segment, its chain or its
    residue number."""
    strand = numpy.full(len(group), -1, dtype=numpy.int64)
    segids = numpy.asarray([str(s).strip().upper() for s in group.segids])
    for name, s in _strand_of_segment.items():
        strand[segids == name] = s
    try:
        chains = numpy.asarray([str(c).strip().upper() for c in group.chainIDs])
    except Exception:  # no chain identifiers in this topology
        chains = None
    if chains is not None:
        for name, s in _strand_of_chain.items():
            strand[(strand < 0) & (chains == name)] = s
    unknown = strand < 0
    strand[unknown & (resids >= 1) & (resids <= nbp)] = 0
    strand[unknown & (resids > nbp) & (resids <= 2 * nbp)] = 1
    return strand


def _describe(group, i):
    atom = group[int(i)]
    return "atom %d (segment %s, residue %d %s, name %s)" % (int(i) + 1, str(atom.segid).strip() or "-",
                                                             int(atom.resid), atom.resname, atom.name)


def match_sites(atoms, duplex):
    """The atom of each site of `duplex` among `atoms`.

    atoms  -- an MDAnalysis Universe or AtomGroup.
    duplex -- a quenlix.Duplex.

    Returns an integer array of the duplex's n_sites entries: for each
    site, in site order, the index of its atom in atoms.atoms.  Atoms of
    residues that are no nucleotide (ions, water, ...) are passed over
    with a UserWarning that counts them by residue name.  Raises
    quenlix.Error (status 4) for a nucleotide atom that is no site of the
    duplex, a residue of another base than the duplex's sequence has
    there, a site found twice, or a site missing.
    """
    group = _atom_group(atoms)
    nbp = duplex.n_base_pairs
    resnames = numpy.asarray([str(r).strip().upper() for r in group.resnames])
    nucleotide = numpy.isin(resnames, list(_base_of_residue))
    if not nucleotide.all():
        others = collections.Counter(resnames[~nucleotide].tolist())
        listed = ", ".join("%s (%d)" % (name, count) for name, count in sorted(others.items()))
        warnings.warn("quenlix.mdanalysis: passed over %d atoms that are no site of the duplex, of residues %s"
                      % (int((~nucleotide).sum()), listed), UserWarning, stacklevel=3)
    resids = numpy.asarray(group.resids, dtype=numpy.int64)
    strands = _strands(group, resids, nbp)
    names = numpy.asarray([str(n).strip().upper() for n in group.names])

    site_of = {(int(r), n): s for s, (r, n) in enumerate(zip(duplex.residue_ids, duplex.names))}
    base_of_duplex_residue = {int(r): _base_of_residue[n] for r, n in zip(duplex.residue_ids, duplex.residue_names)}
    sites_of_residue = collections.defaultdict(list)
    for r, n in zip(duplex.residue_ids, duplex.names):
        sites_of_residue[int(r)].append(str(n))
    atom_of_site = numpy.full(duplex.n_sites, -1, dtype=numpy.int64)
    # A second strand numbered 1 to N again, as some tools number chains.
    # (Only where no residue is numbered past N: with strands swapped, the
    # first strand's residues are.)
    renumbered = (strands == 1) & nucleotide & (resids >= 1) & (resids <= nbp)
    if renumbered.any() and not (nucleotide & (resids > nbp)).any():
        resids = numpy.where(renumbered, resids + nbp, resids)
    for i in numpy.flatnonzero(nucleotide):
        resid, strand = int(resids[i]), int(strands[i])
        if strand < 0:
            _refuse("%s: no strand of the duplex: its segment is neither DNA1 nor DNA2, its chain neither A nor B, "
                    "and its residue number is not 1 to %d" % (_describe(group, i), 2 * nbp))
        first, last = (1, nbp) if strand == 0 else (nbp + 1, 2 * nbp)
        if not first <= resid <= last:
            _refuse("%s: strand %d of the duplex of %d base pairs holds residues %d to %d"
                    % (_describe(group, i), strand + 1, nbp, first, last))
        expected = base_of_duplex_residue[resid]
        found = _base_of_residue[resnames[i]]
        if found != expected:
            _refuse("%s: the duplex has %s at residue %d, where the atoms have %s: they are of another sequence "
                    "than the duplex's" % (_describe(group, i), expected, resid, found))
        site = site_of.get((resid, names[i]))
        if site is None:
            _refuse("%s: no site of the duplex; residue %d has the sites %s"
                    % (_describe(group, i), resid, ", ".join(sites_of_residue[resid])))
        if atom_of_site[site] >= 0:
            _refuse("%s: site %s of residue %d found twice, also as %s"
                    % (_describe(group, i), names[i], resid, _describe(group, atom_of_site[site])))
        atom_of_site[site] = i
    missing = numpy.flatnonzero(atom_of_site < 0)
    if len(missing) > 0:
        s = int(missing[0])
        _refuse("site %d of the duplex (residue %d %s, name %s) has no atom%s" % (
            s + 1, int(duplex.residue_ids[s]), duplex.residue_names[s], duplex.names[s],
            "" if len(missing) == 1 else "; nor have %d more sites" % (len(missing) - 1)))
    return atom_of_site


def _table(columns):
    try:
        import pandas
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


def energies(atoms, duplex, temperatures, salts, step=1):
    """The energy terms of every frame of a trajectory, as quenlix-sweep's table.

    atoms        -- an MDAnalysis Universe or AtomGroup, with any
                    trajectory MDAnalysis reads; its atoms are matched to
                    the duplex's sites by match_sites().
    duplex       -- a quenlix.Duplex of the same sequence.
    temperatures -- a number or a list of them, K.
    salts        -- a number or a list of them, Na+ in mM.
    step         -- every step-th frame, from the first.

    The frames are read one batch after the other (never the whole
    trajectory at once) and evaluated by duplex.energies() while the next
    batch is read.  Returns the columns of duplex.energies(), frame after
    frame and condition after condition, with `frame` the frame's number
    in the trajectory counted from 1 (MDAnalysis's ts.frame + 1): a pandas
    DataFrame when pandas is installed, else a dict of numpy arrays.
    """
    if isinstance(step, bool) or not isinstance(step, int) or step < 1:
        raise ValueError("step must be a whole number from 1 up, not %r" % (step,))
    group = _atom_group(atoms)
    index = match_sites(group, duplex)
    trajectory = group.universe.trajectory
    nsite = duplex.n_sites
    batch = max(1, min(_most_frames_a_batch, _batch_bytes // (nsite * 3 * 8)))

    parts = []
    numbers = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as evaluator:
        pending = None
        frames = numpy.empty((batch, nsite, 3), dtype=numpy.float64)
        count = 0
        for ts in trajectory[::step]:
            frames[count] = group.positions[index]
            numbers.append(ts.frame + 1)
            count += 1
            if count == batch:
                # The module lets the GIL go while it evaluates: the next
                # batch is read meanwhile, into the other array.
                if pending is not None:
                    parts.append(pending.result())
                pending = evaluator.submit(duplex.energies, frames, temperatures, salts)
                frames = numpy.empty((batch, nsite, 3), dtype=numpy.float64)
                count = 0
        if pending is not None:
            parts.append(pending.result())
        if count > 0:
            parts.append(duplex.energies(frames[:count], temperatures, salts))
    if not parts:
        _refuse("the trajectory of %s holds no frame" % (os.path.basename(str(trajectory.filename)) or "the atoms"))
    columns = {key: numpy.concatenate([p[key] for p in parts]) for key in parts[0]}
    conditions = len(columns["frame"]) // len(numbers)
    columns["frame"] = numpy.repeat(numpy.asarray(numbers, dtype=numpy.int64), conditions)
    return _table(columns)
