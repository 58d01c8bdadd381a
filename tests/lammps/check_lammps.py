#!/usr/bin/python3
"""The files of quenlix-lammps run in LAMMPS: the engine's energy must be the
model's, term by term.

    /usr/bin/python3 tests/lammps/check_lammps.py --bin BUILD [--only native,perturbed,dynamics,site_types,variables]

- native: duplexes of 2, 3, 10, 30 and 48 bp (and 60 bp under model 2009)
  at a few conditions under both models; every term LAMMPS prints equals the
  report of quenlix (to its five decimals) and the sweep's row (within 1e-9
  relative), or the sweep's row alone where quenlix stops;
- perturbed: every site displaced at random by up to 0.1, 0.5 and 1.5 Å per
  coordinate, both models; quenlix-sweep --coordinates on the dumped frame
  agrees with LAMMPS term by term within 1e-9 relative or 1e-8 kJ/mol
  (skipped while quenlix-sweep reads the frames without evaluating them: it
  must then read the dump as one frame);
- dynamics: 2 000 Langevin steps of a 100-bp duplex on 1 and 2 ranks: no
  atom lost, mean temperature of the second half within 15 K of T, and the
  same energy of the built duplex on both rank counts;
- site_types: the files of one atom type per site against the default files
  in an open box, all nine terms, built and displaced, both models; natives
  straddling the boundary of a periodic box give the energies of the duplex
  at the centre (and the pair-list files, their refusal of a box taken out,
  do not: the engine's fault that the refusal guards against); the strands
  80 Å apart in a periodic box on 4 ranks;
- variables: the torsions as charmm terms (fast_torsions) against the sweep
  on displaced frames; the refusal of a periodic box by the pair-list files;
  with one atom type per site a periodic box (and the refusal of one below 104 Å), whose
  dumped frames give quenlix-sweep the paired count and strand separation of
  the thermo lines; a second run's trajectory beside the first's, not over
  it; a run resumed from its restart file with the energy it wrote; the
  terms of every frame of a dump by rerun against quenlix-sweep; and 5 ns of
  a 20-bp duplex whose mean kinetic temperature is within 0.3 % of T and
  whose centre of mass stays put.

Prints one line per check and a closing "N passed, M failed, K skipped" line;
exits 1 when any check fails.
"""

import argparse
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

TERMS = ["e_bond", "e_bend", "e_torsion", "e_stacking", "e_base_pairing", "e_excluded_volume",
         "e_electrostatic", "e_solvent", "e_total"]

NATIVE_LENGTHS = [2, 3, 10, 30, 48]
LIFTED_LENGTH_2009 = 60  # past the fixed contact arrays of quenlix under model 2009
NATIVE_CONDITIONS = [(300, 100), (280, 0), (340, 500)]  # K, mM
PERTURB_AMPLITUDES = [0.1, 0.5, 1.5]  # Å
DYNAMICS_LENGTH = 100
DYNAMICS_STEPS = 2000
DYNAMICS_TEMPERATURE = 300.0
BOX_SIDE = 150.0  # Å
SMALLEST_BOX = 104.0  # Å, twice the cut-off and the skin
TEMPERATURE_LENGTH = 20
TEMPERATURE_STEPS = 500000  # 5 ns at 10 fs
TEMPERATURE_TOLERANCE = 0.003  # relative
CONTACTS_FULL = 12  # the status of a set-up whose fixed contact arrays are full
SWEEP_USAGE = 2
NOT_EVALUATED = "the energy at given coordinates is not evaluated yet"  # the sweep's --coordinates, for now

results = []
skipped = []


