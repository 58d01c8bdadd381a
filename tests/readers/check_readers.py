#!/usr/bin/python3
"""The files of quenlix-export read by the structure readers and the MD engine
that modellers use: each must take them whole (every atom, residue, chain and
bond) and without a warning about their layout.

    /usr/bin/python3 tests/readers/check_readers.py --export BUILD/quenlix-export

Prints one line per check and a closing "N passed, M failed" line; exits 1
when any check fails.
"""

import argparse
import logging
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Masses of the coarse-grain sites (amu), by site name.
SITE_MASS = {"P": 94.9696, "S": 83.1104, "A": 134.122, "G": 150.1214, "T": 125.1078, "C": 110.0964}
IGNORED_WARNINGS = (ImportWarning, DeprecationWarning, PendingDeprecationWarning)

results = []
skipped = []
skip_readers = set()

# The module each reader comes in; imported once up front, so that what a
# package logs while it loads is not taken for a remark about our files.
READER_MODULES = {"gemmi": "gemmi", "Biopython": "Bio.PDB", "MDAnalysis": "MDAnalysis",
                  "ParmEd": "parmed", "PyMOL": "pymol.cmd"}


class Failed(Exception):
    pass


def expect(what, got, want):
    if got != want:
        raise Failed(f"{what}: got {got!r}, expected {want!r}")


class CaughtLog(logging.Handler):
    def __init__(self):
        super().__init__(level=logging.WARNING)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def check(reader, filename, body):
    """Runs one check; any exception, warning or logged warning fails it."""
    if reader in skip_readers:
        skipped.append(reader)
        print(f"skip {reader:<11} {os.path.basename(filename):<26} not installed", flush=True)
        return
    log = CaughtLog()
    logging.getLogger().addHandler(log)
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            detail = body()
        noise = [w for w in caught if not issubclass(w.category, IGNORED_WARNINGS)]
        if noise:
            raise Failed("warning: " + "; ".join(str(w.message) for w in noise))
        if log.messages:
            raise Failed("logged warning: " + "; ".join(log.messages))
        ok = True
    except Exception as e:  # a reader's own error is a failed check too
        ok, detail = False, f"{type(e).__name__}: {e}"
    finally:
        logging.getLogger().removeHandler(log)
    results.append(ok)
    print(f"{'ok  ' if ok else 'FAIL'} {reader:<11} {os.path.basename(filename):<26} {detail}", flush=True)


def expected_counts(seq):
    n = len(seq)
    at = sum(seq.count(b) for b in "AT")
    return {
        "sites": 6 * n - 2,
        "residues": 2 * n,
        "bonds": 6 * n - 4,
        "angles": 8 * n - 10,
        "dihedrals": 8 * n - 12,
        "atoms": 36 * n - 2 + 28 * at + 27 * (n - at),
        "charge": -2.0 * (n - 1),
    }


def read_sequence(path):
    with open(path) as f:
        return "".join(c.upper() for c in f.read() if c in "acgtACGT")


def run_export(export, seqfile, workdir):
    out = subprocess.run([export, seqfile], cwd=workdir, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"quenlix-export {seqfile} ended with status {out.returncode}:\n{out.stdout}{out.stderr}")
    return out.stdout


# ---- readers -------------------------------------------------------------

def gemmi_counts(path, want_atoms, want_residues, entities=False):
    import gemmi

    st = gemmi.read_structure(path)
    expect("models", len(st), 1)
    model = st[0]
    expect("chains", [ch.name for ch in model], ["A", "B"])
    expect("atoms", model.count_atom_sites(), want_atoms)
    residues = sum(len(ch) for ch in model)
    expect("residues", residues, want_residues)
    seqids = {(ch.name, r.seqid.num) for ch in model for r in ch}
    expect("distinct residues", len(seqids), want_residues)
    text = f"atoms {model.count_atom_sites()} residues {residues} chains A,B"
    if entities:
        expect("entities", [e.entity_type.name for e in st.entities], ["Polymer", "Polymer"])
        text += f" entities {len(st.entities)}"
    return text


