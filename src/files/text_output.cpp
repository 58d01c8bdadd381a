// Buffered text output for the structure files.
#include "files/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <utility>

namespace quenlix {

namespace {

constexpr std::size_t flush_threshold = std::size_t(1) << 20;

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden file of its own in `dir`, created, with its name in `temp`; null
// if none can be made. The name does not grow with the final one, so a name
// that fits the directory always has a temporary file that fits as well.
std::FILE* create_temporary(const std::string& dir, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = dir + "/.quenlix." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        std::FILE* file = ::fdopen(fd, "w");
        if (file != nullptr)
            return file;
        ::close(fd);
        ::unlink(temp.c_str());
        break;
    }
    temp.clear();
    return nullptr;
}

} // namespace

TextFile::TextFile(std::string name) : name_(std::move(name))
{
    struct stat st {};
    const bool exists = ::lstat(name_.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) {
        file_ = std::fopen(name_.c_str(), "w");
    } else if (exists ? ::access(name_.c_str(), W_OK) == 0 : errno == ENOENT) {
        // A file the user may not write is refused, as opening it would be.
        file_ = create_temporary(directory_of(name_), temp_name_);
        if (file_ != nullptr && exists) {
            const int fd = ::fileno(file_);
            if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
                (void)::fchown(fd, st.st_uid, st.st_gid);
            (void)::fchmod(fd, st.st_mode & 07777);
        }
    }
    if (file_ == nullptr) {
        std::fprintf(stderr, "Could not open %s for writing!\n", name_.c_str());
        return;
    }
    // A constructor that throws runs no destructor: the file goes here.
    try {
        buffer.reserve(flush_threshold + 4096);
    } catch (...) {
        std::fclose(file_);
        file_ = nullptr;
        if (!temp_name_.empty())
            ::unlink(temp_name_.c_str());
        throw;
    }
}

TextFile::~TextFile()
{
    if (file_ != nullptr && !temp_name_.empty()) {
        std::fclose(file_);
        file_ = nullptr;
        ::unlink(temp_name_.c_str());
        return;
    }
    close_text_file(*this);
}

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

void write_text(TextFile& out, const std::string& text)
{
    if (out.file_ == nullptr)
        return;
    out.write_buffer();
    if (!text.empty() && !out.write_failed_ && std::fwrite(text.data(), 1, text.size(), out.file_) != text.size())
        out.write_failed_ = true;
}

void flush_if_full(TextFile& out)
{
    if (out.file_ != nullptr && out.buffer.size() >= flush_threshold)
        out.write_buffer();
}

bool close_text_file(TextFile& out)
{
    if (out.file_ == nullptr)
        return out.closed_ && !out.write_failed_;
    out.write_buffer();
    if (std::fflush(out.file_) != 0 || std::ferror(out.file_))
        out.write_failed_ = true;
    if (std::fclose(out.file_) != 0)
        out.write_failed_ = true;
    out.file_ = nullptr;
    out.closed_ = true;
    if (!out.temp_name_.empty()) {
        if (!out.write_failed_ && std::rename(out.temp_name_.c_str(), out.name_.c_str()) != 0)
            out.write_failed_ = true;
        if (out.write_failed_)
            ::unlink(out.temp_name_.c_str());
        out.temp_name_.clear();
    }
    if (out.write_failed_)
        std::fprintf(stderr, "Could not write %s!\n", out.name_.c_str());
    return !out.write_failed_;
}

} // namespace quenlix