def sequence(n, seed):
    """A fixed pseudo-random mix of A, C, G, T (Park-Miller), as bench/run.sh makes them."""
    s, out = seed, []
    for _ in range(n):
        s = (s * 16807) % 2147483647
        out.append("ACGT"[(s // 16) % 4])
    return "".join(out) + "\n"


def run(argv, cwd, check=True):
    p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    if check and p.returncode != 0:
        raise Failed("%s exited with status %d:\n%s%s" % (" ".join(argv), p.returncode,
                                                          p.stdout[-2000:], p.stderr[-2000:]))
    return p


class Failed(Exception):
    pass


class Skipped(Exception):
    """A check whose tool does not do yet what the check needs."""


def check(name, fn):
    try:
        note = fn()
        results.append((name, True, note or ""))
        print("ok    %s%s" % (name, "  (" + note + ")" if note else ""))
    except Failed as e:
        results.append((name, False, str(e)))
        print("FAIL  %s\n      %s" % (name, str(e).replace("\n", "\n      ")))
    except Skipped as e:
        skip(name, str(e))


def skip(name, why):
    skipped.append(name)
    print("skip  %s: %s" % (name, why))


def close(a, b, rel, floor):
    return abs(a - b) <= max(rel * max(abs(a), abs(b)), floor)


def deviation(a, b):
    d = abs(a - b)
    m = max(abs(a), abs(b))
    return d / m if m > 0 else d


class Tools:
    def __init__(self, args):
        args.bin = os.path.abspath(args.bin)
        self.quenlix = os.path.join(args.bin, "quenlix")
        self.sweep = os.path.join(args.bin, "quenlix-sweep")
        self.lammps = os.path.join(args.bin, "quenlix-lammps")
        self.param = os.path.abspath(args.param)
        self.lmp = args.lmp
        self.mpirun = args.mpirun

    def lmp_argv(self, ranks, script, *variables):
        argv = [self.lmp, "-in", script, "-log", "none", "-nocite"]
        for name, value in variables:
            argv += ["-var", name, str(value)]
        if ranks is None:
            return argv
        return [self.mpirun, "--oversubscribe", "-np", str(ranks)] + argv


def printed_terms(text):
    """The nine e_* lines the script prints, as numbers."""
    found = {}
    for line in text.splitlines():
        m = re.match(r"^(e_[a-z_]+) (\S+)$", line)
        if m and m.group(1) in TERMS:
            found[m.group(1)] = float(m.group(2))
    missing = [t for t in TERMS if t not in found]
    if missing:
        raise Failed("LAMMPS printed no %s:\n%s" % (", ".join(missing), text[-2000:]))
    return found


def report_terms(text):
    """The nine energies of quenlix's report, from the line after the salt on."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("Salt concentration:"):
            values = [float(l[24:].split()[0]) for l in lines[i + 1:i + 10]]
            return dict(zip(TERMS, values))
    raise Failed("no energies in the report of quenlix:\n" + text[-2000:])


def sweep_rows(text):
    return list(csv.DictReader(io.StringIO(text)))


class Case:
    """A sequence written into its own directory with the parameter file."""

    def __init__(self, tools, work, name, seq):
        self.tools = tools
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir, exist_ok=True)
        shutil.copy(tools.param, os.path.join(self.dir, "coarse_grain.param"))
        with open(os.path.join(self.dir, "seq"), "w") as f:
            f.write(seq)

    def write_lammps(self, t, n, model, check=True, site_types=False, base="run"):
        return run([self.tools.lammps, "-o", base] + (["--site-types"] if site_types else []) +
                   ["seq", str(t), str(n), str(model)], self.dir, check)

    def lammps_energy(self, ranks=None, *variables, script="run.lammps.in"):
        p = run(self.tools.lmp_argv(ranks, script, *variables), self.dir)
        # The script is to run without a warning of the engine's ("No fixes
        # defined" for a run of no steps, say).
        warnings = [line for line in (p.stdout + p.stderr).splitlines() if line.startswith("WARNING")]
        if warnings:
            raise Failed("LAMMPS warned:\n" + "\n".join(warnings[:5]))
        return printed_terms(p.stdout), p.stdout

    def sweep_row(self, t, n, model, *extra):
        argv = [self.tools.sweep, "-t", str(t), "-s", str(n)] + list(extra) + ["seq", str(model)]
        p = run(argv, self.dir, check=False)
        if p.returncode == SWEEP_USAGE and NOT_EVALUATED in p.stderr:
            # The frames are read all the same: a dump of one frame must read as one.
            if ": 1 frame read;" not in p.stderr:
                raise Failed("quenlix-sweep did not read the dump as one frame:\n" + p.stderr[-2000:])
            raise Skipped("quenlix-sweep reads the dumped frame but does not evaluate it yet")
        if p.returncode != 0:
            raise Failed("%s exited with status %d:\n%s" % (" ".join(argv), p.returncode, p.stderr[-2000:]))
        rows = sweep_rows(p.stdout)
        if len(rows) != 1:
            raise Failed("quenlix-sweep gave %d rows, not one" % len(rows))
        return {k: float(rows[0][k]) for k in TERMS}


def compare(got, want, rel, floor, what):
    bad = [("%s: LAMMPS %.12f, %s %.12f" % (t, got[t], what, want[t])) for t in TERMS
           if not close(got[t], want[t], rel, floor)]
    if bad:
        raise Failed("\n".join(bad))
    return max(deviation(got[t], want[t]) for t in TERMS)


def native_case(tools, work, nbp, model, t, n):
    case = Case(tools, work, "native-%d-%d-%g-%g" % (nbp, model, t, n), sequence(nbp, 20261222 + nbp))

    def body():
        case.write_lammps(t, n, model)
        got, _ = case.lammps_energy()
        row = case.sweep_row(t, n, model)
        worst = compare(got, row, 1e-9, 1e-12, "sweep")
        q = run([tools.quenlix, "seq", str(t), str(n), str(model)], case.dir, check=False)
        if q.returncode == 0:
            report = report_terms(q.stdout)
            compare(got, report, 1e-9, 0.5e-5 + 1e-12, "report")
            return "max relative deviation %.1e from the sweep; report equal to its five decimals" % worst
        return "max relative deviation %.1e from the sweep; quenlix stops (status %d)" % (worst, q.returncode)
    return body


def lifted_native_case(tools, work, t, n):
    """Model 2009 past the fixed contact arrays: compared once the companions lift them."""
    nbp, model = LIFTED_LENGTH_2009, 2009
    name = "native %d bp, model %d, %g K, %g mM" % (nbp, model, t, n)
    case = Case(tools, work, "native-%d-%d-%g-%g" % (nbp, model, t, n), sequence(nbp, 20261222 + nbp))
    w = case.write_lammps(t, n, model, check=False)
    s = run([tools.sweep, "-t", str(t), "-s", str(n), "seq", str(model)], case.dir, check=False)
    if w.returncode == CONTACTS_FULL and s.returncode == CONTACTS_FULL:
        skip(name, "the companions still stop at the fixed contact arrays of model 2009 (status 12)")
        return
    check(name, native_case(tools, work, nbp, model, t, n))


def check_native(tools, work):
    for model in (2007, 2009):
        for nbp in NATIVE_LENGTHS:
            for t, n in NATIVE_CONDITIONS:
                check("native %d bp, model %d, %g K, %g mM" % (nbp, model, t, n),
                      native_case(tools, work, nbp, model, t, n))
    for t, n in NATIVE_CONDITIONS:
        lifted_native_case(tools, work, t, n)


def sweep_reads_coordinates(tools):
    p = run([tools.sweep, "--help"], ROOT, check=False)
    return "--coordinates" in p.stdout


def check_perturbed(tools, work):
    nbp, t, n = 30, 300, 100
    for model in (2007, 2009):
        for amplitude in PERTURB_AMPLITUDES:
            name = "perturbed by up to %g Å, %d bp, model %d" % (amplitude, nbp, model)
            if not sweep_reads_coordinates(tools):
                skip(name, "quenlix-sweep does not take --coordinates yet")
                continue
            case = Case(tools, work, "perturbed-%d-%g" % (model, amplitude), sequence(nbp, 7 + model))

            def body(case=case, model=model, amplitude=amplitude):
                case.write_lammps(t, n, model)
                got, _ = case.lammps_energy(None, ("perturb", amplitude), ("seed", 4711))
                dump = os.path.join(case.dir, "run.lammps.dump")
                row = case.sweep_row(t, n, model, "--coordinates", dump)
                worst = compare(got, row, 1e-9, 1e-8, "sweep --coordinates")
                if got["e_bond"] <= 0:
                    raise Failed("the displaced duplex has no bond energy")
                return "max relative deviation %.1e" % worst
            check(name, body)


def check_fast_torsions(tools, work):
    """The torsions as two charmm terms each: the same nine terms as the
    sweep's at displaced frames, both models."""
    for model in (2007, 2009):
        for amplitude in PERTURB_AMPLITUDES:
            case = Case(tools, work, "fast-%d-%g" % (model, amplitude), sequence(30, 11 + model))

            def body(case=case, model=model, amplitude=amplitude):
                case.write_lammps(300, 100, model)
                got, _ = case.lammps_energy(None, ("perturb", amplitude), ("seed", 4711), ("fast_torsions", 1))
                want = case.sweep_row(300, 100, model, "--coordinates", "run.lammps.dump")
                worst = compare(got, want, 1e-9, 1e-8, "sweep")
                return "max relative deviation %.1e" % worst
            check("fast torsions, perturbed by up to %g Å, 30 bp, model %d" % (amplitude, model), body)


def thermo_table(text):
    """Rows of the thermo output of the dynamics run, as dicts of numbers."""
    rows, header = [], None
    for line in text.splitlines():
        words = line.split()
        if words[:2] == ["Step", "Atoms"]:
            header = words
            continue
        if header is not None:
            if line.startswith("Loop time"):
                header = None
                continue
            try:
                rows.append(dict(zip(header, (float(w) for w in words))))
            except ValueError:
                pass
    return rows


def check_dynamics(tools, work):
    case = Case(tools, work, "dynamics", sequence(DYNAMICS_LENGTH, 20261222))
    nsite = 6 * DYNAMICS_LENGTH - 2
    state = {}

    def write():
        case.write_lammps(DYNAMICS_TEMPERATURE, 100, 2007)
    check("dynamics: files of a %d-bp duplex written" % DYNAMICS_LENGTH, write)

    for ranks in (1, 2):
        def body(ranks=ranks):
            dump = "run.%d.dump" % ranks
            _, out = case.lammps_energy(ranks, ("steps", DYNAMICS_STEPS), ("every", 100), ("seed", 9), ("dump", dump))
            rows = [r for r in thermo_table(out) if "Temp" in r]
            if len(rows) != DYNAMICS_STEPS // 100 + 1 or rows[-1]["Step"] != DYNAMICS_STEPS:
                raise Failed("expected thermo output every 100 steps up to %d, got %d rows" % (DYNAMICS_STEPS, len(rows)))
            lost = [r["Step"] for r in rows if r["Atoms"] != nsite]
            if lost:
                raise Failed("atoms lost at steps %s" % lost)
            second = [r["Temp"] for r in rows if r["Step"] > DYNAMICS_STEPS / 2]
            mean = sum(second) / len(second)
            if abs(mean - DYNAMICS_TEMPERATURE) > 15:
                raise Failed("mean temperature of the second half %.1f K" % mean)
            with open(os.path.join(case.dir, dump)) as f:
                frames = f.read().count("ITEM: ATOMS id x y z")
            if frames != DYNAMICS_STEPS // 100 + 1:
                raise Failed("%d frames in the dump, expected %d" % (frames, DYNAMICS_STEPS // 100 + 1))
            return "mean temperature of the second half %.1f K, %d frames" % (mean, frames)
        check("dynamics: %d steps on %d rank%s" % (DYNAMICS_STEPS, ranks, "s" if ranks > 1 else ""), body)

        def energy(ranks=ranks):
            state[ranks], _ = case.lammps_energy(ranks)
        check("dynamics: run 0 on %d rank%s" % (ranks, "s" if ranks > 1 else ""), energy)

    def same():
        if 1 not in state or 2 not in state:
            raise Failed("a run 0 failed")
        # The ranks sum the pairs in another order: equal to far below the
        # model's precision, if not always in the twelfth decimal.
        worst = compare(state[2], state[1], 1e-12, 1e-11, "1 rank")
        return "max relative deviation %.1e" % worst
    check("dynamics: run 0 energies equal on 1 and 2 ranks", same)


def dump_frames(path):
    """The frames of a dump: (timestep, box flags, sides, {id: (x, y, z)})."""
    frames = []
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        if lines[i] != "ITEM: TIMESTEP":
            i += 1
            continue
        step = int(lines[i + 1])
        n = int(lines[i + 3])
        flags = lines[i + 4].split()[3:]
        sides = [float(lines[i + 5 + k].split()[1]) - float(lines[i + 5 + k].split()[0]) for k in range(3)]
        sites = {}
        for line in lines[i + 9:i + 9 + n]:
            w = line.split()
            sites[int(w[0])] = tuple(float(v) for v in w[1:4])
        frames.append((step, flags, sides, sites))
        i += 9 + n
    return frames


def masses_of(data_path):
    """Each atom's mass, from the Masses and Atoms sections of a data file."""
    with open(data_path) as f:
        text = f.read()
    mass = {}
    for line in text.split("\nMasses\n")[1].split("\nBond Coeffs")[0].strip().splitlines():
        w = line.split()
        mass[int(w[0])] = float(w[1])
    atom_mass = {}
    for line in text.split("\nAtoms")[1].split("\nBonds")[0].strip().splitlines()[1:]:
        w = line.split()
        if len(w) >= 7:
            atom_mass[int(w[0])] = mass[int(w[2])]
    return atom_mass


def centre_of_mass(sites, mass):
    total = sum(mass[i] for i in sites)
    return [sum(mass[i] * sites[i][k] for i in sites) / total for k in range(3)]


def rerun_frames(text):
    """The lines a rerun prints for each frame, as {step: {name: number}}."""
    frames = {}
    for line in text.splitlines():
        w = line.split()
        if w[:1] == ["frame"] and len(w) % 2 == 0:
            frames[int(w[1])] = {w[k]: float(w[k + 1]) for k in range(2, len(w), 2)}
    return frames


SITE_TYPE_LENGTHS = [2, 12, 30]
SITE_TYPE_AMPLITUDES = [0, 0.5, 1.5]  # Å; 0: the built duplex
APART = 80.0  # Å between the strands of the parted duplex
APART_BOX = 200.0  # Å
APART_RANKS = 4


def data_atoms(path):
    """The Atoms section of a data file: {id: (molecule, x, y, z)}."""
    atoms, inside = {}, False
    with open(path) as f:
        for line in f:
            w = line.split()
            if line.startswith("Atoms"):
                inside = True
            elif inside and len(w) == 7:
                atoms[int(w[0])] = (int(w[1]), float(w[4]), float(w[5]), float(w[6]))
            elif inside and w and not w[0].isdigit():
                break
    return atoms


def write_dump(path, side, frames):
    """Frames of unwrapped coordinates, {id: (x, y, z)} each, in a periodic cube centred on 0."""
    with open(path, "w") as f:
        for step, sites in frames:
            f.write("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\nITEM: BOX BOUNDS pp pp pp\n" % (step, len(sites)))
            f.write(("%r %r\n" % (-side / 2, side / 2)) * 3)
            f.write("ITEM: ATOMS id xu yu zu\n")
            for i in sorted(sites):
                f.write("%d %r %r %r\n" % ((i,) + tuple(sites[i])))


def parted_data(src, dst, apart):
    """A data file with the strands moved apart along x, each by half of `apart`, its box widened."""
    out, section = [], None
    with open(src) as f:
        for line in f:
            w = line.split()
            if len(w) == 4 and w[2:] == ["xlo", "xhi"]:
                line = "%r %r xlo xhi\n" % (float(w[0]) - apart / 2, float(w[1]) + apart / 2)
            elif w and not w[0].lstrip("-").replace(".", "").isdigit():
                section = w[0]
            elif section == "Atoms" and len(w) == 7:
                w[4] = repr(float(w[4]) + (apart / 2 if w[1] == "2" else -apart / 2))
                line = " ".join(w) + "\n"
            out.append(line)
    with open(dst, "w") as f:
        f.writelines(out)


def check_site_types(tools, work):
    # The same duplex, built and displaced, through both kinds of files in an open box.
    for model in (2007, 2009):
        for nbp in SITE_TYPE_LENGTHS:
            case = Case(tools, work, "sites-%d-%d" % (model, nbp), sequence(nbp, 99 + nbp))

            def body(case=case, model=model):
                case.write_lammps(310, 150, model)
                case.write_lammps(310, 150, model, site_types=True, base="sites")
                notes = []
                for amplitude in SITE_TYPE_AMPLITUDES:
                    shake = [("perturb", amplitude), ("seed", 4711)] if amplitude > 0 else []
                    want, _ = case.lammps_energy(None, *shake, ("dump", "list.dump"))
                    got, _ = case.lammps_energy(None, *shake, ("dump", "sites.dump"), script="sites.lammps.in")
                    if amplitude > 0 and dump_frames(os.path.join(case.dir, "list.dump")) != \
                            dump_frames(os.path.join(case.dir, "sites.dump")):
                        raise Failed("the two files displaced the sites differently")
                    notes.append("%.1e" % compare(got, want, 1e-12, 1e-10, "pair-list files, up to %g Å" % amplitude))
                return "max relative deviation %s at %s Å" % (", ".join(notes), ", ".join(
                    "%g" % a for a in SITE_TYPE_AMPLITUDES))
            check("site types: %d bp, model %d, the nine terms of the pair-list files, built and displaced" % (
                nbp, model), body)

    # Natives across the boundary of a periodic box: the duplex moved by half
    # the box along its axis (z) and along all three, every frame's terms
    # those of the duplex at the centre.
    case = Case(tools, work, "sites-boundary", sequence(12, 4242))

    def boundary():
        case.write_lammps(330, 100, 2009, site_types=True, base="sites")
        case.write_lammps(330, 100, 2009, base="list")
        built = {i: a[1:] for i, a in data_atoms(os.path.join(case.dir, "sites.lammps.data")).items()}
        half = BOX_SIDE / 2
        frames = [(0, built), (1, {i: (x, y, z + half) for i, (x, y, z) in built.items()}),
                  (2, {i: (x + half, y + half, z + half) for i, (x, y, z) in built.items()})]
        write_dump(os.path.join(case.dir, "across.dump"), BOX_SIDE, frames)
        _, out = case.lammps_energy(None, ("rerun", "across.dump"), ("box", BOX_SIDE), script="sites.lammps.in")
        got = rerun_frames(out)
        if sorted(got) != [0, 1, 2]:
            raise Failed("rerun printed frames %s" % sorted(got))
        worst = 0.0
        for step in (1, 2):
            worst = max(worst, compare(got[step], got[0], 1e-9, 1e-9, "frame 0"))
            if got[step]["paired"] != got[0]["paired"] or not close(got[step]["separation"], got[0]["separation"],
                                                                    1e-9, 1e-9):
                raise Failed("frame %d: paired %g, separation %g; at the centre %g, %g" % (
                    step, got[step]["paired"], got[step]["separation"], got[0]["paired"], got[0]["separation"]))
        # The pair-list files with their refusal of a box taken out: the
        # engine's pair list measures the natives without periodic images.
        with open(os.path.join(case.dir, "list.lammps.in")) as f:
            text = f.read()
        unguarded = re.sub(r'if "\$\{box\} > 0" then &\n  "print \'ERROR: box \$\{box\} refused[^\n]*\n  "quit 1"\n', "",
                           text)
        if unguarded == text:
            raise Failed("no refusal of a box found in the pair-list script")
        with open(os.path.join(case.dir, "unguarded.lammps.in"), "w") as f:
            f.write(unguarded)
        p = run(tools.lmp_argv(None, "unguarded.lammps.in", ("rerun", "across.dump"), ("box", BOX_SIDE)), case.dir)
        lost = rerun_frames(p.stdout)
        if close(lost[2]["e_stacking"], lost[0]["e_stacking"], 1e-6, 1e-6):
            raise Failed("the pair list took the natives across the boundary by the minimum image: "
                         "the refusal of a box may go")
        return "max relative deviation %.1e; the pair list loses %.3f of %.3f kJ/mol of stacking" % (
            worst, lost[2]["e_stacking"] - lost[0]["e_stacking"], lost[0]["e_stacking"])
    check("site types: natives across the periodic boundary, energies of the duplex at the centre", boundary)

    # The strands far apart on several ranks: every native on the neighbour
    # lists, no bond that spans the gap.
    parted = Case(tools, work, "sites-parted", sequence(20, 31))

    def apart():
        parted.write_lammps(330, 100, 2009, site_types=True)
        data = os.path.join(parted.dir, "run.lammps.data")
        parted_data(data, data + ".parted", APART)
        os.replace(data + ".parted", data)
        one, _ = parted.lammps_energy(None, ("box", APART_BOX))
        many, out = parted.lammps_energy(APART_RANKS, ("box", APART_BOX))
        compare(many, one, 1e-12, 1e-10, "1 rank")
        _, out = parted.lammps_energy(APART_RANKS, ("box", APART_BOX), ("steps", 2000), ("every", 500),
                                      ("dump_every", 0), ("fast_torsions", 1))
        rows = [r for r in thermo_table(out) if "v_separation" in r]
        if rows[-1]["Step"] != 2000 or any(r["Atoms"] != 6 * 20 - 2 for r in rows):
            raise Failed("the run on %d ranks stopped or lost atoms" % APART_RANKS)
        return "separation %.1f to %.1f Å, stacking %.3f kJ/mol at the start on 1 and %d ranks" % (
            rows[0]["v_separation"], rows[-1]["v_separation"], one["e_stacking"], APART_RANKS)
    check("site types: strands %g Å apart, %d ranks, box %g Å" % (APART, APART_RANKS, APART_BOX), apart)


def check_variables(tools, work):
    case = Case(tools, work, "variables", sequence(12, 4242))
    state = {}

    def write():
        case.write_lammps(330, 100, 2009, site_types=True)
        case.write_lammps(330, 100, 2009, base="list")
    check("variables: files of a 12-bp duplex written", write)

    def list_refuses_box():
        p = run(tools.lmp_argv(None, "list.lammps.in", ("box", BOX_SIDE), ("steps", 100)), case.dir, check=False)
        if p.returncode != 1 or "periodic images" not in p.stdout or "--site-types" not in p.stdout:
            raise Failed("the pair-list files took a periodic box (status %d):\n%s" % (p.returncode,
                                                                                     p.stdout[-1500:]))
        return "status 1, naming --site-types"
    check("variables: the pair-list files refuse a periodic box", list_refuses_box)

    def too_small():
        p = run(tools.lmp_argv(None, "run.lammps.in", ("box", SMALLEST_BOX - 0.5), ("steps", 100)), case.dir,
                check=False)
        if p.returncode == 0 or "is below 104" not in p.stdout:
            raise Failed("a box of %g Å was not refused (status %d):\n%s" % (SMALLEST_BOX - 0.5, p.returncode,
                                                                              p.stdout[-1500:]))
        p = run(tools.lmp_argv(None, "run.lammps.in", ("box", SMALLEST_BOX), ("steps", 10), ("dump_every", 0)),
                case.dir)
        return "status %d below, %g Å taken" % (1, SMALLEST_BOX)
    check("variables: a box below %g Å refused" % SMALLEST_BOX, too_small)

    def box():
        _, out = case.lammps_energy(None, ("box", BOX_SIDE), ("steps", 4000), ("every", 500), ("seed", 3),
                                    ("dump", "box.dump"), ("restart", "box.restart"), ("restart_every", 2000),
                                    ("fast_torsions", 1))
        rows = {int(r["Step"]): r for r in thermo_table(out) if "v_paired" in r}
        frames = dump_frames(os.path.join(case.dir, "box.dump"))
        if len(frames) != 9 or any(f[1] != ["pp", "pp", "pp"] or f[2] != [BOX_SIDE] * 3 for f in frames):
            raise Failed("expected 9 frames in a periodic box of %g Å" % BOX_SIDE)
        p = run([tools.sweep, "--coordinates", "box.dump", "-t", "330", "-s", "100", "seq", "2009"], case.dir)
        sweep = sweep_rows(p.stdout)
        state["box_sweep"] = sweep
        state["box_out"] = out
        for frame, row in zip(frames, sweep):
            r = rows[frame[0]]
            if int(row["paired_count"]) != r["v_paired"] or not close(float(row["strand_separation"]),
                                                                       r["v_separation"], 1e-6, 1e-6):
                raise Failed("step %d: sweep %s pairs, %s Å; thermo %g, %g" % (
                    frame[0], row["paired_count"], row["strand_separation"], r["v_paired"], r["v_separation"]))
        counts = [int(r["paired_count"]) for r in sweep]
        return "paired %d .. %d of 12" % (min(counts), max(counts))
    check("variables: box %g Å, thermo order parameters equal the sweep's of the frames" % BOX_SIDE, box)

    def resumed():
        if "box_out" not in state:
            raise Failed("the box run failed")
        written = printed_terms(state["box_out"])
        _, out = case.lammps_energy(None, ("continue", "box.restart"), ("steps", 4000), ("dump_every", 0),
                                    ("fast_torsions", 1))
        again = printed_terms(out)
        if again != written:
            raise Failed("resumed at step 4000: %s, written %s" % (again, written))
        _, out = case.lammps_energy(None, ("continue", "box.restart"), ("steps", 5000), ("every", 500),
                                    ("dump", "more.dump"), ("fast_torsions", 1))
        rows = [r for r in thermo_table(out) if "v_paired" in r]
        first = rows[0]
        last_written = [r for r in thermo_table(state["box_out"]) if "v_paired" in r][-1]
        if first["Step"] != 4000 or first["PotEng"] != last_written["PotEng"] or rows[-1]["Step"] != 5000:
            raise Failed("the resumed run starts at step %g with %g kcal/mol (written: %g) and ends at %g" % (
                first["Step"], first["PotEng"], last_written["PotEng"], rows[-1]["Step"]))
        return "e_total %.12f at step 4000 both times, went on to 5000" % written["e_total"]
    check("variables: restart and continue", resumed)

    def own_trajectories():
        for _ in range(2):
            case.lammps_energy(None, ("steps", 200), ("every", 100))
        first = dump_frames(os.path.join(case.dir, "run.lammps.dump"))
        second = dump_frames(os.path.join(case.dir, "run.lammps.1.dump"))
        if len(first) != 3 or len(second) != 3:
            raise Failed("expected two dumps of 3 frames, found %d and %d" % (len(first), len(second)))
        return "run.lammps.dump and run.lammps.1.dump"
    check("variables: a second run does not write over the first's trajectory", own_trajectories)

    def rerun_terms():
        if "box_sweep" not in state:
            raise Failed("the box run failed")
        _, out = case.lammps_energy(None, ("rerun", "box.dump"), ("box", BOX_SIDE), ("fast_torsions", 1))
        frames = rerun_frames(out)
        steps = [f[0] for f in dump_frames(os.path.join(case.dir, "box.dump"))]
        if sorted(frames) != steps:
            raise Failed("rerun printed frames %s, the dump holds %s" % (sorted(frames), steps))
        worst = 0.0
        for step, row in zip(steps, state["box_sweep"]):
            got = frames[step]
            want = {t: float(row[t]) for t in TERMS}
            worst = max(worst, compare(got, want, 1e-9, 1e-8, "sweep, step %d" % step))
            if got["paired"] != float(row["paired_count"]):
                raise Failed("step %d: rerun %g pairs, sweep %s" % (step, got["paired"], row["paired_count"]))
        return "%d frames, max relative deviation %.1e" % (len(steps), worst)
    check("variables: rerun of a dump against quenlix-sweep term by term", rerun_terms)

    long_case = Case(tools, work, "temperature", sequence(TEMPERATURE_LENGTH, 777))

    def temperature():
        long_case.write_lammps(DYNAMICS_TEMPERATURE, 100, 2009)
        _, out = long_case.lammps_energy(None, ("steps", TEMPERATURE_STEPS), ("thermo_every", 100),
                                         ("dump_every", TEMPERATURE_STEPS // 10), ("seed", 11), ("fast_torsions", 1))
        temps = [r["Temp"] for r in thermo_table(out) if "Temp" in r and r["Step"] > 0]
        mean = sum(temps) / len(temps)
        if abs(mean / DYNAMICS_TEMPERATURE - 1) > TEMPERATURE_TOLERANCE:
            raise Failed("mean kinetic temperature %.3f K over 5 ns, %.2f %% from T" % (
                mean, 100 * (mean / DYNAMICS_TEMPERATURE - 1)))
        frames = dump_frames(os.path.join(long_case.dir, "run.lammps.dump"))
        mass = masses_of(os.path.join(long_case.dir, "run.lammps.data"))
        start, end = centre_of_mass(frames[0][3], mass), centre_of_mass(frames[-1][3], mass)
        drift = sum((a - b) ** 2 for a, b in zip(start, end)) ** 0.5
        if drift > 1e-3:
            raise Failed("the centre of mass moved %.3g Å" % drift)
        return "mean %.3f K (%+.2f %%), centre of mass moved %.1e Å" % (
            mean, 100 * (mean / DYNAMICS_TEMPERATURE - 1), drift)
    check("variables: %d bp for 5 ns, mean kinetic temperature within %.1f %% of %g K" % (
        TEMPERATURE_LENGTH, 100 * TEMPERATURE_TOLERANCE, DYNAMICS_TEMPERATURE), temperature)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="directory of quenlix, quenlix-sweep and quenlix-lammps")
    parser.add_argument("--param", default=os.path.join(ROOT, "examples", "coarse_grain.param"))
    parser.add_argument("--lmp", default="lmp")
    parser.add_argument("--mpirun", default="mpirun")
    parser.add_argument("--only", default="native,perturbed,dynamics,site_types,variables")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    args = parser.parse_args()
    tools = Tools(args)
    only = set(args.only.split(","))

    work = tempfile.mkdtemp(prefix="quenlix-lammps-")
    try:
        if "native" in only:
            check_native(tools, work)
        if "perturbed" in only:
            check_perturbed(tools, work)
        if "dynamics" in only:
            check_dynamics(tools, work)
        if "site_types" in only:
            check_site_types(tools, work)
        if "variables" in only:
            check_fast_torsions(tools, work)
            check_variables(tools, work)
    finally:
        if args.keep:
            print("scratch kept in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)

    failed = sum(1 for r in results if not r[1])
    print("%d passed, %d failed, %d skipped" % (len(results) - failed, failed, len(skipped)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
