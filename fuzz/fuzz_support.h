// What the fuzz targets share: a file of their own to hold each input, and
// the one way a target reports a finding.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quenlix::fuzz {

// A file under the temporary directory for this process, removed at exit.
inline const std::string& scratch_file()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/quenlix-fuzz-XXXXXX";
        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0) {
            std::perror("quenlix fuzz: mkstemp");
            std::abort();
        }
        ::close(fd);
        return tmpl;
    }();
    static const bool removed_at_exit = [] {
        std::atexit([] { ::unlink(path.c_str()); });
        return true;
    }();
    (void)removed_at_exit;
    return path;
}

// Replaces the contents of `path` by the input.
inline void put_input(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror("quenlix fuzz: cannot write the input file");
        std::abort();
    }
}

// A broken promise of the code under test: a finding. The message goes to
// standard error, which libFuzzer keeps open.
[[noreturn]] inline void finding(const char* what)
{
    std::fprintf(stderr, "quenlix fuzz finding: %s\n", what);
    std::abort();
}

} // namespace quenlix::fuzz
