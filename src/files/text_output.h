// Buffered text output for the structure files, with the writers' error reporting.
#pragma once

#include <cstdio>
#include <string>

namespace quenlix {

// An output file being written. Text is gathered in `buffer` and written in
// large pieces; a failed write or close is reported once, at close.
struct TextFile {
    std::FILE* file = nullptr;
    std::string name;
    std::string buffer;
    bool write_failed = false;
};

// Opens `name` for writing, truncating it. On failure prints
// "Could not open %s for writing!\n" on standard error and returns false.
bool open_text_file(TextFile& out, const std::string& name);

// Appends printf-formatted text.
void put(TextFile& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends text as is.
void put_text(TextFile& out, const char* text, std::size_t length);

// Writes the buffer out when it has grown large.
void flush_if_full(TextFile& out);

// Writes what is left and closes the file. A failed write or close prints
// "Could not write %s!\n" on standard error; the run goes on either way.
void close_text_file(TextFile& out);

} // namespace quenlix
