#!/usr/bin/env bash
# CI: builds the libFuzzer targets of the readers (fuzz/) with clang and runs
# each for a bounded time, starting from its seed corpus. A finding (a crash,
# a sanitizer report, a broken check, a leak, a hang or a memory blow-up)
# fails the script; its input is kept under the output directory.
#
#   .ci/fuzz.sh                    # about 60 s per target
#   QUENLIX_FUZZ_SECONDS=300 .ci/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."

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

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${QUENLIX_JOBS:-4}" >/dev/null

mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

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
exit "$status"
