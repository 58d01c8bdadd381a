// read_run_series: a run's time series of order parameters, from the thermo
// lines of its logs, one log a start of the run.
#include <charconv>
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "melt/melt.h"

namespace quenlix {

namespace {

struct ThermoColumns {
    int count = 0;
    int step = -1, paired = -1, separation = -1;
};

ThermoColumns columns_of(const std::vector<std::string_view>& words)
{
    ThermoColumns c;
    c.count = int(words.size());
    for (int k = 0; k < c.count; ++k) {
        const std::string_view w = words[std::size_t(k)];
        if (w == "Step")
            c.step = k;
        else if (w == "v_paired")
            c.paired = k;
        else if (w == "v_separation")
            c.separation = k;
    }
    return c;
}

std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool number_of(std::string_view w, double& v)
{
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

struct Row {
    long long step = 0;
    int paired = 0;
    double separation = 0;
};

// Appends the thermo rows of one log; a row at or before the last one kept
// (the step a piece or a resumed start begins with) replaces those from it on.
void add_log_rows(std::ifstream& in, std::vector<Row>& rows)
{
    ThermoColumns columns;
    bool in_table = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string_view> words = words_of(line);
        if (words.size() >= 2 && words[0] == "Step") {
            columns = columns_of(words);
            in_table = columns.step >= 0 && columns.paired >= 0 && columns.separation >= 0;
            continue;
        }
        if (!in_table)
            continue;
        if (int(words.size()) != columns.count) {
            in_table = words.empty() || words[0] != "Loop";
            continue;
        }
        double step = 0, paired = 0, separation = 0;
        if (!number_of(words[std::size_t(columns.step)], step) ||
            !number_of(words[std::size_t(columns.paired)], paired) ||
            !number_of(words[std::size_t(columns.separation)], separation))
            continue;
        const Row row{static_cast<long long>(step), static_cast<int>(paired), separation};
        while (!rows.empty() && rows.back().step >= row.step)
            rows.pop_back();
        rows.push_back(row);
    }
}

} // namespace

RunSeries read_run_series(const std::string& run_dir, const MeltRun& run)
{
    std::vector<Row> rows;
    for (int k = 0;; ++k) {
        std::ifstream in(run_dir + "/log." + std::to_string(k) + ".lammps");
        if (!in)
            break;
        add_log_rows(in, rows);
    }
    RunSeries series;
    series.salt_mM = run.salt_mM;
    series.temperature_K = run.temperature_K;
    series.replica = run.replica;
    for (const Row& r : rows) {
        // Divided last, so that a whole number of ps reads as it is written.
        series.time_ns.push_back(double(r.step) * run.dt_fs / 1e6);
        series.paired_count.push_back(r.paired);
        series.strand_separation.push_back(r.separation);
    }
    return series;
}

} // namespace quenlix
