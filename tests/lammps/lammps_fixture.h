// Helpers of the quenlix-lammps tests: a small model made by hand with
// awkward numbers, the sections of a data file, and numbers read back.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lammps/lammps.h"

namespace quenlix::test {

// Numbers that print long or oddly: they must come back bit for bit.
inline constexpr double awkward[] = {0.1 + 0.2, -0.0, 1e-7, -2.2250738585072014e-308, 1.0 / 3.0,
                                     -1234.5,   5e-324, 9876.543210987654, 4.999999999999999};

// Two strands of two sites each (P and S of one, S and A of the other), one
// bond, one angle, one dihedral, one native; no type pairs.
inline LammpsModel small_model()
{
    LammpsModel m;
    m.title = "a small model";
    m.model_version = 2009;
    m.temperature = 300;
    for (int t = 1; t <= lammps_type_count; ++t)
        m.mass[std::size_t(t)] = 90.5 + t;
    m.site = {{1, 1, -1, awkward[0], awkward[1], awkward[2]},
              {1, 2, 0, awkward[3], awkward[4], awkward[5]},
              {2, 7, 0, awkward[6], awkward[7], awkward[8]},
              {2, 3, 0, 1.5, -2.5, 3.25}};
    m.bond = {{0, 1, 1.0 / 3.0, 0.184, 18.4}};
    m.angle = {{0, 1, 3, 257.6, 0.1 + 0.2}};
    m.dihedral = {{0, 1, 2, 3, 5.152, -1.0 / 3.0}};
    m.native = {{0, 3, 0.184, 4.882780506049288, -6.38352588600784e-07}};
    m.cutoff = 50;
    m.kappa = 1.0 / 3.0;
    m.dielectric = 78.00124;
    return m;
}

// The whole of `text` as a double; the test fails if it is not one.
inline double read_double(const std::string& text)
{
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << "'" << text << "'";
    return v;
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A data file taken apart: the header lines before the first section, and
// each section's non-empty lines under its name (the comment after '#' cut).
struct DataFile {
    std::vector<std::string> header;
    std::map<std::string, std::vector<std::string>> section;
    std::vector<std::string> order; // section names as they come
};

inline DataFile parse_data_file(const std::string& text)
{
    const char* names[] = {"Masses", "Bond Coeffs", "Angle Coeffs", "Dihedral Coeffs",
                           "Atoms", "Bonds", "Angles", "Dihedrals"};
    DataFile d;
    std::string current;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t n = 1; n < lines.size(); ++n) { // the first line is the title
        std::string line = lines[n].substr(0, lines[n].find('#'));
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        bool is_name = false;
        for (const char* name : names)
            if (line == name) {
                current = name;
                d.order.push_back(name);
                is_name = true;
            }
        if (is_name || line.empty())
            continue;
        if (current.empty())
            d.header.push_back(line);
        else
            d.section[current].push_back(line);
    }
    return d;
}

// The count a header line gives for `what` ("atoms", "bond types", ...), or -1.
inline long header_count(const DataFile& d, const std::string& what)
{
    for (const std::string& line : d.header) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos && line.substr(blank + 1) == what)
            return std::stol(line.substr(0, blank));
    }
    return -1;
}

} // namespace quenlix::test
