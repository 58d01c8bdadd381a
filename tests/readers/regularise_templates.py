#!/usr/bin/python3
"""Writes src/export/regularised_templates.cpp: the export's all-atom templates
with bond lengths and angles near those of an MD force field.

    /usr/bin/python3 tests/readers/regularise_templates.py --export BUILD/quenlix-export

The library's model of a 40-base-pair duplex (its rigid templates, placed as
files/allatom_placement.h places them and moved into the export frame) is
minimised with GROMACS' CHARMM27 in vacuum, the heavy atoms restrained to
where they stand (pdb2gmx's position restraints), so that the bonds and
angles relax while every group stays put. Each minimised atom is taken back
into the frame of its template, and the places are averaged: per base letter
for the base and the sugar-phosphate groups (the glycosidic bond differs
between purines and pyrimidines), the strand ends from the inner groups and
the terminal hydrogen as the end residues hold it. The export's binary is used
for the atom names and order of its PDB file, and to check first that the
placement here is the export's (its file, made with the table it uses now,
must be placed again from that table). Needs gromacs.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LIBRARY = os.path.join(ROOT, "src", "files", "allatom_templates.cpp")
OUTPUT = os.path.join(ROOT, "src", "export", "regularised_templates.cpp")

# The all-atom walk (files/allatom_placement.cpp) and the export frame
# (export/export_frame.cpp).
RISE, TWIST, STRAND_TURN, STRAND_SHIFT = 3.38, 0.6283185307179586, 1.8, 4.3
FRAME_TURN, FRAME_SHIFT, FRAME_FLOOR = 0.5858, 0.46, 5.0
N = 40
BASE_GROUP = {"A": "adenine", "C": "cytosine", "G": "guanine", "T": "thymine"}
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}

EM_MDP = """define        = -DPOSRES
integrator    = steep
emtol         = 10.0
emstep        = 0.01
nsteps        = 50000
cutoff-scheme = Verlet
pbc           = xyz
coulombtype   = Reaction-Field
epsilon-rf    = 0
rcoulomb      = 1.2
vdwtype       = Cut-off
rvdw          = 1.2
"""


def templates(path):
    """The template groups of a source file: name -> [(atom, a, b, c)]."""
    text = open(path).read()
    groups = {}
    for name, body in re.findall(r"constexpr TemplateAtom (\w+)\[\] = \{(.*?)\};", text, re.S):
        groups[name] = [(m[0], float(m[1]), float(m[2]), float(m[3]))
                        for m in re.findall(r'\{"([^"]+)",\s*(-?[\d.]+),\s*(-?[\d.]+),\s*(-?[\d.]+)\}', body)]
    return groups


def walk(seq):
    """Each nucleotide in writing order: strand, letter, 5'/3' end, twist angle, axial position."""
    n = len(seq)
    theta, x_axis = 0.0, RISE * (n + 1) * 0.5
    for strand in (0, 1):
        if strand == 1:
            theta += STRAND_TURN
            x_axis -= STRAND_SHIFT
        for k in range(1, n + 1):
            if strand == 0:
                theta += TWIST
                x_axis -= RISE
                letter = seq[k - 1]
            else:
                theta -= TWIST
                x_axis += RISE
                letter = COMPLEMENT[seq[n - k]]
            yield strand, letter, k == 1, k == n, theta, x_axis


def frame(n):
    turn = (n % 10) * TWIST + FRAME_TURN
    return math.cos(turn), math.sin(turn), RISE * (n - 1) * 0.5 - FRAME_SHIFT + FRAME_FLOOR


def group_names(letter, five, three):
    return ("five_prime_head" if five else "internal_head", BASE_GROUP[letter],
            "three_prime_tail" if three else "internal_tail")


def place(seq, group_of):
    """The model's atoms in the export frame, writing order; group_of(name, letter) gives a group's atoms."""
    ct, st, z0 = frame(len(seq))
    out = []
    for strand, letter, five, three, theta, x_axis in walk(seq):
        c, s = math.cos(theta), math.sin(theta)
        for g in group_names(letter, five, three):
            for _, a, b, cc in group_of(g, letter):
                if strand == 1:
                    x, y, z = x_axis - a, b * c - cc * s, -b * s - cc * c
                else:
                    x, y, z = x_axis + a, b * c + cc * s, -b * s + cc * c
                out.append((ct * y - st * z, -(st * y + ct * z), z0 - x))
    return out


def unplace(seq, coordinates):
    """Each atom back in the frame of its template: (group, letter, index) -> [(a, b, c)]."""
    ct, st, z0 = frame(len(seq))
    samples, i = {}, 0
    library = templates(LIBRARY)
    for strand, letter, five, three, theta, x_axis in walk(seq):
        c, s = math.cos(theta), math.sin(theta)
        for g in group_names(letter, five, three):
            for t in range(len(library[g])):
                fx, fy, fz = coordinates[i]
                x, y, z = z0 - fz, ct * fx - st * fy, -st * fx - ct * fy
                b = y * c - z * s
                if strand == 1:
                    a, cc = x_axis - x, -(y * s + z * c)
                else:
                    a, cc = x - x_axis, y * s + z * c
                samples.setdefault((g, letter, t), []).append((a, b, cc))
                i += 1
    return samples


def pdb_atoms(path):
    return [line for line in open(path) if line.startswith(("ATOM", "HETATM"))]


def with_coordinates(lines, coordinates):
    return "".join(line[:30] + "%8.3f%8.3f%8.3f" % xyz + line[54:] for line, xyz in zip(lines, coordinates))


def mean(points):
    return tuple(sum(p[k] for p in points) / len(points) for k in range(3))


def regularised(samples, library):
    out = {}
    for letter in "ACGT":
        for g in ("internal_head", "internal_tail", BASE_GROUP[letter]):
            out[(g, letter)] = [(atom[0],) + mean(samples[(g, letter, t)]) for t, atom in enumerate(library[g])]
        # A strand end: the atoms of the inner group, and the terminal
        # hydrogen where the end residues hold it from their oxygen.
        for g, inner, hydrogen, oxygen in (("five_prime_head", "internal_head", "H5T", "O5'"),
                                           ("three_prime_tail", "internal_tail", "H3T", "O3'")):
            inner_atoms = {r[0]: r[1:] for r in out[(inner, letter)]}
            names = [a[0] for a in library[g]]
            h, o = names.index(hydrogen), names.index(oxygen)
            offsets = [tuple(p[k] - q[k] for k in range(3))
                       for l2 in "ACGT" for p, q in zip(samples.get((g, l2, h), []), samples.get((g, l2, o), []))]
            off = mean(offsets)
            out[(g, letter)] = [(name,) + (tuple(inner_atoms[oxygen][k] + off[k] for k in range(3))
                                           if name == hydrogen else inner_atoms[name]) for name in names]
    return out


def source(groups):
    library_lookup = {"internal_head": "head_group(false)", "five_prime_head": "head_group(true)",
                      "internal_tail": "tail_group(false)", "three_prime_tail": "tail_group(true)"}
    arrays, twins = [], []
    for letter in "ACGT":
        for g in ("five_prime_head", "internal_head", BASE_GROUP[letter], "internal_tail", "three_prime_tail"):
            name = g if g == BASE_GROUP[letter] else f"{g}_{letter.lower()}"
            arrays.append(f"constexpr TemplateAtom {name}[] = {{\n")
            for atom, a, b, c in groups[(g, letter)]:
                arrays.append(f'    {{"{atom}", {a:.4f}, {b:.4f}, {c:.4f}}},\n')
            arrays.append("};\n\n")
            twins.append(f"        {{{library_lookup.get(g, f'residue_kind({chr(39)}{letter}{chr(39)})->base')}, "
                         f"'{letter}', {name}}},\n")
    return ("""// regularised_templates: the all-atom templates of the export, regularised