def biopython_counts(path, want_atoms, want_residues):
    from Bio.PDB import MMCIFParser, PDBParser

    if path.endswith(".cif"):
        s = MMCIFParser(QUIET=False).get_structure("x", path)
    else:
        s = PDBParser(PERMISSIVE=False, QUIET=False).get_structure("x", path)
    chains = [c.id for c in s[0]]
    atoms = len(list(s.get_atoms()))
    residues = len(list(s.get_residues()))
    expect("chains", chains, ["A", "B"])
    expect("atoms", atoms, want_atoms)
    expect("residues", residues, want_residues)
    return f"atoms {atoms} residues {residues} chains A,B ({'mmCIF' if path.endswith('.cif') else 'strict'})"


def mdanalysis_pdb(path, want_atoms, want_residues, want_bonds):
    import MDAnalysis as mda

    u = mda.Universe(path)
    expect("atoms", u.atoms.n_atoms, want_atoms)
    expect("residues", u.residues.n_residues, want_residues)
    expect("segments", list(u.segments.segids), ["DNA1", "DNA2"])
    expect("chains", sorted(set(u.atoms.chainIDs)), ["A", "B"])
    expect("elements", all(e != "" for e in u.atoms.elements), True)
    bonds = len(u.bonds) if hasattr(u, "bonds") else 0
    expect("bonds", bonds, want_bonds)
    return f"atoms {u.atoms.n_atoms} residues {u.residues.n_residues} segments DNA1,DNA2 bonds {bonds}"


def parmed_structure(path, want_atoms, want_residues, want_bonds=None):
    import parmed

    s = parmed.load_file(path)
    expect("atoms", len(s.atoms), want_atoms)
    expect("residues", len(s.residues), want_residues)
    expect("chains", sorted({r.chain for r in s.residues}), ["A", "B"])
    text = f"atoms {len(s.atoms)} residues {len(s.residues)} chains A,B"
    if want_bonds is not None:
        expect("bonds", len(s.bonds), want_bonds)
        text += f" bonds {len(s.bonds)}"
    return text


def pymol_counts(path, want_atoms, want_residues):
    from pymol import cmd

    cmd.reinitialize()
    cmd.feedback("disable", "all", "everything")
    cmd.load(path, "m")
    atoms = cmd.count_atoms("m")
    residues = set()
    cmd.iterate("m", "residues.add((chain, resi))", space={"residues": residues})
    expect("chains", cmd.get_chains("m"), ["A", "B"])
    expect("atoms", atoms, want_atoms)
    expect("residues", len(residues), want_residues)
    return f"atoms {atoms} residues {len(residues)} chains A,B"


def mdanalysis_psf_crd(psf, crd, want):
    import MDAnalysis as mda
    import numpy as np

    u = mda.Universe(psf, crd)
    expect("atoms", u.atoms.n_atoms, want["sites"])
    expect("residues", u.residues.n_residues, want["residues"])
    expect("segments", list(u.segments.segids), ["DNA1", "DNA2"])
    expect("bonds", len(u.bonds), want["bonds"])
    expect("angles", len(u.angles), want["angles"])
    expect("dihedrals", len(u.dihedrals), want["dihedrals"])
    expect("masses", all(abs(m - SITE_MASS[a]) < 1e-9 for a, m in zip(u.atoms.names, u.atoms.masses)), True)
    charge = float(u.atoms.total_charge())
    expect("total charge", round(charge, 6), want["charge"])
    com = u.atoms.center_of_mass()
    # The CRD keeps five decimals, so the centre can be off by that much.
    if not np.all(np.abs(com) < 1e-4):
        raise Failed(f"centre of mass {com} is not at the origin")
    return (f"atoms {u.atoms.n_atoms} residues {u.residues.n_residues} bonds {len(u.bonds)} "
            f"angles {len(u.angles)} dihedrals {len(u.dihedrals)} charge {charge:.1f} "
            f"centre of mass ({com[0]:.1e}, {com[1]:.1e}, {com[2]:.1e})")


