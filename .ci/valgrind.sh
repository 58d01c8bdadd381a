#!/usr/bin/env bash
# CI: one small run of each tool under valgrind's memcheck (installed when
# missing). Any memory error or leak of any kind, still-reachable blocks
# included, fails the script; the log of a failing run is shown.
#
#   .ci/valgrind.sh                 # uses the binaries of build/
#   QUENLIX_VALGRIND_BUILD_DIR=build-x .ci/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/phase.sh
phase "build"

build=${QUENLIX_VALGRIND_BUILD_DIR:-build}
if ! command -v valgrind >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y valgrind >/dev/null
fi
[ -x "$build/quenlix" ] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "${QUENLIX_JOBS:-4}" --target quenlix quenlix-export quenlix-sweep quenlix-lammps >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/coarse_grain.param "$work/"
printf 'GATTACAGCCGTAACGTT\n' >"$work/seq"

phase "the tools under valgrind"
root=$(pwd)
status=0
check() {
  local name=$1
  shift
  local log=$work/$name.log rc=0
  (cd "$work" && valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --track-origins=yes --log-file="$log" "$@" >/dev/null 2>&1) || rc=$?
  if [ "$rc" -ne 0 ] || [ -s "$log" ]; then
    echo "valgrind: $name: status $rc" >&2
    cat "$log" >&2
    status=1
  else
    echo "valgrind: $name: no error, no leak"
  fi
}
check quenlix_2007 "$root/$build/quenlix" seq 300 100 2007
check quenlix_2009 "$root/$build/quenlix" seq 300 50 2009
check quenlix-export "$root/$build/quenlix-export" -o exported seq
check quenlix-sweep "$root/$build/quenlix-sweep" -f json -o grid.json -t 280:320:20 -s 0,100 seq 2009
check quenlix-lammps "$root/$build/quenlix-lammps" -o lmp seq 300 100 2009
# Frames: the .pdb of quenlix's run above, twice, gzip-compressed (the
# inflater and the readers' buffers), with an ion to pass over.
{ printf 'MODEL 1\n'; grep '^ATOM' "$work/seq.pdb"
  printf 'HETATM 9999 NA    NA C 999       1.000   2.000   3.000\nENDMDL\nMODEL 2\n'
  grep '^ATOM' "$work/seq.pdb"; printf 'ENDMDL\n'; } | gzip -9n >"$work/frames.pdb.gz"
check quenlix-sweep-frames "$root/$build/quenlix-sweep" --coordinates frames.pdb.gz -t 300,310 seq 2009
exit "$status"
