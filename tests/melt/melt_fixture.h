// A stand-in for LAMMPS, for the tests of quenlix-melt's runs: a shell
// script that takes the job script's command line, records it, writes a log
// of thermo lines from the step it resumes at (read from the restart file it
// was given, else 0) and a restart file, and ends as the test tells it to.
#pragma once

#include <sys/stat.h>

#include <string>

#include "test_support.h"

namespace quenlix::test {

// FAKE_STOP_AT: the step to stop at with status 9, leaving the restart of
// the last whole 1000 steps, as a killed run does; unset, the run ends at
// -var steps with status 0. Thermo rows every 500 steps: paired =
// (step / 500 + resumed step / 1000) mod 7, so a resumed start's rows differ
// from those it replaces; separation = step / 1000 + 0.25 Å.
inline std::string fake_lmp(const ScratchDir& dir)
{
    const std::string path = dir.file("fake-lmp");
    write_file(path, R"(#!/bin/sh
echo "$@" >> "$(dirname "$0")/fake-lmp.calls"
log= steps= from=0
while [ $# -gt 0 ]; do
  case "$1" in
    -log) log=$2; shift ;;
    -var) case "$2" in
            steps) steps=$3 ;;
            continue) from=$(cat "$3") ;;
          esac
          shift 2 ;;
  esac
  shift
done
end=$steps
[ -n "$FAKE_STOP_AT" ] && [ "$FAKE_STOP_AT" -lt "$steps" ] && end=$FAKE_STOP_AT
{
  echo "Step Atoms Temp PotEng v_paired v_separation "
  s=$from
  while [ "$s" -le "$end" ]; do
    echo "  $s 34 300 -1.5 $(( (s / 500 + from / 1000) % 7 )) $(( s / 1000 )).25 "
    [ $((s % 1000)) -eq 0 ] && echo "$s" > run.restart
    s=$((s + 500))
  done
  echo "Loop time of 0.1 on 1 procs for $end steps with 34 atoms"
} > "$log"
[ "$end" -lt "$steps" ] && { echo "  $((end + 500)) 34 30" >> "$log"; exit 9; }
exit 0
)");
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace quenlix::test
