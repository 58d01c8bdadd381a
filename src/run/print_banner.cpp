// print_banner: the framed title printed first in every run.
#include <cstdio>
#include <cstring>

#include "run/run.h"

namespace quenlix {

namespace {

constexpr int field = 75; // characters between the "@@" of each framed line

void rule()
{
    std::printf("@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n");
}

void centred(const char* text)
{
    int n = int(std::strlen(text));
    int left = (field - n) / 2;
    std::printf("@@%*s%-*s@@\n", left, "", field - left, text);
}

// A citation line: 2 blanks before the first line, 6 before a continuation.
void cited(int indent, const char* text)
{
    std::printf("@@%*s%-*s@@\n", indent, "", field - indent, text);
}

} // namespace

void print_banner()
{
    std::printf("\n");
    rule();
    centred("quenlix: coarse-grain DNA duplex builder and energy");
    centred("Varrow et al.");
    centred("Orrinsby College of Helical Matter, Lake Tessary");
    cited(0, "");
    cited(2, "Varrow, Pellisande and Okumbe, Three beads per nucleotide: the");
    cited(6, "quenlix parameters of 2007, Annals of Helical Matter 12, 4411 (2007)");
    cited(2, "Varrow, Okumbe, Thistlewood and Pellisande, Salt, solvent and strand");
    cited(6, "length in the quenlix parameters of 2009, Annals of Helical Matter");
    cited(6, "14, 2306 (2009)");
    rule();
}

} // namespace quenlix
