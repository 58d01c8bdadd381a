#!/usr/bin/python3
"""Plots a quenlix-sweep CSV table: the energy terms against the salt at one
temperature, and against the temperature at one salt, one line per term.

In examples/, with the tools built:

    ../build/quenlix-sweep -t 280:360:10 -s 0:200:10 example.seq 2009 > grid.csv
    /usr/bin/python3 ../docs/plot_sweep.py grid.csv -o grid

writes grid-salt.png and grid-temperature.png. The salt plot is drawn at the
temperature of the table nearest to --temperature (default 300 K), the
temperature plot at the salt nearest to --salt (default 100 mM); a plot whose
axis would hold a single value is left out, with a note. A table of frames
(quenlix-sweep --coordinates, with its frame column) is drawn instead as the
total energy per frame, one line per condition, in PREFIX-frames.png, and
its terms per frame at the condition nearest to --temperature and --salt in
PREFIX-frame-terms.png. Terms that are zero throughout a plot share one line
and one entry of the legend, which stands beside the plot, off the curves.
Needs matplotlib (Debian's python3-matplotlib).
"""

import argparse
import csv
import sys
import textwrap

TERMS = [
    ("e_bond", "bond"),
    ("e_bend", "bend"),
    ("e_torsion", "torsion"),
    ("e_stacking", "stacking"),
    ("e_base_pairing", "base pairing"),
    ("e_excluded_volume", "excluded volume"),
    ("e_electrostatic", "electrostatic"),
    ("e_solvent", "solvent-induced"),
    ("e_total", "total"),
]


def read_table(path):
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        missing = [c for c in ["temperature", "salt_mM"] + [t for t, _ in TERMS] if c not in (reader.fieldnames or [])]
        if missing:
            sys.exit(f"plot_sweep.py: {path} is not a quenlix-sweep CSV table (no column {missing[0]})")
        rows = [{k: float(v) for k, v in row.items()} for row in reader]
    if not rows:
        sys.exit(f"plot_sweep.py: {path} holds no rows")
    return rows


def nearest(values, wanted):
    return min(sorted(set(values)), key=lambda v: (abs(v - wanted), v))


def figure():
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # 800 x 500 pixels, the right quarter kept for the legend.
    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    fig.subplots_adjust(left=0.1, right=0.74, top=0.92, bottom=0.11)
    return plt, fig, ax


def finish(plt, fig, ax, x_label, title, path):
    ax.set_xlabel(x_label)
    ax.set_ylabel("energy (kJ/mol)")
    ax.set_title(title)
    ax.axhline(0, color="grey", linewidth=0.5)
    ax.grid(True, linewidth=0.3)
    ax.legend(fontsize="small", loc="upper left", bbox_to_anchor=(1.02, 1.0), borderaxespad=0.0)
    fig.savefig(path)
    plt.close(fig)
    print(f"plot_sweep.py: wrote {path}")


def plot_terms(rows, axis, axis_label, path, title):
    """One line per term against `axis`; the terms zero in every row share one."""
    plt, fig, ax = figure()
    rows = sorted(rows, key=lambda r: r[axis])
    x = [r[axis] for r in rows]
    zero = [label for column, label in TERMS if all(r[column] == 0 for r in rows)]
    marker = {"marker": "o", "markersize": 3} if len(x) <= 60 else {}
    for column, label in TERMS:
        if label in zero:
            continue
        style = {"color": "black", "linewidth": 2.2} if column == "e_total" else {"linewidth": 1.4}
        ax.plot(x, [r[column] for r in rows], label=label, **marker, **style)
    if zero:
        label = "\n".join(textwrap.wrap("zero throughout: " + ", ".join(zero), 24))
        ax.plot(x, [0.0] * len(x), color="grey", linestyle="--", linewidth=1.0, label=label)
    if axis == "frame":
        ax.xaxis.get_major_locator().set_params(integer=True)
    finish(plt, fig, ax, axis_label, title, path)


def plot_frames(rows, path, title):
    """The total energy per frame, one line per condition."""
    plt, fig, ax = figure()
    conditions = sorted({(r["temperature"], r["salt_mM"]) for r in rows})
    for t, n in conditions:
        mine = sorted((r for r in rows if r["temperature"] == t and r["salt_mM"] == n), key=lambda r: r["frame"])
        frames = [r["frame"] for r in mine]
        marker = {"marker": "o", "markersize": 3} if len(frames) <= 60 else {}
        ax.plot(frames, [r["e_total"] for r in mine], label=f"{t:g} K, {n:g} mM", linewidth=1.4, **marker)
    ax.xaxis.get_major_locator().set_params(integer=True)
    finish(plt, fig, ax, "frame", title + ", total energy", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("table", help="CSV table written by quenlix-sweep")
    parser.add_argument("-o", "--output", help="prefix of the PNG files (default: the table's name without .csv)")
    parser.add_argument("--temperature", type=float, default=300.0, help="K, for the plot against salt")
    parser.add_argument("--salt", type=float, default=100.0, help="mM, for the plot against temperature")
    parser.add_argument("--title", default="quenlix-sweep", help="title of both plots")
    args = parser.parse_args()
    rows = read_table(args.table)
    prefix = args.output or (args.table[:-4] if args.table.endswith(".csv") else args.table)

    if "frame" in rows[0]:
        plot_frames(rows, prefix + "-frames.png", args.title)
        t = nearest([r["temperature"] for r in rows], args.temperature)
        s = nearest([r["salt_mM"] for r in rows if r["temperature"] == t], args.salt)
        at = [r for r in rows if r["temperature"] == t and r["salt_mM"] == s]
        plot_terms(at, "frame", "frame", prefix + "-frame-terms.png", f"{args.title}, {t:g} K, {s:g} mM")
        return 0

    wrote = 0
    t = nearest([r["temperature"] for r in rows], args.temperature)
    at_t = [r for r in rows if r["temperature"] == t]
    if len({r["salt_mM"] for r in at_t}) > 1:
        plot_terms(at_t, "salt_mM", "Na+ concentration (mM)", prefix + "-salt.png", f"{args.title}, {t:g} K")
        wrote += 1
    else:
        print("plot_sweep.py: one salt only; no plot against salt")
    s = nearest([r["salt_mM"] for r in rows], args.salt)
    at_s = [r for r in rows if r["salt_mM"] == s]
    if len({r["temperature"] for r in at_s}) > 1:
        plot_terms(at_s, "temperature", "temperature (K)", prefix + "-temperature.png", f"{args.title}, {s:g} mM")
        wrote += 1
    else:
        print("plot_sweep.py: one temperature only; no plot against temperature")
    return 0 if wrote else 1


if __name__ == "__main__":
    sys.exit(main())
