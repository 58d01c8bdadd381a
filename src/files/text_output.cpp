// Text output: the sink, and quenlix's structure-file owner.
#include "files/text_output.h"

#include <cstdarg>
#include <utility>

namespace quenlix {

namespace {

// 1 MiB, tested only after an append, so the buffer can pass it by the length of the last piece.
constexpr std::size_t flush_threshold = std::size_t(1) << 20;

// After a failed write nothing more is written; the failure is the file's.
void write_buffer(TextSink& out)
{
    if (!out.buffer.empty())
        write_output(*out.file, out.buffer.data(), out.buffer.size());
    // Cleared even when the write failed, so a writer that carries on after an error doesn't pile
    // up text in memory.
    out.buffer.clear();
}

} // namespace

void put(TextSink& out, const char* format, ...)
{
    char local[512];
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf uses up `args`; a second pass over the same arguments needs its own
    // copy.
    std::va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    // `n` leaves out the terminating null: 511 characters still fit in `local`, 512 take the
    // second pass.
    if (std::size_t(n) < sizeof local) {
        out.buffer.append(local, std::size_t(n));
    } else {
        std::string big(std::size_t(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        out.buffer.append(big.data(), std::size_t(n));
    }
    va_end(copy);
    flush_if_full(out);
}

void put_text(TextSink& out, const char* text, std::size_t length)
{
    out.buffer.append(text, length);
    flush_if_full(out);
}

void write_text(TextSink& out, const std::string& text)
{
    if (out.file == nullptr) {
        out.buffer += text;
        return;
    }
    // The gathered text must go first, or `text` would land ahead of what was put before it.
    write_buffer(out);
    write_output(*out.file, text.data(), text.size());
}

void flush_if_full(TextSink& out)
{
    if (out.file != nullptr && out.buffer.size() >= flush_threshold)
        write_buffer(out);
}

bool flush_sink(TextSink& out)
{
    if (out.file == nullptr)
        return true;
    write_buffer(out);
    return out.file->error == 0;
}

TextFile::TextFile(std::string name)
{
    if (!open_output(file_, name)) {
        file_.path = std::move(name);
        std::fprintf(stderr, "Could not open %s for writing!\n", file_.path.c_str());
        return;
    }
    sink.file = &file_;
    // A constructor that throws runs no destructor; the members' do, and
    // the OutputFile removes its temporary file.
    sink.buffer.reserve(flush_threshold + 4096);
}

TextFile::~TextFile()
{
    // A non-empty temp_path means the final name is still untouched, so the partial text can be
    // dropped.
    if (is_open() && !file_.temp_path.empty()) {
        abandon_output(file_);
        return;
    }
    close_text_file(*this);
}

bool close_text_file(TextFile& out)
{
    // A repeated call gives the first call's result again; after a failed open `closed_` is still
    // false, so the answer is false.
    if (!out.is_open())
        return out.closed_ && out.file_.error == 0;
    // The result can be ignored: a failed write stays in `file_.error`, which makes close_output
    // return false.
    flush_sink(out.sink);
    out.closed_ = true;
    const bool written = close_output(out.file_, false);
    out.sink.buffer.clear();
    out.sink.file = nullptr;
    if (!written)
        std::fprintf(stderr, "Could not write %s!\n", out.file_.path.c_str());
    return written;
}

} // namespace quenlix
