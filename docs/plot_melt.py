#!/usr/bin/python3
"""Draws the melting curves of a quenlix-melt campaign directory:

    /usr/bin/python3 docs/plot_melt.py DIR

reads DIR/melt.json and DIR/tm.json and writes DIR/melt.png: on the left the
bound fraction in the box against temperature, one colour per salt, with its
error bars and the two-state fit; on the right the melting temperatures (in
the box, and in bulk at the report concentration) against log10 of the salt,
with their 95 % intervals. quenlix-melt runs it after writing the tables.
Exits with status 4 when matplotlib (Debian's python3-matplotlib) cannot be
imported, so that the tool can say so and keep its tables.
"""

import json
import math
import os
import sys

AVOGADRO = 6.02214076e23  # 1/mol
GAS_CONSTANT = 8.314462618  # J/(mol K)


def box_bound_fraction(ln_k, volume_l, self_complementary):
    """theta/(1 - theta) = K/(N_A V), twice that for two identical strands."""
    r = ln_k - math.log(AVOGADRO * volume_l) + (math.log(2) if self_complementary else 0)
    return 1 / (1 + math.exp(-r)) if r > 0 else math.exp(r) / (1 + math.exp(r))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: plot_melt.py DIR")
    directory = sys.argv[1]
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("plot_melt.py: matplotlib cannot be imported", file=sys.stderr)
        sys.exit(4)
    with open(os.path.join(directory, "melt.json")) as f:
        melt = json.load(f)
    with open(os.path.join(directory, "tm.json")) as f:
        tm = json.load(f)
    volume_l = (melt["box_side_A"] * 1e-9) ** 3
    selfcomp = melt["self_complementary"]
    salts = sorted({c["salt_mM"] for c in melt["conditions"]})
    fits = {f["salt_mM"]: f for f in tm["fits"]}

    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.5))
    for k, salt in enumerate(salts):
        colour = f"C{k % 10}"
        rows = [c for c in melt["conditions"] if c["salt_mM"] == salt]
        t = [c["temperature_K"] for c in rows]
        theta = [c["bound_fraction"] for c in rows]
        err = [c["bound_fraction_error"] or 0 for c in rows]
        left.errorbar(t, theta, yerr=err, fmt="o", color=colour, capsize=3, label=f"{salt:g} mM")
        fit = fits.get(salt)
        if fit and fit["dH_kJ_per_mol"] is not None and fit["dS_J_per_mol_K"] is not None:
            lo, hi = min(t), max(t)
            grid = [lo + (hi - lo) * i / 200 for i in range(201)]
            curve = [
                box_bound_fraction(
                    -fit["dH_kJ_per_mol"] * 1000 / (GAS_CONSTANT * x) + fit["dS_J_per_mol_K"] / GAS_CONSTANT,
                    volume_l,
                    selfcomp,
                )
                for x in grid
            ]
            left.plot(grid, curve, "-", color=colour)
    left.set_xlabel("temperature (K)")
    left.set_ylabel("bound fraction in the box")
    left.set_ylim(-0.05, 1.05)
    left.set_title(f"{melt['sequence']}, box {melt['box_side_A']:g} Å")
    left.legend()

    def series(key, error_key):
        pts = [(math.log10(f["salt_mM"]), f[key], f[error_key] or 0) for f in tm["fits"]
               if f["salt_mM"] > 0 and f[key] is not None]
        return [p[0] for p in pts], [p[1] for p in pts], [p[2] for p in pts]

    x, y, e = series("tm_box_K", "tm_box_error_K")
    right.errorbar(x, y, yerr=e, fmt="s-", capsize=3, label="in the box")
    x, y, e = series("tm_K", "tm_error_K")
    right.errorbar(x, y, yerr=e, fmt="o-", capsize=3, label=f"in bulk, {tm['concentration_uM']:g} µM")
    right.set_xlabel("log10(salt / mM)")
    right.set_ylabel("Tm (K)")
    right.set_title("melting temperature (95 % intervals)")
    right.legend()
    fig.tight_layout()

    # Drawn under a temporary name and renamed: no cut picture under the name.
    final = os.path.join(directory, "melt.png")
    temporary = os.path.join(directory, f".melt.png.{os.getpid()}.tmp")
    try:
        fig.savefig(temporary, format="png", dpi=110)
        os.replace(temporary, final)
    finally:
        if os.path.exists(temporary):
            os.unlink(temporary)


if __name__ == "__main__":
    main()
