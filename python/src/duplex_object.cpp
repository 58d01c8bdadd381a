// duplex_object: the methods of quenlix.Duplex, from the arguments Python
// hands them to the numpy arrays and dicts they return.
#include "duplex_object.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "core/fail.h"
#include "core/threads.h"
#include "pipeline/pipeline.h"

#ifndef QUENLIX_VERSION
// Used when the build defines no version; the text is handed to write_lammps.
#define QUENLIX_VERSION "unknown"
#endif

namespace quenlix::python {

namespace {

// The condition columns of the sweep that come before the terms.
struct ConditionColumn {
    // The name becomes the key in the dict of energies(), and the function reads that column's
    // value out of a row.
    const char* name;
    double (*of)(const SweepRow&);
};
// The order of the entries is the order of the keys in the returned dict. The lambdas capture
// nothing, which lets them convert to plain function pointers.
const ConditionColumn condition_columns[] = {
    {"temperature", [](const SweepRow& r) { return r.solution.temperature; }},
    {"salt_mM", [](const SweepRow& r) { return r.salt_mM; }},
    {"salt_molar", [](const SweepRow& r) { return r.solution.salt_molar; }},
    {"kT", [](const SweepRow& r) { return r.solution.kT; }},
    {"dielectric", [](const SweepRow& r) { return r.solution.dielectric; }},
    {"debye_length", [](const SweepRow& r) { return r.solution.debye_length; }},
};

// One warning for the values of a list that look given in another unit.
void warn_about_list(const std::vector<double>& values, std::string (*problem)(double), const char* what)
{
    const std::string warning = list_unit_problem(values, problem, what);
    // A nonzero return means that the caller's warning filter turned the warning into an
    // exception. Python's error is then already set and has to be thrown on, or the call would
    // return a result with an error pending. This needs the GIL held.
    if (!warning.empty() && PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2) != 0)
        throw py::error_already_set();
}

// The conditions of `temperatures` by `salts`, named so in the messages
// (`one`: "temperature" and "salt", for the arguments of one value).
std::vector<SweepRow> conditions_of(const Duplex& d, const py::object& temperatures, const py::object& salts,
                                    bool one = false)
{
    // values() refuses an empty list, so both factors of the product below are at least 1.
    const std::vector<double> t = values(temperatures, one ? "temperature" : "temperatures");
    const std::vector<double> s = values(salts, one ? "salt" : "salts");
    // The limit is on the product, not on either list: 20 temperatures by 10 salts count as 200.
    // It is tested before the conditions are made.
    if (t.size() * s.size() > max_sweep_conditions)
        throw std::invalid_argument(std::to_string(t.size()) + " temperatures by " + std::to_string(s.size()) +
                                    " salts are more conditions than " + std::to_string(max_sweep_conditions));
    // Made before the warnings, so a condition that is refused raises its failure without a unit
    // warning ahead of it.
    std::vector<SweepRow> conditions = duplex_conditions(*d.model, t, s);
    warn_about_list(t, temperature_unit_problem, "temperatures");
    warn_about_list(s, salt_unit_problem, "salts");
    return conditions;
}

// The rows of the frames of `xyz`, (F, n, 3), or of the one frame of an
// (n, 3) array.
std::vector<SweepRow> rows_of(const Duplex& d, const py::array_t<double>& xyz, const std::vector<SweepRow>& conditions)
{
    // An (n, 3) array counts as one frame; without this case its first axis, the sites, would be
    // taken for frames.
    const std::size_t nframes = xyz.ndim() == 3 ? std::size_t(xyz.shape(0)) : 1;
    // Evaluation works on plain C++ data, so other Python threads may run meanwhile. The caller's
    // reference to `xyz` keeps the buffer alive, and the lock is taken again on return or when a
    // Failure passes through.
    py::gil_scoped_release unlocked;
    return evaluate_frame_array(*d.model, xyz.data(), nframes, conditions, thread_count());
}

} // namespace

