// The same run gives the same bytes: run twice, from another working
// directory, and under another locale and time zone, the four structure
// files and the report (its date line aside) are identical.
#include <regex>
#include <string>

#include "test_support.h"

namespace quenlix::test {
namespace {

const char* const outputs[] = {".crd", ".psf", ".pdb", ".allatom.pdb"};

struct Outcome {
    int status = -1;
    std::string report; // standard output, date line blanked
    std::string files;  // the four structure files, one after the other
};

Outcome run_once(const std::string& dir, const std::vector<std::string>& args, const std::string& env = "")
{
    const CommandResult r = run_program({QUENLIX_BINARY, args[0], args[1], args[2], args[3]}, dir, env);
    Outcome o;
    o.status = r.status;
    o.report = std::regex_replace(r.out, std::regex("Date and Time: [^\n]*\n"), "Date and Time: -\n");
    for (const char* ext : outputs)
        o.files += "== " + std::string(ext) + "\n" + read_file(dir + "/" + args[0] + ext);
    return o;
}

TEST(Determinism, SameRunSameBytes)
{
    const std::string sequence = read_file(source_dir() + "/examples/example.seq");
    const std::string parameters = read_file(source_dir() + "/examples/coarse_grain.param");
    for (const char* model : {"2007", "2009"}) {
        SCOPED_TRACE(model);
        const std::vector<std::string> args{"example.seq", "310.5", "150", model};
        ScratchDir first, second;
        for (const ScratchDir* d : {&first, &second}) {
            write_file(d->file("example.seq"), sequence);
            write_file(d->file("coarse_grain.param"), parameters);
        }
        const Outcome a = run_once(first.path, args);
        ASSERT_EQ(a.status, 0) << a.report;
        const Outcome again = run_once(first.path, args);
        const Outcome elsewhere =
            run_once(second.path, args, "LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 TZ=Pacific/Chatham;"
                                        " export LC_ALL LANG TZ;");
        for (const Outcome* o : {&again, &elsewhere}) {
            EXPECT_EQ(o->status, 0);
            EXPECT_EQ(o->report, a.report);
            EXPECT_TRUE(o->files == a.files) << "structure files differ";
        }
    }
}

} // namespace
} // namespace quenlix::test
