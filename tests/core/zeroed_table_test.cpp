// Zeroed tables: records of zeros that take memory only once written, small
// and large, copied and moved, and the allocation failure of a table too
// large to have.
#include "core/zeroed_table.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "test_support.h"

namespace quenlix::test {
namespace {

struct Record {
    double x = 0, y = 0;
    int n = 0;
};

// Resident memory of this process, MB.
double resident_mb()
{
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    std::fclose(f);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST(ZeroedTable, RecordsStartAsZerosAndKeepWhatIsWritten)
{
    for (std::size_t count : {1u, 7u, 100000u}) { // below and above the size that is mapped
        SCOPED_TRACE(count);
        ZeroedTable<Record> t;
        allocate_table(t, count, "table");
        ASSERT_EQ(t.size(), count);
        for (const Record& r : t)
            ASSERT_TRUE(r.x == 0 && r.y == 0 && r.n == 0);
        t[count - 1].n = 5;
        t[0].x = 1.5;

        ZeroedTable<Record> copy = t;
        EXPECT_EQ(copy.size(), count);
        EXPECT_EQ(copy[count - 1].n, 5);
        EXPECT_EQ(copy[0].x, 1.5);
        copy[0].x = 2.5;
        EXPECT_EQ(t[0].x, 1.5);

        ZeroedTable<Record> moved = std::move(copy);
        EXPECT_EQ(moved[0].x, 2.5);
        EXPECT_TRUE(copy.empty());

        // Made again, the table is all zeros, whatever it held.
        allocate_table(t, count, "table");
        EXPECT_EQ(t[0].x, 0.0);
        EXPECT_EQ(t[count - 1].n, 0);
        t.assign(3, Record{1, 2, 3});
        EXPECT_EQ(t.size(), 3u);
        EXPECT_EQ(t[2].n, 3);
    }
}

// A table of 256 MB costs nothing until written; written, it costs what was written.
TEST(ZeroedTable, TakesMemoryOnlyForWhatIsWritten)
{
    const double before = resident_mb();
    ASSERT_GE(before, 0);
    ZeroedTable<Record> t;
    allocate_table(t, (std::size_t(256) << 20) / sizeof(Record), "table");
    EXPECT_LT(resident_mb() - before, 16.0);
    const std::size_t written = (std::size_t(64) << 20) / sizeof(Record);
    for (std::size_t n = 0; n < written; n += 64)
        t[n].n = 1;
    const double grown = resident_mb() - before;
    EXPECT_GT(grown, 48.0);
    EXPECT_LT(grown, 96.0);
}

TEST(ZeroedTable, TooLargeATableIsAnAllocationFailure)
{
    ZeroedTable<Record> t;
    for (std::size_t count : {std::size_t(-1) / 2, (std::size_t(1) << 50) / sizeof(Record)}) {
        SCOPED_TRACE(count);
        EXPECT_FAILURE(allocate_table(t, count, "ff[i]"), 11, "^ERROR: cannot allocate memory for ff\\[i\\]\n$");
        EXPECT_TRUE(t.empty());
    }
}

} // namespace
} // namespace quenlix::test
