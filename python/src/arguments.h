// The module's arguments checked and taken into plain arrays: coordinates,
// lists of conditions, sequences and paths. A wrong argument is a
// ValueError (std::invalid_argument) or a TypeError that names it.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

#include "builder/builder.h"

namespace quenlix::python {

namespace py = pybind11;

// Coordinates of the duplex's `nsite` sites: a float64 array of shape
// (nsite, 3) when `frames` is false, (F, nsite, 3) with F >= 1 when it is
// true, every value finite; the C-contiguous array (a copy if needed).
// `name` is the argument's name for the messages.
py::array_t<double> coordinates(const py::object& value, const char* name, bool frames, std::size_t nsite);

// Box lengths for `nframes` frames, (3,) for all or (nframes, 3), float64,
// finite; the C-contiguous (nframes, 3) array, or none for None.
py::array_t<double> box_lengths(const py::object& value, std::size_t nframes);

// A number or a one-dimensional list of numbers (K, mM, ...), each finite:
// float64 or whole numbers, never float32, never empty.
std::vector<double> values(const py::object& value, const char* name);

// The bases of a sequence given as text, upper-case; white space is skipped,
// any other letter refused.
Sequence sequence_of_text(const py::str& text);

// 2007 or 2009.
int model_version(int model);

// A path as str or os.PathLike.
std::string path_of(const py::object& value, const char* name);

} // namespace quenlix::python
