// read_allatom_records: the atom records of an all-atom file in the layout of
// write_allatom_pdb, read field by field so that widened numbers still parse.
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string>

#include "export/export.h"

namespace quenlix {

namespace {

// Copies a fixed-width field without its blanks into a zero-filled name.
bool take_name(const char* field, std::size_t width, char* to, std::size_t size)
{
    std::size_t first = 0;
    while (first < width && field[first] == ' ')
        ++first;
    std::size_t last = width;
    while (last > first && field[last - 1] == ' ')
        --last;
    if (last == first || last - first >= size)
        return false;
    std::memcpy(to, field + first, last - first);
    return true;
}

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
    if (!take_name(end + 1, 4, record.name, sizeof record.name) ||
        !take_name(end + 6, 3, record.resname, sizeof record.resname))
        return false;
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
    return true;
}

} // namespace

bool read_allatom_records(std::istream& in, std::vector<AllatomRecord>& records, int& bad_line)
{
    records.clear();
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (line.compare(0, 6, "REMARK") == 0)
            continue;
        AllatomRecord record;
        if (!parse_record(line.c_str(), record)) {
            bad_line = line_number;
            return false;
        }
        records.push_back(record);
    }
    bad_line = 0;
    return true;
}

} // namespace quenlix
