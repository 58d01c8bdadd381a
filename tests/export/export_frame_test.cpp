// The export frame: the coarse-grain model moved into it from the builder's
// centred frame, the all-atom model overlaying it at every length, and the
// frame's words wrapped for the header records.
#include <cmath>
#include <string>
#include <vector>

#include "builder/builder.h"
#include "export/export.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

// No bonded lists: a duplex of one base pair has none.
BuiltModel built_duplex(const std::string& sequence)
{
    Sequence s;
    s.base = sequence;
    return build_duplex(s, load_site_geometry());
}

std::string sequence_of(int nbp)
{
    std::string s;
    for (int i = 0; i < nbp; ++i)
        s += "GATCCAGT"[(i * 5 + i / 3) % 8];
    return s;
}

// Chain A's sites of residue i lie at the heights of the builder's pair
// frame counted from the floor, their distances from the z axis those of the
// site geometry; the second strand pairs in the same planes.
TEST(ExportFrame, CoarseGrainSitesOnTheAxisFromTheFloorUp)
{
    for (int nbp : {1, 2, 7, 30, 61}) {
        SCOPED_TRACE(nbp);
        BuiltModel b = built_duplex(sequence_of(nbp));
        move_to_export_frame(b);
        const SiteGeometryTable geometry = load_site_geometry();
        for (const BuiltSite& site : b.site) {
            const bool first_strand = site.resid < nbp;
            // Chain A's residue i, or the chain B residue paired with it.
            const int i = first_strand ? site.resid + 1 : 2 * nbp - site.resid;
            const SiteGeometry& g = geometry[std::size_t(
                site.type == 1 ? kind_P : site.type == 2 ? kind_S : site.type == 3 ? kind_A :
                site.type == 4 ? kind_G : site.type == 5 ? kind_T : kind_C)];
            const double plane = export_frame_floor + 3.38 * (i - 1);
            // The builder's first strand stands z0 above its pair; the frame turns it over.
            EXPECT_NEAR(site.z, first_strand ? plane - g.z0 : plane + g.z0, 1e-9) << site.name << " " << site.resid;
            EXPECT_NEAR(std::hypot(site.x, site.y), g.r, 1e-9) << site.name << " " << site.resid;
            EXPECT_GT(site.z, 0);
        }
    }
}

// At every length (the helix repeats after ten base pairs) each phosphate
// site sits by its residue's phosphorus atom and each sugar site by the
// centre of its residue's sugar ring.
TEST(ExportFrame, AllatomModelOverlaysTheCoarseGrainModel)
{
    for (int nbp = 1; nbp <= 23; ++nbp) {
        SCOPED_TRACE(nbp);
        BuiltModel built = built_duplex(sequence_of(nbp));
        move_to_export_frame(built);
        const ExportModel cg = coarse_grain_model(built);
        const ExportModel aa = allatom_model(built);
        int phosphates = 0, sugars = 0;
        for (const ModelAtom& site : cg.atom) {
            const bool sugar = std::string(site.name) == "S";
            if (!sugar && std::string(site.name) != "P")
                continue;
            // The all-atom chains count each strand from 1.
            const int resid = site.chain == 0 ? site.resid : site.resid - nbp;
            double cx = 0, cy = 0, cz = 0;
            int atoms = 0;
            for (const ModelAtom& a : aa.atom) {
                const std::string name = a.name;
                const bool wanted = sugar ? (name == "C1'" || name == "C2'" || name == "C3'" || name == "C4'" ||
                                             name == "O4'")
                                          : name == "P";
                if (a.chain != site.chain || a.resid != resid || !wanted)
                    continue;
                cx += a.x, cy += a.y, cz += a.z, ++atoms;
            }
            ASSERT_EQ(atoms, sugar ? 5 : 1) << site.name << " " << site.resid;
            const double d = std::hypot(cx / atoms - site.x, cy / atoms - site.y, cz / atoms - site.z);
            // 0.49 and 0.65 Å with the export's regularised templates (0.37
            // and 0.64 Å with the library's, onto which the frame was fitted).
            if (sugar) {
                EXPECT_LT(d, 0.66) << site.resid;
                ++sugars;
            } else {
                EXPECT_LT(d, 0.5) << site.resid;
                ++phosphates;
            }
        }
        EXPECT_EQ(phosphates, 2 * (nbp - 1));
        EXPECT_EQ(sugars, 2 * nbp);
        for (const ModelAtom& a : aa.atom)
            EXPECT_GT(a.z, 0) << a.name << " " << a.resid;
    }
}

TEST(ExportFrame, WordsWrappedAtBlanks)
{
    struct Case {
        std::string text;
        std::size_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"ONE TWO THREE", 7, {"ONE TWO", "THREE"}},
        {"ONE TWO THREE", 6, {"ONE", "TWO", "THREE"}},
        {"  SPACED   OUT  ", 20, {"SPACED OUT"}},
        {"A LONGERTHANWIDTH B", 4, {"A", "LONGERTHANWIDTH", "B"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap_words(c.text, c.width), c.lines) << c.text;
    for (const std::string& line : wrap_words(export_frame_text(), 68))
        EXPECT_LE(line.size(), 68u) << line;
}

} // namespace
} // namespace quenlix::test
