// The contact hash table: its empty buckets, and the filing and lookup rule.
#include <gtest/gtest.h>

#include <vector>

#include "forcefield/forcefield.h"
#include "test_support.h"

namespace quenlix {
namespace {

TEST(HashBucket, ProductOfIndicesModulo1009InEitherOrder)
{
    struct Case {
        int i, j, bucket;
    };
    const Case cases[] = {
        {12, 84, 1008},  {84, 12, 1008},                  // 1008 = 12 * 84
        {0, 5000, 0},    {7000, 0, 0},                    // site 0 goes to bucket 0
        {1009, 3, 0},    {1010, 1010, 1},                 // 1010² = 1020100 = 1011 * 1009 + 1
        {60000, 60000, int((60000LL * 60000) % 1009)},    // product beyond 32 bits
        {2147483647, 2147483647, int((2147483647LL * 2147483647) % 1009)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hash_bucket(c.i, c.j), c.bucket) << c.i << " " << c.j;
}

std::vector<HashBucket> empty_table()
{
    std::vector<HashBucket> table;
    setlj(table);
    return table;
}

TEST(Setlj, EveryBucketIsEmpty)
{
    // A table that held entries and had too few buckets comes out whole and empty.
    std::vector<HashBucket> table(3);
    table[1].entry.push_back(HashEntry{1, 1, 0});
    setlj(table);
    ASSERT_EQ(table.size(), std::size_t(hash_buckets));
    for (const HashBucket& bucket : table)
        EXPECT_TRUE(bucket.entry.empty());
}

TEST(HashTable, LookupFindsPairInEitherOrderAndLastFiledWins)
{
    std::vector<HashBucket> table = empty_table();
    ASSERT_TRUE(hash_insert(table, 12, 84, 0));
    ASSERT_TRUE(hash_insert(table, 1, 1008, 1)); // same bucket, other pair
    ASSERT_TRUE(hash_insert(table, 84, 12, 2));  // same pair filed again, reversed
    ASSERT_TRUE(hash_insert(table, 3, 4, 3));

    EXPECT_EQ(table[1008].entry.size(), 3u);
    EXPECT_EQ(hash_lookup(table, 12, 84), 2);
    EXPECT_EQ(hash_lookup(table, 84, 12), 2);
    EXPECT_EQ(hash_lookup(table, 1008, 1), 1);
    EXPECT_EQ(hash_lookup(table, 4, 3), 3);
    EXPECT_EQ(hash_lookup(table, 2, 6), -1); // bucket 12 is empty
    EXPECT_EQ(hash_lookup(table, 4, 21), -1); // bucket 84 is empty
    EXPECT_EQ(hash_lookup(table, 2, 504), -1); // bucket 1008, no such pair
    EXPECT_TRUE(table[1009].entry.empty());
}

TEST(HashTable, BucketHoldsAtMostHashsizeContacts)
{
    std::vector<HashBucket> table = empty_table();
    // (0, k) always hashes to bucket 0.
    for (int k = 0; k < hashsize; ++k)
        ASSERT_TRUE(hash_insert(table, 0, k + 1, k));
    EXPECT_FALSE(hash_insert(table, 0, 5000, hashsize));
    EXPECT_EQ(table[0].entry.size(), std::size_t(hashsize));
    EXPECT_EQ(hash_lookup(table, 5000, 0), -1);
    EXPECT_EQ(hash_lookup(table, 1000, 0), hashsize - 1);
    EXPECT_TRUE(hash_insert(table, 1, 1, 0)); // other buckets still take entries
}

} // namespace
} // namespace quenlix
