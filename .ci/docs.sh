#!/usr/bin/env bash
# CI: every command block of README.md and docs/*.md run as written, each in
# a fresh copy of the tree (the convention and the list of smaller inputs
# are in .ci/docs.py). Installs what the blocks use when it is missing: the
# build tools and GoogleTest, LAMMPS with Open MPI, GROMACS, matplotlib and
# what the Python module is built with.
# Any block that fails makes the script exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/phase.sh

phase "install what the blocks use"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=()
command -v g++ >/dev/null || need+=(g++)
command -v cmake >/dev/null || need+=(cmake)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
command -v lmp >/dev/null || need+=(lammps)
command -v mpirun >/dev/null || need+=(openmpi-bin)
command -v gmx >/dev/null || need+=(gromacs)
installed python3-matplotlib || need+=(python3-matplotlib)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y "${need[@]}" >/dev/null
fi
# The Python module's blocks: pybind11, Python's headers, numpy, pytest, MDAnalysis.
bash .ci/python.sh --install

# CI runs as root, which Open MPI refuses unless told otherwise; a machine of
# fewer cores than a block's ranks shares them.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1

phase "the command blocks"
/usr/bin/python3 .ci/docs.py
