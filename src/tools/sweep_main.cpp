// Entry point of quenlix-sweep.
#include "sweep/sweep.h"

int main(int argc, char** argv) { return quenlix::run_sweep(argc, argv, QUENLIX_VERSION); }
