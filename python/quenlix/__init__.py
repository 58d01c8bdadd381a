"""quenlix: the coarse-grain DNA duplex model of the quenlix tools, in Python.

A Duplex is the duplex quenlix builds for a sequence, set up once under
the 2007 or the 2009 parameterisation; it evaluates the model's energy
terms at its built positions or at any frames given as numpy arrays,
with the numbers of quenlix-sweep to the last bit, and writes the tools'
files.  The submodule quenlix.mdanalysis evaluates trajectories that
MDAnalysis reads (DCD, XTC, TRR, NetCDF, ...).

    >>> import quenlix
    >>> duplex = quenlix.Duplex("ACGTACGTAC", 2009, param="examples/coarse_grain.param")
    >>> duplex.energy(300, 100)["e_total"]          # kJ/mol, the built duplex
    >>> table = duplex.energies(frames, [280, 300, 320], [10, 100])

Failures of the toolkit raise quenlix.Error, with the tools' message and
exit status.
"""

import importlib

from ._quenlix import Duplex, Error, __version__

__all__ = ["Duplex", "Error", "mdanalysis", "__version__"]

def __getattr__(name):
    # MDAnalysis takes a second or more to import: its part of the package
    # is imported when first used.
    if name == "mdanalysis":
        return importlib.import_module(".mdanalysis", __name__)
    raise AttributeError("module 'quenlix' has no attribute %r" % name)

def __dir__():
    return sorted(list(globals()) + ["mdanalysis"])
