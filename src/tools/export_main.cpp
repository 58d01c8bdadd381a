// Entry point of quenlix-export.
#include "export/export.h"

int main(int argc, char** argv) { return quenlix::run_export(argc, argv, QUENLIX_VERSION); }
