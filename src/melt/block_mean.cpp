// block_mean: a mean over the frames of several runs and its error from blocks of time.
#include <cmath>

#include "melt/melt_analysis.h"

namespace quenlix {

// The mean is over every frame; the error is the standard deviation of the
// block means (about their own mean) over √(number of blocks). Blocks longer
// than the correlation time of the values make their means independent; the
// runs being independent replicas, their blocks pool.
BlockMean block_mean(const std::vector<std::vector<double>>& runs, int blocks)
{
    BlockMean result;
    double total = 0;
    std::size_t frames = 0;
    std::vector<double> means;
    const std::size_t per_run = blocks > 0 ? std::size_t(blocks) : 1;
    for (const std::vector<double>& values : runs) {
        const std::size_t n = values.size();
        for (std::size_t k = 0; k < per_run; ++k) {
            const std::size_t begin = k * n / per_run, end = (k + 1) * n / per_run;
            if (begin == end)
                continue;
            double sum = 0;
            for (std::size_t f = begin; f < end; ++f)
                sum += values[f];
            total += sum;
            frames += end - begin;
            means.push_back(sum / double(end - begin));
        }
    }
    result.blocks = int(means.size());
    if (frames == 0)
        return {std::nan(""), std::nan(""), 0};
    result.mean = total / double(frames);
    if (means.size() < 2)
        return result;
    double centre = 0;
    for (double m : means)
        centre += m;
    centre /= double(means.size());
    double spread = 0;
    for (double m : means)
        spread += (m - centre) * (m - centre);
    result.error = std::sqrt(spread / double(means.size() - 1) / double(means.size()));
    return result;
}

} // namespace quenlix
