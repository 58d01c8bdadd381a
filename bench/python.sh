#!/usr/bin/env bash
# Benchmark of the Python module against quenlix-sweep on the same frames:
# duplex.energies on 100 frames of 16 000 bp from a numpy array against
# quenlix-sweep --coordinates on them as a LAMMPS dump; quenlix.mdanalysis
# on a 100-frame DCD of 2 000 bp against the sweep on the same frames as a
# dump, in frames per second; and the time `import quenlix` takes. Medians
# of BENCH_RUNS (5) runs, then the targets beside what was measured.
#
#   bench/python.sh                # the full table
#   BENCH_QUICK=1 bench/python.sh  # small sizes only, to check the script
#
# The sweep's times are whole processes (its set-up and the dump's reading
# included); the module's are the call alone, measured in the process, and
# the whole Python process beside it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
runs=${BENCH_RUNS:-5}
[ "$runs" -ge 1 ] || { echo "BENCH_RUNS must be at least 1" >&2; exit 2; }
python=/usr/bin/python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENLIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target quenlix-sweep quenlix-export _quenlix >/dev/null
export PYTHONPATH="$build/python"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/coarse_grain.param" "$scratch/"
cd "$scratch"

if [ -n "${BENCH_QUICK:-}" ]; then
  large=1000 small=200 frames=20
else
  large=16000 small=2000 frames=100
fi

# MDAnalysis's import notes a module of Python's that its next version drops.
without_notes() { grep -v xdrlib >&2 || true; }

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
now() { echo "${EPOCHREALTIME/,/.}"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }

# The frames: the built duplex of a fixed pseudo-random sequence, every
# coordinate moved by a normal deviate of 0.3 Å; saved as a numpy array, as
# a LAMMPS dump whose numbers read back to the same doubles, and (with
# `dcd`) as a DCD written by MDAnalysis over the export's PSF, with the
# dump of what the DCD holds.
make_frames() {
  local nbp=$1 count=$2 name=$3 dcd=${4:-}
  "$python" - "$nbp" "$count" "$name" "$dcd" 2> >(without_notes) <<'EOF'
import subprocess, sys, warnings
import numpy, quenlix
nbp, count, name, dcd = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
rng = numpy.random.default_rng(20261225)
sequence = "".join(rng.choice(list("ACGT"), nbp))
open(name + ".seq", "w").write(sequence + "\n")
duplex = quenlix.Duplex(sequence, 2007, param="coarse_grain.param")
frames = duplex.positions[None] + 0.3 * rng.standard_normal((count, duplex.n_sites, 3))
if dcd:
    import MDAnalysis
    warnings.simplefilter("ignore")
    subprocess.run([dcd, "-o", name, name + ".seq"], check=True, capture_output=True)
    warnings.simplefilter("ignore")
    u = MDAnalysis.Universe(name + ".std.psf", name + ".std.crd")
    with MDAnalysis.Writer(name + ".dcd", u.atoms.n_atoms) as out:
        for frame in frames:
            u.atoms.positions = frame
            out.write(u.atoms)
    frames = frames.astype(numpy.float32).astype(numpy.float64)
numpy.save(name + ".npy", frames)
with open(name + ".dump", "w") as out:
    for step, frame in enumerate(frames):
        out.write("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n" % (step, len(frame)))
        out.write("ITEM: BOX BOUNDS ff ff ff\n-1e5 1e5\n-1e5 1e5\n-1e5 1e5\nITEM: ATOMS id x y z\n")
        out.write("".join("%d %r %r %r\n" % (i + 1, x, y, z) for i, (x, y, z) in enumerate(frame.tolist())))
EOF
}

# The sweep on a dump, whole process: wall seconds.
time_sweep() {
  local t0 t1
  t0=$(now)
  "$build/quenlix-sweep" --param coarse_grain.param --coordinates "$1.dump" "$1.seq" 2007 >"$1.sweep.csv"
  t1=$(now)
  elapsed "$t0" "$t1"
}

