// allatom_model: the all-atom duplex as the library's writer places it, read
// back from a scratch copy of its file and renamed to standard names.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "export/export.h"
#include "files/allatom_templates.h"
#include "files/files.h"
#include "run/fail.h"
#include "run/run_state.h"

namespace quenlix {

namespace {

namespace fs = std::filesystem;

// A fresh directory of our own under the system's temporary directory.
fs::path make_scratch_dir()
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::ostringstream name;
        name << "quenlix-export-" << std::hex << random() << random();
        fs::path dir = base / name.str();
        if (fs::create_directory(dir, ec))
            return dir;
    }
    fail(exit_write_failed, "Could not create a scratch directory in %s\n", base.string().c_str());
}

// The letters of the strand that is written second: nucleotide m pairs with
// first-strand nucleotide n + 1 - m.
std::string second_strand(const std::string& first)
{
    std::string second(first.size(), 'N');
    for (std::size_t m = 0; m < first.size(); ++m)
        second[m] = residue_kind(first[first.size() - 1 - m])->complement;
    return second;
}

// Into a zero-filled field, which keeps its terminator.
void copy_name(char* to, std::size_t size, const char* from) { std::string_view(from).copy(to, size - 1); }

} // namespace

ExportModel allatom_model(const RunState& run)
{
    // The library's writer is the one place that places the atoms; it writes
    // into a scratch directory, and only its numbers are taken from there.
    fs::path scratch = make_scratch_dir();
    RunState placed;
    placed.settings.filename = (scratch / "duplex").string();
    placed.built.sequence = run.built.sequence;
    placed.built.nbp = run.built.nbp;
    write_allatom_pdb(placed);
    std::vector<AllatomRecord> records;
    int bad_line = 0;
    bool opened = false;
    bool read = false;
    {
        std::ifstream in(placed.settings.filename + ".allatom.pdb");
        opened = in.is_open();
        read = opened && read_allatom_records(in, records, bad_line);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (!opened)
        fail(exit_write_failed, "The all-atom model could not be placed in %s\n", scratch.string().c_str());
    if (!read)
        fail(exit_write_failed, "The all-atom model could not be read back (line %d)\n", bad_line);

    const std::string strands[2] = {run.built.sequence.base, second_strand(run.built.sequence.base)};
    const int n = run.built.nbp;
    ExportModel model;
    model.name = "ALLATOM_DUPLEX";
    model.title = "DNA DUPLEX, " + std::to_string(n) + " BASE PAIRS, ALL ATOMS";
    model.polymer_type = "polydeoxyribonucleotide";
    allocate_table(model.atom, records.size(), "export atoms");

    // Walk the templates in the writer's order; the file must hold exactly
    // these atoms.
    std::size_t next = 0;
    for (int s = 0; s < 2; ++s) {
        ModelChain chain;
        chain.id = s == 0 ? 'A' : 'B';
        chain.segid = s == 0 ? "DNA1" : "DNA2";
        chain.sequence = strands[s];
        chain.first_atom = int(next);
        for (int k = 1; k <= n; ++k) {
            const ResidueKind& kind = *residue_kind(strands[s][std::size_t(k - 1)]);
            for (TemplateGroup group : {head_group(k == 1), kind.base, tail_group(k == n)}) {
                for (const TemplateAtom& t : group) {
                    if (next >= records.size() || std::strcmp(records[next].name, t.name) != 0 ||
                        std::strcmp(records[next].resname, kind.name) != 0 || records[next].resid != k)
                        fail(exit_write_failed, "The all-atom model could not be read back (atom %zu)\n",
                             next + 1);
                    const AllatomRecord& r = records[next];
                    ModelAtom& atom = model.atom[next];
                    copy_name(atom.name, sizeof atom.name, standard_atom_name(t.name));
                    copy_name(atom.resname, sizeof atom.resname, standard_residue_name(kind.name));
                    // Every template name starts with its element letter.
                    atom.element[0] = t.name[0];
                    atom.chain = s;
                    atom.resid = r.resid;
                    atom.x = r.x;
                    atom.y = r.y;
                    atom.z = r.z;
                    ++next;
                }
            }
        }
        chain.natom = int(next) - chain.first_atom;
        model.chain.push_back(chain);
    }
    if (next != records.size())
        fail(exit_write_failed, "The all-atom model could not be read back (atom %zu)\n", next + 1);
    return model;
}

} // namespace quenlix
