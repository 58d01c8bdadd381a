// The owner of every output file the tools write: a file appears under its
// name only when complete, and nothing it leaves half-written survives a
// failure or a signal that ends the process.
#pragma once

#include <cstddef>
#include <string>

namespace quenlix {

// An output file being written.
//
// A missing name or a regular file of one link is written under a hidden
// temporary name (`.quenlix.PID.N.tmp`) in the same directory and renamed
// over the name only when the writer commits it, keeping the mode (and,
// where allowed, the owner) of the file it replaces. A symbolic link, a
// device, a named pipe, a directory or a file with other hard links is
// opened and written in place, as any program writing to it would.
//
// While a temporary file exists its name is held in a fixed registry that a
// SIGINT, SIGTERM or SIGHUP ending the process empties: the files are
// removed, then the process dies of the signal. An owner that goes before
// its file was committed (a failure thrown part-way) removes the temporary
// file; a file written in place keeps what was written.
struct OutputFile {
    std::string path;      // the final name, as given
    std::string temp_path; // the file being written, while it is not in place; empty when in place
    int fd = -1;           // open while being written
    int error = 0;         // errno of the first failure; 0 while all went well
    int slot = -1;         // the temporary name's place in the signal registry; -1 none

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Opens `path` for writing. False, with `error` set, for a directory, a
// file the user may not write, a missing directory or a name too long.
bool open_output(OutputFile& out, const std::string& path);

// Writes the bytes, whole; after a failure nothing more is written. False
// once any write has failed.
bool write_output(OutputFile& out, const char* data, std::size_t size);

// Closes the file, its data flushed to the disk first when `sync` is set,
// and leaves it under its temporary name for commit_output. False, the
// temporary file removed, if any write or the close failed.
bool finish_output(OutputFile& out, bool sync);

// Renames a finished file into place. False, the temporary file removed, if
// the file failed before or the rename fails.
bool commit_output(OutputFile& out);

// finish_output, then commit_output.
bool close_output(OutputFile& out, bool sync);

// Gives the file up: its temporary file is removed; a file written in place
// is closed as it stands. Nothing to do for a file never opened.
void abandon_output(OutputFile& out);

} // namespace quenlix
