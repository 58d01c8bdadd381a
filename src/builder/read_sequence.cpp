// read_sequence: the base letters of the sequence file, the site counts of the
// duplex and the zero-filled site array.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "builder/builder.h"
#include "core/exit_status.h"
#include "core/fail.h"
#include "pipeline/run_state.h"

namespace quenlix {

namespace {

constexpr std::size_t read_chunk = std::size_t(1) << 16; // bytes per read

// The most bases a duplex can hold: its 6 nbp - 2 sites must fit an int.
constexpr std::size_t max_bases = std::size_t((INT_MAX - 2) / 6);

// The upper-case base of a byte, or 0 for any byte that is not a base letter.
// Tested on the byte's unsigned value, independent of the locale.
char base_of(unsigned char byte)
{
    switch (byte) {
    case 'a': case 'A': return 'A';
    case 'c': case 'C': return 'C';
    case 'g': case 'G': return 'G';
    case 't': case 'T': return 'T';
    default: return 0;
    }
}

[[noreturn]] void cannot_read(const std::string& filename)
{
    fail(exit_usage, "The file %s does not exist or cannot be opened.\n", filename.c_str());
}

// Room for `bytes` letters: no file holds more base letters than bytes.
void reserve_text(std::string& text, std::uintmax_t bytes)
{
    bool reserved = bytes < text.max_size();
    if (reserved) {
        try {
            text.reserve(std::size_t(bytes) + 1);
        } catch (const std::bad_alloc&) {
            reserved = false;
        } catch (const std::length_error&) {
            reserved = false;
        }
    }
    if (!reserved)
        fail(exit_no_memory, "ERROR: cannot allocate memory for sequence.base\n");
}

} // namespace

// Every byte up to the end of the file is looked at; all but the eight base
// letters are skipped without a word. A file whose size is not known in
// advance (a pipe) still reads in full: the text grows as it must, and the
// reading stops once it holds more bases than a duplex can. A device is no
// sequence file: /dev/zero or /dev/urandom would be read for ever.
void read_sequence(RunState& run, const std::string& filename)
{
    BuiltModel& built = run.built;
    std::error_code kind_ec;
    const std::filesystem::file_status kind = std::filesystem::status(filename, kind_ec);
    if (!kind_ec && (std::filesystem::is_character_file(kind) || std::filesystem::is_block_file(kind)))
        cannot_read(filename);
    std::FILE* file = std::fopen(filename.c_str(), "r");
    if (file == nullptr)
        cannot_read(filename);

    // Only a regular file has a size to go by.
    std::error_code ec;
    std::uintmax_t bytes = 0;
    if (std::filesystem::is_regular_file(filename, ec))
        bytes = std::filesystem::file_size(filename, ec);
    if (ec)
        bytes = 0;

    std::string& text = built.sequence.base;
    text.clear();
    reserve_text(text, bytes);

    char chunk[read_chunk];
    try {
        for (;;) {
            std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
            for (std::size_t i = 0; i < got; ++i) {
                char base = base_of(static_cast<unsigned char>(chunk[i]));
                if (base != 0)
                    text.push_back(base);
            }
            if (text.size() > max_bases) {
                std::fclose(file);
                fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
            }
            if (got < sizeof chunk)
                break;
        }
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        fail(exit_no_memory, "ERROR: cannot allocate memory for sequence.base\n");
    }
    // A read that fails part-way would leave a shortened sequence: stop instead.
    bool read_failed = std::ferror(file) != 0;
    std::fclose(file);
    if (read_failed)
        cannot_read(filename);

    if (text.size() > max_bases)
        fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
    built.nbp = int(text.size());
    built.nsite = 6 * built.nbp - 2;
    built.nsite_strand = 3 * built.nbp - 1;

    if (built.nsite < 1)
        fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
    allocate_table(built.site, std::size_t(built.nsite), "atom");
}

} // namespace quenlix
