// A companion for whole-program fuzzing with afl++: the command line comes
// from standard input, one argument a line, and goes to the tool's own
// driver, as the program's main would hand it. Built once per tool:
// quenlix-sweep by default, quenlix-lammps with QUENLIX_AFL_LAMMPS. An
// argument holding a '/' is dropped, so that every file the tool reads or
// writes (-o, the structure files) stays in the working directory of the
// fuzzer.
#include <cstdio>
#include <string>
#include <vector>

#ifdef QUENLIX_AFL_LAMMPS
#include "lammps/lammps.h"
#define QUENLIX_AFL_TOOL "quenlix-lammps"
#define QUENLIX_AFL_RUN quenlix::run_lammps
#else
#include "sweep/sweep.h"
#define QUENLIX_AFL_TOOL "quenlix-sweep"
#define QUENLIX_AFL_RUN quenlix::run_sweep
#endif

int main()
{
    std::string input;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, got);
    std::vector<std::string> args{QUENLIX_AFL_TOOL};
    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        std::string arg = input.substr(at, end - at);
        if (arg.find('/') == std::string::npos && (end < input.size() || !arg.empty()))
            args.push_back(arg);
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return QUENLIX_AFL_RUN(int(args.size()), argv.data(), "afl");
}
