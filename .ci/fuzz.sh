#!/usr/bin/env bash
# CI: builds the libFuzzer targets of the readers (fuzz/) with clang and runs
# each for a bounded time, starting from its seed corpus. A finding (a crash,
# a sanitizer report, a broken check, a leak, a hang or a memory blow-up)
# fails the script; its input is kept under the output directory.
#
# Then the four tools as whole programs under afl++ (Debian's afl++,
# installed when missing), each built with its instrumentation: quenlix on
# its sequence file and on its parameter file, quenlix-export on its
# sequence file, quenlix-sweep on its command line and on a coordinates file
# (the coordinate readers, from files of each format, plain and
# gzip-compressed, in fuzz/corpus/read_frames), quenlix-lammps on its
# sequence file and its command line (fuzz/afl). A crash or a hang fails
# the script; the inputs are kept under build-afl/findings.
#
#   .ci/fuzz.sh                    # about 60 s per libFuzzer target, 60 s of afl++
#   QUENLIX_FUZZ_SECONDS=300 QUENLIX_AFL_SECONDS=600 .ci/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/phase.sh

seconds=${QUENLIX_FUZZ_SECONDS:-60}
build=${QUENLIX_FUZZ_BUILD_DIR:-build-fuzz}
out=${QUENLIX_FUZZ_OUT:-$build/findings}
targets=(read_sequence read_parameters parse_command_line)

# clang and its fuzzer runtime; the runtime is installed only when missing.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
fuzzer_links() {
  command -v clang++ >/dev/null || return 1
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null
}
if ! fuzzer_links; then
  need=()
  command -v clang++ >/dev/null || need+=(clang)
  need+=(libclang-rt-14-dev)
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y "${need[@]}" >/dev/null
  fuzzer_links || { echo "fuzz: clang cannot link a libFuzzer target" >&2; exit 1; }
fi

phase "build the libFuzzer targets"
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${QUENLIX_JOBS:-4}" >/dev/null

mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

phase "libFuzzer targets"
# The targets run side by side, each into a corpus of its own that starts as
# a copy of the seeds, so that the checked-in seeds stay as they are.
pids=()
for t in "${targets[@]}"; do
  work="$out/$t"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # stdout closed: the stages print their refusals there, one per input.
  "$build/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "fuzz/corpus/$t" >"$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t/log" | tail -1)
  if [ "$rc" -eq 0 ]; then
    echo "fuzz: $t: ${runs:-?} executions, no finding"
  else
    echo "fuzz: $t: FINDING after ${runs:-?} executions (status $rc); inputs in $out/$t/artifacts" >&2
    grep -E "ERROR|finding|SUMMARY|Test unit written" "$out/$t/log" | head -20 >&2 || true
    status=1
  fi
done

# Whole programs under afl++.
phase "build the tools for afl++"
afl_seconds=${QUENLIX_AFL_SECONDS:-60}
afl_build=${QUENLIX_AFL_BUILD_DIR:-build-afl}
if ! command -v afl-clang-fast++ >/dev/null || ! command -v afl-fuzz >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y afl++ >/dev/null
fi
CXX=afl-clang-fast++ cmake -S . -B "$afl_build" -DQUENLIX_BUILD_TESTS=OFF >/dev/null
AFL_QUIET=1 cmake --build "$afl_build" -j "${QUENLIX_JOBS:-4}" --target quenlix quenlix-export quenlix-sweep \
  quenlix-lammps quenlix_core >/dev/null
AFL_QUIET=1 afl-clang-fast++ -std=c++20 -O2 -ffp-contract=off -Isrc fuzz/afl/tool_args_main.cpp \
  "$afl_build/libquenlix_core.a" -lz -o "$afl_build/quenlix-sweep-args"
AFL_QUIET=1 afl-clang-fast++ -std=c++20 -O2 -ffp-contract=off -Isrc -DQUENLIX_AFL_LAMMPS fuzz/afl/tool_args_main.cpp \
  "$afl_build/libquenlix_core.a" -lz -o "$afl_build/quenlix-lammps-args"

