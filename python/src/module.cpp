// module: the Python module quenlix._quenlix: quenlix.Error, the class
// quenlix.Duplex with its documentation, and the translation of the
// toolkit's failures into exceptions.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "arguments.h"
#include "builder/sequence_file.h"
#include "core/fail.h"
#include "duplex_object.h"

#ifndef QUENLIX_VERSION
// The fallback for a build that defines no version of its own; a definition given to the compiler
// wins through the guard above. Whatever is given must expand to a quoted string literal, because
// it is assigned as it stands to the module's `__version__`, where Python sees a str.
#define QUENLIX_VERSION "unknown"
#endif

namespace quenlix::python {

namespace {

// quenlix.Error, made when the module is imported.
py::handle error_type;

// Python source, run once at import by the module's set-up below. It is a raw literal, so the `\n`
// in `rstrip` reaches Python as an escape. For a message "bad file\n" and status 1, `str(error)`
// is "bad file" while `error.message` keeps the line end. `__reduce__` is needed for pickling and
// copying: the default rebuilds an exception from `args`, which holds the stripped message alone,
// and the constructor would then lack its status.
const char error_code[] = R"(
class Error(Exception):
    """A failure of the toolkit, as its tools report it.

    ``message`` is the whole text a tool would print (its last line end
    included) and ``status`` the exit status it would end with: 1 for an
    input that cannot be used (a sequence or parameter file, a condition
    without physical constants), 2 or 3 for a file that could not be
    written, 4 for frames that are not of the duplex, 11 for memory that
    ran out, 20 for a duplex of one base pair.  ``str(error)`` is the
    message without its last line end.
    """

    def __init__(self, message, status):
        super().__init__(message.rstrip("\n"))
        self.message = message
        self.status = status

    def __reduce__(self):
        return (type(self), (self.message, self.status))
)";

// Handed to `py::class_` below as the class's docstring, so `help()` shows it with these line
// breaks. As a raw literal it ends at the first closing parenthesis directly followed by a double
// quote, a pair the text itself must therefore not contain. The site count it gives works out, for
// N = 10, as 6 * 10 - 2 = 58 rows in each per-site array.
const char duplex_doc[] = R"(The coarse-grain DNA duplex of a sequence, built and set up once.

The duplex is the one quenlix builds: an ideal right-handed helix with
three sites per nucleotide (phosphate P, sugar S and the base A, C, G or
T), 6 N - 2 sites for N base pairs, in the site order of quenlix's files
(the first strand 5' to 3', then the second).  Its native contacts and
parameters are set up under the model version given, from the parameter
file, as quenlix-sweep sets up a duplex whose frames it evaluates; every
energy it gives is that of quenlix-sweep on the same coordinates and
condition, bit for bit.

Duplex(sequence, model, param=None)

sequence -- the first strand, 5' to 3': A, C, G and T in either case;
            white space is skipped.
model    -- 2007 or 2009, the parameterisation of the model.
param    -- the parameter file (str or path); by default
            coarse_grain.param in the working directory, else the one
            installed in share/quenlix/.

Duplex.from_file(path, model, record=None) reads the sequence from a
sequence file as the companion tools read it (FASTA records understood).

Arrays (numpy, one row per site unless said): positions (n x 3, float64,
Angstrom, the positions the energy of the built duplex is evaluated at),
names, residue_ids (1 to 2 N, both strands numbered on), residue_names,
strands (0 first, 1 second), types, charges (e), masses (amu), and the
bonded topology as site indices from 0: bonds (n x 2), angles (n x 3,
the apex in the middle), dihedrals (n x 4).

Evaluations: energy(), energies(), order_parameters().  Files: write().

Raises quenlix.Error with the tools' message and status when a stage
fails (a parameter file missing or malformed, one base pair: status 20),
ValueError for a sequence or model that cannot be used.
)";

} // namespace

} // namespace quenlix::python

