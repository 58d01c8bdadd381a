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
( cd "$dir" && "$build/quenlix-bench-stages" seq.txt 300 100 2007 ) | tee "$scratch/stages.txt"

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

# quenlix-sweep --coordinates: 100 frames of a displaced duplex (model 2007)
# in a LAMMPS dump made from quenlix's .crd, ten frames displaced at random by
# up to 0.5 Å per coordinate and written ten times over. Frames per second
# count the wall time beyond that of the same sweep without frames (the
# set-up); medians of the runs, threads as QUENLIX_THREADS leaves them, and
# once on one thread.
make_frames() {
  awk -v frames=10 -v amp=0.5 -v seed=20261223 '
    NR == 1 { n = $1; next }
    {
      # x, y and z: the numbers with five decimals (they may touch when wide)
      line = $0
      for (c = 0; c < 3; c++) {
        match(line, /-?[0-9]+\.[0-9][0-9][0-9][0-9][0-9]/)
        v[c] = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
      }
      x[NR - 1] = v[0]; y[NR - 1] = v[1]; z[NR - 1] = v[2]
    }
    END {
      srand(seed)
      for (f = 0; f < frames; f++) {
        printf "ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n", 1000 * f, n
        printf "ITEM: BOX BOUNDS ff ff ff\n-1e6 1e6\n-1e6 1e6\n-1e6 1e6\nITEM: ATOMS id x y z\n"
        for (i = 1; i <= n; i++)
          printf "%d %.6f %.6f %.6f\n", i, x[i] + amp * (2 * rand() - 1), y[i] + amp * (2 * rand() - 1),
            z[i] + amp * (2 * rand() - 1)
      }
    }' "$1" > "$2.ten"
  for ((copy = 0; copy < 10; copy++)); do cat "$2.ten"; done > "$2"
  rm -f "$2.ten"
}
frames_sizes="1000 16000"
[ -n "${BENCH_QUICK:-}" ] && frames_sizes="200 400"
declare -A frame_seconds
echo
echo "quenlix-sweep --coordinates, 100 frames, model 2007, medians of $runs:"
printf '%-10s %-8s %12s %12s %14s %14s\n' "base pairs" threads "set-up s" "wall s" "frames/s" "peak RSS MB"
frames_case() {
  local nbp=$1 dir=$2 threads=$3 repeat=$4
  local setups=() walls=() rsss=() t0 t1 t2
  for ((r = 0; r < repeat; r++)); do
    t0=$(now)
    ( cd "$dir" && env $threads "$build/quenlix-sweep" -o plain.csv seq.txt 2007 )
    t1=$(now)
    ( cd "$dir" && env $threads /usr/bin/time -f '%M' -o time.txt \
        "$build/quenlix-sweep" --coordinates frames.dump -o frames.csv seq.txt 2007 )
    t2=$(now)
    setups+=("$(elapsed "$t0" "$t1")")
    walls+=("$(elapsed "$t1" "$t2")")
    rsss+=("$(awk 'END { printf "%.1f", $1 / 1024 }' "$dir/time.txt")")
  done
  local setup wall
  setup=$(median "${setups[@]}")
  wall=$(median "${walls[@]}")
  frame_seconds[$nbp-$threads]=$(awk -v a="$setup" -v b="$wall" 'BEGIN { printf "%.4f", (b - a) / 100 }')
  printf '%-10s %-8s %12s %12s %14s %14.1f\n' "$nbp" "${threads#QUENLIX_THREADS=}" "$setup" "$wall" \
    "$(awk -v s="${frame_seconds[$nbp-$threads]}" 'BEGIN { printf "%.1f", 1 / s }')" "$(median "${rsss[@]}")"
  [ "$(wc -l < "$dir/frames.csv")" -eq 101 ] || { echo "frames.csv has not 100 rows" >&2; exit 1; }
}
for nbp in $frames_sizes; do
  dir="$scratch/frames-$nbp"
  mkdir -p "$dir"
  cp "$scratch/coarse_grain.param" "$dir/"
  make_sequence "$nbp" 20261222 > "$dir/seq.txt"
  ( cd "$dir" && "$build/quenlix" seq.txt 300 100 2007 > report.txt )
  make_frames "$dir/seq.txt.crd" "$dir/frames.dump"
  rm -f "$dir"/seq.txt.*
  frames_case "$nbp" "$dir" "QUENLIX_THREADS=${QUENLIX_THREADS:-}" "$runs"
  frames_case "$nbp" "$dir" "QUENLIX_THREADS=1" 1
done
frames_nbp=${frames_sizes##* }
frame_cost=${frame_seconds[$frames_nbp-QUENLIX_THREADS=${QUENLIX_THREADS:-}]}
serial_frame_cost=${frame_seconds[$frames_nbp-QUENLIX_THREADS=1]}
# quenlix's neighbour check and energy terms are one stage (it makes no list).
stage_cost=$(awk '/^neighbour list/ { s += $3 } /^energy/ { s += $2 } END { printf "%.3f", s }' "$scratch/stages.txt")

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
printf '%-44s %-30s %-24s %s\n' "one frame of $frames_nbp bp (1 thread: $serial_frame_cost s)" "$frame_cost s" \
  "<= $stage_cost s (check + energy)" "$(met "$frame_cost <= $stage_cost")"
