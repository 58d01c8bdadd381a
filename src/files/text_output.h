// Buffered text output for the structure files, with the writers' error reporting.
#pragma once

#include <cstdio>
#include <string>

namespace quenlix {

// An output file being written, and its owner: text is gathered in `buffer`
// and written in large pieces; a failed write or close is reported once, when
// the file is closed.
//
// A missing name or a regular file is written under a hidden temporary name
// in the same directory and renamed over `name` only when complete, keeping
// the mode of the file it replaces: nothing cut short ever has the name, and
// a file that fails leaves the name as it was. A symbolic link, a device, a
// pipe or a file with other hard links is written in place. A file still
// open when its owner goes (a writer left by a failure) is given up: its
// temporary file is removed; one written in place gets what was gathered.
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

    bool is_open() const { return file_ != nullptr; }

    std::string buffer; // text not yet written

private:
    void write_buffer();

    std::string name_;
    std::string temp_name_;     // the file being written, while it is not in place; empty when in place
    std::FILE* file_ = nullptr; // owned: closed by close_text_file, at the latest by the destructor
    bool write_failed_ = false;
    bool closed_ = false;       // opened, then closed by close_text_file

    friend void flush_if_full(TextFile& out);
    friend void write_text(TextFile& out, const std::string& text);
    friend bool close_text_file(TextFile& out);
};

// Appends printf-formatted text.
void put(TextFile& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends text as is.
void put_text(TextFile& out, const char* text, std::size_t length);

// Writes what was gathered, then `text`, straight to the file: the same
// bytes as put_text, without copying a large piece into the buffer.
void write_text(TextFile& out, const std::string& text);

// Writes the buffer out when it has grown large.
void flush_if_full(TextFile& out);

// Writes what is left, closes the file and renames it into place. A failed
// write, close or rename prints "Could not write %s!\n" on standard error and
// removes the temporary file; the run goes on either way. Returns false if
// the file was not opened or not written. Once closed, a file is not written
// or reported again.
bool close_text_file(TextFile& out);

} // namespace quenlix
