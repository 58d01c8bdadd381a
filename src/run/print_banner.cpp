// print_banner: the framed title printed first in every run.
#include <cstdio>
#include <cstring>
#include <string>

#include "run/run.h"

namespace quenlix {

namespace {

constexpr int field = 75; // characters between the "@@" of each framed line

void rule(std::string& out)
{
    out += "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n";
}

// One framed line: `indent` blanks, the text, blanks to the frame.
void framed(std::string& out, int indent, const char* text)
{
    char line[128];
    std::snprintf(line, sizeof line, "@@%*s%-*s@@\n", indent, "", field - indent, text);
    out += line;
}

void centred(std::string& out, const char* text)
{
    int n = int(std::strlen(text));
    framed(out, (field - n) / 2, text);
}

// A citation line: 2 blanks before the first line, 6 before a continuation.
void cited(std::string& out, int indent, const char* text) { framed(out, indent, text); }

} // namespace

std::string banner_text()
{
    std::string out = "\n";
    rule(out);
    centred(out, "quenlix: coarse-grain DNA duplex builder and energy");
    centred(out, "Varrow et al.");
    centred(out, "Orrinsby College of Helical Matter, Lake Tessary");
    cited(out, 0, "");
    cited(out, 2, "Varrow, Pellisande and Okumbe, Three beads per nucleotide: the");
    cited(out, 6, "quenlix parameters of 2007, Annals of Helical Matter 12, 4411 (2007)");
    cited(out, 2, "Varrow, Okumbe, Thistlewood and Pellisande, Salt, solvent and strand");
    cited(out, 6, "length in the quenlix parameters of 2009, Annals of Helical Matter");
    cited(out, 6, "14, 2306 (2009)");
    rule(out);
    return out;
}

void print_banner() { std::fputs(banner_text().c_str(), stdout); }

} // namespace quenlix
