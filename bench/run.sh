#!/usr/bin/env bash
# Benchmark: whole runs of quenlix on generated sequences, the stages of
# the largest model-2007 run timed in-process, a 100-condition sweep
# against one run, LAMMPS dynamics of quenlix-lammps' files in ns/day, and
# the performance targets beside what was measured.
#
#   bench/run.sh                 # the full table, medians of 5 runs
#   BENCH_RUNS=9 bench/run.sh    # medians of 9 runs
#   BENCH_QUICK=1 bench/run.sh   # small sizes only, to check the script
#
# Wall times are whole processes, measured by the shell around each run;
# peak memory is the maximum resident set size that /usr/bin/time reports.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
runs=${BENCH_RUNS:-5}
[ "$runs" -ge 1 ] || { echo "BENCH_RUNS must be at least 1" >&2; exit 2; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENLIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target quenlix quenlix-sweep quenlix-lammps quenlix-bench-stages >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/coarse_grain.param" "$scratch/"

# A fixed pseudo-random mix of A, C, G, T (Park-Miller generator), 60 letters a line.
make_sequence() {
  awk -v n="$1" -v seed="$2" 'BEGIN {
    s = seed
    for (i = 0; i < n; i++) {
      s = (s * 16807) % 2147483647
      printf "%s", substr("ACGT", int(s / 16) % 4 + 1, 1)
      if (i % 60 == 59) printf "\n"
    }
    printf "\n"
  }'
}

# The median of the numbers given as arguments (the mean of the middle two
# for an even count).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Seconds since the epoch, to the microsecond.
now() { echo "${EPOCHREALTIME/,/.}"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }

if [ -n "${BENCH_QUICK:-}" ]; then
  runs_2007="200 400"
  runs_2009="1000"
  ratio_small=200
  ratio_large=400
else
  runs_2007="2000 4000 8000 16000"
  runs_2009="100000"
  ratio_small=8000
  ratio_large=16000
