#!/usr/bin/env bash
# Renders a frame of a LAMMPS run of examples/example.seq (model 2007, 300 K,
# 100 mM, 500 ps of Langevin dynamics from the files of quenlix-lammps) with
# PyMOL, headless, as the README's pictures are rendered, into
# docs/lammps-300K.png (800 x 600).
#
#   docs/render-lammps.sh            # builds the tools in build/ if needed
#   QUENLIX_BUILD_DIR=dir docs/render-lammps.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENLIX_BUILD_DIR:-$root/build}

command -v pymol >/dev/null || { echo "render-lammps.sh: needs PyMOL (Debian package pymol)" >&2; exit 1; }
command -v lmp >/dev/null || { echo "render-lammps.sh: needs LAMMPS (Debian package lammps)" >&2; exit 1; }
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quenlix-export quenlix-lammps -j 4 >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/example.seq" "$root/examples/coarse_grain.param" "$scratch/"
cd "$scratch"
"$build/quenlix-export" example.seq >/dev/null
"$build/quenlix-lammps" example.seq 300 100 2007 >/dev/null
lmp -in example.seq.lammps.in -log none -screen none -var steps 50000 -var every 50000 -var seed 2026

# The last frame's positions in the coarse-grain PDB of quenlix-export, whose
# ATOM records hold the sites in the same order.
awk 'FNR == NR {
       if ($0 == "ITEM: ATOMS id x y z") { reading = 1; next }
       if ($0 ~ /^ITEM:/) { reading = 0; next }
       if (reading) { x[$1] = $2; y[$1] = $3; z[$1] = $4 }
       next
     }
     /^ATOM  / { n++; printf "%s%8.3f%8.3f%8.3f%s\n", substr($0, 1, 30), x[n], y[n], z[n], substr($0, 55); next }
     { print }' example.seq.lammps.dump example.seq.std.pdb > frame.pdb

cat > render.pml <<PML
feedback disable, all, everything
bg_color white
set ray_opaque_background, 1
set antialias, 2
set orthoscopic, 1

# As the coarse-grain picture of the README: phosphate orange, sugar grey,
# bases A red, C blue, G green, T yellow; the bonds as thin grey sticks.
load $scratch/frame.pdb, cg
hide everything
show spheres, cg
show sticks, cg
set sphere_scale, 0.9
set stick_radius, 0.35
set stick_color, grey70
color orange, cg and name P
color grey80, cg and name S
color tv_red, cg and name A
color tv_blue, cg and name C
color forest, cg and name G
color yelloworange, cg and name T
orient cg
zoom cg, 2
png $root/docs/lammps-300K.png, width=800, height=600, dpi=150, ray=1
PML
# PyMOL runs on the system's Python, where its Debian package lives.
PATH="/usr/bin:$PATH" pymol -cq render.pml >/dev/null
echo "wrote docs/lammps-300K.png"
