// The coordinates file as lines: read in large pieces, inflated when it is
// gzip-compressed (told by its first two bytes, whatever its name), and cut
// into lines no longer than any format writes.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/exit_status.h"
#include "core/fail.h"
#include "frames/frame_text.h"

namespace quenlix {

struct Inflater {
    z_stream stream{};
    bool member_done = false; // a gzip member ended; the file may end here or hold another
};

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

OwnedFd::~OwnedFd()
{
    if (fd >= 0)
        ::close(fd);
}

void InflaterFreer::operator()(Inflater* inflater) const
{
    inflateEnd(&inflater->stream);
    delete inflater;
}

namespace {

// Bytes read from the file at a time.
constexpr std::size_t piece = std::size_t(1) << 18;

// The formats' lines are short (PDB 80 columns, CRD EXT about 140, a dump's
// row a few hundred bytes); a longer line is not of any of them, and a file
// of one endless line (/dev/zero) is refused when it passes this.
constexpr std::size_t longest_line = std::size_t(1) << 16;

[[noreturn]] void no_memory(const FrameReader& reader, const char* what)
{
    fail(exit_no_memory, "ERROR: cannot allocate memory for %s of %s\n", what, reader.path.c_str());
}

// Up to `room` bytes of the file into `to`; 0 at its end.
std::size_t read_some(const FrameReader& reader, char* to, std::size_t room)
{
    for (;;) {
        const ssize_t n = ::read(reader.input.file.fd, to, room);
        if (n >= 0)
            return std::size_t(n);
        if (errno == EINTR)
            continue;
        if (errno == ENOMEM)
            no_memory(reader, "the read");
        fail(exit_bad_coordinates, "%s: cannot read: %s\n", reader.path.c_str(), std::strerror(errno));
    }
}

[[noreturn]] void damaged(const FrameReader& reader, const char* what)
{
    fail(exit_bad_coordinates, "%s: the gzip-compressed data %s\n", reader.path.c_str(), what);
}

// Inflates the file's compressed bytes into `to`, up to `room` bytes; 0 at
// the end of the last gzip member.
std::size_t inflate_some(FrameReader& reader, char* to, std::size_t room)
{
    LineInput& in = reader.input;
    z_stream& z = in.inflater->stream;
    z.next_out = reinterpret_cast<Bytef*>(to);
    z.avail_out = unsigned(room);
    while (z.avail_out == room) {
        if (z.avail_in == 0) {
            const std::size_t n = read_some(reader, in.raw.data(), in.raw.size());
            if (n == 0) {
                if (!in.inflater->member_done)
                    damaged(reader, "ends before its end: the file is cut short");
                return 0;
            }
            z.next_in = reinterpret_cast<Bytef*>(in.raw.data());
            z.avail_in = unsigned(n);
        }
        if (in.inflater->member_done) {
            // Another gzip member follows (files compressed and joined).
            if (inflateReset(&z) != Z_OK)
                damaged(reader, "cannot be read further");
            in.inflater->member_done = false;
        }
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            in.inflater->member_done = true;
        else if (status == Z_MEM_ERROR)
            no_memory(reader, "the inflater");
        else if (status != Z_OK && status != Z_BUF_ERROR)
            damaged(reader, "is damaged");
    }
    return room - z.avail_out;
}

// More bytes of the file after those not yet cut; false at its end.
bool fill(FrameReader& reader)
{
    LineInput& in = reader.input;
    if (in.source_done)
        return false;
    if (in.begin > 0) {
        std::memmove(in.text.data(), in.text.data() + in.begin, in.end - in.begin);
        in.end -= in.begin;
        in.begin = 0;
    }
    char* to = in.text.data() + in.end;
    const std::size_t room = in.text.size() - in.end;
    const std::size_t n = in.inflater ? inflate_some(reader, to, room) : read_some(reader, to, room);
    in.end += n;
    if (n == 0)
        in.source_done = true;
    return n > 0;
}

// `line` is the line's start as far as it has been read.
[[noreturn]] void line_too_long(const FrameReader& reader, std::string_view line)
{
    const LineInput& in = reader.input;
    const std::string what = "the line is longer than " + std::to_string(longest_line) +
                             " bytes, more than any line of the formats read (it begins " + shown(line) + ")";
    if (reader.format == FrameFormat::detect)
        fail(exit_bad_coordinates, "%s, line %ld: %s\n", reader.path.c_str(), in.number + 1, what.c_str());
    frame_fault(reader, in.number + 1, what);
}

} // namespace

void open_input(FrameReader& reader)
{
    LineInput& in = reader.input;
    in.file = OwnedFd(::open(reader.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.file.fd < 0) {
        if (errno == ENOMEM)
            no_memory(reader, "the file");
        fail(exit_bad_coordinates, "%s: cannot open: %s\n", reader.path.c_str(), std::strerror(errno));
    }
    try {
        in.text.resize(piece + longest_line);
    } catch (const std::bad_alloc&) {
        no_memory(reader, "the line buffer");
    }
    // The first bytes tell a gzip file (1f 8b); they are inflated as they
    // are read, or kept as the file's first text.
    const std::size_t n = read_some(reader, in.text.data(), piece);
    if (n >= 2 && static_cast<unsigned char>(in.text[0]) == 0x1f && static_cast<unsigned char>(in.text[1]) == 0x8b) {
        try {
            in.raw.assign(in.text.begin(), in.text.begin() + std::ptrdiff_t(piece));
            in.inflater.reset(new Inflater);
        } catch (const std::bad_alloc&) {
            no_memory(reader, "the inflater");
        }
        z_stream& z = in.inflater->stream;
        z.next_in = reinterpret_cast<Bytef*>(in.raw.data());
        z.avail_in = unsigned(n);
        // 16 + window bits: a gzip header and trailer around the deflate data.
        const int status = inflateInit2(&z, 16 + MAX_WBITS);
        if (status != Z_OK) {
            delete in.inflater.release(); // inflateEnd is not for a stream that never began
            if (status == Z_MEM_ERROR)
                no_memory(reader, "the inflater");
            damaged(reader, "cannot be read");
        }
        in.end = inflate_some(reader, in.text.data(), piece);
        in.source_done = in.end == 0;
    } else {
        in.end = n;
        in.source_done = n == 0;
    }
}

std::string_view input_head(const FrameReader& reader)
{
    const LineInput& in = reader.input;
    return std::string_view(in.text.data() + in.begin, in.end - in.begin);
}

bool next_line(FrameReader& reader)
{
    LineInput& in = reader.input;
    if (in.held) {
        in.held = false;
        return true;
    }
    if (in.at_end)
        return false;
    std::size_t scanned = 0; // bytes from `begin` known to hold no line end
    for (;;) {
        const char* first = in.text.data() + in.begin;
        const std::size_t length = in.end - in.begin;
        const void* found = std::memchr(first + scanned, '\n', length - scanned);
        std::size_t n = length;
        if (found == nullptr) {
            // The longest line and the carriage return of its line end.
            if (length > longest_line + 1)
                line_too_long(reader, std::string_view(first, length));
            scanned = length;
            if (fill(reader))
                continue;
            if (length == 0) {
                in.at_end = true;
                in.line.clear();
                return false;
            }
        } else {
            n = std::size_t(static_cast<const char*>(found) - first);
        }
        in.begin += n < length ? n + 1 : n;
        if (n > 0 && first[n - 1] == '\r')
            --n;
        if (n > longest_line)
            line_too_long(reader, std::string_view(first, n));
        in.line.assign(first, n);
        ++in.number;
        return true;
    }
}

void unread_line(FrameReader& reader) { reader.input.held = true; }

} // namespace quenlix
