#!/usr/bin/env bash
# CI: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report, in the test executable, in a death
# test's child or in a quenlix binary that a test runs, fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/phase.sh
phase "build with AddressSanitizer and UndefinedBehaviorSanitizer"

build=${QUENLIX_ASAN_BUILD_DIR:-build-asan}
jobs=${QUENLIX_JOBS:-4}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLIX_SANITIZE=ON >/dev/null
# The build log is shown only when the build fails.
if ! cmake --build "$build" -j "$jobs" >"$build/sanitize-build.log" 2>&1; then
  tail -50 "$build/sanitize-build.log" >&2
  echo "sanitize: the instrumented build failed" >&2
  exit 1
fi

# Every report also lands in a file of its own under $reports, whatever the
# process that wrote it did with its standard error; a report exits with a
# status that no stage uses, so a test expecting 1 or 11 cannot mistake it.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
common="exitcode=86:log_path=$reports/report:print_stacktrace=1:symbolize=1"
asan="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
asan="$asan:check_initialization_order=1:strict_init_order=1"
export ASAN_OPTIONS="$common:$asan"
export UBSAN_OPTIONS="$common:halt_on_error=1"
export LSAN_OPTIONS="exitcode=86:log_path=$reports/report"

# The tests run the quenlix binary of this build, which must be the
# instrumented one.
flags=$(ASAN_OPTIONS=help=1:log_path=stderr "$build/quenlix" 2>&1 >/dev/null || true)
if [[ "$flags" != *"flags for AddressSanitizer"* ]]; then
  echo "sanitize: $build/quenlix is not built with AddressSanitizer" >&2
  exit 1
fi

phase "the test suite under the sanitizers"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?

if compgen -G "$reports/report*" >/dev/null; then
  echo "sanitize: sanitizer reports:" >&2
  for f in "$reports"/report*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "sanitize: FAILED" >&2
  exit "$status"
fi
echo "sanitize: the test suite is clean under AddressSanitizer and UndefinedBehaviorSanitizer"
