#!/usr/bin/python3
"""Reweight a quenlix-melt campaign between its temperatures (MBAR).

    reweight_melt.py [--sweep CMD] [--param FILE] [--step K] [--skip F] DIR SEQFILE MODEL

Every frame of every complete run of the campaign in DIR is evaluated by
quenlix-sweep at all temperatures of its salt and at a grid between them
(every --step K, default 0.5), the frames of each run are thinned to
uncorrelated ones (the statistical inefficiency of its bound state), and
MBAR (Debian's python3-pymbar) combines the runs of each salt into the
bound fraction at every temperature of the grid. The model's energy itself
depends on the temperature (the electrostatics of model 2009), which is why
every frame is evaluated at every temperature rather than scaled by 1/kT.

Writes, each under a temporary name and renamed when complete:
  DIR/reweighted.csv     salt_mM, temperature_K, sampled (1 at a run's
                         temperature), bound_fraction, bound_fraction_error,
                         paired_fraction
  DIR/reweighted_tm.csv  salt_mM, runs, frames, uncorrelated_frames,
                         tm_box_K, tm_box_error_K (half-width of the 95 %
                         interval), the box's melting temperature where the
                         reweighted bound fraction crosses one half

Exit status: 0 on success, 1 for a campaign that cannot be reweighted
(no complete run, a salt with one temperature only), 2 for a bad command
line, 3 for a table not written, 4 when quenlix-sweep fails.
"""

import argparse
import csv
import io
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

R = 8.314462618e-3  # kJ/(mol K)
RUN_NAME = re.compile(r"^s(?P<salt>[^_]+)mM_t(?P<temperature>[^_]+)K_r(?P<replica>\d+)$")


