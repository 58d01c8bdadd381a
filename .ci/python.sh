#!/usr/bin/env bash
# The Python module: `--install` installs the Debian packages it is built
# and tested with when they are missing (pybind11, Python's headers, numpy,
# pytest, MDAnalysis, SciPy, which writes NetCDF for MDAnalysis, and pymbar
# for the melting campaigns' reweighting script), so
# that the README's test command builds it and runs its tests; without it,
# builds the module and runs python/tests with the system's Python.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest python3-mdanalysis python3-scipy python3-pymbar)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

if [ "${1:-}" = --install ]; then
  missing=()
  for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update >/dev/null
    apt-get install -y "${missing[@]}" >/dev/null
  fi
  exit 0
fi

build=${QUENLIX_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "${QUENLIX_JOBS:-4}" --target _quenlix quenlix quenlix-sweep quenlix-export quenlix-lammps >/dev/null
if [ ! -d "$build/python/quenlix" ]; then
  echo "python: the module was not built (see the configure step's message)" >&2
  exit 1
fi
QUENLIX_BUILD_DIR=$(cd "$build" && pwd) PYTHONPATH="$build/python" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