// for MD engines. Written by tests/readers/regularise_templates.py: do not
// edit by hand. Each group holds the atoms of the library's group (files/
// allatom_templates.cpp) in the same order and frame, one twin per base
// letter, so that each base's glycosidic bond is its own. The places are the
// means, over the residues of a 40-base-pair duplex, of the library's model
// minimised with CHARMM27 in vacuum under restraints on the heavy atoms:
// bond lengths and angles near those of the force field while every group
// stays where the library puts it. quenlix's own all-atom file keeps the
// library's templates.
#include <cstddef>

#include "export/export.h"
#include "files/allatom_templates.h"

namespace quenlix {

namespace {

""" + "".join(arrays) + """// Each library group with the letter of its nucleotide, and its twin.
struct Twin {
    TemplateGroup library;
    char letter;
    TemplateGroup regularised;
};

const Twin* twins(std::size_t& count)
{
    static const Twin table[] = {
""" + "".join(twins) + """    };
    count = sizeof table / sizeof table[0];
    return table;
}

} // namespace

TemplateGroup regularised_group(TemplateGroup group, char letter)
{
    std::size_t count = 0;
    const Twin* table = twins(count);
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].letter == letter && table[i].library.data() == group.data() &&
            table[i].library.size() == group.size())
            return table[i].regularised;
    return group;
}

} // namespace quenlix
""")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True, help="path of the quenlix-export binary")
    parser.add_argument("--keep", help="directory to keep the GROMACS files in")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="quenlix-regularise-")
    os.makedirs(work, exist_ok=True)

    def gmx(gmx_args, stdin=""):
        r = subprocess.run(["gmx", "-quiet"] + gmx_args, cwd=work, input=stdin, capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"gmx {gmx_args[0]} failed:\n" + (r.stdout + r.stderr)[-1500:])
        return r.stdout + r.stderr

    s, letters = 4242, []
    for _ in range(N):
        s = (s * 16807) % 2147483647
        letters.append("ACGT"[(s // 16) % 4])
    seq = "".join(letters)
    with open(os.path.join(work, "r.seq"), "w") as f:
        f.write(seq + "\n")
    subprocess.run([os.path.abspath(args.export), "r.seq"], cwd=work, check=True, capture_output=True)
    lines = pdb_atoms(os.path.join(work, "r.seq.allatom.std.pdb"))

    # The placement here must be the export's: its file, made with the table
    # it uses now, is placed again from that table.
    current = templates(OUTPUT)
    written = [(float(l[30:38]), float(l[38:46]), float(l[46:54])) for l in lines]
    again = place(seq, lambda g, letter: current[g if g in BASE_GROUP.values() else f"{g}_{letter.lower()}"])
    worst = max(math.dist(p, q) for p, q in zip(written, again))
    if len(again) != len(written) or worst > 0.0015:
        sys.exit(f"the placement here is not the export's (off by {worst:.4f} Å): see {OUTPUT}")

    library = templates(LIBRARY)
    model = place(seq, lambda g, letter: library[g])
    if len(model) != len(lines):
        sys.exit(f"the walk gives {len(model)} atoms, the export's file {len(lines)}")
    with open(os.path.join(work, "library.pdb"), "w") as f:
        f.write(with_coordinates(lines, model) + "END\n")

    # pdb2gmx writes its atoms in the force field's order: they are matched
    # back to the library's by place.
    gmx(["pdb2gmx", "-f", "library.pdb", "-o", "conf.pdb", "-p", "topol.top", "-ff", "charmm27", "-water", "none",
         "-ter"], "2\n4\n2\n4\n")
    gmx(["editconf", "-f", "conf.pdb", "-o", "box.pdb", "-c", "-d", "3.0", "-bt", "cubic"])
    with open(os.path.join(work, "em.mdp"), "w") as f:
        f.write(EM_MDP)
    gmx(["grompp", "-f", "em.mdp", "-c", "box.pdb", "-r", "box.pdb", "-p", "topol.top", "-o", "em.tpr",
         "-maxwarn", "0"])
    log = gmx(["mdrun", "-deffnm", "em", "-c", "em.pdb", "-nt", "4"])
    print(re.search(r"Steepest Descents.*\n.*", log).group(0))

    def xyz(path):
        return [(float(l[30:38]), float(l[38:46]), float(l[46:54])) for l in pdb_atoms(os.path.join(work, path))]

    conf, box, em = xyz("conf.pdb"), xyz("box.pdb"), xyz("em.pdb")
    shift = mean([tuple(b[k] - c[k] for k in range(3)) for b, c in zip(box, conf)])
    at = {tuple(round(v, 2) for v in p): i for i, p in enumerate(model)}
    moved = [None] * len(model)
    for j, p in enumerate(conf):
        i = at.get(tuple(round(v, 2) for v in p))
        if i is None:
            i = min(range(len(model)), key=lambda m: math.dist(model[m], p))
        moved[i] = tuple(em[j][k] - shift[k] for k in range(3))
    if any(m is None for m in moved):
        sys.exit("pdb2gmx's atoms do not match the library's model")

    groups = regularised(unplace(seq, moved), library)
    for (g, letter), rows in sorted(groups.items()):
        most = max(math.dist(o[1:], r[1:]) for o, r in zip(library[g], rows))
        print(f"{g:17s} {letter}: atoms moved up to {most:.3f} Å")
    with open(OUTPUT, "w") as f:
        f.write(source(groups))
    print(f"wrote {os.path.relpath(OUTPUT, ROOT)}; rebuild the export to use it")


if __name__ == "__main__":
    main()
