// Buffered text output for the structure files.
#include "files/text_output.h"

#include <cstdarg>

namespace quenlix {

namespace {

constexpr std::size_t flush_threshold = std::size_t(1) << 20;

void write_buffer(TextFile& out)
{
    if (!out.buffer.empty() && !out.write_failed) {
        if (std::fwrite(out.buffer.data(), 1, out.buffer.size(), out.file) != out.buffer.size())
            out.write_failed = true;
    }
    out.buffer.clear();
}

} // namespace

bool open_text_file(TextFile& out, const std::string& name)
{
    out.name = name;
    out.buffer.clear();
    out.write_failed = false;
    out.file = std::fopen(name.c_str(), "w");
    if (out.file == nullptr) {
        std::fprintf(stderr, "Could not open %s for writing!\n", name.c_str());
        return false;
    }
    out.buffer.reserve(flush_threshold + 4096);
    return true;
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
    if (out.buffer.size() >= flush_threshold)
        write_buffer(out);
}

void close_text_file(TextFile& out)
{
    if (out.file == nullptr)
        return;
    write_buffer(out);
    if (std::fflush(out.file) != 0 || std::ferror(out.file))
        out.write_failed = true;
    if (std::fclose(out.file) != 0)
        out.write_failed = true;
    out.file = nullptr;
    if (out.write_failed)
        std::fprintf(stderr, "Could not write %s!\n", out.name.c_str());
}

} // namespace quenlix
