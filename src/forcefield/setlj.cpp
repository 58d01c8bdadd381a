// setlj: the empty native-contact hash table of the box, and the rule by
// which contacts are filed in it and looked up.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "forcefield/forcefield.h"
#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

[[noreturn]] void table_not_allocated() { fail(exit_usage, "ERROR: cannot allocate memory for table\n"); }

} // namespace

void setlj(std::vector<HashBucket>& table)
{
    try {
        table.assign(hash_buckets, HashBucket{});
    } catch (const std::bad_alloc&) {
        table_not_allocated();
    } catch (const std::length_error&) {
        table_not_allocated();
    }
}

// The product of two site indices is taken in 64 bits, so it never
// overflows; the pair lands in the same bucket in either order.
int hash_bucket(int i, int j)
{
    const std::int64_t product = std::int64_t(i) * std::int64_t(j);
    const std::int64_t h = product % hash_modulus;
    return int(h < 0 ? h + hash_modulus : h);
}

bool hash_insert(std::vector<HashBucket>& table, int i, int j, int n)
{
    std::vector<HashEntry>& entry = table[std::size_t(hash_bucket(i, j))].entry;
    if (entry.size() >= std::size_t(hashsize))
        return false;
    try {
        entry.push_back(HashEntry{i, j, n});
    } catch (const std::bad_alloc&) {
        table_not_allocated();
    }
    return true;
}

// Several entries may be filed under one pair: the last one filed wins.
int hash_lookup(const std::vector<HashBucket>& table, int p, int q)
{
    const std::vector<HashEntry>& entry = table[std::size_t(hash_bucket(p, q))].entry;
    for (std::size_t e = entry.size(); e-- > 0;) {
        const HashEntry& h = entry[e];
        if ((h.first == p && h.second == q) || (h.first == q && h.second == p))
            return h.contact;
    }
    return -1;
}

} // namespace quenlix
