// The CSV table of a sweep: a header row, then one row per condition.
#include <string>

#include "files/number_format.h"
#include "sweep/sweep.h"

namespace quenlix {

// Columns: the frame (with a coordinates file), temperature (K), salt as
// given (mmol/L) and in mol/L, kT (kJ/mol), dielectric constant, Debye length
// (Å), then the terms of the report in its order and the total, all in kJ/mol.
void append_csv_header(std::string& out, bool with_frame)
{
    if (with_frame)
        out += "frame,";
    out += "temperature,salt_mM,salt_molar,kT,dielectric,debye_length,"
           "e_bond,e_bend,e_torsion,e_stacking,e_base_pairing,e_excluded_volume,"
           "e_electrostatic,e_solvent,e_total\n";
}

void append_csv_row(std::string& out, const SweepRow& row, bool with_frame)
{
    if (with_frame) {
        out += std::to_string(row.frame);
        out += ',';
    }
    const BoxEnergy& e = row.energy;
    const double fields[] = {
        row.solution.temperature,  row.salt_mM,          row.solution.salt_molar,       row.solution.kT,        row.solution.dielectric,
        row.solution.debye_length, e.e_bond,             e.e_bend,             e.e_torsion,   e.e_stacking,
        e.e_base_pairing, e.e_excluded_volume,  e.e_electrostatic,    e.e_solvent,   e.e_total,
    };
    bool first = true;
    for (double v : fields) {
        if (!first)
            out += ',';
        append_shortest(out, v);
        first = false;
    }
    out += '\n';
}

} // namespace quenlix
