// Fuzz target: the sequence reader on a file holding the input, then the
// duplex and its bonded lists built from what it read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "builder/builder.h"
#include "fuzz_support.h"
#include "core/exit_status.h"
#include "core/fail.h"

using namespace quenlix;

namespace {

// The bases the reader must find: a, c, g, t in either case, upper-cased, in
// file order; every other byte is skipped.
std::string expected_bases(const std::uint8_t* data, std::size_t size)
{
    std::string bases;
    for (std::size_t i = 0; i < size; ++i) {
        switch (data[i]) {
        case 'a': case 'A': bases += 'A'; break;
        case 'c': case 'C': bases += 'C'; break;
        case 'g': case 'G': bases += 'G'; break;
        case 't': case 'T': bases += 'T'; break;
        default: break;
        }
    }
    return bases;
}

// Compares member by member, not as raw bytes, so padding between the members cannot matter. Of
// name and resname the first character alone is looked at, which is enough to tell that the string
// is empty.
bool all_zero(const BuiltSite& s)
{
    return s.x == 0 && s.y == 0 && s.z == 0 && s.mass == 0 && s.charge == 0 && s.name[0] == 0 &&
           s.resname[0] == 0 && s.resid == 0 && s.type == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::scratch_file();
    fuzz::put_input(path, data, size);
    // The input is filtered here independently of the reader; for the bytes "aN\nG" this gives
    // "AG", and the file just written must read back as the same string.
    const std::string bases = expected_bases(data, size);

    Sequence sequence;
    try {
        sequence = read_sequence(path);
    } catch (const Failure& e) {
        // A refusal is right in one case alone: the input holds no base and the status is
        // exit_no_memory. Another status, or a refusal although a base is there, is a finding.
        if (e.status != exit_no_memory || !bases.empty())
            fuzz::finding("the sequence reader refused a file that holds bases");
        return 0;
    }
    if (bases.empty())
        fuzz::finding("the sequence reader accepted a file without bases");
    if (sequence.base != bases)
        fuzz::finding("the sequence text is not the file's base letters");
    // The sequence is moved into the model, so from here on the comparison is with `bases`, which
    // still holds the expected letters.
    BuiltModel b = unplaced_duplex(std::move(sequence));
    if (b.sequence.base != bases || b.nbp != int(bases.size()))
        fuzz::finding("the duplex does not hold the sequence it was made from");
    // Four base pairs, for example, must give 6 * 4 - 2 = 22 sites in all and 3 * 4 - 1 = 11 in a
    // strand.
    if (b.nsite != 6 * b.nbp - 2 || b.nsite_strand != 3 * b.nbp - 1 || b.site.size() != std::size_t(b.nsite))
        fuzz::finding("the site counts do not follow from the base count");
    for (const BuiltSite& s : b.site)
        if (!all_zero(s))
            fuzz::finding("a site record is not zero before the duplex is built");

    // Placing comes after the zero check because it fills in the records that the check expects to
    // be empty.
    place_duplex(load_site_geometry(), b);
    for (const BuiltSite& s : b.site)
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) || s.type < 1 || s.type > 6)
            fuzz::finding("a built site has no finite position or no site type");
    try {
        build_topology(b);
    } catch (const Failure& e) {
        // One base pair (4 sites) is the one length for which the topology must fail, and with the
        // bond-count status; the check after the try block covers the opposite case, where it
        // passes.
        if (e.status != exit_bond_count || b.nbp != 1)
            fuzz::finding("the bonded lists were refused for a duplex of more than one base pair");
        return 0;
    }
    if (b.nbp == 1)
        fuzz::finding("the bonded lists of one base pair passed the bond-count check");
    // The counts are held against the list sizes first, since the loops below index the lists up
    // to these counts.
    if (b.topo_nbond < 0 || std::size_t(b.topo_nbond) > b.topo_bond.size() || b.topo_nbend < 0 ||
        std::size_t(b.topo_nbend) > b.topo_bend.size() || b.topo_ntors < 0 ||
        std::size_t(b.topo_ntors) > b.topo_tors.size())
        fuzz::finding("a bonded count exceeds its list");
    // Generic so that bonds, bends and torsions share one check; site indices count from 0, so 22
    // sites allow 0 to 21.
    auto inside = [&](const auto& term) {
        for (int i : term)
            if (i < 0 || i >= b.nsite)
                fuzz::finding("a bonded term names a site outside the duplex");
    };
    for (int n = 0; n < b.topo_nbond; ++n)
        inside(b.topo_bond[std::size_t(n)]);
    for (int n = 0; n < b.topo_nbend; ++n)
        inside(b.topo_bend[std::size_t(n)]);
    for (int n = 0; n < b.topo_ntors; ++n)
        inside(b.topo_tors[std::size_t(n)]);
    return 0;
}
