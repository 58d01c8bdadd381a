// frame_duplex: the names and types each site of the built duplex has in
// the coordinate files, for matching a frame's atoms to the sites.
#include "builder/builder.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// The data file of quenlix-lammps gives the second strand's sugars a type of
// their own after quenlix's six, so that a dump of its runs tells the
// strands apart.
constexpr int sugar_type = 2;
constexpr int second_strand_sugar_dump_type = 7;

} // namespace

FrameDuplex frame_duplex(const BuiltModel& built)
{
    FrameDuplex duplex;
    duplex.nbp = built.nbp;
    duplex.site.reserve(built.site.size());
    for (std::size_t s = 0; s < built.site.size(); ++s) {
        const BuiltSite& b = built.site[s];
        SiteName n;
        n.residue = b.resid + 1;
        n.site = b.name[0];
        n.base = b.resname[0]; // ADE, CYT, GUA, THY
        n.type = b.type;
        n.dump_type = b.type == sugar_type && int(s) >= built.nsite_strand ? second_strand_sugar_dump_type : b.type;
        duplex.site.push_back(n);
    }
    return duplex;
}

} // namespace quenlix
