"""The worked example of docs/python.md: the energy terms of every frame of a
DCD trajectory of a duplex, read by MDAnalysis, under three temperatures and
two salts, drawn frame by frame with matplotlib.

    python_example.py SEQFILE TRAJECTORY [-o PICTURE] [--param FILE] [--model 2009]
"""
import argparse
import tempfile
import warnings

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import MDAnalysis  # noqa: E402

import quenlix  # noqa: E402
import quenlix.mdanalysis  # noqa: E402

TEMPERATURES = [280.0, 300.0, 320.0]  # K
SALTS = [10.0, 100.0]                 # mM


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sequence", help="the duplex's sequence file")
    parser.add_argument("trajectory", help="a trajectory MDAnalysis reads (DCD, XTC, TRR, NetCDF, ...)")
    parser.add_argument("-o", "--output", default="python-energies.png", help="the picture (PNG)")
    parser.add_argument("--param", default=None, help="the parameter file (default: coarse_grain.param)")
    parser.add_argument("--model", type=int, default=2009, help="2007 or 2009 (default 2009)")
    args = parser.parse_args()

    # The duplex, and the export's PSF of it as the trajectory's topology.
    duplex = quenlix.Duplex.from_file(args.sequence, args.model, param=args.param)
    with tempfile.TemporaryDirectory() as scratch, warnings.catch_warnings():
        # MDAnalysis's readers note what its next version changes.
        warnings.simplefilter("ignore", DeprecationWarning)
        duplex.write("export", scratch + "/duplex")
        universe = MDAnalysis.Universe(scratch + "/duplex.std.psf", args.trajectory)
        table = quenlix.mdanalysis.energies(universe, duplex, TEMPERATURES, SALTS)
    print("%d frames of %d bp under model %d, %d conditions"
          % (len(universe.trajectory), duplex.n_base_pairs, duplex.model, len(TEMPERATURES) * len(SALTS)))

    figure, panels = plt.subplots(1, 2, figsize=(11, 4.2), sharex=True)
    colours = {280.0: "tab:blue", 300.0: "tab:green", 320.0: "tab:red"}
    styles = {10.0: "-", 100.0: "--"}
    for t in TEMPERATURES:
        for s in SALTS:
            rows = (table["temperature"] == t) & (table["salt_mM"] == s)
            label = "%g K, %g mM" % (t, s)
            for panel, term in zip(panels, ("e_total", "e_electrostatic")):
                panel.plot(table["frame"][rows], table[term][rows], styles[s], color=colours[t], label=label)
            print("%-14s mean e_total %9.2f kJ/mol" % (label, table["e_total"][rows].mean()))
    for panel, title in zip(panels, ("Total potential energy", "Electrostatic energy")):
        panel.set_title(title)
        panel.set_xlabel("frame")
        panel.set_ylabel("kJ/mol")
    panels[1].legend(loc="center left", bbox_to_anchor=(1.02, 0.5), frameon=False)
    figure.suptitle("%d-bp duplex, model %d, every frame under three temperatures and two salts"
                    % (duplex.n_base_pairs, duplex.model))
    figure.tight_layout()
    figure.savefig(args.output, dpi=110)
    print("wrote", args.output)


if __name__ == "__main__":
    main()
