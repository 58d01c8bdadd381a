// The Python object of a duplex and what its methods do, between the
// arguments Python hands them and the numpy arrays and dicts they return.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "duplex_model.h"

namespace quenlix::python {

namespace py = pybind11;

// The Python object of a duplex: its set-up model, made once.
struct Duplex {
    std::unique_ptr<DuplexModel> model = std::make_unique<DuplexModel>();

    const BuiltModel& built() const { return model->run.built; }
    std::size_t nsite() const { return site_list(model->run.sys).size(); }
};

// The duplex of `sequence` under `model`, set up with the parameter file
// `param` (None: default_parameter_file); `label` is the sequence file read.
std::unique_ptr<Duplex> make_duplex(Sequence sequence, int model, const py::object& param, std::string label);

// A new (n, 3) array of the positions the built duplex's energy is evaluated at.
py::array_t<double> built_positions(const Duplex& d);

// The methods of quenlix.Duplex of the same names.
py::dict energy(const Duplex& d, double temperature, double salt, const py::object& positions);
py::dict energies(const Duplex& d, const py::object& frames, const py::object& temperatures, const py::object& salts);
py::dict order_parameters_of(const Duplex& d, const py::object& frames, double pair_factor, const py::object& box);
std::vector<std::string> write_files(const Duplex& d, const std::string& kind, const py::object& base_path,
                                     const py::object& temperature, const py::object& salt, bool site_types);
std::string repr(const Duplex& d);

// A new array of `n` values, or of `n` rows of `width`.
template <class T>
py::array_t<T> array_of(std::size_t n, std::size_t width = 0)
{
    if (width == 0)
        return py::array_t<T>(py::ssize_t(n));
    return py::array_t<T>({py::ssize_t(n), py::ssize_t(width)});
}

// One value for each site, in site order.
template <class T, class Value>
py::array_t<T> site_column(const BuiltModel& b, Value value)
{
    py::array_t<T> out = array_of<T>(b.site.size());
    for (std::size_t i = 0; i < b.site.size(); ++i)
        out.mutable_data()[i] = T(value(b, i));
    return out;
}

// A numpy array of str (dtype <U`width`) of `n` texts.
template <class Text>
py::array text_array(std::size_t n, std::size_t width, Text text)
{
    py::array out(py::dtype("<U" + std::to_string(width)), std::vector<py::ssize_t>{py::ssize_t(n)});
    auto* chars = static_cast<char32_t*>(out.mutable_data());
    std::memset(static_cast<void*>(chars), 0, n * width * sizeof(char32_t));
    for (std::size_t i = 0; i < n; ++i) {
        const char* t = text(i);
        for (std::size_t k = 0; k < width && t[k] != '\0'; ++k)
            chars[i * width + k] = char32_t(static_cast<unsigned char>(t[k]));
    }
    return out;
}

// The rows of a bonded list, `count` of them, as an integer array.
template <std::size_t N>
py::array_t<long long> index_array(const std::vector<std::array<int, N>>& list, int count)
{
    py::array_t<long long> out = array_of<long long>(std::size_t(count), N);
    long long* o = out.mutable_data();
    for (std::size_t k = 0; k < std::size_t(count); ++k)
        for (std::size_t j = 0; j < N; ++j)
            o[k * N + j] = list[k][j];
    return out;
}

} // namespace quenlix::python