def parmed_psf(psf, want):
    import parmed

    p = parmed.charmm.CharmmPsfFile(psf)
    expect("atoms", len(p.atoms), want["sites"])
    expect("residues", len(p.residues), want["residues"])
    expect("segments", sorted({a.residue.segid for a in p.atoms}), ["DNA1", "DNA2"])
    expect("bonds", len(p.bonds), want["bonds"])
    expect("angles", len(p.angles), want["angles"])
    expect("dihedrals", len(p.dihedrals), want["dihedrals"])
    expect("masses", all(abs(a.mass - SITE_MASS[a.name]) < 1e-9 for a in p.atoms), True)
    expect("total charge", round(sum(a.charge for a in p.atoms), 6), want["charge"])
    return (f"atoms {len(p.atoms)} residues {len(p.residues)} bonds {len(p.bonds)} "
            f"angles {len(p.angles)} dihedrals {len(p.dihedrals)}")


def parmed_crd(crd, want):
    import parmed

    c = parmed.charmm.CharmmCrdFile(crd)
    expect("atoms", c.natom, want["sites"])
    expect("coordinates", c.coordinates.shape, (1, want["sites"], 3))
    return f"atoms {c.natom}"


# ---- the MD engine ---------------------------------------------------------

EM_MDP = """integrator    = steep
emtol         = 500.0
emstep        = 0.01
nsteps        = 2000
nstenergy     = 1
cutoff-scheme = Verlet
pbc           = xyz
coulombtype   = Reaction-Field
epsilon-rf    = 0
rcoulomb      = 1.2
vdwtype       = Cut-off
rvdw          = 1.2
"""


def gmx(args, workdir, stdin=""):
    return subprocess.run(["gmx", "-quiet"] + args, cwd=workdir, input=stdin, capture_output=True, text=True)


def terminus_choices(log):
    """The menu numbers of the 5' and 3' termini in pdb2gmx's prompts."""
    def number(prompt, name):
        menu = log.split(prompt, 1)[1]
        m = re.search(r"^\s*(\d+): " + re.escape(name) + r"\s*$", menu, re.M)
        if not m:
            raise Failed(f"pdb2gmx offers no {name} terminus")
        return m.group(1)
    return number("Select start terminus type", "5'"), number("Select end terminus type", "3'")


