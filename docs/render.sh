#!/usr/bin/env bash
# Renders the two models of examples/example.seq with PyMOL, headless, into
# docs/example-coarse-grain.png (spheres coloured by site kind) and
# docs/example-allatom.png (cartoon), 800 x 600 each.
#
#   docs/render.sh            # builds quenlix-export in build/ if needed
#   QUENLIX_BUILD_DIR=dir docs/render.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENLIX_BUILD_DIR:-$root/build}

command -v pymol >/dev/null || { echo "render.sh: needs PyMOL (Debian package pymol)" >&2; exit 1; }
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quenlix-export -j 4 >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/example.seq" "$scratch/"
(cd "$scratch" && "$build/quenlix-export" example.seq >/dev/null)

cat > "$scratch/render.pml" <<PML
feedback disable, all, everything
bg_color white
set ray_opaque_background, 1
set antialias, 2
set orthoscopic, 1

# Coarse grain: phosphate orange, sugar grey, bases A red, C blue, G green,
# T yellow; the bonds as thin grey sticks.
load $scratch/example.seq.std.pdb, cg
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
png $root/docs/example-coarse-grain.png, width=800, height=600, dpi=150, ray=1
delete cg

# All atoms: the two strands as cartoons with their base rings.
load $scratch/example.seq.allatom.std.pdb, aa
hide everything
show cartoon, aa
set cartoon_ring_mode, 3
set cartoon_tube_radius, 0.6
color skyblue, aa and chain A
color salmon, aa and chain B
orient aa
zoom aa, 2
png $root/docs/example-allatom.png, width=800, height=600, dpi=150, ray=1
PML
# PyMOL runs on the system's Python, where its Debian package lives.
PATH="/usr/bin:$PATH" pymol -cq "$scratch/render.pml" >/dev/null
echo "wrote docs/example-coarse-grain.png and docs/example-allatom.png"
