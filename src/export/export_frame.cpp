// export_frame: the one frame both exported models are written in, so that
// they overlay and keep their coordinates where the PDB columns hold them.
#include <cmath>
#include <cstdio>

#include "export/export.h"

namespace quenlix {

namespace {

constexpr double rise = 3.38;                // Å between base pairs, as the builders have it
constexpr double twist = 0.6283185307179586; // rad, pi/5; ten base pairs make a full turn

// The all-atom helix against the coarse-grain one: the turn about the axis
// and the shift along it that put the phosphate and sugar sites on the
// phosphorus atoms and the sugar rings' centres (a least-squares fit over both
// strands of the library's templates, where the sites lie 0.37 Å from the
// phosphorus atoms and 0.64 Å from the ring centres whatever the length; the
// export's regularised templates give 0.49 and 0.65 Å, and the same fit).
constexpr double allatom_turn = 0.5858; // rad, besides the nbp twists of the all-atom walk
constexpr double allatom_shift = 0.46;  // Å, along the axis

} // namespace

std::string export_frame_text()
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "FRAME: HELIX AXIS ALONG Z THROUGH X=Y=0; CHAIN A RUNS 5' TO 3' TOWARDS +Z; BASE PAIR I "
                  "(THAT OF CHAIN A RESIDUE I) LIES IN THE PLANE Z=%g+3.38*(I-1) A. THE COARSE-GRAIN AND THE "
                  "ALL-ATOM FILES OF QUENLIX-EXPORT SHARE THIS FRAME.",
                  export_frame_floor);
    return text;
}

// The builder's frame turned half a turn about its x axis, so that the first
// strand runs upwards, and raised so that its 5' base pair lies at the floor.
void move_to_export_frame(BuiltModel& built)
{
    if (built.nbp < 1 || built.site.empty())
        return;
    const std::array<double, 3> origin = helix_origin(load_site_geometry(), built);
    const double top = (built.nbp - 1) * rise + export_frame_floor;
    for (BuiltSite& site : built.site) {
        const double x = site.x - origin[0];
        const double y = site.y - origin[1];
        const double z = site.z - origin[2];
        site.x = x;
        site.y = -y;
        site.z = top - z;
    }
}

// The all-atom walk runs the first strand from +x to -x about the x axis,
// centred on x = 0, and turns nucleotide k by k twists: its axis becomes z,
// its (y, z) plane turned onto the coarse-grain sites becomes (x, y).
AllatomFrame allatom_export_frame(int nbp)
{
    const double turn = (nbp % 10) * twist + allatom_turn;
    AllatomFrame frame;
    frame.cos_turn = std::cos(turn);
    frame.sin_turn = std::sin(turn);
    frame.z_at_origin = rise * (nbp - 1) * 0.5 - allatom_shift + export_frame_floor;
    return frame;
}

std::vector<std::string> wrap_words(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace quenlix