// Runs when Python imports the extension. The name given here has to match the library's file
// name, since the import looks for an entry point made from it. The order inside matters: the
// error class exists before the translator that raises it, and the module's name is changed before
// the class is made and put back after its last method.
PYBIND11_MODULE(_quenlix, m)
{
    using namespace quenlix;
    using namespace quenlix::python;
    m.doc() = "The compiled core of the quenlix package: the Duplex and its evaluations.";
    m.attr("__version__") = QUENLIX_VERSION;

    // The namespace the class statement runs in. Python takes a new class's `__module__` from
    // `__name__` in these globals, so setting it first makes tracebacks say quenlix.Error and
    // makes pickle look the class up in quenlix.
    py::dict scope;
    scope["__name__"] = "quenlix";
    // No separate locals are given, so the class statement leaves its name in `scope` itself,
    // where the next line picks it up.
    py::exec(error_code, scope);
    // `release` gives the reference up to the plain handle, which never drops it. The class thus
    // lives as long as the process, and no static destructor touches a Python object after the
    // interpreter has shut down.
    error_type = py::object(scope["Error"]).release();
    // The attribute takes a reference of its own, so rebinding or deleting `Error` on the module
    // does not affect the handle the translator uses.
    m.attr("Error") = error_type;

    // pybind11 stores a translator as a plain function pointer, so this lambda can capture
    // nothing; that is why the class is reached through the namespace-level `error_type`.
    py::register_exception_translator([](std::exception_ptr thrown) {
        // Rethrowing is the way to learn the type behind an `exception_ptr`. Only `Failure` is
        // caught here; any other exception leaves the lambda and passes to the translators
        // registered earlier, where pybind11's own turns `std::invalid_argument` into ValueError.
        try {
            // Rethrowing a null pointer is undefined behaviour, hence the test; with nothing
            // thrown no Python error is set.
            if (thrown)
                std::rethrow_exception(thrown);
        } catch (const Failure& failure) {
            // Calls the Python class with both arguments, so its constructor fills `message` and
            // `status`. The handle owns nothing it could give away, so the object made from it
            // borrows, adding a reference for the length of the call.
            py::object error = py::reinterpret_borrow<py::object>(error_type)(failure.message, failure.status);
            // Sets the finished instance as the current error. Python takes its own references, so
            // `error` may go out of scope right after.
            PyErr_SetObject(error_type.ptr(), error.ptr());
        }
    });

    // The class is quenlix.Duplex, in its signatures too: the module's name
    // is the package's while it is made.
    m.attr("__name__") = "quenlix";
    // With no holder named, pybind11 keeps each `Duplex` in a `std::unique_ptr`, the type
    // `make_duplex` returns, so the Python object takes over ownership and frees the model when it
    // dies. The properties and methods below take the duplex as const.
    py::class_<Duplex>(m, "Duplex", duplex_doc)
        .def(py::init([](const py::str& sequence, int model, const py::object& param) {
                 // Converted in a statement of its own because C++ leaves the order of a call's
                 // arguments open: when sequence and model are both unusable, the sequence is the
                 // one reported.
                 Sequence s = sequence_of_text(sequence);
                 // The label is empty because no sequence file was read; `from_file` passes its
                 // path there.
                 return make_duplex(std::move(s), model_version(model), param, "");
             }),
             py::arg("sequence"), py::arg("model"), py::arg("param") = py::none(),
             "Builds and sets up the duplex of `sequence` under `model` (2007 or 2009).")
        .def_static(
            "from_file",
            [](const py::object& path, int model, const py::object& record, const py::object& param) {
                // Python arguments are turned into C++ strings here, while the interpreter lock is
                // still held; the read below then needs no Python object.
                const std::string file = path_of(path, "path");
                // An empty name stands for "no record chosen" from here on. An empty string from
                // the caller would look the same as None, so the next test refuses it with a
                // ValueError.
                const std::string name = record.is_none() ? std::string() : record.cast<std::string>();
                if (!record.is_none() && name.empty())
                    throw std::invalid_argument("record must name a FASTA record: it is empty");
                // Checked before the file is opened, so an unusable model is reported without
                // reading anything.
                const int version = model_version(model);
                // Declared outside the block so that the sequence outlives the unlocked stretch.
                Sequence s;
                {
                    // Lets other Python threads run during the read. Nothing in this block may
                    // touch a Python object. The lock is taken again when the block ends, also
                    // when the read throws, so the translator can build its exception.
                    py::gil_scoped_release unlocked;
                    s = read_sequence_record(file, name, module_tool);
                }
                // Stays outside the unlocked block because `param` is still a Python object.
                return make_duplex(std::move(s), version, param, file);
            },
            py::arg("path"), py::arg("model"), py::arg("record") = py::none(), py::arg("param") = py::none(),
            R"(The duplex of the sequence in the file `path`, read as the companion tools read it.

A plain file holds the bases (every other byte skipped, with a warning
on standard error for letters that are no base); a FASTA file has its
header ('>') and comment (';') lines skipped, and one of several records
is chosen by `record`, the first word of its header.  `param` as for
Duplex().  Raises quenlix.Error (status 1) for a file that cannot be
read, holds no bases, or several records without `record`.)")
        .def_property_readonly(
            "sequence", [](const Duplex& d) { return d.built().sequence.base; },
            "The first strand, 5' to 3', upper-case A, C, G and T.")
        .def_property_readonly(
            "model", [](const Duplex& d) { return d.model->run.settings.model_version; },
            "The model version, 2007 or 2009.")
        .def_property_readonly(
            "n_base_pairs", [](const Duplex& d) { return d.built().nbp; }, "The number of base pairs N.")
        .def_property_readonly(
            "n_sites", [](const Duplex& d) { return d.built().nsite; }, "The number of sites, 6 N - 2.")
        .def_property_readonly(
            "positions", [](const Duplex& d) { return built_positions(d); },
            "The sites' positions (n x 3, float64, Angstrom): the built duplex, centred, its axis along z,\n"
            "each coordinate rounded to 0.001 Angstrom as the set-up takes it (the energy of the built\n"
            "duplex is evaluated there). A new array on each access.")
        .def_property_readonly(
            "names",
            [](const Duplex& d) {
                // The callback returns a pointer into the model's own site, which `d` keeps alive
                // during the call; `text_array` copies the characters. Width 1 gives dtype `<U1`,
                // and a longer name would be cut to its first character.
                return text_array(d.built().site.size(), 1, [&](std::size_t i) { return d.built().site[i].name; });
            },
            "The site names (str): P, S, or the base letter A, C, G, T.")
        .def_property_readonly(
            "residue_names",
            [](const Duplex& d) {
                // Three characters fill a `<U3` element completely, with no terminator: site 2's
                // text occupies characters 6 to 8 of the buffer.
                return text_array(d.built().site.size(), 3, [&](std::size_t i) { return d.built().site[i].resname; });
            },
            "The residue names (str) of the sites: ADE, CYT, GUA or THY.")
        .def_property_readonly(
            "residue_ids",
            [](const Duplex& d) {
                // The model counts residues from 0 and the files from 1, so a stored 0 is given as
                // 1.
                return site_column<long long>(d.built(),
                                              [](const BuiltModel& b, std::size_t i) { return b.site[i].resid + 1; });
            },
            "The residue numbers of the sites as the PSF and PDB files give them: 1 to N on the first\n"
            "strand, N + 1 to 2 N on the second.")
        .def_property_readonly(
            "strands",
            [](const Duplex& d) {
                // Relies on the first strand's sites all standing before the second's. With
                // `nsite_strand` at 29, sites 0 to 28 give 0 and site 29 onwards gives 1. The
                // index is cast because the count is signed.
                return site_column<long long>(
                    d.built(), [](const BuiltModel& b, std::size_t i) { return int(i) < b.nsite_strand ? 0 : 1; });
            },
            "The strand of each site: 0 for the first (segment DNA1, chain A), 1 for the second (DNA2, B).")
        .def_property_readonly(
            "types",
            [](const Duplex& d) {
                return site_column<long long>(d.built(),
                                              [](const BuiltModel& b, std::size_t i) { return b.site[i].type; });
            },
            "The site type numbers of the PSF: 1 P, 2 S, 3 A, 4 G, 5 T, 6 C.")
        .def_property_readonly(
            "charges",
            [](const Duplex& d) {
                // The values are copied into a new array on each access, so writing to it leaves
                // the model's charges as they are.
                return site_column<double>(d.built(),
                                           [](const BuiltModel& b, std::size_t i) { return b.site[i].charge; });
            },
            "The site charges (e): -1 for a phosphate, 0 otherwise.")
        .def_property_readonly(
            "masses",
            [](const Duplex& d) {
                return site_column<double>(d.built(),
                                           [](const BuiltModel& b, std::size_t i) { return b.site[i].mass; });
            },
            "The site masses (amu), as the PSF gives them.")
        .def_property_readonly(
            "bonds", [](const Duplex& d) { return index_array(d.built().topo_bond, d.built().topo_nbond); },
            "The bonds (n x 2 site indices from 0, the first the lower).")
        .def_property_readonly(
            "angles", [](const Duplex& d) { return index_array(d.built().topo_bend, d.built().topo_nbend); },
            "The bends (n x 3 site indices from 0, the apex in the middle).")
        .def_property_readonly(
            "dihedrals", [](const Duplex& d) { return index_array(d.built().topo_tors, d.built().topo_ntors); },
            "The torsions (n x 4 site indices from 0, in chain order).")
        .def("energy", &energy, py::arg("temperature"), py::arg("salt"), py::arg("positions") = py::none(),
             R"(The energy terms at one condition, kJ/mol, as a dict.

temperature -- K.
salt        -- the Na+ concentration in mM (mmol/L).
positions   -- the sites' positions (n x 3, float64, Angstrom, in site
               order); the built duplex's when None.

The keys are the nine terms of quenlix-sweep's rows: e_bond, e_bend,
e_torsion, e_stacking, e_base_pairing, e_excluded_volume,
e_electrostatic, e_solvent and e_total, each the number quenlix-sweep
gives on the same coordinates and condition, to the last bit.  A
temperature or salt that looks given in another unit is warned about
(UserWarning); a condition without physical constants raises
quenlix.Error (status 1).)")
        .def("energies", &energies, py::arg("frames"), py::arg("temperatures"), py::arg("salts"),
             R"(The energy terms of every frame under every condition, as quenlix-sweep's table.

frames       -- an (F, n, 3) float64 array, the sites of each frame
                in site order, Angstrom.
temperatures -- a number or a list of them, K.
salts        -- a number or a list of them, Na+ in mM.

Returns a dict of numpy arrays, one entry per row: frame after frame
(numbered from 1), and for each the conditions, temperatures outer and
salts inner.  The columns are those of quenlix-sweep --coordinates:
frame, temperature, salt_mM, salt_molar, kT, dielectric, debye_length,
then the nine terms (kJ/mol) as energy() gives them, then the frame's
paired_fraction, paired_count and strand_separation (Angstrom) as
order_parameters() gives them (pair factor 1.2, no box).  Frames are
evaluated side by side on the toolkit's threads (QUENLIX_THREADS bounds
them) while other Python threads run; the numbers are those of one
thread.)")
        .def("order_parameters", &order_parameters_of, py::arg("frames"), py::arg("pair_factor") = default_pair_factor,
             py::arg("box") = py::none(),
             R"(How many native base pairs each frame keeps, and how far apart its strands are.

frames      -- an (F, n, 3) float64 array, as for energies().
pair_factor -- a base pair is formed while its two bases are within
               pair_factor times their distance in the built duplex.
box         -- None, or the sides of an orthogonal periodic box
               (Angstrom): (3,) for every frame or (F, 3), a side of 0
               for an axis that is not periodic.

Returns a dict of arrays of F values: paired_fraction (paired_count /
N), paired_count, and strand_separation (Angstrom, between the strands'
centres of mass, by the minimum image in a box, each strand made whole
first).)")
        .def("write", &write_files, py::arg("kind"), py::arg("base"), py::arg("temperature") = py::none(),
             py::arg("salt") = py::none(), py::arg("site_types") = false,
             R"(Writes the duplex's files through the tools' own writers; returns the paths written.

kind -- 'structure': quenlix's four files, BASE.crd, BASE.psf, BASE.pdb
        and BASE.allatom.pdb;
        'export': quenlix-export's, BASE.std.pdb, BASE.cif, BASE.std.psf,
        BASE.std.crd, BASE.allatom.std.pdb and BASE.allatom.cif (a PDB
        file is left out when the model does not fit the format);
        'lammps': quenlix-lammps's, BASE.lammps.data, BASE.lammps.pairs
        and BASE.lammps.in, set up at `temperature` (K) and `salt` (mM);
        with site_types=True those of quenlix-lammps --site-types, one
        atom type per site and no BASE.lammps.pairs, which a periodic box
        (-var box L) needs.
base -- the path the files' names start with.

A file that cannot be written is named on standard error by its writer
and raises quenlix.Error with the tool's status once the others are
written.)")
        .def("__repr__", &repr);
    // Gives the module its real name back. This has to follow the last definition on the class,
    // whose name and signatures are formed while the module is called quenlix.
    m.attr("__name__") = "quenlix._quenlix";
}
