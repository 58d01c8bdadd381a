// write_lammps_files: the three LAMMPS files, streamed through the tools'
// file owner and put in place together.
#include <cerrno>
#include <cstring>
#include <string>

#include "core/exit_status.h"
#include "core/fail.h"
#include "files/output_file.h"
#include "files/text_output.h"
#include "lammps/lammps.h"

namespace quenlix {

namespace {

constexpr int file_count = 3;
const char* const extensions[file_count] = {".lammps.data", ".lammps.pairs", ".lammps.in"};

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

// LAMMPS reads the three as one set (the script names the other two), so
// none takes its name before all are complete. The owners remove the
// temporary files on every way out, a failure thrown included.
bool write_lammps_files(const LammpsModel& model, const std::string& base, std::string& error)
{
    OutputFile files[file_count];
    for (int k = 0; k < file_count; ++k)
        if (!open_output(files[k], base + extensions[k]))
            return failed(files[k], error);
    for (int k = 0; k < file_count; ++k) {
        TextSink sink;
        sink.file = &files[k];
        if (k == 0)
            write_lammps_data(model, sink);
        else if (k == 1)
            write_lammps_pairs(model, sink);
        else
            write_text(sink, lammps_input_text(model, file_name_of(base)));
        if (!flush_sink(sink) || !finish_output(files[k], false))
            return failed(files[k], error);
    }
    for (int k = 0; k < file_count; ++k)
        if (!commit_output(files[k]))
            return failed(files[k], error);
    return true;
}

} // namespace quenlix
