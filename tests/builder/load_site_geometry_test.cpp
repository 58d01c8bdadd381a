// The site geometry table: cylindrical and Cartesian forms agree, and the
// kinds are told apart by their type numbers.
#include <cmath>

#include "builder/builder.h"
#include "test_support.h"

namespace quenlix::test {
namespace {

TEST(SiteGeometry, CylindricalFormMatchesFramePosition)
{
    for (const SiteGeometry& g : load_site_geometry()) {
        SCOPED_TRACE(g.type);
        EXPECT_NEAR(std::sqrt(g.x0 * g.x0 + g.y0 * g.y0), g.r, 1e-12);
        EXPECT_NEAR(g.r * std::cos(g.phi), g.x0, 2e-6);
        EXPECT_NEAR(g.r * std::sin(g.phi), g.y0, 2e-6);
    }
}

TEST(SiteGeometry, KindsCarryTheirTypeChargeAndMass)
{
    struct Row {
        SiteKind kind;
        int type;
        double charge; // e
        double mass;   // amu
    };
    const Row rows[] = {
        {kind_P, 1, -1.0, 94.9696},  {kind_S, 2, 0.0, 83.1104},  {kind_A, 3, 0.0, 134.122},
        {kind_G, 4, 0.0, 150.1214},  {kind_T, 5, 0.0, 125.1078}, {kind_C, 6, 0.0, 110.0964},
    };
    const SiteGeometryTable table = load_site_geometry();
    for (const Row& row : rows) {
        const SiteGeometry& g = table[row.kind];
        SCOPED_TRACE(row.type);
        EXPECT_EQ(g.type, row.type);
        EXPECT_EQ(g.charge, row.charge);
        EXPECT_EQ(g.mass, row.mass);
    }
}

} // namespace
} // namespace quenlix::test
