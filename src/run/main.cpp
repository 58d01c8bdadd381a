// Entry point of quenlix.
#include "run/run.h"

int main(int argc, char** argv) { return quenlix::run_quenlix(argc, argv); }
