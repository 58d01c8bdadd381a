// write_mmcif: a model as an mmCIF file, which has no column limits: chains,
// entities, polymer sequences and atoms with residue numbers of any size.
#include <cstring>
#include <vector>

#include "export/export.h"
#include "files/number_format.h"
#include "files/text_output.h"

namespace quenlix {

namespace {

// A name with a prime is quoted, as CIF would otherwise read a token that
// holds a quote ambiguously in some parsers.
void append_name(std::string& out, const char* name)
{
    bool quote = std::strchr(name, '\'') != nullptr;
    if (quote)
        out.push_back('"');
    out.append(name);
    if (quote)
        out.push_back('"');
}

void put_header(TextSink& out, const ExportModel& model)
{
    put(out, "data_%s\n#\n_entry.id %s\n#\n", model.name.c_str(), model.name.c_str());
    put(out, "_struct.entry_id %s\n_struct.title '%s'\n#\n", model.name.c_str(), model.title.c_str());
    // The frame as a remark of the entry, in a text field (it holds a prime).
    if (!model.frame.empty()) {
        put(out, "_database_PDB_remark.id 99\n_database_PDB_remark.text\n");
        const char* lead = ";";
        for (const std::string& line : wrap_words(model.frame, 78)) {
            put(out, "%s%s\n", lead, line.c_str());
            lead = "";
        }
        put(out, ";\n#\n");
    }

    // One polymer entity per strand.
    put(out, "loop_\n_entity.id\n_entity.type\n_entity.pdbx_description\n");
    for (std::size_t e = 0; e < model.chain.size(); ++e)
        put(out, "%zu polymer 'DNA strand %c'\n", e + 1, model.chain[e].id);
    put(out, "#\nloop_\n_entity_poly.entity_id\n_entity_poly.type\n_entity_poly.nstd_linkage\n"
             "_entity_poly.pdbx_strand_id\n");
    for (std::size_t e = 0; e < model.chain.size(); ++e)
        put(out, "%zu %s no %c\n", e + 1, model.polymer_type.c_str(), model.chain[e].id);
    put(out, "#\nloop_\n_struct_asym.id\n_struct_asym.entity_id\n");
    for (std::size_t e = 0; e < model.chain.size(); ++e)
        put(out, "%c %zu\n", model.chain[e].id, e + 1);
}

// The residues of each strand in order, as the entity's sequence.
void put_sequences(TextSink& out, const ExportModel& model)
{
    put(out, "#\nloop_\n_entity_poly_seq.entity_id\n_entity_poly_seq.num\n_entity_poly_seq.mon_id\n"
             "_entity_poly_seq.hetero\n");
    for (std::size_t e = 0; e < model.chain.size(); ++e) {
        const ModelChain& chain = model.chain[e];
        int num = 0;
        for (int i = chain.first_atom; i < chain.first_atom + chain.natom; ++i) {
            const ModelAtom& atom = model.atom[std::size_t(i)];
            if (i == chain.first_atom || atom.resid != model.atom[std::size_t(i - 1)].resid) {
                ++num;
                out.buffer.append(std::to_string(e + 1)).append(" ");
                out.buffer.append(std::to_string(num)).append(" ");
                out.buffer.append(atom.resname).append(" n\n");
            }
        }
        flush_if_full(out);
    }
}

// One atom_site row: record, serial, element, name, alt id, residue name,
// chain, entity, sequence position in the entity, insertion code, x, y, z,
// occupancy, B, then the author's residue number, residue, chain and atom
// names (the numbers of the PDB file), and the model number.
void put_atoms(TextSink& out, const ExportModel& model)
{
    put(out, "#\nloop_\n");
    static const char* const columns[] = {
        "group_PDB",     "id",          "type_symbol",    "label_atom_id",     "label_alt_id",
        "label_comp_id", "label_asym_id", "label_entity_id", "label_seq_id",   "pdbx_PDB_ins_code",
        "Cartn_x",       "Cartn_y",     "Cartn_z",        "occupancy",         "B_iso_or_equiv",
        "auth_seq_id",   "auth_comp_id", "auth_asym_id",   "auth_atom_id",      "pdbx_PDB_model_num",
    };
    for (const char* column : columns)
        put(out, "_atom_site.%s\n", column);

    int serial = 0;
    for (std::size_t e = 0; e < model.chain.size(); ++e) {
        const ModelChain& chain = model.chain[e];
        int seq = 0;
        for (int i = chain.first_atom; i < chain.first_atom + chain.natom; ++i) {
            const ModelAtom& atom = model.atom[std::size_t(i)];
            if (i == chain.first_atom || atom.resid != model.atom[std::size_t(i - 1)].resid)
                ++seq;
            std::string& b = out.buffer;
            b.append("ATOM ");
            append_int(b, ++serial, 0);
            b.push_back(' ');
            b.append(atom.element);
            b.push_back(' ');
            append_name(b, atom.name);
            b.append(" . ");
            b.append(atom.resname);
            b.push_back(' ');
            b.push_back(chain.id);
            b.push_back(' ');
            append_int(b, long(e + 1), 0);
            b.push_back(' ');
            append_int(b, seq, 0);
            b.append(" ? ");
            append_fixed(b, atom.x, 0, 3);
            b.push_back(' ');
            append_fixed(b, atom.y, 0, 3);
            b.push_back(' ');
            append_fixed(b, atom.z, 0, 3);
            b.append(" 1.00 0.00 ");
            append_int(b, atom.resid, 0);
            b.push_back(' ');
            b.append(atom.resname);
            b.push_back(' ');
            b.push_back(chain.id);
            b.push_back(' ');
            append_name(b, atom.name);
            b.append(" 1\n");
            flush_if_full(out);
        }
    }
    put(out, "#\n");
}

// Position of each atom's residue in its entity, counted from 1 per chain.
std::vector<int> label_seq_ids(const ExportModel& model)
{
    std::vector<int> seq(model.atom.size(), 0);
    for (const ModelChain& chain : model.chain) {
        int num = 0;
        for (int i = chain.first_atom; i < chain.first_atom + chain.natom; ++i) {
            if (i == chain.first_atom || model.atom[std::size_t(i)].resid != model.atom[std::size_t(i - 1)].resid)
                ++num;
            seq[std::size_t(i)] = num;
        }
    }
    return seq;
}

// One partner of a _struct_conn row: chain, residue name, position in the
// entity, atom name (the label ids), then the author's chain and residue number.
void append_partner(std::string& b, const ExportModel& model, const std::vector<int>& seq, int index)
{
    const ModelAtom& atom = model.atom[std::size_t(index)];
    const char chain = model.chain[std::size_t(atom.chain)].id;
    b.push_back(chain);
    b.push_back(' ');
    b.append(atom.resname);
    b.push_back(' ');
    append_int(b, seq[std::size_t(index)], 0);
    b.push_back(' ');
    append_name(b, atom.name);
    b.push_back(' ');
    b.push_back(chain);
    b.push_back(' ');
    append_int(b, atom.resid, 0);
}

// Every bond as a covalent connection: mmCIF readers that build no bonds from
// residue templates (a coarse-grain model has none) take them from here.
void put_bonds(TextSink& out, const ExportModel& model)
{
    if (model.bond.empty())
        return;
    put(out, "loop_\n");
    static const char* const columns[] = {
        "id",
        "conn_type_id",
        "ptnr1_label_asym_id",
        "ptnr1_label_comp_id",
        "ptnr1_label_seq_id",
        "ptnr1_label_atom_id",
        "ptnr1_auth_asym_id",
        "ptnr1_auth_seq_id",
        "ptnr2_label_asym_id",
        "ptnr2_label_comp_id",
        "ptnr2_label_seq_id",
        "ptnr2_label_atom_id",
        "ptnr2_auth_asym_id",
        "ptnr2_auth_seq_id",
    };
    for (const char* column : columns)
        put(out, "_struct_conn.%s\n", column);
    const std::vector<int> seq = label_seq_ids(model);
    for (std::size_t k = 0; k < model.bond.size(); ++k) {
        std::string& b = out.buffer;
        b.append("covale");
        append_int(b, long(k + 1), 0);
        b.append(" covale ");
        append_partner(b, model, seq, model.bond[k][0]);
        b.push_back(' ');
        append_partner(b, model, seq, model.bond[k][1]);
        b.push_back('\n');
        flush_if_full(out);
    }
    put(out, "#\n");
}

} // namespace

void format_mmcif(const ExportModel& model, TextSink& out)
{
    put_header(out, model);
    put_sequences(out, model);
    put_atoms(out, model);
    put_bonds(out, model);
}

// A file that cannot be created or written is reported on standard error.
bool write_mmcif(const ExportModel& model, const std::string& path)
{
    TextFile out(path);
    if (out.is_open())
        format_mmcif(model, out.sink);
    return close_text_file(out);
}

} // namespace quenlix
