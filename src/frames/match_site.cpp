// match_site and its companions: an atom record placed at the site of the
// duplex its strand, residue number and site name give, whatever order the
// file lists them in, and checked against the sequence.
#include <string>
#include <string_view>

#include "core/fail.h"
#include "frames/frame_text.h"

namespace quenlix {

namespace {

// The residue names that stand for each base in the files of quenlix, the
// export and the common writers (CHARMM, PDB, AMBER's 5' and 3' ends).
struct BaseNames {
    char base;
    const char* names[5];
};

const BaseNames base_names[] = {
    {'A', {"ADE", "DA", "A", "DA5", "DA3"}},
    {'C', {"CYT", "DC", "C", "DC5", "DC3"}},
    {'G', {"GUA", "DG", "G", "DG5", "DG3"}},
    {'T', {"THY", "DT", "T", "DT5", "DT3"}},
};

bool is_base(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T'; }

// The base a residue name of base_names stands for, 0 for a residue that is
// no nucleotide; by the names' shapes, as it is asked for every atom.
char base_of(std::string_view name)
{
    switch (name.size()) {
    case 1: // A
        return is_base(name[0]) ? name[0] : 0;
    case 2: // DA
        return name[0] == 'D' && is_base(name[1]) ? name[1] : 0;
    case 3: // ADE, DA5, DA3
        if (name[0] == 'D' && is_base(name[1]) && (name[2] == '5' || name[2] == '3'))
            return name[1];
        for (const BaseNames& b : base_names)
            if (name == std::string_view(b.names[0], 3))
                return b.base;
        return 0;
    default:
        return 0;
    }
}

const char* quenlix_name(char base)
{
    for (const BaseNames& b : base_names)
        if (b.base == base)
            return b.names[0];
    return "?";
}

// 1 or 2 for the strand a segment (DNA1, DNA2) or else a chain (A, B)
// names, 0 when neither does.
int strand_named(const AtomLabel& label, bool& by_segment)
{
    by_segment = true;
    if (label.segment == "DNA1")
        return 1;
    if (label.segment == "DNA2")
        return 2;
    by_segment = false;
    if (label.chain == "A")
        return 1;
    if (label.chain == "B")
        return 2;
    return 0;
}

const char* const strand_text[3] = {"", "the first strand (chain A, segment DNA1)",
                                     "the second strand (chain B, segment DNA2)"};

void pass_over(FrameReader& reader, long line, const AtomLabel& label)
{
    if (reader.strict)
        frame_fault(reader, line,
                    "atom " + shown(label.name) + " of residue " + shown(label.residue_name) + " " +
                        std::string(label.residue) + " is no site of the duplex (refused by --strict)");
    PassedOver& p = reader.passed_over;
    ++p.atoms;
    // The names are few (ions, water); a file of many kinds shows the first.
    if (p.residue_names.size() < 16) {
        for (const std::string& name : p.residue_names)
            if (name == label.residue_name)
                return;
        p.residue_names.emplace_back(label.residue_name);
    }
}

std::string site_text(const FrameReader& reader, int site)
{
    const SiteName& s = reader.duplex->site[std::size_t(site)];
    return std::string("site ") + s.site + " of residue " + std::to_string(s.residue);
}

} // namespace

int match_site(FrameReader& reader, long line, const AtomLabel& label)
{
    const char base = base_of(label.residue_name);
    if (base == 0) {
        pass_over(reader, line, label);
        return -1;
    }
    // Digits, or a minus sign and digits; past 18 digits no residue is meant.
    long long residue = 0;
    const std::string_view digits = label.residue.substr(!label.residue.empty() && label.residue[0] == '-');
    if (digits.empty() || digits.size() > 18)
        frame_fault(reader, line, "expected a residue number, found " + shown(label.residue));
    for (char c : digits) {
        if (c < '0' || c > '9')
            frame_fault(reader, line, "expected a residue number, found " + shown(label.residue));
        residue = 10 * residue + (c - '0');
    }
    if (digits.size() != label.residue.size())
        residue = -residue;
    const long long nresidue = 2LL * reader.nbp;
    if (residue < 1 || residue > nresidue)
        frame_fault(reader, line,
                    "expected a residue of the duplex, 1 to " + std::to_string(nresidue) + ", found " +
                        shown(label.residue));
    const int strand = residue <= reader.nbp ? 1 : 2;
    bool by_segment = false;
    const int named = strand_named(label, by_segment);
    if (named != 0 && named != strand)
        frame_fault(reader, line,
                    "expected residue " + std::to_string(residue) + " on " + strand_text[strand] + ", found " +
                        (by_segment ? "segment " + shown(label.segment) : "chain " + shown(label.chain)));
    const std::array<int, 3>& sites = reader.site_of[std::size_t(residue - 1)];
    const char expected = reader.duplex->site[std::size_t(sites[1])].base;
    if (base != expected)
        frame_fault(reader, line,
                    "expected residue " + std::to_string(residue) + " to be " + quenlix_name(expected) +
                        " (the sequence's " + expected + "), found " + shown(label.residue_name));
    const std::string_view name = label.name;
    const int slot = name == "P" ? 0 : name == "S" ? 1 : name.size() == 1 && name[0] == base ? 2 : -1;
    if (slot < 0 || sites[std::size_t(slot)] < 0)
        frame_fault(reader, line,
                    std::string("expected site ") + (sites[0] < 0 ? "" : "P, ") + "S or " + base + " of residue " +
                        std::to_string(residue) + (sites[0] < 0 ? " (a strand's 5' end has no P)" : "") +
                        ", found " + shown(name));
    return sites[std::size_t(slot)];
}

void begin_matched_frame(FrameReader& reader, Frame& frame)
{
    allocate_table(frame.site, std::size_t(reader.nsite), "the sites of a frame");
    allocate_table(reader.line_of_id, std::size_t(reader.nsite), "the sites of a frame");
}

void place_site(FrameReader& reader, Frame& frame, long line, int site, const Vec3& r)
{
    long& seen = reader.line_of_id[std::size_t(site)];
    if (seen != 0)
        frame_fault(reader, line, site_text(reader, site) + " appears twice, first on line " + std::to_string(seen));
    seen = line;
    frame.site[std::size_t(site)] = r;
}

void finish_matched_frame(const FrameReader& reader, long line, long long found)
{
    if (found == reader.nsite)
        return;
    std::string what = site_count_problem(reader, std::to_string(found));
    for (std::size_t s = 0; s < reader.line_of_id.size(); ++s) {
        if (reader.line_of_id[s] == 0) {
            what += "; " + site_text(reader, int(s)) + " is missing";
            break;
        }
    }
    frame_fault(reader, line, what);
}

} // namespace quenlix