fi
largest=${runs_2007##* }

# Medians of each case, by "nbp-model": wall seconds and peak RSS in MB.
declare -A wall_median rss_median

echo "Whole runs, medians of $runs:"
printf '%-10s %-6s %10s %14s %16s %7s\n' "base pairs" model "wall s" "peak RSS MB" "bytes written" status
run_case() {
  local nbp=$1 model=$2
  local dir="$scratch/run-$nbp-$model"
  mkdir -p "$dir"
  cp "$scratch/coarse_grain.param" "$dir/"
  make_sequence "$nbp" 20261222 > "$dir/seq.txt"
  local walls=() rsss=() bytes status t0 t1
  for ((r = 0; r < runs; r++)); do
    status=0
    t0=$(now)
    ( cd "$dir" && /usr/bin/time -f '%M' -o time.txt "$build/quenlix" seq.txt 300 100 "$model" > report.txt ) || status=$?
    t1=$(now)
    walls+=("$(elapsed "$t0" "$t1")")
    # A run that ends with a status other than 0 has a line about it first.
    rsss+=("$(awk 'END { printf "%.1f", $1 / 1024 }' "$dir/time.txt")")
    bytes=$(cat "$dir"/seq.txt.crd "$dir"/seq.txt.psf "$dir"/seq.txt.pdb "$dir"/seq.txt.allatom.pdb 2>/dev/null | wc -c)
    rm -f "$dir"/seq.txt.*
  done
  wall_median[$nbp-$model]=$(median "${walls[@]}")
  rss_median[$nbp-$model]=$(printf '%.1f' "$(median "${rsss[@]}")")
  printf '%-10s %-6s %10s %14s %16s %7s\n' "$nbp" "$model" "${wall_median[$nbp-$model]}" \
    "${rss_median[$nbp-$model]}" "$bytes" "$status"
  last_status=$status
}
for n in $runs_2007; do run_case "$n" 2007; done
for n in $runs_2009; do run_case "$n" 2009; status_2009=$last_status; done

echo
echo "Stages of the $largest-base-pair model-2007 run:"
dir="$scratch/stages"
mkdir -p "$dir"
cp "$scratch/coarse_grain.param" "$dir/"
make_sequence "$largest" 20261222 > "$dir/seq.txt"
( cd "$dir" && "$build/quenlix-bench-stages" seq.txt 300 100 2007 )

# quenlix-sweep: 10 temperatures x 10 salts against one quenlix run, each
# the median of its runs.
sweep_nbp=5000
[ -n "${BENCH_QUICK:-}" ] && sweep_nbp=400
dir="$scratch/sweep"
mkdir -p "$dir"
cp "$scratch/coarse_grain.param" "$dir/"
make_sequence "$sweep_nbp" 20261222 > "$dir/seq.txt"
one_runs=() sweep_runs=()
for ((r = 0; r < runs; r++)); do
  t0=$(now); ( cd "$dir" && "$build/quenlix" seq.txt 300 100 2007 > report.txt ); t1=$(now)
  ( cd "$dir" && "$build/quenlix-sweep" -t 280:370:10 -s 10:100:10 -o sweep.csv seq.txt 2007 ); t2=$(now)
  one_runs+=("$(elapsed "$t0" "$t1")")
  sweep_runs+=("$(elapsed "$t1" "$t2")")
  rm -f "$dir"/seq.txt.* "$dir/sweep.csv"
done
one_run=$(median "${one_runs[@]}")
sweep_run=$(median "${sweep_runs[@]}")
sweep_ratio=$(awk -v a="$one_run" -v b="$sweep_run" 'BEGIN { printf "%.2f", b / a }')
printf '\nSweep of 100 conditions, %d base pairs, model 2007, medians of %d: one run %.3f s, sweep %.3f s, ratio %.2f\n' \
  "$sweep_nbp" "$runs" "$one_run" "$sweep_run" "$sweep_ratio"

# quenlix-lammps: Langevin dynamics (10-fs steps, model 2007) of a 1 000-bp
# duplex in LAMMPS on 1 and 4 MPI ranks, as the engine reports it.
lammps_nbp=1000
lammps_steps=2000
[ -n "${BENCH_QUICK:-}" ] && lammps_steps=200
echo
if command -v lmp >/dev/null && command -v mpirun >/dev/null; then
  dir="$scratch/lammps"
  mkdir -p "$dir"
  cp "$scratch/coarse_grain.param" "$dir/"
  make_sequence "$lammps_nbp" 20261222 > "$dir/seq.txt"
  ( cd "$dir" && "$build/quenlix-lammps" seq.txt 300 100 2007 >/dev/null )
  echo "LAMMPS dynamics of $lammps_nbp base pairs, model 2007, $lammps_steps steps of 10 fs:"
  for ranks in 1 4; do
    perf=$(cd "$dir" && OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 \
      mpirun --oversubscribe -np "$ranks" lmp -in seq.txt.lammps.in -log none -nocite \
        -var steps "$lammps_steps" -var every "$lammps_steps" | awk '/^Performance:/ { print $2 }')
    printf '%d rank%s: %s ns/day\n' "$ranks" "$([ "$ranks" -gt 1 ] && echo s)" "${perf:-?}"
  done
else
  echo "LAMMPS dynamics: lmp or mpirun not installed (Debian packages lammps, openmpi-bin); not measured"
fi

# The targets, each beside what was measured above.
met() { awk "BEGIN { exit !($1) }" && echo yes || echo no; }
big_wall=${wall_median[$largest-2007]} big_rss=${rss_median[$largest-2007]}
time_ratio=$(awk -v a="${wall_median[$ratio_small-2007]}" -v b="${wall_median[$ratio_large-2007]}" 'BEGIN { printf "%.2f", b / a }')
rss_ratio=$(awk -v a="${rss_median[$ratio_small-2007]}" -v b="${rss_median[$ratio_large-2007]}" 'BEGIN { printf "%.2f", b / a }')
n2009=${runs_2009##* }
wall_2009=${wall_median[$n2009-2009]} rss_2009=${rss_median[$n2009-2009]}

echo
echo "Targets (medians of $runs runs):"
printf '%-44s %-30s %-24s %s\n' case measured target met
printf '%-44s %-30s %-24s %s\n' "$largest bp, 2007, whole run" "$big_wall s, $big_rss MB" "<= 0.20 s, <= 50 MB" \
  "$(met "$big_wall <= 0.20 && $big_rss <= 50")"
printf '%-44s %-30s %-24s %s\n' "$ratio_small -> $ratio_large bp" "time ${time_ratio}x, memory ${rss_ratio}x" \
  "<= 2.05x in both" "$(met "$time_ratio <= 2.05 && $rss_ratio <= 2.05")"
printf '%-44s %-30s %-24s %s\n' "$n2009 bp, 2009 (files, then status $status_2009)" "$wall_2009 s, $rss_2009 MB" \
  "<= 0.8 s, <= 150 MB" "$(met "$wall_2009 <= 0.8 && $rss_2009 <= 150 && $status_2009 == 12")"
printf '%-44s %-30s %-24s %s\n' "quenlix-sweep, 100 conditions, $sweep_nbp bp" "${sweep_ratio}x one run" \
  "<= 1.0x one run" "$(met "$sweep_ratio <= 1.0")"