echo "Frames from a numpy array ($frames frames of $large bp, model 2007), medians of $runs:"
make_frames "$large" "$frames" large
sweep=() call=() whole=()
for ((r = 0; r < runs; r++)); do
  sweep+=("$(time_sweep large)")
  t0=$(now)
  call+=("$("$python" - <<'EOF'
import time, numpy, quenlix
duplex = quenlix.Duplex.from_file("large.seq", 2007, param="coarse_grain.param")
frames = numpy.load("large.npy")
t = time.perf_counter()
duplex.energies(frames, 300, 100)
print("%.4f" % (time.perf_counter() - t))
EOF
)")
  t1=$(now)
  whole+=("$(elapsed "$t0" "$t1")")
done
"$python" - <<'EOF'
import csv, numpy, quenlix
duplex = quenlix.Duplex.from_file("large.seq", 2007, param="coarse_grain.param")
ours = duplex.energies(numpy.load("large.npy"), 300, 100)
rows = list(csv.DictReader(open("large.sweep.csv")))
same = all(numpy.array_equal(ours[k], [float(r[k]) for r in rows]) for k in rows[0])
print("  the module's rows are the sweep's, bit for bit:", "yes" if same else "NO")
EOF
m_sweep=$(median "${sweep[@]}") m_call=$(median "${call[@]}") m_whole=$(median "${whole[@]}")
printf '  %-52s %8s s\n' "quenlix-sweep --coordinates (dump), whole process" "$m_sweep" \
  "duplex.energies(frames, 300, 100), the call" "$m_call" \
  "python: import, Duplex, numpy.load, energies" "$m_whole"
ratio=$(awk -v a="$m_call" -v b="$m_sweep" 'BEGIN { printf "%.3f", a / b }')
ratio_whole=$(awk -v a="$m_whole" -v b="$m_sweep" 'BEGIN { printf "%.3f", a / b }')

echo
echo "A DCD trajectory through MDAnalysis ($frames frames of $small bp, model 2007), medians of $runs:"
make_frames "$small" "$frames" small "$build/quenlix-export"
sweep_fps=() md_fps=()
for ((r = 0; r < runs; r++)); do
  t=$(time_sweep small)
  sweep_fps+=("$(awk -v n="$frames" -v t="$t" 'BEGIN { printf "%.2f", n / t }')")
  md_fps+=("$("$python" - "$frames" 2> >(without_notes) <<'EOF'
import sys, time, warnings
import MDAnalysis, quenlix, quenlix.mdanalysis
warnings.simplefilter("ignore")  # MDAnalysis's notes of its next version
duplex = quenlix.Duplex.from_file("small.seq", 2007, param="coarse_grain.param")
u = MDAnalysis.Universe("small.std.psf", "small.dcd")
t = time.perf_counter()
quenlix.mdanalysis.energies(u, duplex, 300, 100)
print("%.2f" % (int(sys.argv[1]) / (time.perf_counter() - t)))
EOF
)")
done
m_sweep_fps=$(median "${sweep_fps[@]}") m_md_fps=$(median "${md_fps[@]}")
printf '  %-52s %8s frames/s\n' "quenlix-sweep --coordinates (dump), whole process" "$m_sweep_fps" \
  "quenlix.mdanalysis.energies(universe of the DCD, ...)" "$m_md_fps"

echo
echo "import quenlix, in a new process, medians of $runs:"
imports=()
for ((r = 0; r < runs; r++)); do
  imports+=("$("$python" -c 'import time; t = time.perf_counter(); import quenlix; print("%.4f" % (time.perf_counter() - t))')")
done
m_import=$(median "${imports[@]}")
printf '  %-52s %8s s\n' "import quenlix" "$m_import"

echo
echo "Targets:"
awk -v r="$ratio" -v w="$ratio_whole" 'BEGIN {
  printf "  duplex.energies at most 1.1 x the sweep on the same frames:   %s x (%s) [whole python process: %s x]\n", r, (r <= 1.1 ? "met" : "NOT met"), w }'
printf '  quenlix.mdanalysis on a DCD, frames/s beside the sweep'"'"'s:       %s against %s\n' "$m_md_fps" "$m_sweep_fps"
awk -v t="$m_import" 'BEGIN { printf "  import quenlix under 0.2 s:                                   %s s (%s)\n", t, (t < 0.2 ? "met" : "NOT met") }'