std::unique_ptr<Duplex> make_duplex(Sequence sequence, int model, const py::object& param, std::string label)
{
    // Held by the unique_ptr from the start, so a failure in the set-up frees the half-made duplex
    // and none reaches Python.
    auto duplex = std::make_unique<Duplex>();
    duplex->model->label = std::move(label);
    // `found` says that the caller named a file; `missing` below says that there is no path to
    // use, as when the default search comes back empty.
    const bool found = !param.is_none();
    std::string parfile = found ? path_of(param, "param") : default_parameter_file();
    const bool missing = parfile.empty();
    // The bare name is still tried, so that the set-up itself reports the missing file with its
    // usual message and status; the handler below then adds where the file was looked for.
    if (missing)
        parfile = "coarse_grain.param";
    try {
        // Declared inside the try block, so the GIL is held again by the time the handler runs.
        py::gil_scoped_release unlocked;
        set_up_duplex(*duplex->model, std::move(sequence), model, parfile);
    } catch (Failure& failure) {
        if (missing)
            failure.message += std::string(module_tool) +
                               ": coarse_grain.param is looked for in the working directory, then in share/quenlix/ "
                               "of the installation; name one with param=\n";
        // Rethrows the same object, which was caught by reference, so the lengthened message goes
        // with it and the status stays as it was.
        throw;
    }
    return duplex;
}

// Copies the sites of the set-up system, in site order, into a new (nsite, 3) array; a caller who
// changes it does not change the duplex.
py::array_t<double> built_positions(const Duplex& d)
{
    const auto sites = site_list(d.model->run.sys);
    py::array_t<double> out = array_of<double>(sites.size(), 3);
    double* o = out.mutable_data();
    for (std::size_t i = 0; i < sites.size(); ++i) {
        o[3 * i] = sites[i].x;
        o[3 * i + 1] = sites[i].y;
        o[3 * i + 2] = sites[i].z;
    }
    return out;
}

py::dict energy(const Duplex& d, double temperature, double salt, const py::object& positions)
{
    // Wrapping the two numbers as Python floats sends them through the same checks as the lists of
    // energies(), with `true` choosing the singular names for the messages. One temperature by one
    // salt gives one condition.
    const std::vector<SweepRow> conditions = conditions_of(d, py::float_(temperature), py::float_(salt), true);
    const py::array_t<double> frame =
        positions.is_none() ? built_positions(d) : coordinates(positions, "positions", false, d.nsite());
    const std::vector<SweepRow> rows = rows_of(d, frame, conditions);
    py::dict out;
    // One frame under one condition gives a single row, hence front(). The keys come from the
    // table that energies() also uses, so both functions name the terms alike.
    for (const EnergyTerm& term : energy_terms)
        out[term.key] = term.value(rows.front().energy);
    return out;
}

