// Text output: the sink writers format into, and quenlix's structure-file
// owner, with the writers' error reporting.
#pragma once

#include <cstdio>
#include <string>

#include "files/output_file.h"

namespace quenlix {

// Where a writer's text goes: gathered in `buffer` and written in large
// pieces to `file`, or, without a file, kept whole in `buffer` (the text of
// a file in memory, for a test or a caller that wants it as a string).
struct TextSink {
    std::string buffer;          // text not yet written
    OutputFile* file = nullptr;  // not owned; null: the buffer keeps everything
};

// Appends printf-formatted text.
void put(TextSink& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends text as is.
void put_text(TextSink& out, const char* text, std::size_t length);

// Writes what was gathered, then `text`, straight to the file: the same
// bytes as put_text, without copying a large piece into the buffer.
void write_text(TextSink& out, const std::string& text);

// Writes the buffer out when it has grown large.
void flush_if_full(TextSink& out);

// Writes out everything gathered; false once a write of the file failed.
bool flush_sink(TextSink& out);

// A structure file being written, and its owner (an OutputFile): a failed
// open is reported when the file is opened, a failed write or close once,
// when it is closed, in quenlix's words. A file still open when its owner
// goes (a writer left by a failure) is given up: its temporary file is
// removed; one written in place gets what was gathered.
class TextFile {
public:
    // Opens `name` for writing. On failure (a directory, a file the user may
    // not write, a missing directory, a name too long) prints
    // "Could not open %s for writing!\n" on standard error; is_open() is then
    // false and the file is never written.
    explicit TextFile(std::string name);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool is_open() const { return file_.fd >= 0; }

    TextSink sink; // the text of the file, into its OutputFile

private:
    OutputFile file_;
    bool closed_ = false; // opened, then closed by close_text_file

    friend bool close_text_file(TextFile& out);
};

// Writes what is left, closes the file and renames it into place. A failed
// write, close or rename prints "Could not write %s!\n" on standard error and
// removes the temporary file; the run goes on either way. Returns false if
// the file was not opened or not written. Once closed, a file is not written
// or reported again.
bool close_text_file(TextFile& out);

} // namespace quenlix
