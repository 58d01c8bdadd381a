// write_lammps_files: the LAMMPS files, streamed through the tools'
// file owner and put in place together.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "core/fail.h"
#include "files/output_file.h"
#include "files/text_output.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

std::string file_name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool failed(const OutputFile& file, std::string& error)
{
    // The system could not find the memory to open the file: that is the
    // run's memory running out, not a place that cannot be written.
    if (file.error == ENOMEM)
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", file.path.c_str());
    error = file.path + ": " + std::strerror(file.error);
    return false;
}

} // namespace

// LAMMPS reads the files as one set (the script names the others), so
// none takes its name before all are complete. The owners remove the
// temporary files on every way out, a failure thrown included.
namespace {

const char* const all_extensions[] = {".lammps.data", ".lammps.pairs", ".lammps.in"};
const char* const site_types_extensions[] = {".lammps.data", ".lammps.in"};

std::span<const char* const> extensions_of(const LammpsModel& m)
{
    if (m.site_types)
        return site_types_extensions;
    return all_extensions;
}

} // namespace

std::vector<std::string> lammps_file_extensions(const LammpsModel& m)
{
    const std::span<const char* const> extensions = extensions_of(m);
    return {extensions.begin(), extensions.end()};
}

bool write_lammps_files(const LammpsModel& model, const std::string& base, std::string& error)
{
    const std::span<const char* const> extensions = extensions_of(model);
    const std::size_t file_count = extensions.size();
    OutputFile files[std::size(all_extensions)];
    for (std::size_t k = 0; k < file_count; ++k)
        if (!open_output(files[k], base + extensions[k]))
            return failed(files[k], error);
    for (std::size_t k = 0; k < file_count; ++k) {
        TextSink sink;
        sink.file = &files[k];
        const std::string extension = extensions[k];
        if (extension == ".lammps.data")
            write_lammps_data(model, sink);
        else if (extension == ".lammps.pairs")
            write_lammps_pairs(model, sink);
        else
            write_text(sink, lammps_input_text(model, file_name_of(base)));
        if (!flush_sink(sink) || !finish_output(files[k], false))
            return failed(files[k], error);
    }
    for (std::size_t k = 0; k < file_count; ++k)
        if (!commit_output(files[k]))
            return failed(files[k], error);
    return true;
}

} // namespace quenlix
