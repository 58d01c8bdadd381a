#!/usr/bin/env bash
# Benchmark of a melting campaign: a 12-bp duplex under model 2009 at two
# salts and eight temperatures near its melting temperature, run and
# analysed by quenlix-melt, with the targets checked; then the model's Tm of
# three duplexes (12, 16, 20 bp) at two salts beside Biopython's
# nearest-neighbour Tm_NN at the same strand concentration.
#
#   bench/melt.sh                    # the campaign and the table (about 2 hours on 16 cores)
#   MELT_QUICK=1 bench/melt.sh       # a few ns a run, to check the script
#   MELT_KEEP=DIR bench/melt.sh      # keep the campaigns in DIR; run again to resume them
#
# Knobs (environment): MELT_JOBS (runs side by side, default 16: every run
# of the 12-bp campaign at once, which on 15 cores ends sooner than 15 and
# then one), MELT_TIME (ns a run of the 12-bp campaign, default 1000),
# MELT_REPLICAS (default 1), MELT_TEMPS (default 305:340:5), MELT_SALTS (mM,
# default 100,500), MELT_STRANDS (each strand's concentration in the box,
# mM, default 1.4: a box of about 105.9 Å, near the smallest allowed),
# MELT_DT (the time step, fs, default 10), MELT_DAMP (the thermostat's
# damping time, fs, default 10000), MELT_NN_TIME (ns a run of the table's
# campaigns, default 100), MELT_CONCENTRATION (µM, the bulk Tm's and
# Tm_NN's strand concentration, default 1), MELT_RESUMES (how many times a
# campaign whose run failed is resumed before the bench gives up, default 3).
# docs/melt.md says how these defaults were measured.
#
# Targets: at every temperature within 10 K of the box Tm at least 10
# associations and 10 dissociations; the box Tm's 95 % interval at most
# ±2 K (by the two-state fit or by the MBAR reweighting of the same runs,
# docs/reweight_melt.py); the 12-bp campaign within 2 hours. The table's Tm_NN uses
# Biopython's default table (DNA_NN3) and salt correction 5, strands at
# MELT_CONCENTRATION each.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
python=/usr/bin/python3
jobs=${MELT_JOBS:-16}
salts=${MELT_SALTS:-100,500}
temps=${MELT_TEMPS:-305:340:5}
strands=${MELT_STRANDS:-1.4}
dt=${MELT_DT:-10}
damp=${MELT_DAMP:-10000}
resumes=${MELT_RESUMES:-3}
replicas=${MELT_REPLICAS:-1}
concentration=${MELT_CONCENTRATION:-1}
if [ -n "${MELT_QUICK:-}" ]; then
  time_ns=${MELT_TIME:-2}
  nn_time=${MELT_NN_TIME:-1}
else
  time_ns=${MELT_TIME:-1000}
  nn_time=${MELT_NN_TIME:-100}
fi

command -v lmp >/dev/null || { echo "melt.sh: lmp (LAMMPS) is not on the PATH" >&2; exit 2; }
"$python" -c "import Bio.SeqUtils.MeltingTemp" 2>/dev/null ||
  { echo "melt.sh: $python has no Biopython (Debian's python3-biopython)" >&2; exit 2; }
