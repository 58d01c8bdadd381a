// arguments: the module's arguments checked and taken into plain arrays.
#include "arguments.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenlix::python {

namespace {

// Writes the shape as Python prints a tuple: "(22, 3)", "(5,)" with the comma for one axis, and
// "()" for a scalar.
std::string shape_text(const py::array& a)
{
    std::string s = "(";
    for (py::ssize_t k = 0; k < a.ndim(); ++k)
        s += (k > 0 ? ", " : "") + std::to_string(a.shape(k));
    return s + (a.ndim() == 1 ? ",)" : ")");
}

std::string dtype_text(const py::array& a) { return py::str(a.dtype()).cast<std::string>(); }

// Leaves the element type as numpy finds it, so that the callers can judge the dtype before they
// convert. A Python error raised on the way is replaced by a TypeError that names the argument.
py::array as_array(const py::object& value, const char* name)
{
    try {
        return py::module_::import("numpy").attr("asarray")(value);
    } catch (py::error_already_set&) {
        throw py::type_error(std::string(name) + " must be an array of numbers");
    }
}

// The index of flat position `flat` in an array of `shape`, as "[i, j, k]".
std::string index_text(std::size_t flat, const std::vector<std::size_t>& shape)
{
    // A scalar has no axes, so the message reads "temperature is nan", without an index.
    if (shape.empty())
        return "";
    std::vector<std::size_t> index(shape.size());
    // Peels the axes off from the last, which runs fastest in C order. Position 17 in shape (2, 4,
    // 3): 17 % 3 = 2 leaves 5, 5 % 4 = 1 leaves 1, 1 % 2 = 1, giving "[1, 1, 2]".
    for (std::size_t k = shape.size(); k-- > 0;) {
        index[k] = flat % shape[k];
        flat /= shape[k];
    }
    std::string s = "[";
    for (std::size_t k = 0; k < index.size(); ++k)
        s += (k > 0 ? ", " : "") + std::to_string(index[k]);
    return s + "]";
}

// Meant for values already known not to be finite: an ordinary positive number would come out as
// "inf" too.
std::string value_text(double v) { return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf"; }

// The first value that is not finite, named; the GIL is let go over the
// scan of a large array.
void check_finite(const double* v, std::size_t count, const char* name, const std::vector<std::size_t>& shape)
{
    // `count` stands for "none found", which also covers an empty array.
    std::size_t bad = count;
    {
        // The scan reads the raw buffer and touches no Python object; the lock is back at the end
        // of this block, before the exception is thrown.
        py::gil_scoped_release unlocked;
        for (std::size_t i = 0; i < count; ++i)
            if (!std::isfinite(v[i])) {
                bad = i;
                break;
            }
    }
    if (bad < count)
        throw std::invalid_argument(std::string(name) + index_text(bad, shape) + " is " + value_text(v[bad]) +
                                    ": every value must be a finite number");
}

// Kind and size are compared, not the byte order, so a float64 array in foreign byte order passes
// here and is put in native order by the later conversion.
bool is_float64(const py::array& a) { return a.dtype().kind() == 'f' && a.dtype().itemsize() == 8; }

} // namespace

py::array_t<double> coordinates(const py::object& value, const char* name, bool frames, std::size_t nsite)
{
    const py::array a = as_array(value, name);
    // The dtype must be judged before the conversion below, because forcecast would turn float32
    // or integers into float64 without a word.
    if (!is_float64(a))
        throw std::invalid_argument(std::string(name) + " must hold float64 numbers (Å), not " + dtype_text(a) +
                                    ": convert it with " + name + ".astype(numpy.float64)");
    const std::string wanted = frames ? "(F, " + std::to_string(nsite) + ", 3)" : "(" + std::to_string(nsite) + ", 3)";
    const py::ssize_t ndim = frames ? 3 : 2;
    // The number of axes is tested first, so the shape queries after it ask for axes that exist.
    // With `frames`, ten frames of a 22-site duplex must come as (10, 22, 3).
    if (a.ndim() != ndim || a.shape(ndim - 1) != 3 || std::size_t(a.shape(ndim - 2)) != nsite)
        throw std::invalid_argument(std::string(name) + " must have the shape " + wanted + ", x, y, z of each of the " +
                                    std::to_string(nsite) + " sites of the duplex" + (frames ? " in each frame" : "") +
                                    "; it has the shape " + shape_text(a));
    if (frames && a.shape(0) == 0)
        throw std::invalid_argument(std::string(name) + " is empty: it holds no frame");
    // From here the values lie contiguous in C order, so site i of frame f starts at 3 * (f *
    // nsite + i) and callers may walk data() as a flat array.
    py::array_t<double, py::array::c_style | py::array::forcecast> c(a);
    std::vector<std::size_t> shape;
    for (py::ssize_t k = 0; k < c.ndim(); ++k)
        shape.push_back(std::size_t(c.shape(k)));
    check_finite(c.data(), std::size_t(c.size()), name, shape);
    return c;
}

py::array_t<double> box_lengths(const py::object& value, std::size_t nframes)
{
    // None yields an array without elements, not one of nframes rows; the caller must test for
    // None before it reads the data.
    if (value.is_none())
        return py::array_t<double>();
    const py::array a = as_array(value, "box");
    // Whole numbers are let through here, unlike for coordinates, so a box written as [50, 50, 60]
    // works; float32 and booleans are refused.
    if (!is_float64(a) && a.dtype().kind() != 'i' && a.dtype().kind() != 'u')
        throw std::invalid_argument("box must hold float64 numbers (Å), not " + dtype_text(a));
    // The number of axes separates the two forms, so with three frames a (3,) box is still one box
    // for all and a (3, 3) box is one per frame.
    const bool one = a.ndim() == 1 && a.shape(0) == 3;
    const bool each = a.ndim() == 2 && std::size_t(a.shape(0)) == nframes && a.shape(1) == 3;
    if (!one && !each)
        throw std::invalid_argument("box must have the shape (3,) or (" + std::to_string(nframes) +
                                    ", 3), the box's sides along x, y and z; it has the shape " + shape_text(a));
    py::array_t<double, py::array::c_style | py::array::forcecast> c(a);
    check_finite(c.data(), std::size_t(c.size()), "box",
                 one ? std::vector<std::size_t>{3} : std::vector<std::size_t>{nframes, 3});
    py::array_t<double> out({py::ssize_t(nframes), py::ssize_t(3)});
    double* o = out.mutable_data();
    // A single box is repeated for each frame by keeping the source offset at 0; otherwise frame f
    // takes its own row from 3 * f.
    for (std::size_t f = 0; f < nframes; ++f)
        for (std::size_t k = 0; k < 3; ++k)
            o[3 * f + k] = c.data()[(one ? 0 : 3 * f) + k];
    return out;
}

std::vector<double> values(const py::object& value, const char* name)
{
    const py::array a = as_array(value, name);
    const char kind = a.dtype().kind();
    // Widening float32 would keep its rounding error: 0.1 would arrive as 0.10000000149. Such
    // input is refused instead of converted.
    if (kind == 'f' && !is_float64(a))
        throw std::invalid_argument(std::string(name) + " must hold float64 numbers, not " + dtype_text(a) + ": a " +
                                    dtype_text(a) + " value is not the number written");
    if (kind != 'f' && kind != 'i' && kind != 'u')
        throw std::invalid_argument(std::string(name) + " must be a number or a list of numbers, not " + dtype_text(a));
    // A bare number has no axes and passes; it comes out as a vector of one value.
    if (a.ndim() > 1)
        throw std::invalid_argument(std::string(name) + " must be a number or a list of numbers; it has the shape " +
                                    shape_text(a));
    py::array_t<double, py::array::c_style | py::array::forcecast> c(a);
    if (c.size() == 0)
        throw std::invalid_argument(std::string(name) + " is empty: it holds no value");
    const std::size_t n = std::size_t(c.size());
    check_finite(c.data(), n, name, a.ndim() == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{n});
    return std::vector<double>(c.data(), c.data() + n);
}

Sequence sequence_of_text(const py::str& text)
{
    Sequence sequence;
    // Length and index count code points, so the position in a message is the index Python itself
    // would use for the text.
    const py::ssize_t n = PyUnicode_GetLength(text.ptr());
    for (py::ssize_t i = 0; i < n; ++i) {
        const Py_UCS4 c = PyUnicode_ReadChar(text.ptr(), i);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // Clearing bit 0x20 upper-cases an ASCII letter ('c' 0x63 becomes 'C' 0x43). Characters
        // from 128 up are mapped to NUL first, since cutting them to a char could make a base of
        // them: U+0141 would leave 0x41, 'A'.
        const char upper = c < 128 ? char(c & ~0x20u) : '\0';
        if (upper == 'A' || upper == 'C' || upper == 'G' || upper == 'T') {
            sequence.base.push_back(upper);
            continue;
        }
        // The character is shown through repr, so control characters appear escaped. Skipped white
        // space counts in the position: the X of "AC XG" is reported at 3.
        const std::string shown = py::repr(py::str(text.attr("__getitem__")(i))).cast<std::string>();
        throw std::invalid_argument("sequence: " + shown + " at position " + std::to_string(i) +
                                    " is not a base; a sequence holds A, C, G and T (either case) and white space");
    }
    // Reached for an empty text as well as for one of white space alone.
    if (sequence.base.empty())
        throw std::invalid_argument("sequence holds no bases (A, C, G, T)");
    return sequence;
}

int model_version(int model)
{
    if (model != 2007 && model != 2009)
        throw std::invalid_argument("model must be 2007 or 2009, not " + std::to_string(model));
    return model;
}

std::string path_of(const py::object& value, const char* name)
{
    // The result is taken as bytes and not as text, so a file name that is not valid UTF-8
    // survives the trip unchanged.
    try {
        // The file system's own bytes, as the tools take a name.
        return py::bytes(py::module_::import("os").attr("fsencode")(value)).cast<std::string>();
    } catch (py::error_already_set&) {
        throw py::type_error(std::string(name) + " must be a path (str or os.PathLike), not " +
                             std::string(py::str(py::type::of(value).attr("__name__"))));
    }
}

} // namespace quenlix::python