py::dict energies(const Duplex& d, const py::object& frames, const py::object& temperatures, const py::object& salts)
{
    // Checked ahead of the conditions, so wrong frames are reported before a wrong temperature or
    // salt.
    const py::array_t<double> xyz = coordinates(frames, "frames", true, d.nsite());
    const std::vector<SweepRow> conditions = conditions_of(d, temperatures, salts);
    const std::vector<SweepRow> rows = rows_of(d, xyz, conditions);
    py::dict out;
    // Columns have one entry per row, frames outer and conditions inner: 2 frames under 3
    // conditions give 6 rows, with 1, 1, 1, 2, 2, 2 in this column.
    py::array_t<long long> frame = array_of<long long>(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        frame.mutable_data()[r] = rows[r].frame;
    out["frame"] = frame;
    for (const ConditionColumn& c : condition_columns) {
        py::array_t<double> column = array_of<double>(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            column.mutable_data()[r] = c.of(rows[r]);
        out[c.name] = column;
    }
    for (const EnergyTerm& term : energy_terms) {
        py::array_t<double> column = array_of<double>(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            column.mutable_data()[r] = term.value(rows[r].energy);
        out[term.key] = column;
    }
    // The frames' order parameters, as the sweep's last columns.
    py::array_t<double> fraction = array_of<double>(rows.size());
    py::array_t<long long> count = array_of<long long>(rows.size());
    py::array_t<double> separation = array_of<double>(rows.size());
    // Taken from the rows, so these columns are as long as the others and a frame has an entry for
    // each condition; order_parameters_of gives one entry per frame instead.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        fraction.mutable_data()[r] = rows[r].order.paired_fraction;
        count.mutable_data()[r] = rows[r].order.paired_count;
        separation.mutable_data()[r] = rows[r].order.strand_separation;
    }
    out["paired_fraction"] = fraction;
    out["paired_count"] = count;
    out["strand_separation"] = separation;
    return out;
}

py::dict order_parameters_of(const Duplex& d, const py::object& frames, double pair_factor, const py::object& box)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative numbers; isfinite then stops infinity.
    if (!(pair_factor > 0) || !std::isfinite(pair_factor))
        throw std::invalid_argument("pair_factor must be a finite number above 0");
    const py::array_t<double> xyz = coordinates(frames, "frames", true, d.nsite());
    const std::size_t nframes = std::size_t(xyz.shape(0));
    // Kept in a local variable because the pointer passed below reads its buffer while the GIL is
    // released.
    const py::array_t<double> sides = box_lengths(box, nframes);
    std::vector<OrderParameters> order;
    {
        py::gil_scoped_release unlocked;
        // For None, box_lengths returns an array without elements, so a null pointer is passed in
        // its place, which stands for no box at all.
        order =
            frame_order_parameters(*d.model, xyz.data(), nframes, box.is_none() ? nullptr : sides.data(), pair_factor);
    }
    // The numpy arrays are made after the block above has ended, since creating Python objects
    // needs the GIL.
    py::array_t<double> fraction = array_of<double>(nframes);
    py::array_t<long long> count = array_of<long long>(nframes);
    py::array_t<double> separation = array_of<double>(nframes);
    for (std::size_t f = 0; f < nframes; ++f) {
        fraction.mutable_data()[f] = order[f].paired_fraction;
        count.mutable_data()[f] = order[f].paired_count;
        separation.mutable_data()[f] = order[f].strand_separation;
    }
    py::dict out;
    out["paired_fraction"] = fraction;
    out["paired_count"] = count;
    out["strand_separation"] = separation;
    return out;
}

std::vector<std::string> write_files(const Duplex& d, const std::string& kind, const py::object& base_path,
                                     const py::object& temperature, const py::object& salt, bool site_types)
{
    const std::string base = path_of(base_path, "base");
    // An empty base is a valid path to path_of, so it has to be refused here, before a writer gets
    // it.
    if (base.empty())
        throw std::invalid_argument("base must name the files: it is empty");
    const bool lammps = kind == "lammps";
    if (kind != "structure" && kind != "export" && !lammps)
        throw std::invalid_argument("kind must be 'structure', 'export' or 'lammps', not '" + kind + "'");
    // Tested before conditions_of, which would otherwise report None as a value that is not a
    // number and leave the reader without the hint that a condition is needed.
    if (lammps && (temperature.is_none() || salt.is_none()))
        throw std::invalid_argument("the LAMMPS files are set up at a condition: give temperature= (K) and salt= (mM)");
    // An option that does not apply to the kind is refused, not ignored, so a caller who mixes up
    // the kinds finds out before a file is written.
    if (!lammps && (!temperature.is_none() || !salt.is_none()))
        throw std::invalid_argument("temperature and salt are for the LAMMPS files alone, not for '" + kind + "'");
    if (!lammps && site_types)
        throw std::invalid_argument("site_types is for the LAMMPS files alone, not for '" + kind + "'");
    if (lammps) {
        const std::vector<SweepRow> condition = conditions_of(d, temperature, salt, true);
        // The arguments may be lists, as values() takes them: [300] by [100] is one condition and
        // passes, while [300, 310] by [100] makes two and is refused.
        if (condition.size() != 1)
            throw std::invalid_argument("the LAMMPS files are set up at one temperature and one salt");
        // Starts only after the condition is made, because reading the arguments and issuing the
        // warnings need the GIL.
        py::gil_scoped_release unlocked;
        // The salt is handed on in mM, the unit write_lammps takes, and not as the row's
        // salt_molar.
        return write_lammps(*d.model, base, condition.front().solution.temperature, condition.front().salt_mM,
                            site_types, QUENLIX_VERSION);
    }
    // The kind was checked above and LAMMPS has returned, so what is not "structure" here is
    // "export".
    py::gil_scoped_release unlocked;
    return kind == "structure" ? write_structure(*d.model, base) : write_export(*d.model, base);
}

std::string repr(const Duplex& d)
{
    const BuiltModel& b = d.built();
    // For four base pairs under model 2009 this reads "<quenlix.Duplex 4 bp, model 2009, 22
    // sites>".
    return "<quenlix.Duplex " + std::to_string(b.nbp) + " bp, model " +
           std::to_string(d.model->run.settings.model_version) + ", " + std::to_string(b.nsite) + " sites>";
}

} // namespace quenlix::python
