#!/usr/bin/env bash
# quenlix-lammps in LAMMPS: the native-state, perturbed and dynamics checks
# of tests/lammps/check_lammps.py. Installs LAMMPS and Open MPI from Debian
# when they are missing, builds the three tools, and runs the checks with
# the system's own Python; any failed check makes the script exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/phase.sh
phase "install LAMMPS"

need=()
command -v lmp >/dev/null || need+=(lammps)
command -v mpirun >/dev/null || need+=(openmpi-bin)
[ -x /usr/bin/python3 ] || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y "${need[@]}" >/dev/null
fi

phase "build"
build=${QUENLIX_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j 4 --target quenlix quenlix-sweep quenlix-lammps >/dev/null

# CI runs as root, which Open MPI refuses unless told otherwise.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
phase "the LAMMPS checks"
/usr/bin/python3 tests/lammps/check_lammps.py --bin "$build"
