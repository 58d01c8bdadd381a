// Entry point of quenlix-lammps.
#include "lammps/lammps.h"

int main(int argc, char** argv) { return quenlix::run_lammps(argc, argv, QUENLIX_VERSION); }
