// read_allatom_records: the atom records of an all-atom file in the layout of
// write_allatom_pdb, read field by field so that widened numbers still parse.
#include <cstdlib>
#include <cstring>

#include "export/export.h"

namespace quenlix {

namespace {

// Layout of one record: "ATOM  ", serial, blank, name in four, blank, residue
// name in three, two blanks, residue number, four blanks, x, y, z in eight
// columns each, occupancy and temperature factor. A number too wide for its
// field widens the line, so only the order of the fields is relied on.
bool parse_record(const char* line, AllatomRecord& record)
{
    if (std::strncmp(line, "ATOM  ", 6) != 0)
        return false;
    const char* p = line + 6;
    char* end = nullptr;
    std::strtol(p, &end, 10);
    if (end == p || std::strlen(end) < 10 || end[0] != ' ' || end[5] != ' ')
        return false;
    record.name.assign(end + 1, 4);
    record.name.erase(record.name.find_last_not_of(' ') + 1);
    record.resname.assign(end + 6, 3);
    record.resname.erase(0, record.resname.find_first_not_of(' '));
    p = end + 9;
    long resid = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    record.resid = int(resid);
    double* coordinate[3] = {&record.x, &record.y, &record.z};
    for (double* c : coordinate) {
        p = end;
        *c = std::strtod(p, &end);
        if (end == p)
            return false;
    }
    return !record.name.empty() && !record.resname.empty();
}

} // namespace

bool read_allatom_records(const std::string& text, std::vector<AllatomRecord>& records, int& bad_line)
{
    records.clear();
    int line_number = 0;
    std::size_t start = 0;
    std::string line;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        line.assign(text, start, end - start);
        start = end + 1;
        ++line_number;
        if (line.compare(0, 6, "REMARK") == 0)
            continue;
        AllatomRecord record;
        if (!parse_record(line.c_str(), record)) {
            bad_line = line_number;
            return false;
        }
        records.push_back(std::move(record));
    }
    bad_line = 0;
    return true;
}

} // namespace quenlix
