"""docs/reweight_melt.py: MBAR between a melting campaign's temperatures, on
a two-state system whose bound fraction is known at every temperature."""
import importlib.util
import math
import os

import numpy as np
import pytest

pytest.importorskip("pymbar")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
spec = importlib.util.spec_from_file_location("reweight_melt", os.path.join(ROOT, "docs", "reweight_melt.py"))
reweight_melt = importlib.util.module_from_spec(spec)
spec.loader.exec_module(reweight_melt)

R = reweight_melt.R
# Bound: energy -dH + T*c (a term that depends on the temperature, as the
# model's screened electrostatics do); unbound: energy 0 and `ways` times as
# many states. theta(T) = 1 / (1 + ways * exp(E_bound(T) / RT)).
DH, C = 200.0, 0.12
WAYS = math.exp((DH - 320 * C) / (R * 320))  # theta = 1/2 at 320 K


def bound_energy(t):
    return -DH + t * C


def theta(t):
    return 1 / (1 + WAYS * math.exp(bound_energy(t) / (R * t)))


def bound_samples(sampled, per_state, rng):
    """Whether each of per_state independent frames at each sampled
    temperature is bound (1) or not (0), frames in the order of `sampled`."""
    return np.concatenate([rng.random(per_state) < theta(t) for t in sampled]).astype(float)


@pytest.mark.parametrize("energies_follow_temperature", [True, False])
def test_bound_fraction_between_the_runs_matches_the_two_state_curve(energies_follow_temperature):
    rng = np.random.default_rng(20261225)
    sampled = [310.0, 320.0, 330.0]
    grid = [310.0, 312.5, 315.0, 317.5, 320.0, 322.5, 325.0, 327.5, 330.0]
    per_state = 4000
    bound = bound_samples(sampled, per_state, rng)
    energy = np.zeros((len(bound), len(grid)))
    for k, t in enumerate(grid):
        # Evaluated at each temperature, as quenlix-sweep does; the wrong way
        # keeps the energy of the run's own temperature for every state.
        e = bound_energy(t) if energies_follow_temperature else bound_energy(320.0)
        energy[:, k] = bound * e
    counts = [per_state if t in sampled else 0 for t in grid]
    [(mu, sigma)] = reweight_melt.reweight(energy, counts, grid, [bound])
    far = [abs(mu[k] - theta(t)) / sigma[k] for k, t in enumerate(grid)]
    if energies_follow_temperature:
        assert max(far) < 4, list(zip(grid, mu, [theta(t) for t in grid], sigma))
    else:
        assert max(far) > 4


def test_the_sampled_state_alone_gives_the_plain_fraction():
    bound = np.array([1, 1, 0, 1, 0, 0, 1, 1, 1, 0], dtype=float)
    energy = np.column_stack([bound * -5.0, bound * -4.0])
    [(mu, _)] = reweight_melt.reweight(energy, [10, 0], [300.0, 301.0], [bound])
    assert mu[0] == pytest.approx(0.6, abs=1e-9)


@pytest.mark.parametrize("grid,values,errors,expect", [
    ([300, 310, 320], [0.9, 0.7, 0.3], [0.01, 0.02, 0.02], (315.0, 1.959963984540054 * 0.02 / 0.04)),
    ([300, 310], [0.5, 0.4], [0.01, 0.01], (300.0, 1.959963984540054 * 0.01 / 0.01)),
    ([300, 310, 320], [0.9, 0.8, 0.6], [0.01, 0.01, 0.01], (math.nan, math.nan)),
    ([300, 310, 320], [0.3, 0.6, 0.8], [0.01, 0.01, 0.01], (math.nan, math.nan)),
])
def test_half_crossing(grid, values, errors, expect):
    at, half_width = reweight_melt.half_crossing(grid, values, errors)
    if math.isnan(expect[0]):
        assert math.isnan(at) and math.isnan(half_width)
    else:
        assert at == pytest.approx(expect[0]) and half_width == pytest.approx(expect[1])


def test_a_resumed_run_keeps_the_later_file_from_its_first_step(tmp_path):
    def frame(step, x):
        return "ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n1\nITEM: ATOMS id xu yu zu\n1 %g 0 0\n" % (step, x)
    (tmp_path / "frames.0.dump").write_text("".join(frame(s, 0) for s in (0, 100, 200, 300)))
    (tmp_path / "frames.1.dump").write_text("".join(frame(s, 1) for s in (200, 300, 400)))
    got = reweight_melt.run_frames(str(tmp_path))
    assert [s for s, _ in got] == [0, 100, 200, 300, 400]
    assert [text.endswith("1 1 0 0\n") for _, text in got] == [False, False, True, True, True]


def dump_frame(side, sites):
    """A LAMMPS dump frame of a periodic cubic box; sites[k] is atom k + 1."""
    head = "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n%d\nITEM: BOX BOUNDS pp pp pp\n" % len(sites)
    head += ("%r %r\n" % (-side / 2, side / 2)) * 3 + "ITEM: ATOMS id xu yu zu\n"
    return head + "".join("%d %r %r %r\n" % (k + 1, *p) for k, p in enumerate(sites))


def sites_of(frame):
    rows = frame.split("ITEM: ATOMS id xu yu zu\n")[1].split("\n")
    return [tuple(float(v) for v in r.split()[1:]) for r in rows if r.strip()]


# Two strands of two sites each (atoms 1-2 and 3-4) in a 110-A box.
@pytest.mark.parametrize("second,placed_x,images", [
    # Paired but written a box side apart: moved back beside the first.
    ([(114.0, 0, 0), (115.0, 0, 0)], [4.0, 5.0], 0),
    # Half a box apart along x: its ends reach the first strand both
    # directly (47 A) and through the box (48 A).
    ([(48.0, 0, 0), (62.0, 0, 0)], [48.0, 62.0], 1),
    # 30 A apart: one image only.
    ([(30.0, 0, 0), (31.0, 0, 0)], [30.0, 31.0], 0),
])
def test_periodic_images_place_the_second_strand_and_add_the_images_in_reach(second, placed_x, images):
    frame = dump_frame(110.0, [(0.0, 0, 0), (1.0, 0, 0)] + second)
    got = reweight_melt.periodic_images(frame)
    assert [p[0] for p in sites_of(got[0])[2:]] == placed_x
    assert len(got) == 1 + images
    for image, far in got[1:]:
        # The image is the placed strand a box side away; far is out of reach.
        shift = sites_of(image)[2][0] - placed_x[0]
        assert abs(abs(shift) - 110.0) < 1e-9
        assert min(abs(p[0] - q[0]) for p in sites_of(far)[2:] for q in sites_of(far)[:2]) > reweight_melt.CUTOFF


def test_a_strand_within_reach_of_its_own_image_is_refused():
    # The first strand spans 70 A of a 110-A box: its ends are 40 A apart by the box.
    frame = dump_frame(110.0, [(0.0, 0, 0), (70.0, 0, 0), (20.0, 5, 0), (21.0, 5, 0)])
    with pytest.raises(reweight_melt.Problem, match="its own image"):
        reweight_melt.periodic_images(frame)
    # Without a periodic box the frame is used as written.
    plain = frame.replace("BOX BOUNDS pp pp pp", "BOX BOUNDS ss ss ss")
    assert reweight_melt.periodic_images(plain) == [plain]
