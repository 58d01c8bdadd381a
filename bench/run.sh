#!/usr/bin/env bash
# Benchmark: whole runs of quenlix on generated sequences, the stages of
# the largest model-2007 run timed in-process, and a 100-condition sweep
# against one run.
#
#   bench/run.sh            # the full table
#   BENCH_QUICK=1 bench/run.sh   # small sizes only, to check the script
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENLIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target quenlix quenlix-sweep quenlix-bench-stages >/dev/null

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

if [ -n "${BENCH_QUICK:-}" ]; then
  runs_2007="200 400"
  runs_2009="1000"
else
  runs_2007="2000 4000 8000 16000"
  runs_2009="100000"
fi

printf '%-10s %-6s %10s %14s %16s %7s\n' "base pairs" model "wall s" "peak RSS MB" "bytes written" status
run_one() {
  local nbp=$1 model=$2
  local dir="$scratch/run-$nbp-$model"
  mkdir -p "$dir"
  cp "$scratch/coarse_grain.param" "$dir/"
  make_sequence "$nbp" 20261222 > "$dir/seq.txt"
  local status=0
  ( cd "$dir" && /usr/bin/time -v "$build/quenlix" seq.txt 300 100 "$model" > report.txt 2> time.txt ) || status=$?
  local wall rss bytes
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$dir/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$dir/time.txt")
  bytes=$(cat "$dir"/seq.txt.crd "$dir"/seq.txt.psf "$dir"/seq.txt.pdb "$dir"/seq.txt.allatom.pdb 2>/dev/null | wc -c)
  printf '%-10s %-6s %10s %14s %16s %7s\n' "$nbp" "$model" "$wall" "$rss" "$bytes" "$status"
  rm -f "$dir"/seq.txt.*
}
for n in $runs_2007; do run_one "$n" 2007; done
for n in $runs_2009; do run_one "$n" 2009; done

largest=${runs_2007##* }
echo
echo "Stages of the $largest-base-pair model-2007 run:"
dir="$scratch/stages"
mkdir -p "$dir"
cp "$scratch/coarse_grain.param" "$dir/"
make_sequence "$largest" 20261222 > "$dir/seq.txt"
( cd "$dir" && "$build/quenlix-bench-stages" seq.txt 300 100 2007 )

# quenlix-sweep: 10 temperatures x 10 salts against one quenlix run.
sweep_nbp=5000
[ -n "${BENCH_QUICK:-}" ] && sweep_nbp=400
dir="$scratch/sweep"
mkdir -p "$dir"
cp "$scratch/coarse_grain.param" "$dir/"
make_sequence "$sweep_nbp" 20261222 > "$dir/seq.txt"
now() { date +%s.%N; }
t0=$(now); ( cd "$dir" && "$build/quenlix" seq.txt 300 100 2007 > report.txt ); t1=$(now)
( cd "$dir" && "$build/quenlix-sweep" -t 280:370:10 -s 10:100:10 -o sweep.csv seq.txt 2007 ); t2=$(now)
awk -v n="$sweep_nbp" -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
  printf "\nSweep of 100 conditions, %d base pairs, model 2007: one run %.3f s, sweep %.3f s, ratio %.2f\n", n, b - a, c - b, (c - b) / (b - a) }'
