#!/usr/bin/env bash
# The files of quenlix-export read by the structure readers and the MD engine
# that modellers use (gemmi, Biopython, MDAnalysis, ParmEd, PyMOL, Open Babel,
# GROMACS) at the lengths listed in tests/readers/check_readers.py, and the
# plots of a sweep drawn by docs/plot_sweep.py (matplotlib). Installs the
# Debian packages that are missing, builds quenlix-export and quenlix-sweep,
# and runs the checks with the system's own Python. A reader is skipped, with
# a message, only when its package cannot be installed; any failed check makes
# the script exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian package, then the name the checks know the reader by.
packages=(python3-gemmi:gemmi python3-biopython:Biopython python3-mdanalysis:MDAnalysis
          python3-parmed:ParmEd pymol:PyMOL python3-openbabel:OpenBabel gromacs:GROMACS
          python3-matplotlib:matplotlib)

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
plot=yes
for entry in "${packages[@]}"; do
  if ! installed "${entry%%:*}"; then
    echo "readers: package ${entry%%:*} cannot be installed; skipping the ${entry##*:} checks"
    if [ "${entry##*:}" = matplotlib ]; then plot=no; else skip+=(--skip "${entry##*:}"); fi
  fi
done

build=${QUENLIX_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target quenlix-export quenlix-sweep -j 4 >/dev/null

# The system's interpreter, where the Debian packages are, whatever python
# comes first on PATH.
status=0
/usr/bin/python3 tests/readers/check_readers.py --export "$build/quenlix-export" "${skip[@]}" || status=1

# A sweep of the example as the README shows it, drawn: both PNG files, each a
# picture of the size the script draws.
if [ "$plot" = yes ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  cp examples/example.seq examples/coarse_grain.param "$scratch/"
  build_path=$(cd "$build" && pwd)
  (cd "$scratch" && "$build_path/quenlix-sweep" -t 280:360:10 -s 0:200:10 example.seq 2009 > grid.csv)
  if /usr/bin/python3 docs/plot_sweep.py "$scratch/grid.csv" -o "$scratch/example-sweep" \
       --title "example.seq, model 2009" &&
     /usr/bin/python3 - "$scratch/example-sweep-salt.png" "$scratch/example-sweep-temperature.png" <<'PY'
import sys
for path in sys.argv[1:]:
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or int.from_bytes(head[16:20], "big") != 800 or int.from_bytes(head[20:24], "big") != 500:
        sys.exit(f"{path}: not an 800 x 500 PNG picture")
PY
  then
    echo "ok   matplotlib  plot_sweep.py              example-sweep-salt.png, example-sweep-temperature.png (800 x 500)"
  else
    echo "FAIL matplotlib  plot_sweep.py"
    status=1
  fi
fi
exit $status