"$python" -c "import pymbar" 2>/dev/null ||
  { echo "melt.sh: $python has no pymbar (Debian's python3-pymbar)" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENLIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target quenlix-melt quenlix-sweep >/dev/null
melt=$build/quenlix-melt

if [ -n "${MELT_KEEP:-}" ]; then
  work=$MELT_KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cp "$root/examples/coarse_grain.param" "$work/"
cd "$work"

# Mixed sequences, none self-complementary.
printf 'CGATTGCAGCTA\n' > s12.seq
printf 'CGATTGCAGCTAGGAC\n' > s16.seq
printf 'CGATTGCAGCTAGGACTTGC\n' > s20.seq

now() { echo "${EPOCHREALTIME/,/.}"; }

# quenlix-melt runs every (salt, T, replica) of the campaign, resuming what
# an earlier call left, and analyses it. A run that fails (status 4: a
# LAMMPS run that stopped) is resumed from its last restart file, with
# random forces of its own, up to MELT_RESUMES times; each failure is said.
campaign() {
  local seq=$1 dir=$2 t=$3 ns=$4 status attempt=0
  while :; do
    status=0
    "$melt" -o "$dir" --param coarse_grain.param -t "$t" -s "$salts" --strands "$strands" --time "$ns" \
      --dt "$dt" --damp "$damp" --replicas "$replicas" --jobs "$jobs" --report-concentration "$concentration" \
      "$seq" 2009 || status=$?
    [ "$status" -eq 4 ] && [ "$attempt" -lt "$resumes" ] || return "$status"
    attempt=$((attempt + 1))
    echo "melt.sh: a run of $dir failed (its log names the step); resuming the campaign ($attempt of $resumes)" >&2
  done
}

echo "== 12-bp campaign: salts $salts mM, temperatures $temps K, $time_ns ns a run ($dt-fs steps, damping $damp fs)," \
  "$replicas replica(s), $jobs side by side"
start=$(now)
campaign s12.seq melt12 "$temps" "$time_ns"
# The runs of each salt combined by MBAR into theta between the temperatures
# and a box Tm of its own (docs/reweight_melt.py).
"$python" "$root/docs/reweight_melt.py" --sweep "$build/quenlix-sweep" --param coarse_grain.param melt12 s12.seq 2009
wall=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.0f", b - a }')

"$python" - melt12 "$wall" <<'PY'
import csv, sys
directory, wall = sys.argv[1], float(sys.argv[2])
points = list(csv.DictReader(open(f"{directory}/melt.csv")))
reweighted = {f["salt_mM"]: f for f in csv.DictReader(open(f"{directory}/reweighted_tm.csv"))}
fits = {f["salt_mM"]: f for f in csv.DictReader(open(f"{directory}/tm.csv"))}
ok = True
print(f"{'salt mM':>8} {'T K':>6} {'theta':>13} {'assoc':>6} {'dissoc':>6}  near Tm")
for p in points:
    tm = float(fits[p["salt_mM"]]["tm_box_K"])
    near = abs(float(p["temperature_K"]) - tm) <= 10
    enough = int(p["associations"]) >= 10 and int(p["dissociations"]) >= 10
    ok &= enough or not near
    print(f"{float(p['salt_mM']):8g} {float(p['temperature_K']):6g} {float(p['bound_fraction']):6.3f}"
          f"±{float(p['bound_fraction_error']):.3f} {p['associations']:>6} {p['dissociations']:>6}  "
          f"{'yes' if near else 'no':>3}{'' if enough or not near else '  (too few events)'}")
print()
print(f"{'salt mM':>8} {'Tm box K':>14} {'MBAR box K':>14} {'Tm bulk K':>14} {'dH kJ/mol':>10} {'dS J/mol/K':>11}")
for salt, f in fits.items():
    # The box Tm to 2 K (95 %) by the fit or by the reweighting of the same runs.
    r = reweighted[salt]
    ok &= min(float(f["tm_box_error_K"]), float(r["tm_box_error_K"])) <= 2
    print(f"{float(salt):8g} {float(f['tm_box_K']):7.1f} ±{float(f['tm_box_error_K']):4.1f}"
          f" {float(r['tm_box_K']):7.1f} ±{float(r['tm_box_error_K']):4.1f}"
          f" {float(f['tm_K']):7.1f} ±{float(f['tm_error_K']):4.1f}"
          f" {float(f['dH_kJ_per_mol']):10.1f} {float(f['dS_J_per_mol_K']):11.1f}")
ok &= wall <= 7200
print()
print(f"wall time {wall / 60:.1f} min (target 120 min)")
print("targets: " + ("met" if ok else "NOT met"))
PY

# ns/day of the runs, from the engine's own timing line (one a piece of a
# run, between restart files), and of one run alone on one core.
perf=$(find melt12 -name 'log*' -type f -exec grep -h '^Performance:' {} + 2>/dev/null | awk '{ print $2 }' | sort -g |
  awk '{ v[NR] = $1 } END { if (NR) printf "%.0f ns/day (median of %d pieces, %s runs at a time)", v[int((NR + 1) / 2)], NR, '"$jobs"' }')
[ -n "$perf" ] && echo "LAMMPS in the campaign: $perf"
one=$(ls -d melt12/runs/*/ | head -1)
alone_ns=$(awk -v q="${MELT_QUICK:-}" 'BEGIN { print q == "" ? 2 : 0.5 }')
alone_steps=$(awk -v n="$alone_ns" -v d="$dt" 'BEGIN { printf "%d", n * 1e6 / d }')
(cd "$one" && lmp -in run.lammps.in -log alone.lammps -screen none -nocite -var steps "$alone_steps" \
  -var box "$(awk -v c="$strands" 'BEGIN { printf "%.10g", (1e27 / (6.02214076e23 * c * 1e-3)) ^ (1 / 3) }')" \
  -var dt "$dt" -var damp "$damp" -var thermo_every 1000 -var dump_every 0 -var fast_torsions 1 >/dev/null)
echo "LAMMPS alone on one core: $(grep -h '^Performance:' "$one/alone.lammps" | awk '{ printf "%.0f ns/day, %.0f steps/s", $2, $6 }')" \
  "($alone_ns ns of $(basename "$one"))"

echo
echo "== Tm against Biopython's Tm_NN ($nn_time ns a run; 95 % intervals from the fits)"
for n in 12 16 20; do
  # Longer duplexes melt higher; the same spacing, shifted.
  case $n in
    12) t=$temps ;;
    16) t=$(echo "$temps" | awk -F: '{ printf "%g:%g:%g", $1 + 15, $2 + 15, $3 }') ;;
    20) t=$(echo "$temps" | awk -F: '{ printf "%g:%g:%g", $1 + 25, $2 + 25, $3 }') ;;
  esac
  if [ "$n" = 12 ] && [ "$nn_time" = "$time_ns" ]; then
    cp -r melt12 nn12
  else
    campaign "s$n.seq" "nn$n" "$t" "$nn_time" >/dev/null
  fi
done
"$python" - "$concentration" <<'PY'
import csv, sys
from Bio.SeqUtils import MeltingTemp as mt
c_nM = float(sys.argv[1]) * 1000
print(f"{'bp':>3} {'salt mM':>8} {'model Tm K':>14} {'Tm_NN K':>8} {'model - NN':>10}")
for n in (12, 16, 20):
    seq = open(f"s{n}.seq").read().strip()
    for f in csv.DictReader(open(f"nn{n}/tm.csv")):
        salt = float(f["salt_mM"])
        nn = mt.Tm_NN(seq, dnac1=c_nM, dnac2=c_nM, Na=salt, saltcorr=5) + 273.15
        tm, err = float(f["tm_K"]), float(f["tm_error_K"])
        print(f"{n:3d} {salt:8g} {tm:7.1f} ±{err:5.1f} {nn:8.1f} {tm - nn:10.1f}")
PY
