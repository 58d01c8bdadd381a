// The CSV table of a sweep: a header row, then one row per condition.
#include <cmath>
#include <string>

#include "files/number_format.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// A number in its shortest form; one that is not a number is written "nan"
// whatever its sign bit, which the arithmetic that made it leaves as it
// happens.
void append_csv_number(std::string& out, double v)
{
    if (std::isnan(v))
        out += "nan";
    else
        append_shortest(out, v);
}

} // namespace

// Columns: the frame (with a coordinates file), temperature (K), salt as
// given (mmol/L) and in mol/L, kT (kJ/mol), dielectric constant, Debye length
// (Å), then the terms of the report in its order and the total, all in kJ/mol,
// then the order parameters: the fraction and count of native base pairs
// formed, the distance between the strands' centres of mass (Å).
void append_csv_header(std::string& out, bool with_frame)
{
    if (with_frame)
        out += "frame,";
    out += "temperature,salt_mM,salt_molar,kT,dielectric,debye_length";
    for (const EnergyTerm& term : energy_terms) {
        out += ',';
        out += term.key;
    }
    out += ",paired_fraction,paired_count,strand_separation\n";
}

void append_csv_row(std::string& out, const SweepRow& row, bool with_frame)
{
    if (with_frame) {
        out += std::to_string(row.frame);
        out += ',';
    }
    const double condition[] = {
        row.solution.temperature,  row.salt_mM, row.solution.salt_molar, row.solution.kT, row.solution.dielectric,
        row.solution.debye_length,
    };
    bool first = true;
    for (double v : condition) {
        if (!first)
            out += ',';
        append_csv_number(out, v);
        first = false;
    }
    for (const EnergyTerm& term : energy_terms) {
        out += ',';
        append_csv_number(out, term.value(row.energy));
    }
    out += ',';
    append_shortest(out, row.order.paired_fraction);
    out += ',';
    out += std::to_string(row.order.paired_count);
    out += ',';
    append_shortest(out, row.order.strand_separation);
    out += '\n';
}

} // namespace quenlix