def gromacs_minimise(pdb, workdir):
    work = os.path.join(workdir, "gmx")
    os.makedirs(work, exist_ok=True)
    common = ["pdb2gmx", "-f", pdb, "-o", "conf.gro", "-p", "topol.top", "-ff", "charmm27", "-water", "none", "-ter"]
    # A first pass only shows the terminus menus; the second picks 5' and 3'.
    probe = gmx(common, work, "0\n" * 8)
    start, end = terminus_choices(probe.stdout + probe.stderr)
    p = gmx(common, work, f"{start}\n{end}\n" * 2)
    log = p.stdout + p.stderr
    if p.returncode != 0:
        raise Failed("pdb2gmx failed: " + log[-600:])
    expect("5' termini", len(re.findall(r"Start terminus D[ACGT]-1: 5'", log)), 2)
    expect("3' termini", len(re.findall(r"End terminus D[ACGT]-\d+: 3'", log)), 2)
    with open(os.path.join(work, "conf.gro")) as f:
        f.readline()
        atoms = int(f.readline())

    with open(os.path.join(work, "em.mdp"), "w") as f:
        f.write(EM_MDP)
    # Three nanometres of vacuum on every side: no image comes within the cut-off.
    for args in (["editconf", "-f", "conf.gro", "-o", "box.gro", "-c", "-d", "3.0", "-bt", "cubic"],
                 ["grompp", "-f", "em.mdp", "-c", "box.gro", "-p", "topol.top", "-o", "em.tpr", "-maxwarn", "0"],
                 ["mdrun", "-deffnm", "em", "-nt", "1"]):
        r = gmx(args, work)
        if r.returncode != 0:
            raise Failed(f"gmx {args[0]} failed: " + (r.stdout + r.stderr)[-600:])
    out = r.stdout + r.stderr
    m = re.search(r"converge to Fmax < \S+ in (\d+) steps|converged to Fmax < \S+ in (\d+) steps", out)
    steps = int(next(g for g in m.groups() if g)) if m else -1
    fmax = float(re.search(r"Maximum force\s*=\s*(\S+)", out).group(1))

    e = gmx(["energy", "-f", "em.edr", "-o", "potential.xvg"], work, "Potential\n")
    values = []
    with open(os.path.join(work, "potential.xvg")) as f:
        for line in f:
            if line and line[0] not in "#@":
                values.append(float(line.split()[1]))
    if e.returncode != 0 or not values:
        raise Failed("gmx energy gave no potential energy")
    first, last = values[0], values[-1]
    if not (math.isfinite(first) and math.isfinite(last)):
        raise Failed(f"energy not finite: {first} -> {last}")
    if not fmax < 1000.0:
        raise Failed(f"Fmax {fmax:.1f} kJ/mol/nm after {steps} steps")
    return (f"pdb2gmx charmm27: {atoms} atoms, 5'/3' termini on both chains; steepest descent "
            f"{first:.1f} -> {last:.1f} kJ/mol, Fmax {fmax:.1f} kJ/mol/nm, {steps} steps")


# ---- the run ---------------------------------------------------------------

