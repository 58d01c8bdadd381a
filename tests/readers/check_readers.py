#!/usr/bin/python3
"""The files of quenlix-export read by the structure readers and the MD engines
that modellers use: at every length listed, each reader that takes a file must
take it whole (every atom, residue, chain and bond it reads) and without a
warning about its layout, and the two models must overlay in their frame.

    /usr/bin/python3 tests/readers/check_readers.py --export BUILD/quenlix-export

Prints one line per check and a closing "N passed, M failed" line; exits 1
when any check fails.
"""

import argparse
import contextlib
import importlib
import io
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

# Lengths in base pairs. The standard CRD once broke from 60 bp and mended at
# about 590 bp; 2957 bp is the longest coarse-grain model a PDB file holds;
# 5000 bp passes 9999 residues (the extended PSF) and 99 999 atoms. 30 is the
# shipped example.
LENGTHS = (2, 30, 59, 60, 100, 589, 590, 600, 2957, 5000)
# Open Babel finds the all-atom bonds by distance, which takes minutes on
# tens of thousands of atoms; pdb2gmx takes 8 minutes at 1500 bp.
OPENBABEL_ALLATOM_MAX = 100
GROMACS_MAX = 100

# Masses of the coarse-grain sites (amu), by site name.
SITE_MASS = {"P": 94.9696, "S": 83.1104, "A": 134.122, "G": 150.1214, "T": 125.1078, "C": 110.0964}
SUGAR_RING = ("C1'", "C2'", "C3'", "C4'", "O4'")
IGNORED_WARNINGS = (ImportWarning, DeprecationWarning, PendingDeprecationWarning)

# The export frame: base pair i at z = 5 + 3.38 (i - 1) Å; a PDB file holds
# coordinates up to 9999.999 Å and serial numbers up to 99 999.
FRAME_FLOOR = 5.0
RISE = 3.38

results = []
skipped = []
skip_readers = set()

# The module each reader comes in; imported once up front, so that what a
# package logs while it loads is not taken for a remark about our files.
READER_MODULES = {"gemmi": "gemmi", "Biopython": "Bio.PDB", "MDAnalysis": "MDAnalysis",
                  "ParmEd": "parmed", "PyMOL": "pymol.cmd", "OpenBabel": "openbabel.openbabel"}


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
    name = os.path.basename(filename)
    if reader in skip_readers:
        skipped.append(reader)
        print(f"skip {reader:<11} {name:<30} not installed", flush=True)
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
    print(f"{'ok  ' if ok else 'FAIL'} {reader:<11} {name:<30} {detail}", flush=True)


