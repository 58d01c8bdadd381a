// load_site_geometry: where each kind of coarse-grain site sits in the frame of
// its base pair, with its mass, charge and type number.
#include "builder/builder.h"

namespace quenlix {

// The first strand's site of a pair lies at azimuth phi and height z0 in the
// base-pair frame; its partner on the second strand at -phi and -z0.
SiteGeometryTable load_site_geometry()
{
    SiteGeometryTable g;
    //            x0 (Å) y0 (Å) z0 (Å)  r (Å)              phi (rad)           mass (amu) charge type
    g[kind_P] = {-0.628, 8.896, 2.186,  8.918138819282866, 1.6412727219904277,  94.9696, -1.0, 1};
    g[kind_S] = { 2.365, 6.568,  1.28, 6.9808200807641505, 1.2251705203517116,  83.1104,  0.0, 2};
    g[kind_A] = { 0.575, 0.516, 0.051, 0.7725807401171738, 0.7313714964019639,  134.122,  0.0, 3};
    g[kind_G] = { 0.628,  0.54, 0.053, 0.8282415106718571, 0.7101971619167686, 150.1214,  0.0, 4};
    g[kind_T] = { 0.159, 2.344, 0.191,  2.349386515667441, 1.5030670798420047, 125.1078,  0.0, 5};
    g[kind_C] = { 0.199, 2.287, 0.187, 2.2956415225378723, 1.4840011030932185, 110.0964,  0.0, 6};
    return g;
}

} // namespace quenlix
