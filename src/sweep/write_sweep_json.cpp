// The JSON document of a sweep: the run's inputs and one object per condition.
#include <cmath>
#include <cstdio>
#include <string>

#include "files/number_format.h"
#include "sweep/sweep.h"

namespace quenlix {

namespace {

// The length of the well-formed UTF-8 sequence at `p` (at most `left`
// bytes), or 0 if the byte there starts none: no overlong forms, no
// surrogates, nothing past U+10FFFF.
std::size_t utf8_length(const unsigned char* p, std::size_t left)
{
    const unsigned char c = p[0];
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xbf; // range of the second byte
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0)
            low = 0xa0;
        else if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (left < n || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (p[k] < 0x80 || p[k] > 0xbf)
            return 0;
    return n;
}

// A JSON string. Well-formed UTF-8 passes through unchanged; each byte that
// is not part of a well-formed sequence (a file name in another encoding) is
// written as \ufffd, the replacement character, so the document stays valid.
void append_json_string(std::string& out, const std::string& text)
{
    out += '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = bytes[i];
        const std::size_t n = utf8_length(bytes + i, text.size() - i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
            out += esc;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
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
    const struct {
        const char* key;
        double value;
    } condition[] = {
        {"temperature", row.solution.temperature},
        {"salt_mM", row.salt_mM},
        {"salt_molar", row.solution.salt_molar},
        {"kT", row.solution.kT},
        {"dielectric", row.solution.dielectric},
        {"debye_length", row.solution.debye_length},
    };
    out += first ? "\n    {" : ",\n    {";
    bool first_field = true;
    auto field = [&out, &first_field](const char* key, double value) {
        out += first_field ? "\"" : ", \"";
        out += key;
        out += "\": ";
        append_json_number(out, value);
        first_field = false;
    };
    if (with_frame) {
        out += "\"frame\": " + std::to_string(row.frame);
        first_field = false;
    }
    for (const auto& f : condition)
        field(f.key, f.value);
    for (const EnergyTerm& term : energy_terms)
        field(term.key, term.value(row.energy));
    out += ", \"paired_fraction\": ";
    append_json_number(out, row.order.paired_fraction);
    out += ", \"paired_count\": " + std::to_string(row.order.paired_count);
    out += ", \"strand_separation\": ";
    append_json_number(out, row.order.strand_separation);
    out += '}';
}

void append_json_tail(std::string& out) { out += "\n  ]\n}\n"; }

} // namespace quenlix