class Problem(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def dump_frames(path):
    """The frames of a LAMMPS text dump: (step, text of the frame)."""
    frames = []
    with open(path) as f:
        text = f.read()
    starts = [m.start() for m in re.finditer(r"^ITEM: TIMESTEP\n", text, re.M)]
    for a, b in zip(starts, starts[1:] + [len(text)]):
        frame = text[a:b]
        frames.append((int(frame.split("\n", 2)[1]), frame))
    return frames


def run_frames(run_dir):
    """A run's frames in order of step. A resumed run writes frames.1.dump,
    frames.2.dump, ... from its restart's step on: a later file's frame
    replaces an earlier one of the same or a later step."""
    by_step = {}
    n = 0
    while os.path.exists(os.path.join(run_dir, "frames.%d.dump" % n)):
        frames = dump_frames(os.path.join(run_dir, "frames.%d.dump" % n))
        if frames:
            first = frames[0][0]
            by_step = {s: f for s, f in by_step.items() if s < first}
            by_step.update(frames)
        n += 1
    return [(s, by_step[s]) for s in sorted(by_step)]


def complete_runs(directory):
    """(salt, temperature, replica, run directory) of every complete run."""
    try:
        with open(os.path.join(directory, "runs.txt")) as f:
            names = [line.strip() for line in f if line.strip()]
    except OSError as e:
        raise Problem(1, "%s: %s" % (os.path.join(directory, "runs.txt"), e.strerror))
    runs = []
    for name in names:
        m = RUN_NAME.match(name)
        run_dir = os.path.join(directory, "runs", name)
        if m and os.path.exists(os.path.join(run_dir, "done")):
            runs.append((float(m["salt"]), float(m["temperature"]), int(m["replica"]), run_dir))
    if not runs:
        raise Problem(1, "%s: no complete run" % directory)
    return runs


CUTOFF = 50.0  # Å, of every non-bonded term of the model


def periodic_images(frame):
    """The frames whose energies give the frame's energy in its periodic box.

    quenlix-sweep takes a dump's coordinates as written (unwrapped, each
    strand whole) and knows no images. The second strand is first moved by
    whole box sides to the image whose centre is nearest the first strand's
    centre. With every side above twice the cut-off a pair of sites has at
    most one image within it, so the pairs between the strands at their
    nearest images are those of this placement plus, for every other image
    of the second strand within the cut-off of the first (found from the
    strands' bounding boxes), those of that image: its frame's energy less
    that of the strands far apart (which leaves the terms within each
    strand). Returns [placed, (image, far)...]: the energy is
    E(placed) + sum of E(image) - E(far). A strand within the cut-off of its
    own image is refused."""
    lines = frame.split("\n")
    if "ITEM: BOX BOUNDS pp pp pp" not in lines:
        return [frame]
    head = lines.index("ITEM: BOX BOUNDS pp pp pp")
    atoms = next(k for k, line in enumerate(lines) if line.startswith("ITEM: ATOMS"))
    side = np.array([float(lines[head + 1 + k].split()[1]) - float(lines[head + 1 + k].split()[0]) for k in range(3)])
    rows = [line.split() for line in lines[atoms + 1:] if line.strip()]
    xyz = np.array([[float(v) for v in r[1:4]] for r in rows])
    order = np.argsort([int(r[0]) for r in rows])
    first, second = order[:len(rows) // 2], order[len(rows) // 2:]
    d = xyz[second].mean(axis=0) - xyz[first].mean(axis=0)
    xyz[second] -= side * np.round(d / side)

    def text(x):
        return "\n".join(lines[:atoms + 1]) + "\n" + "".join(
            "%s %r %r %r\n" % (r[0], *map(float, x[k])) for k, r in enumerate(rows))

    lo1, hi1 = xyz[first].min(axis=0), xyz[first].max(axis=0)
    lo2, hi2 = xyz[second].min(axis=0), xyz[second].max(axis=0)
    for strand in (first, second):
        r = xyz[strand]
        if np.all(r.max(axis=0) - r.min(axis=0) + CUTOFF < side):
            continue
        d = r[:, None, :] - r[None, :, :]
        for m in np.ndindex(3, 3, 3):
            shift = side * (np.array(m) - 1)
            if shift.any() and np.min(np.sum((d + shift) ** 2, axis=2)) < CUTOFF ** 2:
                raise Problem(1, "a strand comes within the %g-A cut-off of its own image in the box of %s A: "
                              "quenlix-sweep does not read those pairs" % (CUTOFF, "x".join("%g" % v for v in side)))
    reach = np.ceil((np.maximum(hi1, hi2) - np.minimum(lo1, lo2) + CUTOFF) / side).astype(int)
    frames = [text(xyz)]
    far = xyz.copy()
    far[second] += np.array([hi1[0] - lo2[0] + 2 * CUTOFF, 0, 0])
    for mx in range(-reach[0], reach[0] + 1):
        for my in range(-reach[1], reach[1] + 1):
            for mz in range(-reach[2], reach[2] + 1):
                shift = side * np.array([mx, my, mz])
                if not shift.any():
                    continue
                gap = np.maximum(0, np.maximum(lo2 + shift - hi1, lo1 - hi2 - shift))
                if np.sqrt((gap ** 2).sum()) < CUTOFF:
                    image = xyz.copy()
                    image[second] += shift
                    frames.append((text(image), text(far)))
    return frames


def thermo_energies(run_dir):
    """The run's own total energy (kJ/mol) at each step of its thermo lines,
    the torsions' constant of the fast torsions added back as the script does."""
    script = open(os.path.join(run_dir, "run.lammps.in")).read()
    fast = "-var fast_torsions 1" in open(os.path.join(run_dir, "run.sh")).read()
    found = re.search(r"variable e_total equal 4\.184\*\(pe\+([^)]+)\)", script)
    shift = float(found.group(1)) if fast and found else 0.0
    energy = {}
    n = 0
    while os.path.exists(os.path.join(run_dir, "log.%d.lammps" % n)):
        columns = None
        for line in open(os.path.join(run_dir, "log.%d.lammps" % n)):
            words = line.split()
            if words[:1] == ["Step"]:
                columns = words
            elif columns and len(words) == len(columns) and words[0].isdigit():
                energy[int(words[0])] = 4.184 * (float(words[columns.index("PotEng")]) + shift)
            else:
                columns = None if words[:1] == ["Loop"] else columns
        n += 1
    return energy


def check_energies(run_dir, steps, energy, own):
    """quenlix-sweep's energy of every frame at the run's own condition
    against the run's own thermo lines: a frame the sweep does not read as
    LAMMPS computed it (strands meeting in two images, a strand its own
    image) would make the reweighting wrong, so it is refused."""
    thermo = thermo_energies(run_dir)
    worst, at = 0.0, None
    for step, e in zip(steps, energy[:, own]):
        if step in thermo:
            # The thermo lines print 8 significant digits.
            off = abs(e - thermo[step]) / (0.02 + 1e-7 * abs(thermo[step]))
            if off > worst:
                worst, at = off, step
    if worst > 1:
        raise Problem(1, "%s: at step %d quenlix-sweep gives %.4f kJ/mol, the run %.4f: its frames are not read as "
                      "the engine computed them (strands in two periodic images at once, or a strand reaching its "
                      "own image)" % (run_dir, at, energy[list(steps).index(at), own], thermo[at]))


def evaluate(sweep, frames, temperatures, salt, seqfile, model):
    """e_total (kJ/mol) of every frame at every temperature, [frame][temperature],
    and each frame's paired count and paired fraction."""
    # Each frame as the frames of its periodic images (see periodic_images):
    # the placed one first, then image and far pairs; `parts[n]` indexes them.
    pieces, parts = [], []
    for frame in frames:
        images = periodic_images(frame)
        parts.append(range(len(pieces), len(pieces) + 2 * len(images) - 1))
        pieces.append(images[0])
        for image, far in images[1:]:
            pieces += [image, far]
    with tempfile.NamedTemporaryFile("w", suffix=".dump", delete=False) as f:
        f.write("".join(pieces))
        path = f.name
    try:
        command = sweep + ["--coordinates", path, "-t", ",".join(repr(t) for t in temperatures),
                           "-s", repr(salt), seqfile, str(model)]
        done = subprocess.run(command, capture_output=True, text=True)
    finally:
        os.unlink(path)
    if done.returncode != 0:
        raise Problem(4, "quenlix-sweep failed (status %d): %s" % (done.returncode, done.stderr.strip()))
    piece_energy = np.empty((len(pieces), len(temperatures)))
    piece_paired = np.empty(len(pieces))
    piece_fraction = np.empty(len(pieces))
    column = {t: k for k, t in enumerate(temperatures)}
    for row in csv.DictReader(io.StringIO(done.stdout)):
        n = int(row["frame"]) - 1
        piece_energy[n, column[float(row["temperature"])]] = float(row["e_total"])
        piece_paired[n] = float(row["paired_count"])
        piece_fraction[n] = float(row["paired_fraction"])
    energy = np.empty((len(frames), len(temperatures)))
    for n, part in enumerate(parts):
        energy[n] = piece_energy[part[0]]
        for k in range(part[0] + 1, part[-1] + 1, 2):
            energy[n] += piece_energy[k] - piece_energy[k + 1]
    first = [part[0] for part in parts]
    return energy, piece_paired[first], piece_fraction[first]


def uncorrelated(bound):
    """Indices of a run's frames one statistical inefficiency apart."""
    from pymbar import timeseries
    if np.all(bound == bound[0]):
        return np.arange(len(bound))
    g = timeseries.statisticalInefficiency(bound)
    return np.array(timeseries.subsampleCorrelatedData(bound, g=g), dtype=int)


def reweight(energy_by_state, counts, grid, observables):
    """MBAR over the sampled states, expectations on the grid.

    energy_by_state: [frame][state of the grid] in kJ/mol, frames ordered by
    the sampled state they come from; counts[k]: frames from the grid's state
    k (0 for states not sampled); observables: arrays over the frames.
    Returns, for each observable, (values, standard errors) on the grid."""
    from pymbar import MBAR
    u_kn = (energy_by_state / (R * np.asarray(grid))).T
    mbar = MBAR(u_kn, np.asarray(counts))
    out = []
    for a in observables:
        # An observable that is zero on some frames has no logarithm there:
        # pymbar warns, and weighs those frames by zero as it should.
        with np.errstate(divide="ignore"):
            mu, sigma = mbar.computeExpectations(np.asarray(a, dtype=float))[:2]
        out.append((np.asarray(mu), np.asarray(sigma)))
    return out


def half_crossing(grid, theta, error):
    """Where theta falls through one half, and the half-width of its 95 %
    interval (the error of theta there over the slope); nan when it does not."""
    for k in range(len(grid) - 1):
        if theta[k] >= 0.5 > theta[k + 1]:
            slope = (theta[k + 1] - theta[k]) / (grid[k + 1] - grid[k])
            at = grid[k] + (0.5 - theta[k]) / slope
            w = (at - grid[k]) / (grid[k + 1] - grid[k])
            sigma = (1 - w) * error[k] + w * error[k + 1]
            return at, 1.959963984540054 * sigma / abs(slope)
    return math.nan, math.nan


def number(v):
    """A number in the fewest digits that read back to it, nan as nan."""
    if isinstance(v, (float, np.floating)):
        v = float(v)
        if math.isnan(v):
            return "nan"
        return str(int(v)) if v.is_integer() and abs(v) < 1e15 else repr(v)
    return str(v)


def write_table(path, header, rows):
    temporary = "%s.%d.tmp" % (path, os.getpid())
    try:
        with open(temporary, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(header)
            for r in rows:
                w.writerow([number(v) for v in r])
        os.replace(temporary, path)
    except OSError as e:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise Problem(3, "%s: %s" % (path, e.strerror))


def reweight_salt(salt, runs, args, sweep):
    sampled = sorted({t for _, t, _, _ in runs})
    if len(sampled) < 2:
        raise Problem(1, "%g mM: runs at one temperature only, nothing to reweight between" % salt)
    grid = sorted(set(sampled) | set(np.round(np.arange(sampled[0], sampled[-1] + 1e-9, args.step), 6).tolist()))
    energies, paired, fraction, counts = [], [], [], [0] * len(grid)
    frames_in = 0
    for t in sampled:
        for _, temperature, _, run_dir in runs:
            if temperature != t:
                continue
            frames = run_frames(run_dir)
            if not frames:
                raise Problem(1, "%s: no frames" % run_dir)
            last = frames[-1][0]
            frames = [(step, text) for step, text in frames if step >= args.skip * last]
            frames_in += len(frames)
            try:
                e, p, fr = evaluate(sweep, [text for _, text in frames], grid, salt, args.seqfile, args.model)
            except Problem as problem:
                raise Problem(problem.status, "%s: %s" % (run_dir, problem))
            check_energies(run_dir, [step for step, _ in frames], e, grid.index(t))
            keep = uncorrelated((p >= 1).astype(float))
            energies.append(e[keep])
            paired.append(p[keep])
            fraction.append(fr[keep])
            counts[grid.index(t)] += len(keep)
    energy = np.concatenate(energies)
    bound = (np.concatenate(paired) >= 1).astype(float)
    (theta, theta_error), (pf, _) = reweight(energy, counts, grid, [bound, np.concatenate(fraction)])
    tm, tm_error = half_crossing(grid, theta, theta_error)
    rows = [(salt, t, int(t in sampled), theta[k], theta_error[k], pf[k]) for k, t in enumerate(grid)]
    return rows, (salt, len(runs), frames_in, len(bound), tm, tm_error)


def main(argv):
    p = argparse.ArgumentParser(prog="reweight_melt.py", description=__doc__.split("\n\n")[0])
    p.add_argument("--sweep", default="quenlix-sweep", help="the quenlix-sweep command (default quenlix-sweep)")
    p.add_argument("--param", help="the parameter file, passed to quenlix-sweep")
    p.add_argument("--step", type=float, default=0.5, help="K between the grid's temperatures (default 0.5)")
    p.add_argument("--skip", type=float, default=0.1, help="fraction of each run's steps left out first (default 0.1)")
    p.add_argument("dir")
    p.add_argument("seqfile")
    p.add_argument("model", type=int, choices=(2007, 2009))
    args = p.parse_args(argv)
    if not args.step > 0 or not 0 <= args.skip < 1:
        p.error("--step must be above 0 and --skip in [0, 1)")
    sweep = args.sweep.split() + (["--param", args.param] if args.param else [])
    try:
        runs = complete_runs(args.dir)
        curve, tms = [], []
        for salt in sorted({s for s, _, _, _ in runs}):
            rows, tm = reweight_salt(salt, [r for r in runs if r[0] == salt], args, sweep)
            curve += rows
            tms.append(tm)
        write_table(os.path.join(args.dir, "reweighted.csv"),
                    ["salt_mM", "temperature_K", "sampled", "bound_fraction", "bound_fraction_error", "paired_fraction"],
                    curve)
        write_table(os.path.join(args.dir, "reweighted_tm.csv"),
                    ["salt_mM", "runs", "frames", "uncorrelated_frames", "tm_box_K", "tm_box_error_K"], tms)
    except Problem as e:
        print("reweight_melt.py: %s" % e, file=sys.stderr)
        return e.status
    for salt, _, _, n, tm, err in tms:
        found = "box Tm %.1f +- %.1f K" % (tm, err) if not math.isnan(tm) else "the bound fraction never falls through 1/2"
        print("reweight_melt.py: %g mM: %s, from %d uncorrelated frames" % (salt, found, n), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
