// The JSON document of a sweep: the run's inputs and one object per condition.
#include <cmath>
#include <cstdio>
#include <string>

#include "sweep/sweep.h"

namespace quenlix {

namespace {

// A JSON string; bytes of 0x80 and above pass through unchanged.
void append_json_string(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
            out += esc;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// JSON has no infinity or NaN; an energy that overflowed is written as null.
void append_json_number(std::string& out, double v)
{
    if (std::isfinite(v))
        append_shortest(out, v);
    else
        out += "null";
}

} // namespace

void append_json_head(std::string& out, const std::string& seqfile, int model_version, int nbp,
                      const std::string& coordinates)
{
    out += "{\n  \"sequence_file\": ";
    append_json_string(out, seqfile);
    out += ",\n  \"model\": " + std::to_string(model_version);
    out += ",\n  \"base_pairs\": " + std::to_string(nbp);
    if (!coordinates.empty()) {
        out += ",\n  \"coordinates_file\": ";
        append_json_string(out, coordinates);
    }
    out += ",\n  \"conditions\": [";
}

// The keys and units are those of the CSV columns, the frame first.
void append_json_row(std::string& out, const SweepRow& row, bool first, bool with_frame)
{
    const BoxEnergy& e = row.energy;
    const struct {
        const char* key;
        double value;
    } fields[] = {
        {"temperature", row.solution.temperature},
        {"salt_mM", row.salt_mM},
        {"salt_molar", row.solution.salt_molar},
        {"kT", row.solution.kT},
        {"dielectric", row.solution.dielectric},
        {"debye_length", row.solution.debye_length},
        {"e_bond", e.e_bond},
        {"e_bend", e.e_bend},
        {"e_torsion", e.e_torsion},
        {"e_stacking", e.e_stacking},
        {"e_base_pairing", e.e_base_pairing},
        {"e_excluded_volume", e.e_excluded_volume},
        {"e_electrostatic", e.e_electrostatic},
        {"e_solvent", e.e_solvent},
        {"e_total", e.e_total},
    };
    out += first ? "\n    {" : ",\n    {";
    bool first_field = true;
    if (with_frame) {
        out += "\"frame\": " + std::to_string(row.frame);
        first_field = false;
    }
    for (const auto& f : fields) {
        out += first_field ? "\"" : ", \"";
        out += f.key;
        out += "\": ";
        append_json_number(out, f.value);
        first_field = false;
    }
    out += '}';
}

void append_json_tail(std::string& out) { out += "\n  ]\n}\n"; }

} // namespace quenlix
