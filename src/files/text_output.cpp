// Buffered text output for the structure files.
#include "files/text_output.h"

#include <cstdarg>
#include <utility>

namespace quenlix {

namespace {

constexpr std::size_t flush_threshold = std::size_t(1) << 20;

} // namespace

TextFile::TextFile(std::string name) : name_(std::move(name)), file_(std::fopen(name_.c_str(), "w"))
{
    if (file_ == nullptr) {
        std::fprintf(stderr, "Could not open %s for writing!\n", name_.c_str());
        return;
    }
    buffer.reserve(flush_threshold + 4096);
}

TextFile::~TextFile() { close_text_file(*this); }

// After a failed write nothing more is written; the failure is reported at close.
void TextFile::write_buffer()
{
    if (!buffer.empty() && !write_failed_ && std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size())
        write_failed_ = true;
    buffer.clear();
}

void put(TextFile& out, const char* format, ...)
{
    char local[512];
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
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

void put_text(TextFile& out, const char* text, std::size_t length)
{
    out.buffer.append(text, length);
    flush_if_full(out);
}

void flush_if_full(TextFile& out)
{
    if (out.file_ != nullptr && out.buffer.size() >= flush_threshold)
        out.write_buffer();
}

bool close_text_file(TextFile& out)
{
    if (out.file_ == nullptr)
        return !out.write_failed_;
    out.write_buffer();
    if (std::fflush(out.file_) != 0 || std::ferror(out.file_))
        out.write_failed_ = true;
    if (std::fclose(out.file_) != 0)
        out.write_failed_ = true;
    out.file_ = nullptr;
    if (out.write_failed_)
        std::fprintf(stderr, "Could not write %s!\n", out.name_.c_str());
    return !out.write_failed_;
}

} // namespace quenlix
