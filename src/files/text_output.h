// Buffered text output for the structure files, with the writers' error reporting.
#pragma once

#include <cstdio>
#include <string>

namespace quenlix {

// An output file being written, and its owner: text is gathered in `buffer`
// and written in large pieces; a failed write or close is reported once, when
// the file is closed. A file still open when its owner goes is closed then,
// with what was gathered written first, so that no path leaves it open.
class TextFile {
public:
    // Opens `name` for writing, truncating it. On failure prints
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
    std::FILE* file_ = nullptr; // owned: closed by close_text_file, at the latest by the destructor
    bool write_failed_ = false;

    friend void flush_if_full(TextFile& out);
    friend bool close_text_file(TextFile& out);
};

// Appends printf-formatted text.
void put(TextFile& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends text as is.
void put_text(TextFile& out, const char* text, std::size_t length);

// Writes the buffer out when it has grown large.
void flush_if_full(TextFile& out);

// Writes what is left and closes the file. A failed write or close prints
// "Could not write %s!\n" on standard error; the run goes on either way.
// Returns false if any write or the close failed. Once closed, a file is not
// written or reported again.
bool close_text_file(TextFile& out);

} // namespace quenlix
