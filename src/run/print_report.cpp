// print_report: the run's inputs, the energy terms under the model's labels,
// and the files written.
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "run/run.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a stack buffer first and goes to the heap only for longer text, so a long file name
// is never cut. A formatting error appends nothing.
void appendf(std::string& out, const char* format, ...)
{
    char small[256];
    std::va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return;
    // The length excludes the terminator: 255 characters fit the buffer, 256 take the second pass.
    if (std::size_t(n) < sizeof small) {
        out.append(small, std::size_t(n));
        return;
    }
    std::string big(std::size_t(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    out.append(big.data(), std::size_t(n));
}

// The local calendar time as "Www Mmm dd hh:mm:ss yyyy".
std::string calendar_time()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64] = {};
    // %e pads a one-digit day with a blank, which keeps the text at 24 characters. On failure the
    // date is left empty.
    if (localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local) == 0)
        return "";
    return text;
}

} // namespace

std::string report_text(const RunState& run, const std::string& date)
{
    const RunSettings& set = run.settings;
    const BoxEnergy& e = run.energy;
    // The set-up may already have released the built sites and lists; the sequence and the counts
    // used here outlive it.
    const std::string& base = run.built.sequence.base;
    const int nbp = run.built.nbp;
    const bool model_2007 = set.model_version == 2007;

    std::string out;
    out += "\n";
    appendf(out, "Date and Time: %.24s \n", date.c_str());
    appendf(out, "Parameter file name: %s \n", set.parfile.c_str());
    out += "\n";
    appendf(out, "Sequence (%d bp):\n", nbp);
    // Groups of five letters, fifty to a line.
    for (int j = 0; j < nbp; ++j) {
        // The line break is tested first because 50 is also a multiple of 5: j = 5 gives a blank,
        // j = 50 a new line.
        if (j > 0 && j % 50 == 0)
            out += "\n";
        else if (j > 0 && j % 5 == 0)
            out += " ";
        out += base[std::size_t(j)];
    }
    out += "\n\n";
    appendf(out, "Model used: %d\n", set.model_version);
    appendf(out, "Temperature:            %12.5f K\n", set.solution.temperature);
    // Held in mol/L since the command line was parsed: 150 mM prints as 0.15000 M.
    appendf(out, "Salt concentration:     %12.5f M\n", set.solution.salt_molar);
    // Each label and its colon in 24 columns, then the value.
    for (const EnergyTerm& term : energy_terms) {
        const std::string label = std::string(model_2007 ? term.label_2007 : term.label_2009) + ":";
        appendf(out, "%-24s%12.5f kJ/mol\n", label.c_str(), term.value(e));
    }
    out += "\n";
    out += "Outputted files:\n";
    // The suffix follows the name as typed: dna.txt gives dna.txt.pdb.
    appendf(out, "%s.pdb\n", set.filename.c_str());
    appendf(out, "%s.psf\n", set.filename.c_str());
    appendf(out, "%s.crd\n", set.filename.c_str());
    appendf(out, "%s.allatom.pdb\n", set.filename.c_str());
    return out;
}

void print_report(const RunState& run)
{
    std::string text = report_text(run, calendar_time());
    // A failed write shows in the stream's error state, which run_quenlix tests after its flush.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace quenlix
