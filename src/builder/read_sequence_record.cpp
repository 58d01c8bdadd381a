// read_sequence_record: the companions' reading of a sequence file, FASTA
// records and comments understood, one record taken.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "builder/builder.h"
#include "builder/sequence_file.h"
#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

constexpr std::size_t read_chunk = std::size_t(1) << 16; // bytes per read

// Record names shown in a message before the list is cut short.
constexpr std::size_t names_shown = 10;

[[noreturn]] void cannot_read(const std::string& filename)
{
    fail(exit_usage, "The file %s does not exist or cannot be opened.\n", filename.c_str());
}

// The open sequence file, closed on every way out of the reader.
struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;

// Where the reading stands.
struct RecordScan {
    const std::string* wanted = nullptr; // the record asked for; empty: the only one
    std::vector<std::string> names;      // the records so far, "" for letters before any header
    bool unnamed_open = true;            // still before the first header
    bool unnamed_counted = false;        // letters were found there: it is a record
    bool at_line_start = true;
    bool in_header = false;              // on a '>' line, reading the record's name
    bool name_done = false;              // past the first word of the header
    bool in_comment = false;             // on a ';' line
    bool taking = false;                 // the current record is the one read
    bool taken = false;                  // the record asked for was found
    long duplicate_line = 0;             // a second record of the wanted name
    long line = 1;
    std::string bases;
    SequenceNotes notes;                 // skipped letters of the record read
};

// A new record starts on this header line.
void start_record(RecordScan& scan)
{
    scan.unnamed_open = false;
    scan.names.emplace_back();
    scan.in_header = true;
    scan.name_done = false;
    scan.taking = false;
}

// The header's first word is complete: is this the record to read?
void end_of_name(RecordScan& scan)
{
    scan.name_done = true;
    const std::string& name = scan.names.back();
    if (scan.wanted->empty()) {
        // Without a choice only the first record is read; a second one makes the file refused.
        scan.taking = scan.names.size() == 1 && !scan.unnamed_counted;
    } else if (name == *scan.wanted) {
        if (scan.taken && scan.duplicate_line == 0)
            scan.duplicate_line = scan.line;
        scan.taking = !scan.taken;
        scan.taken = true;
    }
}

void scan_byte(RecordScan& scan, char byte)
{
    if (byte == '\n') {
        if (scan.in_header && !scan.name_done)
            end_of_name(scan);
        ++scan.line;
        scan.at_line_start = true;
        scan.in_header = false;
        scan.in_comment = false;
        return;
    }
    if (scan.at_line_start) {
        scan.at_line_start = false;
        if (byte == '>') {
            start_record(scan);
            return;
        }
        if (byte == ';') {
            scan.in_comment = true;
            return;
        }
    }
    if (scan.in_comment)
        return;
    if (scan.in_header) {
        if (!scan.name_done) {
            if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\v' || byte == '\f')
                end_of_name(scan);
            else
                scan.names.back().push_back(byte);
        }
        return;
    }
    const SequenceByte kind = classify_sequence_byte(static_cast<unsigned char>(byte));
    if (kind == SequenceByte::other)
        return;
    if (scan.unnamed_open && !scan.unnamed_counted) {
        // Letters before any header: a record without a name, read when no
        // record is asked for.
        scan.unnamed_counted = true;
        scan.names.emplace_back();
        scan.taking = scan.wanted->empty();
    }
    if (!scan.taking)
        return;
    if (kind == SequenceByte::base)
        scan.bases.push_back(byte >= 'a' ? char(byte - 'a' + 'A') : byte);
    else
        note_skipped_letter(scan.notes, kind, byte, scan.line);
}

// The record names for a message: "a, b, c" and how many more.
std::string name_list(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < names_shown; ++i) {
        if (i > 0)
            list += ", ";
        list += names[i].empty() ? "(no name)" : names[i];
    }
    if (names.size() > names_shown)
        list += ", and " + std::to_string(names.size() - names_shown) + " more";
    return list;
}

void read_file(RecordScan& scan, const std::string& filename)
{
    std::error_code ec;
    const std::filesystem::file_status kind = std::filesystem::status(filename, ec);
    if (!ec && (std::filesystem::is_character_file(kind) || std::filesystem::is_block_file(kind) ||
                std::filesystem::is_directory(kind)))
        cannot_read(filename);
    // One that cannot be opened for lack of memory is an allocation failure,
    // not a missing file.
    OpenFile file(std::fopen(filename.c_str(), "r"));
    if (!file && errno == ENOMEM)
        fail(exit_no_memory, "ERROR: cannot allocate memory for reading %s\n", filename.c_str());
    if (!file)
        cannot_read(filename);
    char chunk[read_chunk];
    try {
        for (;;) {
            const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
            for (std::size_t i = 0; i < got; ++i)
                scan_byte(scan, chunk[i]);
            if (scan.bases.size() > max_duplex_bases)
                fail(exit_no_memory, "ERROR: cannot allocate memory for atom\n");
            if (got < sizeof chunk)
                break;
        }
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for sequence.base\n");
    } catch (const std::length_error&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for sequence.base\n");
    }
    // A read that fails part-way would leave a shortened sequence: stop instead.
    if (std::ferror(file.get()) != 0)
        cannot_read(filename);
    if (scan.in_header && !scan.name_done)
        end_of_name(scan);
}

} // namespace

Sequence read_sequence_record(const std::string& filename, const std::string& record, const char* tool)
{
    RecordScan scan;
    scan.wanted = &record;
    read_file(scan, filename);
    const char* file = filename.c_str();

    if (!record.empty() && !scan.taken) {
        if (scan.names.empty() || (scan.names.size() == 1 && scan.unnamed_counted))
            fail(exit_usage, "%s: %s has no record named '%s': it holds no FASTA header lines\n", tool, file,
                 record.c_str());
        fail(exit_usage, "%s: %s has no record named '%s'; its records are %s\n", tool, file, record.c_str(),
             name_list(scan.names).c_str());
    }
    if (scan.duplicate_line != 0)
        fail(exit_usage, "%s: %s line %ld starts a second record named '%s'; give each record a name of its own\n",
             tool, file, scan.duplicate_line, record.c_str());
    if (record.empty() && scan.names.size() > 1)
        fail(exit_usage, "%s: %s holds %zu records (%s); choose one with --record NAME\n", tool, file,
             scan.names.size(), name_list(scan.names).c_str());

    warn_about_sequence(scan.notes, tool, filename, false);
    if (scan.bases.empty()) {
        if (record.empty())
            fail(exit_usage, "%s: %s holds no bases: no letter a, c, g or t outside header and comment lines\n",
                 tool, file);
        fail(exit_usage, "%s: record '%s' of %s holds no bases (a, c, g, t)\n", tool, record.c_str(), file);
    }
    Sequence sequence;
    sequence.base = std::move(scan.bases);
    return sequence;
}

} // namespace quenlix
