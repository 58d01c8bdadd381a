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
. .ci/phase.sh
phase "install the readers"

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

phase "build"
build=${QUENLIX_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target quenlix-export quenlix-sweep -j 4 >/dev/null

# The system's interpreter, where the Debian packages are, whatever python
# comes first on PATH.
phase "the exported files in the readers"
status=0
/usr/bin/python3 tests/readers/check_readers.py --export "$build/quenlix-export" "${skip[@]}" || status=1

# A sweep of the example as the README shows it, drawn: both PNG files, each a
# picture of the size the script draws.
phase "a sweep drawn by plot_sweep.py"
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
  # A table of frames (two frames of the built duplex, two conditions): the
  # total per frame, one line per condition, and the terms per frame.
  (cd "$scratch" && "$build_path/quenlix-sweep" --write-structures example.seq 2009 >/dev/null &&
   cat example.seq.crd example.seq.crd > two.crd &&
   "$build_path/quenlix-sweep" --coordinates two.crd -t 290,300 example.seq 2009 > frames.csv)
  if /usr/bin/python3 docs/plot_sweep.py "$scratch/frames.csv" -o "$scratch/example" --title "example.seq" &&
     [ -s "$scratch/example-frames.png" ] && [ -s "$scratch/example-frame-terms.png" ]; then
    echo "ok   matplotlib  plot_sweep.py (frames)     example-frames.png, example-frame-terms.png"
  else
    echo "FAIL matplotlib  plot_sweep.py (frames)"
    status=1
  fi
fi

# The GROMACS steps of docs/export.md with the shipped run parameters
# (examples/gromacs/em.mdp, nvt.mdp), on a 10-base-pair duplex in water
# with 100 mM NaCl: the minimisation must converge, and the NVT run go
# through its first 2 ps (1 000 steps; its 10 ps would take minutes).
phase "the GROMACS runs of examples/gromacs"
if installed gromacs; then
  md=$(mktemp -d)
  cp examples/gromacs/em.mdp examples/gromacs/nvt.mdp "$md/"
  printf 'GATTACAGCC\n' > "$md/seq"
  export_path=$(cd "$build" && pwd)/quenlix-export
  if (cd "$md" && "$export_path" -o dna seq >/dev/null &&
      gmx -quiet pdb2gmx -f dna.allatom.std.pdb -o dna.gro -p topol.top -ff amber99sb-ildn -water tip3p &&
      gmx -quiet editconf -f dna.gro -o box.gro -c -d 1.0 -bt dodecahedron &&
      gmx -quiet solvate -cp box.gro -cs spc216.gro -o solvated.gro -p topol.top &&
      gmx -quiet grompp -f em.mdp -c solvated.gro -p topol.top -o ions.tpr -maxwarn 1 &&
      echo SOL | gmx -quiet genion -s ions.tpr -o ionised.gro -p topol.top -pname NA -nname CL -neutral -conc 0.1 &&
      gmx -quiet grompp -f em.mdp -c ionised.gro -p topol.top -o em.tpr &&
      gmx -quiet mdrun -deffnm em -nt 4 &&
      grep -q "converged to Fmax < 100" em.log &&
      gmx -quiet grompp -f nvt.mdp -c em.gro -r em.gro -p topol.top -o nvt.tpr &&
      gmx -quiet mdrun -deffnm nvt -nt 4 -nsteps 1000 &&
      [ -s nvt.gro ]) >"$md/log" 2>&1; then
    echo "ok   GROMACS     examples/gromacs           10 bp in water, 100 mM NaCl: em.mdp converged, nvt.mdp ran 2 ps"
  else
    echo "FAIL GROMACS     examples/gromacs"
    tail -40 "$md/log"
    status=1
  fi
  rm -rf "$md"
fi
exit $status
