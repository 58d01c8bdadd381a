#!/usr/bin/env bash
# The files of quenlix-export read by the structure readers and the MD engine
# that modellers use (gemmi, Biopython, MDAnalysis, ParmEd, PyMOL, GROMACS).
# Installs the Debian packages that are missing, builds quenlix-export, and
# runs the checks with the system's own Python. A reader is skipped, with a
# message, only when its package cannot be installed; any failed check makes
# the script exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian package, then the name the checks know the reader by.
packages=(python3-gemmi:gemmi python3-biopython:Biopython python3-mdanalysis:MDAnalysis
          python3-parmed:ParmEd pymol:PyMOL gromacs:GROMACS)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for entry in "${packages[@]}"; do
  installed "${entry%%:*}" || missing+=("${entry%%:*}")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null || echo "readers: apt-get update failed" >&2
  if ! apt-get install -y "${missing[@]}" >/dev/null; then
    # One package that cannot be had must not keep the others out.
    for package in "${missing[@]}"; do
      apt-get install -y "$package" >/dev/null || true
    done
  fi
fi

skip=()
for entry in "${packages[@]}"; do
  if ! installed "${entry%%:*}"; then
    echo "readers: package ${entry%%:*} cannot be installed; skipping the ${entry##*:} checks"
    skip+=(--skip "${entry##*:}")
  fi
done

build=${QUENLIX_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target quenlix-export -j 4 >/dev/null

# The system's interpreter, where the Debian packages are, whatever python
# comes first on PATH.
/usr/bin/python3 tests/readers/check_readers.py --export "$build/quenlix-export" "${skip[@]}"
