#!/usr/bin/env bash
# Remakes the coordinate files of the three-base-pair duplex ACG that the
# frame tests read, each written by the tool that writes such files in the
# field: quenlix-export, PyMOL, gemmi, MDAnalysis, Open Babel and LAMMPS.
# Run from this directory with the built tools in BIN (default ../../../build)
# and /usr/bin/python3 holding pymol, gemmi and MDAnalysis; obabel and lmp on
# the path.
set -euo pipefail
bin=$(cd "${BIN:-../../../build}" && pwd)
here=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp acg.seq ../../../examples/coarse_grain.param "$work"
cd "$work"
printf 'CGT\n' > cgt.seq # the other strand's sequence
printf 'AAA\n' > aaa.seq # another sequence of the same length
for s in acg cgt aaa; do "$bin/quenlix-export" $s.seq > /dev/null; done
cp acg.seq.std.pdb "$here/export.pdb"
cp cgt.seq.std.pdb "$here/complement.pdb"
cp aaa.seq.std.pdb "$here/other_sequence.pdb"

/usr/bin/python3 - <<'PY'
import warnings
warnings.filterwarnings('ignore')
from pymol import cmd
import gemmi
import MDAnalysis as mda

# PyMOL's default save: the sites of a residue sorted by name (A, S; C, P, S).
cmd.load('acg.seq.std.pdb', 'm')
cmd.save('pymol.pdb', 'm')
cmd.save('pymol.cif', 'm')

# gemmi: two sodium ions in a chain of their own; the strands' chains swapped.
st = gemmi.read_structure('acg.seq.std.pdb')
ions = gemmi.Chain('C')
for i, pos in enumerate([(20.0, 0.0, 5.0), (-20.0, 0.0, 9.0)]):
    r = gemmi.Residue()
    r.name = 'NA'
    r.seqid = gemmi.SeqId(i + 1, ' ')
    r.het_flag = 'H'
    a = gemmi.Atom()
    a.name = 'NA'
    a.element = gemmi.Element('Na')
    a.pos = gemmi.Position(*pos)
    r.add_atom(a)
    ions.add_residue(r)
st[0].add_chain(ions)
st.setup_entities()
st.write_pdb('gemmi_ions.pdb')
st = gemmi.read_structure('acg.seq.std.pdb')
for c in st[0]:
    c.name = {'A': 'B', 'B': 'A'}[c.name]
    for r in c:
        r.segment = ''
st.write_pdb('gemmi_swapped.pdb')

# MDAnalysis from the export's PSF and CRD.
u = mda.Universe('acg.seq.std.psf', 'acg.seq.std.crd')
for name in ['mda.pdb', 'mda.crd', 'mda.xyz', 'mda.pqr']:
    u.atoms.write(name)
with mda.Writer('mda.dcd', u.atoms.n_atoms) as w:
    w.write(u.atoms)
PY
cp pymol.pdb pymol.cif gemmi_ions.pdb gemmi_swapped.pdb mda.pdb mda.crd mda.xyz mda.pqr mda.dcd "$here"
gzip -9n < pymol.pdb > "$here/pymol.pdb.gz"
obabel pymol.pdb -O "$here/obabel.xyz" 2> /dev/null

# LAMMPS: 20 steps of the input script of quenlix-lammps, three frames
# dumped with the sites' types, and as dump xyz.
"$bin/quenlix-lammps" acg.seq 300 100 2007 > /dev/null
sed -e 's/ id x y z/ id type x y z/' acg.seq.lammps.in > typed.in
sed -i 's|^dump_modify frames sort id format float %.17g$|&\ndump xyzframes all xyz ${every} lammps.xyz|' typed.in
lmp -in typed.in -var steps 20 -var every 10 -var seed 4242 -log none > /dev/null
cp acg.seq.lammps.dump "$here/lammps_typed.dump"
gzip -9n < acg.seq.lammps.dump > "$here/lammps_typed.dump.gz"
cp lammps.xyz "$here/lammps.xyz"