def expected_counts(seq):
    n = len(seq)
    at = sum(seq.count(b) for b in "AT")
    return {
        "nbp": n,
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


def write_sequence(path, n, seed):
    """A fixed pseudo-random sequence (Park-Miller generator)."""
    s, letters = seed, []
    for _ in range(n):
        s = (s * 16807) % 2147483647
        letters.append("ACGT"[(s // 16) % 4])
    with open(path, "w") as f:
        f.write("".join(letters) + "\n")
    return "".join(letters)


def run_export(export, seqfile, workdir):
    out = subprocess.run([export, seqfile], cwd=workdir, capture_output=True, text=True)
    if out.returncode != 0 or out.stderr:
        sys.exit(f"quenlix-export {seqfile} ended with status {out.returncode}:\n{out.stdout}{out.stderr}")
    return out.stdout


# ---- what the files must hold --------------------------------------------

def cg_pdb_fits(n):
    """The top sugar site lies 1.28 Å above the plane of the last base pair."""
    return FRAME_FLOOR + RISE * (n - 1) + 1.28 < 9999.9995


def allatom_pdb_fits(want):
    return want["atoms"] + 2 <= 99999


def crd_extended(n):
    """A coordinate of 1000 Å or more leaves no blank in its ten columns."""
    return FRAME_FLOOR + RISE * (n - 1) + 1.28 >= 999.999995 or 6 * n - 2 > 99999 or 2 * n > 9999


def listing(said, want, path_of):
    """The export's listing: each file written or left out as the length has it."""
    n = want["nbp"]
    for suffix, fits in ((".std.pdb", cg_pdb_fits(n)), (".allatom.std.pdb", allatom_pdb_fits(want))):
        path = path_of(suffix)
        note = f"{os.path.basename(path)}: not written, the model does not fit the PDB format"
        expect(f"{suffix} written", os.path.exists(path), fits)
        expect(f"note for {suffix}", note in said, not fits)
    expect("extended CRD", "std.crd: " + str(want["sites"]) + " sites, extended layout" in said, crd_extended(n))
    expect("extended PSF", "segments DNA1 and DNA2, extended layout" in said, 2 * n > 9999)
    return (f"PDB files {'both' if allatom_pdb_fits(want) else 'coarse-grain only' if cg_pdb_fits(n) else 'none'}, "
            f"CRD {'extended' if crd_extended(n) else 'standard'}, PSF {'extended' if 2 * n > 9999 else 'standard'}")


# ---- readers -------------------------------------------------------------

def gemmi_counts(path, want_atoms, want_residues, entities=False, connections=None):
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
    if connections is not None:
        expect("connections", len(st.connections), connections)
        text += f" bonds {len(st.connections)}"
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
    elif path.endswith(".cif"):
        # ParmEd's mmCIF reader builds bonds from its residue templates and
        # distances only; the coarse-grain bonds reach it through the PDB
        # file's CONECT records and the PSF.
        text += " (bonds not read from mmCIF)"
    return text


def pymol_counts(path, want_atoms, want_residues, want_bonds=None):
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
    text = f"atoms {atoms} residues {len(residues)} chains A,B"
    if want_bonds is not None:
        bonds = len(cmd.get_model("m").bond)
        expect("bonds", bonds, want_bonds)
        text += f" bonds {bonds}"
    return text


def openbabel_counts(path, want_atoms, want_residues, want_bonds=None, want_fragments=None):
    from openbabel import openbabel as ob

    conv = ob.OBConversion()
    conv.SetInFormat("mmcif" if path.endswith(".cif") else "pdb")
    mol = ob.OBMol()
    if not conv.ReadFile(mol, path):
        raise Failed("not read")
    expect("atoms", mol.NumAtoms(), want_atoms)
    expect("residues", mol.NumResidues(), want_residues)
    text = f"atoms {mol.NumAtoms()} residues {mol.NumResidues()}"
    if want_bonds is not None:
        expect("bonds", mol.NumBonds(), want_bonds)
        text += f" bonds {mol.NumBonds()}"
    if want_fragments is not None:
        fragments = len(mol.Separate())
        expect("fragments", fragments, want_fragments)
        text += f" fragments {fragments}"
    if path.endswith(".cif") and want_bonds is None:
        # Open Babel's mmCIF reader bonds by distance only (no bond records).
        text += " (bonds not read from mmCIF)"
    return text


def cif_sites(path):
    """Every atom of an mmCIF file as gemmi reads it: (chain, seq, name) -> (x, y, z)."""
    import gemmi

    sites = {}
    for ch in gemmi.read_structure(path)[0]:
        for i, r in enumerate(ch):
            for a in r:
                sites[(ch.name, i + 1, a.name)] = (a.pos.x, a.pos.y, a.pos.z)
    return sites


def mdanalysis_psf_crd(psf, crd, want, cg_cif):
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
    # The CRD holds the coarse-grain model of the mmCIF file, in its frame:
    # five decimals against three.
    sites = cif_sites(cg_cif)
    n = want["nbp"]
    cif = np.array([sites[("A" if a.segid == "DNA1" else "B",
                           a.resid if a.segid == "DNA1" else a.resid - n, a.name)] for a in u.atoms])
    worst = float(np.abs(u.atoms.positions.astype(float) - cif).max())
    # MDAnalysis keeps positions in single precision: 1e-3 of 10 000 Å is
    # about its last bit.
    if worst > 5.1e-4 + 1e-3 * float(np.abs(cif).max()) / 1e4:
        raise Failed(f"coordinates differ from the mmCIF file's by {worst:.2e} Å")
    return (f"atoms {u.atoms.n_atoms} residues {u.residues.n_residues} bonds {len(u.bonds)} "
            f"angles {len(u.angles)} dihedrals {len(u.dihedrals)} charge {charge:.1f} "
            f"coordinates as the mmCIF's to {worst:.1e} Å")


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


def parmed_crd(crd, want, cg_cif):
    import numpy as np
    import parmed

    c = parmed.charmm.CharmmCrdFile(crd)
    expect("atoms", c.natom, want["sites"])
    expect("coordinates", c.coordinates.shape, (1, want["sites"], 3))
    cif = np.array(list(cif_sites(cg_cif).values()))
    # The mmCIF file lists the sites in the CRD's order.
    worst = float(np.abs(c.coordinates[0] - cif).max())
    if worst > 5.1e-4:
        raise Failed(f"coordinates differ from the mmCIF file's by {worst:.2e} Å")
    return f"atoms {c.natom}, coordinates as the mmCIF's to {worst:.1e} Å"


def overlay(cg_cif, aa_cif, want):
    """Both models in the export frame: every phosphate site by its residue's
    phosphorus atom, every sugar site by its ring's centre, the axis along z
    through x = y = 0, every coordinate along it positive."""
    cg, aa = cif_sites(cg_cif), cif_sites(aa_cif)
    n = want["nbp"]
    worst_p = worst_s = 0.0
    for (chain, seq, name), (x, y, z) in cg.items():
        if name == "P":
            worst_p = max(worst_p, math.dist((x, y, z), aa[(chain, seq, "P")]))
        elif name == "S":
            ring = [aa[(chain, seq, a)] for a in SUGAR_RING]
            centre = tuple(sum(c[k] for c in ring) / 5 for k in range(3))
            worst_s = max(worst_s, math.dist((x, y, z), centre))
    # The frame was fitted onto the library's templates (0.37 and 0.64 Å);
    # the export's regularised ones give 0.49 and 0.65 Å.
    if worst_p > 0.5 or worst_s > 0.66:
        raise Failed(f"sites off their atoms: phosphate {worst_p:.3f} Å, sugar {worst_s:.3f} Å")
    low = min(p[2] for p in list(cg.values()) + list(aa.values()))
    high = max(p[2] for p in list(cg.values()) + list(aa.values()))
    if low <= 0:
        raise Failed(f"a coordinate along the axis at {low:.3f} Å")
    radius = max(math.hypot(p[0], p[1]) for p in list(cg.values()) + list(aa.values()))
    if radius > 12:
        raise Failed(f"an atom {radius:.1f} Å from the z axis")
    first = cg[("A", 1, "S")][2] + 1.28  # the plane of base pair 1
    expect("plane of base pair 1", round(first, 3), FRAME_FLOOR)
    last = cg[("A", n, "S")][2] + 1.28
    expect(f"plane of base pair {n}", round(last, 3), round(FRAME_FLOOR + RISE * (n - 1), 3))
    return (f"phosphates within {worst_p:.3f} Å, sugars within {worst_s:.3f} Å of their atoms; "
            f"z from {low:.2f} to {high:.2f} Å, radius up to {radius:.2f} Å")


# ---- the MD engine ---------------------------------------------------------

EM_MDP = """integrator    = steep
emtol         = 100.0
emstep        = 0.01
nsteps        = 5000
nstenergy     = 1
cutoff-scheme = Verlet
pbc           = xyz
coulombtype   = Reaction-Field
epsilon-rf    = 0
rcoulomb      = 1.2
vdwtype       = Cut-off
rvdw          = 1.2
"""

# pdb2gmx -ter for CHARMM27 asks for the start and the end terminus of each
# chain; the protein termini come first in its menus, so 5' is 2 and 3' is 4.
CHARMM27_TERMINI = "2\n4\n2\n4\n"


# Before any minimisation: no bond more than this far from the force
# field's length, and no force above this (the library's rigid templates,
# which quenlix's own file keeps, give 0.28 Å and 1.3 x 10^4 kJ/mol/nm).
MAX_BOND_DEVIATION = 0.1  # Å
MAX_FIRST_FMAX = 5000.0   # kJ/mol/nm


def bond_deviations(dump):
    """Length minus equilibrium length (Å) of every bond of a run input file, as gmx dump shows it."""
    b0 = {int(k): float(v) for k, v in re.findall(r"functype\[(\d+)\]=BONDS, b0A=\s*([^,\s]+),", dump)}
    moltypes = []
    for block in re.split(r"\n\s+moltype \(\d+\):\n", dump)[1:]:
        natoms = int(re.search(r"atom \((\d+)\):", block).group(1))
        bond_part = block.split("Bond:", 1)[1].split("G96Bond:", 1)[0]
        bonds = [(int(t), int(a), int(b)) for t, a, b in re.findall(r"type=(\d+) \(BONDS\)\s+(\d+)\s+(\d+)", bond_part)]
        moltypes.append((natoms, bonds))
    order = [int(m) for m in re.findall(r"molblock \(\d+\):\n\s+moltype\s+=\s+(\d+)", dump)]
    xs = [tuple(map(float, m)) for m in
          re.findall(r"^\s*x\[\s*\d+\]=\{\s*([^,\s]+),\s*([^,\s]+),\s*([^,\s}]+)\}", dump, re.M)]
    deviations, offset = [], 0
    for m in order:
        natoms, bonds = moltypes[m]
        deviations += [(math.dist(xs[offset + a], xs[offset + b]) - b0[t]) * 10 for t, a, b in bonds]
        offset += natoms
    return deviations


def gmx(args, workdir, stdin=""):
    return subprocess.run(["gmx", "-quiet"] + args, cwd=workdir, input=stdin, capture_output=True, text=True)


def gromacs_minimise(pdb, workdir, forcefield):
    """pdb2gmx, a box with 3 nm of vacuum, steepest descent to Fmax < 100."""
    work = os.path.join(workdir, "gmx-" + os.path.basename(pdb) + "-" + forcefield)
    os.makedirs(work, exist_ok=True)
    args = ["pdb2gmx", "-f", pdb, "-o", "conf.gro", "-p", "topol.top", "-ff", forcefield, "-water", "none"]
    if forcefield == "charmm27":
        p = gmx(args + ["-ter"], work, CHARMM27_TERMINI)
    else:
        p = gmx(args, work)
    log = p.stdout + p.stderr
    if p.returncode != 0:
        raise Failed("pdb2gmx failed: " + log[-600:])
    topology = ""
    for name in sorted(os.listdir(work)):
        if name.startswith("topol") and (name.endswith(".top") or name.endswith(".itp")):
            with open(os.path.join(work, name)) as f:
                topology += f.read()
    if forcefield == "charmm27":
        expect("5' termini", len(re.findall(r"Start terminus D[ACGT]-1: 5'", log)), 2)
        expect("3' termini", len(re.findall(r"End terminus D[ACGT]-\d+: 3'", log)), 2)
        termini = "5'/3' termini chosen on both chains"
    else:
        # Amber takes the terminal residues DA5 ... DT3 for the chain ends itself.
        expect("5' residues", len(re.findall(r"^; residue +1 D[ACGT] +rtp D[ACGT]5 ", topology, re.M)), 2)
        expect("3' residues", len(re.findall(r"^; residue +\d+ D[ACGT] +rtp D[ACGT]3 ", topology, re.M)), 2)
        termini = "5'/3' residues (D?5, D?3) on both chains"
    with open(os.path.join(work, "conf.gro")) as f:
        f.readline()
        atoms = int(f.readline())

    with open(os.path.join(work, "em.mdp"), "w") as f:
        f.write(EM_MDP)
    # Three nanometres of vacuum on every side: no image comes within the cut-off.
    for step in (["editconf", "-f", "conf.gro", "-o", "box.gro", "-c", "-d", "3.0", "-bt", "cubic"],
                 ["grompp", "-f", "em.mdp", "-c", "box.gro", "-p", "topol.top", "-o", "em.tpr", "-maxwarn", "0"],
                 ["mdrun", "-deffnm", "em", "-nt", "1", "-v"]):
        r = gmx(step, work)
        if r.returncode != 0:
            raise Failed(f"gmx {step[0]} failed: " + (r.stdout + r.stderr)[-600:])
    out = r.stdout + r.stderr
    dump = gmx(["dump", "-s", "em.tpr"], work)
    deviations = bond_deviations(dump.stdout)
    if not deviations:
        raise Failed("no bonds in the run input")
    worst_bond = max(abs(d) for d in deviations)
    rms_bond = math.sqrt(sum(d * d for d in deviations) / len(deviations))
    if worst_bond > MAX_BOND_DEVIATION:
        raise Failed(f"a bond {worst_bond:.3f} Å off the force field's length")
    first = re.search(r"Step=\s*0, Dmax=\s*\S+ nm, Epot=\s*([^\s,]+) Fmax=\s*([^\s,]+)", out)
    converged = re.search(r"converged to Fmax < 100 in (\d+) steps", out)
    fmax = float(re.search(r"Maximum force\s*=\s*(\S+)", out).group(1))
    energy = float(re.search(r"Potential Energy\s*=\s*(\S+)", out).group(1))
    if not first:
        raise Failed("no first step in the mdrun log")
    if not (math.isfinite(energy) and math.isfinite(float(first.group(1)))):
        raise Failed(f"energy not finite: {first.group(1)} -> {energy}")
    if not converged:
        raise Failed(f"Fmax {fmax:.1f} kJ/mol/nm after {EM_MDP.split('nsteps')[1].split()[1]} steps")
    if float(first.group(2)) > MAX_FIRST_FMAX:
        raise Failed(f"Fmax {float(first.group(2)):.3g} kJ/mol/nm before minimisation")
    return (f"pdb2gmx {forcefield}: {atoms} atoms, {termini}; bonds within {worst_bond:.3f} Å of the force "
            f"field's (rms {rms_bond:.3f}); steepest descent from Fmax {float(first.group(2)):.3g} kJ/mol/nm "
            f"(Epot {float(first.group(1)):.4g}) to Fmax {fmax:.1f} in {converged.group(1)} steps, "
            f"Epot {energy:.4g} kJ/mol")


# ---- the run ---------------------------------------------------------------

def check_length(export, work, n):
    if n == 30:
        shutil.copy(os.path.join(ROOT, "examples", "example.seq"), work)
        name = "example.seq"
        seq = read_sequence(os.path.join(work, name))
    else:
        name = f"s{n}.seq"
        seq = write_sequence(os.path.join(work, name), n, 1000 + n)
    want = expected_counts(seq)
    said = run_export(export, name, work)
    f = lambda suffix: os.path.join(work, name + suffix)
    sites, atoms, res, bonds = want["sites"], want["atoms"], want["residues"], want["bonds"]
    cg_pdb, cg_cif, psf, crd = f(".std.pdb"), f(".cif"), f(".std.psf"), f(".std.crd")
    aa_pdb, aa_cif = f(".allatom.std.pdb"), f(".allatom.cif")
    print(f"--- {n} base pairs: {sites} sites, {atoms} atoms", flush=True)

    check("export", name, lambda: listing(said, want, f))
    check("gemmi", name + " models", lambda: overlay(cg_cif, aa_cif, want))

    if os.path.exists(cg_pdb):
        check("gemmi", cg_pdb, lambda: gemmi_counts(cg_pdb, sites, res))
        check("Biopython", cg_pdb, lambda: biopython_counts(cg_pdb, sites, res))
        check("MDAnalysis", cg_pdb, lambda: mdanalysis_pdb(cg_pdb, sites, res, bonds))
        check("ParmEd", cg_pdb, lambda: parmed_structure(cg_pdb, sites, res, bonds))
        check("PyMOL", cg_pdb, lambda: pymol_counts(cg_pdb, sites, res, bonds))
        check("OpenBabel", cg_pdb, lambda: openbabel_counts(cg_pdb, sites, res, bonds, 2))
    check("gemmi", cg_cif, lambda: gemmi_counts(cg_cif, sites, res, entities=True, connections=bonds))
    check("Biopython", cg_cif, lambda: biopython_counts(cg_cif, sites, res))
    check("PyMOL", cg_cif, lambda: pymol_counts(cg_cif, sites, res, bonds))
    check("ParmEd", cg_cif, lambda: parmed_structure(cg_cif, sites, res))
    check("OpenBabel", cg_cif, lambda: openbabel_counts(cg_cif, sites, res))
    check("MDAnalysis", psf, lambda: mdanalysis_psf_crd(psf, crd, want, cg_cif))
    check("ParmEd", psf, lambda: parmed_psf(psf, want))
    check("ParmEd", crd, lambda: parmed_crd(crd, want, cg_cif))

    if os.path.exists(aa_pdb):
        check("gemmi", aa_pdb, lambda: gemmi_counts(aa_pdb, atoms, res))
        check("Biopython", aa_pdb, lambda: biopython_counts(aa_pdb, atoms, res))
        check("MDAnalysis", aa_pdb, lambda: mdanalysis_pdb(aa_pdb, atoms, res, 0))
        check("ParmEd", aa_pdb, lambda: parmed_structure(aa_pdb, atoms, res))
        check("PyMOL", aa_pdb, lambda: pymol_counts(aa_pdb, atoms, res))
        if n <= OPENBABEL_ALLATOM_MAX:
            check("OpenBabel", aa_pdb, lambda: openbabel_counts(aa_pdb, atoms, res, want_fragments=2))
        if n <= GROMACS_MAX:
            for forcefield in ("charmm27", "amber99sb-ildn"):
                check("GROMACS", aa_pdb, lambda: gromacs_minimise(aa_pdb, work, forcefield))
    check("gemmi", aa_cif, lambda: gemmi_counts(aa_cif, atoms, res, entities=True))
    check("Biopython", aa_cif, lambda: biopython_counts(aa_cif, atoms, res))
    check("PyMOL", aa_cif, lambda: pymol_counts(aa_cif, atoms, res))
    check("ParmEd", aa_cif, lambda: parmed_structure(aa_cif, atoms, res))
    if n <= OPENBABEL_ALLATOM_MAX:
        check("OpenBabel", aa_cif, lambda: openbabel_counts(aa_cif, atoms, res, want_fragments=2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True, help="path of the quenlix-export binary")
    parser.add_argument("--keep", help="directory to keep the files in (default: a temporary one)")
    parser.add_argument("--skip", action="append", default=[], metavar="READER",
                        help="a reader whose package could not be installed: " + ", ".join(READER_MODULES) +
                        ", GROMACS")
    parser.add_argument("--lengths", help="comma-separated lengths in base pairs (default: all of "
                        + ",".join(map(str, LENGTHS)) + ")")
    args = parser.parse_args()
    skip_readers.update(args.skip)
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

    lengths = [int(v) for v in args.lengths.split(",")] if args.lengths else LENGTHS
    for n in lengths:
        check_length(export, work, n)

    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    passed = sum(results)
    tail = f", {len(skipped)} skipped" if skipped else ""
    print(f"readers: {passed} passed, {len(results) - passed} failed{tail}")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
