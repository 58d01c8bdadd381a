// analyse_campaign: the series of the complete runs, written as
// DIR/series.csv for any tool to read, then the melting analysis of them:
// melt.csv, tm.csv, their JSON and melt.png.
#include <cstdio>
#include <string>
#include <vector>

#include "files/number_format.h"
#include "melt/melt.h"
#include "melt/melt_analysis.h"
#include "melt/melt_campaign.h"

namespace quenlix {

void analyse_campaign(const MeltOptions& o, const MeltSystem& system, const std::vector<RunSeries>& series)
{
    // Columns: salt (mM), temperature (K), replica, time (ns), native base
    // pairs formed, strand separation (Å).
    std::string text = "salt_mM,temperature_K,replica,time_ns,paired_count,strand_separation\n";
    std::size_t frames = 0;
    for (const RunSeries& run : series)
        for (std::size_t k = 0; k < run.time_ns.size(); ++k, ++frames)
            text += shortest(run.salt_mM) + "," + shortest(run.temperature_K) + "," + std::to_string(run.replica) + "," +
                    shortest(run.time_ns[k]) + "," + std::to_string(run.paired_count[k]) + "," +
                    shortest(run.strand_separation[k]) + "\n";
    write_whole_file(o.dir + "/series.csv", text);
    std::fprintf(stderr, "quenlix-melt: %zu complete runs, %zu frames of a %d-bp duplex in a %.1f-A box: %s/series.csv\n",
                 series.size(), frames, system.n_base_pairs, system.box_side_A, o.dir.c_str());
    const MeltAnalysisOptions options;
    write_melt_results(o.dir, analyse_melt(system, series, options), options);
}

} // namespace quenlix
