// Entry point of quenlix-melt.
#include "melt/melt.h"

int main(int argc, char** argv) { return quenlix::run_melt(argc, argv, QUENLIX_VERSION); }