phase "afl++ campaigns"
afl_out=$(cd "$afl_build" && pwd)/findings
rm -rf "$afl_out"
mkdir -p "$afl_out"
# Plain instrumented binaries: the sanitizer settings of the libFuzzer runs go.
unset ASAN_OPTIONS UBSAN_OPTIONS
export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_FAST_CAL=1
# Each campaign runs in a directory of its own that holds the parameter file
# and a small sequence, where the tools write their files.
afl_campaign() {
  local name=$1 seeds=$2 max_len=$3
  shift 3
  local work=$afl_out/$name
  mkdir -p "$work/run"
  cp examples/coarse_grain.param "$work/run/"
  printf 'ACGTTGCA\n' >"$work/run/seq"
  (cd "$work/run" && exec afl-fuzz -V "$afl_seconds" -t 5000 -G "$max_len" -i "$seeds" -o "$work/out" "$@") \
    >"$work/log" 2>&1
}
root=$(pwd)
afl_bin=$(cd "$afl_build" && pwd)
afl_names=(quenlix_sequence quenlix_parameters export_sequence sweep_arguments lammps_sequence lammps_arguments
  sweep_coordinates)
afl_pids=()
afl_campaign quenlix_sequence "$root/fuzz/corpus/read_sequence" 4096 \
  -- "$afl_bin/quenlix" @@ 300 100 2009 &
afl_pids+=($!)
afl_campaign quenlix_parameters "$root/fuzz/corpus/read_parameters" 8192 -f coarse_grain.param \
  -- "$afl_bin/quenlix" seq 300 100 2009 &
afl_pids+=($!)
afl_campaign export_sequence "$root/fuzz/corpus/read_sequence" 1024 \
  -- "$afl_bin/quenlix-export" @@ &
afl_pids+=($!)
afl_campaign sweep_arguments "$root/fuzz/afl/sweep_args" 512 \
  -- "$afl_bin/quenlix-sweep-args" &
afl_pids+=($!)
afl_campaign lammps_sequence "$root/fuzz/corpus/read_sequence" 1024 \
  -- "$afl_bin/quenlix-lammps" -o out @@ 300 100 2009 &
afl_pids+=($!)
afl_campaign lammps_arguments "$root/fuzz/afl/lammps_args" 512 \
  -- "$afl_bin/quenlix-lammps-args" &
afl_pids+=($!)
# The frames of the campaign's sequence on one thread: the readers, not the pool.
(export QUENLIX_THREADS=1; afl_campaign sweep_coordinates "$root/fuzz/corpus/read_frames" 8192 \
  -- "$afl_bin/quenlix-sweep" --coordinates @@ seq 2007) &
afl_pids+=($!)

stat_of() { { sed -n "s/^$2 *: *//p" "$1" 2>/dev/null || true; } | tail -1; }
for i in "${!afl_names[@]}"; do
  n=${afl_names[$i]}
  rc=0
  wait "${afl_pids[$i]}" || rc=$?
  stats=$afl_out/$n/out/default/fuzzer_stats
  execs=$(stat_of "$stats" execs_done)
  crashes=$(stat_of "$stats" saved_crashes)
  hangs=$(stat_of "$stats" saved_hangs)
  if [ "$rc" -ne 0 ] || [ -z "$execs" ]; then
    echo "fuzz: afl $n did not run (status $rc):" >&2
    tail -20 "$afl_out/$n/log" >&2
    status=1
  elif [ "${crashes:-0}" -ne 0 ] || [ "${hangs:-0}" -ne 0 ]; then
    echo "fuzz: afl $n: FINDING after $execs executions: $crashes crashes, $hangs hangs;" \
      "inputs in $afl_out/$n/out/default/crashes and hangs" >&2
    status=1
  else
    echo "fuzz: afl $n: $execs executions, no crash or hang"
  fi
done
exit "$status"
