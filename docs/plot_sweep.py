#!/usr/bin/python3
"""Plots a quenlix-sweep CSV table: the energy terms against the salt at one
temperature, and against the temperature at one salt, one line per term.

    quenlix-sweep -t 280:360:10 -s 0:200:10 example.seq 2009 > grid.csv
    /usr/bin/python3 docs/plot_sweep.py grid.csv -o grid

writes grid-salt.png and grid-temperature.png. The salt plot is drawn at the
temperature of the table nearest to --temperature (default 300 K), the
temperature plot at the salt nearest to --salt (default 100 mM); a plot whose
axis would hold a single value is left out, with a note. Needs matplotlib
(Debian's python3-matplotlib).
"""

import argparse
import csv
import sys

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


def plot(rows, axis, axis_label, fixed_label, path, title):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    rows = sorted(rows, key=lambda r: r[axis])
    x = [r[axis] for r in rows]
    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    for column, label in TERMS:
        style = {"color": "black", "linewidth": 2.2} if column == "e_total" else {"linewidth": 1.4}
        ax.plot(x, [r[column] for r in rows], marker="o", markersize=3, label=label, **style)
    ax.set_xlabel(axis_label)
    ax.set_ylabel("energy (kJ/mol)")
    ax.set_title(f"{title}, {fixed_label}")
    ax.axhline(0, color="grey", linewidth=0.5)
    ax.grid(True, linewidth=0.3)
    ax.legend(fontsize="small", ncol=3)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)
    print(f"plot_sweep.py: wrote {path}")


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

    wrote = 0
    t = nearest([r["temperature"] for r in rows], args.temperature)
    at_t = [r for r in rows if r["temperature"] == t]
    if len({r["salt_mM"] for r in at_t}) > 1:
        plot(at_t, "salt_mM", "Na+ concentration (mM)", f"{t:g} K", prefix + "-salt.png", args.title)
        wrote += 1
    else:
        print("plot_sweep.py: one salt only; no plot against salt")
    s = nearest([r["salt_mM"] for r in rows], args.salt)
    at_s = [r for r in rows if r["salt_mM"] == s]
    if len({r["temperature"] for r in at_s}) > 1:
        plot(at_s, "temperature", "temperature (K)", f"{s:g} mM", prefix + "-temperature.png", args.title)
        wrote += 1
    else:
        print("plot_sweep.py: one temperature only; no plot against temperature")
    return 0 if wrote else 1


if __name__ == "__main__":
    sys.exit(main())
