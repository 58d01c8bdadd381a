#!/usr/bin/env bash
# quenlix-melt end to end in LAMMPS on a tiny campaign (a 6-bp duplex, two
# temperatures, 300 ps a run): the files and their columns (the series and
# the analysis' tables), a run killed and resumed from its restart file, the
# plan's job scripts run as written, and the analysis of a half-finished
# directory. Installs LAMMPS from Debian
# when it is missing; any failed check makes the script exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

need=()
command -v lmp >/dev/null || need+=(lammps)
[ -x /usr/bin/python3 ] || need+=(python3)
/usr/bin/python3 -c "import pymbar" 2>/dev/null || need+=(python3-pymbar)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >/dev/null
  apt-get install -y "${need[@]}" >/dev/null
fi

build=${QUENLIX_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j 4 --target quenlix-melt quenlix-sweep >/dev/null
melt=$(cd "$build" && pwd)/quenlix-melt
sweep=$(cd "$build" && pwd)/quenlix-sweep

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/coarse_grain.param "$work/"
cd "$work"
printf 'GCATGC\n' > s6.seq
fail() { echo "FAIL  $*"; exit 1; }
ok() { echo "ok    $*"; }
rows() { tail -n +2 "$1" | wc -l; }

# The whole campaign: two runs of 300 ps, a thermo line every 10 ps.
"$melt" -o tiny -t 300,360 --time 0.3 --jobs 2 s6.seq 2009 || fail "the tiny campaign"
for run in s100mM_t300K_r0 s100mM_t360K_r0; do
  [ -f "tiny/runs/$run/done" ] || fail "$run not complete"
  grep -q '^ITEM: BOX BOUNDS pp pp pp' "tiny/runs/$run/frames.0.dump" || fail "$run: no periodic frames"
done
[ "$(head -1 tiny/series.csv)" = "salt_mM,temperature_K,replica,time_ns,paired_count,strand_separation" ] ||
  fail "series.csv columns"
[ "$(rows tiny/series.csv)" -eq 62 ] || fail "series.csv: $(rows tiny/series.csv) rows, not 2 x 31"
/usr/bin/python3 - tiny/series.csv <<'PY' || fail "series.csv values"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
for r in rows:
    assert 0 <= int(r["paired_count"]) <= 6, r
    assert 0 <= float(r["strand_separation"]) < 104, r
assert [float(r["time_ns"]) for r in rows[:31]] == [round(0.01 * k, 2) for k in range(31)], rows[:31]
assert int(rows[0]["paired_count"]) == 6, rows[0]
PY
for f in melt.csv tm.csv melt.json tm.json; do [ -s "tiny/$f" ] || fail "tiny/$f not written"; done
/usr/bin/python3 - tiny <<'PY' || fail "the analysis' files"
import csv, json, sys
d = sys.argv[1]
melt = list(csv.DictReader(open(d + "/melt.csv")))
need = {"salt_mM", "temperature_K", "replicas", "time_ns", "bound_fraction", "bound_fraction_error",
        "paired_fraction", "associations", "dissociations"}
assert need <= set(melt[0]), melt[0].keys()
assert [float(r["temperature_K"]) for r in melt] == [300, 360], melt
tm = list(csv.DictReader(open(d + "/tm.csv")))
assert {"salt_mM", "tm_box_K", "tm_K", "tm_error_K", "dH_kJ_per_mol", "dS_J_per_mol_K",
        "concentration_uM"} <= set(tm[0]), tm[0].keys()
json.load(open(d + "/melt.json")); json.load(open(d + "/tm.json"))
PY
ok "a campaign of two 300-ps runs: done, periodic frames, 62 rows in series.csv, melt.csv and tm.csv"

# The reweighting script on the campaign: the grid between its temperatures.
/usr/bin/python3 "$root/docs/reweight_melt.py" --sweep "$sweep" --param coarse_grain.param --step 10 tiny s6.seq 2009 \
  2>/dev/null || fail "reweight_melt.py on the tiny campaign"
/usr/bin/python3 - tiny <<'PY' || fail "reweighted.csv and reweighted_tm.csv"
import csv, sys
d = sys.argv[1]
rows = list(csv.DictReader(open(d + "/reweighted.csv")))
assert [float(r["temperature_K"]) for r in rows] == [300, 310, 320, 330, 340, 350, 360], rows
assert [r["sampled"] for r in rows] == ["1", "0", "0", "0", "0", "0", "1"], rows
assert all(0 <= float(r["bound_fraction"]) <= 1 for r in rows), rows
tm = list(csv.DictReader(open(d + "/reweighted_tm.csv")))
assert len(tm) == 1 and tm[0]["salt_mM"] == "100" and tm[0]["runs"] == "2", tm
PY
ok "reweight_melt.py: the bound fraction at 300 to 360 K in steps of 10 K"

# The same command again runs nothing.
before=$(cat tiny/runs/*/log.*.lammps | md5sum)
"$melt" -o tiny -t 300,360 --time 0.3 --jobs 2 s6.seq 2009 2>/dev/null || fail "the campaign again"
[ "$(cat tiny/runs/*/log.*.lammps | md5sum)" = "$before" ] && [ ! -e tiny/runs/s100mM_t300K_r0/log.1.lammps ] ||
  fail "a finished run was run again"
ok "finished runs are skipped"

# A run of 5 ns (a restart every 0.5 ns) killed past its second restart, then
# resumed: it goes on from a restart, and its series has every step once.
"$melt" -o killed -t 330 --time 5 s6.seq 2009 &
pid=$!
log=killed/runs/s100mM_t330K_r0/log.0.lammps
for _ in $(seq 600); do
  step=$(awk '$1 ~ /^[0-9]+$/ && NF > 10 { s = $1 } END { print s + 0 }' "$log" 2>/dev/null || echo 0)
  [ "${step:-0}" -ge 120000 ] && break
  sleep 0.1
done
kill -TERM "$pid"
status=0; wait "$pid" || status=$?
[ "$status" -ne 0 ] || fail "the killed campaign ended with status 0"
[ ! -f killed/runs/s100mM_t330K_r0/done ] || fail "the killed run says done"
[ -f killed/runs/s100mM_t330K_r0/run.restart ] || fail "the killed run left no restart file"
"$melt" -o killed -t 330 --time 5 s6.seq 2009 || fail "the resumed campaign"
first=$(awk '/^ *Step /{ getline; print $1; exit }' killed/runs/s100mM_t330K_r0/log.1.lammps)
[ "$first" -ge 100000 ] && [ "$first" -lt 500000 ] && [ $((first % 50000)) -eq 0 ] ||
  fail "the resumed start begins at step $first"
[ "$(rows killed/series.csv)" -eq 501 ] || fail "the resumed run's series has $(rows killed/series.csv) rows, not 501"
ok "a run killed after step $step was logged, resumed from its restart at step $first, 501 rows"
# The resumed start kept the run's time step and damping; a resume with
# other settings is refused and runs nothing.
grep -qx 'timestep 10' killed/runs/s100mM_t330K_r0/log.1.lammps &&
  grep -q '^fix thermostat all langevin 330 330 10000 ' killed/runs/s100mM_t330K_r0/log.1.lammps ||
  fail "the resumed start's time step and damping"
status=0
"$melt" -o killed -t 330 --time 5 --damp 3000 s6.seq 2009 2>"$work/refused.err" || status=$?
[ "$status" -eq 1 ] && grep -q 'was started with --damp 10000, not --damp 3000' "$work/refused.err" &&
  [ ! -e killed/runs/s100mM_t330K_r0/log.2.lammps ] || fail "a resume with another damping: status $status"
ok "the resumed start kept 10 fs and 10000 fs; --damp 3000 on it refused"
status=0
/usr/bin/python3 "$root/docs/reweight_melt.py" --sweep "$sweep" --param coarse_grain.param killed s6.seq 2009 \
  2>"$work/reweight.err" || status=$?
[ "$status" -eq 1 ] && grep -q "runs at one temperature only" "$work/reweight.err" ||
  fail "reweight_melt.py on one temperature: status $status, $(cat "$work/reweight.err")"
ok "reweight_melt.py refuses a campaign of one temperature, status 1"

# The plan: nothing run; one job script run as written, one run as the
# array job's task; the analysis of the half-finished directory.
# Steps of 20 fs: 5 000 of them, a thermo line every 500 (10 ps).
"$melt" -o planned -t 300,320,340 --time 0.1 --dt 20 --damp 2000 --plan s6.seq 2009 >/dev/null || fail "the plan"
[ ! -e planned/runs/s100mM_t300K_r0/log.0.lammps ] || fail "the plan ran something"
sh planned/runs/s100mM_t300K_r0/run.sh || fail "a job script as written"
(cd / && SLURM_ARRAY_TASK_ID=2 sh "$work/planned/melt.sbatch") || fail "the array job's task 2"
[ -f planned/runs/s100mM_t300K_r0/done ] && [ -f planned/runs/s100mM_t340K_r0/done ] &&
  [ ! -f planned/runs/s100mM_t320K_r0/done ] || fail "the planned runs done"
"$melt" -o planned -t 300,320,340 --time 0.1 --dt 20 --damp 2000 --analyse s6.seq 2009 || fail "--analyse"
[ "$(rows planned/series.csv)" -eq 22 ] || fail "--analyse: $(rows planned/series.csv) rows, not 2 x 11"
grep -qx 'timestep 20' planned/runs/s100mM_t300K_r0/log.0.lammps && [ "$(tail -1 planned/series.csv | cut -d, -f4)" = 0.1 ] ||
  fail "--dt 20: the log's time step or the series' last time ($(tail -1 planned/series.csv))"
[ "$(tail -n +2 planned/melt.csv | wc -l)" -eq 2 ] || fail "--analyse: melt.csv holds $(tail -n +2 planned/melt.csv | wc -l) conditions, not 2"
ok "--plan's scripts run as written; --analyse on the 2 of 3 runs complete"
