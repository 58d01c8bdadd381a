// read_sequence: the base letters of the sequence file, and the test of a
// sequence file before it is read.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "builder/builder.h"
#include "builder/sequence_file.h"
#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

constexpr std::size_t read_chunk = std::size_t(1) << 16; // bytes per read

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

// The open sequence file, closed on every way out of the reader.
struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using SequenceFile = std::unique_ptr<std::FILE, CloseFile>;

[[noreturn]] void cannot_read(const std::string& filename)
{
    fail(exit_usage, "The file %s does not exist or cannot be opened.\n", filename.c_str());
}

// The file opened for reading. One that cannot be opened for lack of memory
// is an allocation failure, not a missing file.
SequenceFile open_sequence_file(const std::string& filename)
{
    SequenceFile file(std::fopen(filename.c_str(), "r"));
    if (!file && errno == ENOMEM)
        fail(exit_no_memory, "ERROR: cannot allocate memory for reading %s\n", filename.c_str());
    if (!file)
        cannot_read(filename);
    return file;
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

// Opening is not enough: a directory opens for reading and fails only at the
// first read. A named pipe is opened once, by the reader: an open and close
// here would lose what its writer sends to it, and the reader would then wait
// for a writer that has gone. The reader reports a pipe it cannot open, and a
// read that fails later.
void check_sequence_file(const std::string& filename)
{
    std::error_code ec;
    const std::filesystem::file_status kind = std::filesystem::status(filename, ec);
    if (std::filesystem::is_directory(kind))
        cannot_read(filename);
    if (std::filesystem::is_fifo(kind))
        return;
    open_sequence_file(filename);
}

// Every byte up to the end of the file is looked at; all but the eight base
// letters are skipped. Header lines and skipped letters are told on standard
// error, as warnings, once the file is read; the reading stays as it is (a
// header's a, c, g, t count). A file whose size is not known in advance (a
// pipe) still reads in full: the text grows as it must, and the reading stops
// once it holds more bases than a duplex can. A device is no sequence file:
// /dev/zero or /dev/urandom would be read for ever.
Sequence read_sequence(const std::string& filename)
{
    std::error_code kind_ec;
    const std::filesystem::file_status kind = std::filesystem::status(filename, kind_ec);
    if (!kind_ec && (std::filesystem::is_character_file(kind) || std::filesystem::is_block_file(kind)))
        cannot_read(filename);
    SequenceFile file = open_sequence_file(filename);

    // Only a regular file has a size to go by.
    std::error_code ec;
    std::uintmax_t bytes = 0;
    if (std::filesystem::is_regular_file(filename, ec))
        bytes = std::filesystem::file_size(filename, ec);
    if (ec)
        bytes = 0;

    Sequence sequence;
    std::string& text = sequence.base;
    reserve_text(text, bytes);

    char chunk[read_chunk];
    SequenceNotes notes;
    try {
        for (;;) {
            std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
            note_sequence_bytes(notes, chunk, got);
            for (std::size_t i = 0; i < got; ++i) {
                char base = base_of(static_cast<unsigned char>(chunk[i]));
                if (base != 0)
                    text.push_back(base);
            }
            if (text.size() > max_duplex_bases)
                fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
            if (got < sizeof chunk)
                break;
        }
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for sequence.base\n");
    }
    // A read that fails part-way would leave a shortened sequence: stop instead.
    if (std::ferror(file.get()) != 0)
        cannot_read(filename);
    warn_about_sequence(notes, "quenlix", filename, true);

    // No sites for an empty duplex: the site array is the first thing a
    // sequence of no bases cannot have.
    if (text.empty())
        fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
    return sequence;
}

} // namespace quenlix
