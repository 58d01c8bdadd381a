// Helpers shared by the tests.
#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quenlix::test {

namespace {

// Runs programs through the shell with their output captured in files, manages temporary
// directories and small files, and generates repeatable base sequences. run_program quotes each
// argument and then the whole command again, since two shells read it in turn. Within single
// quotes nothing is special but the quote itself, which is closed, escaped and reopened: it's
// becomes 'it'\''s'.
std::string shell_quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

} // namespace

std::string park_miller_bases(std::size_t nbp, unsigned long seed, std::size_t per_line)
{
    std::string bases;
    unsigned long s = seed;
    for (std::size_t i = 0; i < nbp; ++i) {
        // The product can reach about 3.6e13, so this relies on a 64-bit unsigned long. Seed 1
        // gives 16807, then 16807 / 16 % 4 = 2, a G. Seed 0 stays 0 and yields only A.
        s = s * 16807 % 2147483647;
        bases += "ACGT"[s / 16 % 4];
        if (per_line != 0 && i % per_line == per_line - 1)
            bases += '\n';
    }
    return bases;
}

std::string congruential_bases(int nbp, unsigned seed)
{
    std::string bases;
    unsigned state = seed;
    for (int i = 0; i < nbp; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition; the letter comes from bits 16 and
        // 17 because the lowest bits repeat after short periods.
        state = state * 1103515245u + 12345u;
        bases.push_back("ACGT"[(state >> 16) & 3u]);
    }
    return bases;
}

CommandResult run_program(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::string& shell_prefix)
{
    // Has to outlive the two read_file calls below, as its destructor deletes the captured output.
    ScratchDir capture;
    std::string out_path = capture.file("stdout");
    std::string err_path = capture.file("stderr");
    std::string command("cd ");
    command += shell_quote(cwd);
    command += " && ";
    command += shell_prefix;
    command += " exec";
    for (const auto& a : argv) {
        command += ' ';
        command += shell_quote(a);
    }
    command += " >";
    command += shell_quote(out_path);
    command += " 2>";
    command += shell_quote(err_path);
    // A program that reads its input sees end of file instead of waiting on the terminal.
    command += " </dev/null";
    std::string full("/bin/sh -c ");
    full += shell_quote(command);
    int raw = std::system(full.c_str());
    CommandResult result;
    // A signal shows up either as the outer shell's exit status or directly in raw; both end as
    // 128 + signal, so signal 9 gives 137. If system itself fails, status stays -1.
    if (raw != -1 && WIFEXITED(raw))
        result.status = WEXITSTATUS(raw);
    else if (raw != -1 && WIFSIGNALED(raw))
        result.status = 128 + WTERMSIG(raw);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

CommandResult run_quenlix_binary(const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> argv{QUENLIX_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, cwd);
}

ScratchDir::ScratchDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quenlix-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = ::mkdtemp(buf.data());
    path = made ? made : "";
}

ScratchDir::~ScratchDir()
{
    if (!path.empty()) {
        // The error_code overloads keep file system errors from throwing out of the destructor.
        std::error_code ec;
        // Directories made read-only by a test must be writable again to be removed.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> hidden_files(const std::string& dir)
{
    std::vector<std::string> names;
    // The iterator skips the . and .. entries, so they are not reported as hidden files.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.')
            names.push_back(name);
    }
    return names;
}

std::string source_dir() { return QUENLIX_SOURCE_DIR; }

std::string test_data(const std::string& name) { return std::string(QUENLIX_TEST_DATA) + "/" + name; }

} // namespace quenlix::test