def write_sequence(path, n, seed):
    """A fixed pseudo-random sequence (Park-Miller generator)."""
    s, letters = seed, []
    for _ in range(n):
        s = (s * 16807) % 2147483647
        letters.append("ACGT"[(s // 16) % 4])
    with open(path, "w") as f:
        f.write("".join(letters) + "\n")
    return "".join(letters)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True, help="path of the quenlix-export binary")
    parser.add_argument("--keep", help="directory to keep the files in (default: a temporary one)")
    parser.add_argument("--skip", action="append", default=[], metavar="READER",
                        help="a reader whose package could not be installed: " + ", ".join(READER_MODULES) +
                        ", GROMACS")
    args = parser.parse_args()
    skip_readers.update(args.skip)
    import contextlib
    import importlib
    import io
    with warnings.catch_warnings(), contextlib.redirect_stderr(io.StringIO()):
        warnings.simplefilter("ignore")
        logging.disable(logging.WARNING)
        for reader, module in READER_MODULES.items():
            if reader not in skip_readers:
                importlib.import_module(module)
        logging.disable(logging.NOTSET)
    if "GROMACS" not in skip_readers and shutil.which("gmx") is None:
        sys.exit("gmx is not on PATH")
    export = os.path.abspath(args.export)
    work = args.keep or tempfile.mkdtemp(prefix="quenlix-readers-")
    os.makedirs(work, exist_ok=True)

    # The shipped 30-mer: every file, every reader.
    shutil.copy(os.path.join(ROOT, "examples", "example.seq"), work)
    seq = read_sequence(os.path.join(work, "example.seq"))
    want = expected_counts(seq)
    run_export(export, "example.seq", work)
    f = lambda suffix: os.path.join(work, "example.seq" + suffix)
    sites, atoms, res = want["sites"], want["atoms"], want["residues"]

    cg_pdb, cg_cif, psf, crd = f(".std.pdb"), f(".cif"), f(".std.psf"), f(".std.crd")
    aa_pdb, aa_cif = f(".allatom.std.pdb"), f(".allatom.cif")
    check("gemmi", cg_pdb, lambda: gemmi_counts(cg_pdb, sites, res))
    check("Biopython", cg_pdb, lambda: biopython_counts(cg_pdb, sites, res))
    check("MDAnalysis", cg_pdb, lambda: mdanalysis_pdb(cg_pdb, sites, res, want["bonds"]))
    check("ParmEd", cg_pdb, lambda: parmed_structure(cg_pdb, sites, res, want["bonds"]))
    check("PyMOL", cg_pdb, lambda: pymol_counts(cg_pdb, sites, res))
    check("MDAnalysis", psf, lambda: mdanalysis_psf_crd(psf, crd, want))
    check("ParmEd", psf, lambda: parmed_psf(psf, want))
    check("ParmEd", crd, lambda: parmed_crd(crd, want))
    check("gemmi", cg_cif, lambda: gemmi_counts(cg_cif, sites, res, entities=True))
    check("Biopython", cg_cif, lambda: biopython_counts(cg_cif, sites, res))
    check("PyMOL", cg_cif, lambda: pymol_counts(cg_cif, sites, res))
    check("ParmEd", cg_cif, lambda: parmed_structure(cg_cif, sites, res))

    check("gemmi", aa_pdb, lambda: gemmi_counts(aa_pdb, atoms, res))
    check("Biopython", aa_pdb, lambda: biopython_counts(aa_pdb, atoms, res))
    check("MDAnalysis", aa_pdb, lambda: mdanalysis_pdb(aa_pdb, atoms, res, 0))
    check("ParmEd", aa_pdb, lambda: parmed_structure(aa_pdb, atoms, res))
    check("PyMOL", aa_pdb, lambda: pymol_counts(aa_pdb, atoms, res))
    check("gemmi", aa_cif, lambda: gemmi_counts(aa_cif, atoms, res, entities=True))
    check("Biopython", aa_cif, lambda: biopython_counts(aa_cif, atoms, res))
    check("PyMOL", aa_cif, lambda: pymol_counts(aa_cif, atoms, res))
    check("ParmEd", aa_cif, lambda: parmed_structure(aa_cif, atoms, res))
    check("GROMACS", aa_pdb, lambda: gromacs_minimise(aa_pdb, work))

    # Past the PDB format's limits: the all-atom model of 1600 base pairs has
    # more than 99 999 atoms; its mmCIF file holds it whole.
    big_seq = write_sequence(os.path.join(work, "big.seq"), 1600, 12345)
    big = expected_counts(big_seq)
    said = run_export(export, "big.seq", work)
    big_cif = os.path.join(work, "big.seq.allatom.cif")

    def big_model():
        if big["atoms"] <= 99999:
            raise Failed(f"only {big['atoms']} atoms")
        expect("PDB file left out", os.path.exists(os.path.join(work, "big.seq.allatom.std.pdb")), False)
        expect("note about it", "big.seq.allatom.std.pdb: not written" in said, True)
        return gemmi_counts(big_cif, big["atoms"], big["residues"], entities=True)

    check("gemmi", big_cif, big_model)
    check("PyMOL", big_cif, lambda: pymol_counts(big_cif, big["atoms"], big["residues"]))

    # Residue numbers past 9999 and coordinates past the standard columns: the
    # extended PSF and CRD layouts.
    ext_seq = write_sequence(os.path.join(work, "ext.seq"), 5000, 777)
    ext = expected_counts(ext_seq)
    run_export(export, "ext.seq", work)
    ext_psf, ext_crd = os.path.join(work, "ext.seq.std.psf"), os.path.join(work, "ext.seq.std.crd")
    check("MDAnalysis", ext_psf, lambda: mdanalysis_psf_crd(ext_psf, ext_crd, ext))
    check("ParmEd", ext_psf, lambda: parmed_psf(ext_psf, ext))
    check("ParmEd", ext_crd, lambda: parmed_crd(ext_crd, ext))

    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    passed = sum(results)
    tail = f", {len(skipped)} skipped" if skipped else ""
    print(f"readers: {passed} passed, {len(results) - passed} failed{tail}")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
