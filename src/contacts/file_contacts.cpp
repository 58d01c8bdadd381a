// file_contacts: the contact table from the found entries, and its hash table.
#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "contacts/contacts.h"
#include "core/exit_status.h"
#include "core/fail.h"

namespace quenlix {

namespace {

// Files contact `n` under (i, j) in a bucket without a fixed capacity; false never.
bool file_unlimited(std::vector<HashBucket>& table, int i, int j, int n)
{
    try {
        table[std::size_t(hash_bucket(i, j))].entry.push_back(HashEntry{i, j, n});
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for table\n");
    }
    return true;
}

} // namespace

namespace {

bool in_pair_order(const std::vector<ContactEntry>& entry, int count)
{
    for (int n = 1; n < count; ++n) {
        const ContactEntry& a = entry[std::size_t(n - 1)];
        const ContactEntry& b = entry[std::size_t(n)];
        if (a.first >= a.second || b.first >= b.second || b.first < a.first ||
            (b.first == a.first && b.second <= a.second))
            return false;
    }
    return true;
}

// quenlix's text, naming the bucket capacity and the stage as it reports them.
[[noreturn]] void bucket_full(int n, int entries)
{
    fail(exit_contacts_full, "The hash table isn't big enough. Increase 'hashsize' in read_golik. i=%d, xintN[k]=%d\n",
         n, entries);
}

} // namespace

void file_contacts(FoundContacts found, const Capacities& capacities, ContactTables& contacts,
                   std::vector<HashBucket>& table, bool lookup_table)
{
    const int entries = found.count;
    contacts.xintN = entries;
    contacts.unfiled_in_pair_order = false;
    contacts.distant_sugars_by_rule = found.distant_sugars_by_rule;
    // The table is the found entries themselves (only the native contacts
    // carry a sigma), followed by 100 spare entries.
    std::vector<ContactEntry>& from = found.entry;
    try {
        from.resize(std::size_t(entries));
        for (ContactEntry& e : from)
            if (!is_native_contact(e.kind))
                e.sigma = 0;
        from.resize(std::size_t(entries) + 100);
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", "xint[k]");
    } catch (const std::length_error&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", "xint[k]");
    }
    contacts.xint = std::move(from);

    if (table.size() < std::size_t(hash_buckets))
        table.resize(std::size_t(hash_buckets));
    // A table in pair order that no one looks up is not filed: the buckets
    // are only counted, and the one that overflows fails where filing it
    // would have.
    if (!lookup_table && in_pair_order(contacts.xint, entries)) {
        for (HashBucket& bucket : table)
            bucket.entry.clear();
        contacts.unfiled_in_pair_order = true;
        if (!capacities.fixed_hash_buckets)
            return;
        std::vector<int> held(table.size(), 0);
        for (int n = 0; n < entries; ++n) {
            const ContactEntry& e = contacts.xint[std::size_t(n)];
            if (++held[std::size_t(hash_bucket(e.first, e.second))] > hashsize)
                bucket_full(n, entries);
        }
        return;
    }
    // Each bucket is made at the size it is filled to.
    std::vector<std::size_t> filled(table.size(), 0);
    for (int n = 0; n < entries; ++n) {
        const ContactEntry& e = contacts.xint[std::size_t(n)];
        ++filled[std::size_t(hash_bucket(e.first, e.second))];
    }
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b].entry.clear();
        const std::size_t room = capacities.fixed_hash_buckets ? std::min(filled[b], std::size_t(hashsize)) : filled[b];
        if (table[b].entry.capacity() < room) {
            try {
                table[b].entry.reserve(room);
            } catch (const std::bad_alloc&) {
                // As the filing of the entry would have failed.
                fail(capacities.fixed_hash_buckets ? exit_usage : exit_no_memory,
                     "ERROR: cannot allocate memory for table\n");
            }
        }
    }
    for (int n = 0; n < entries; ++n) {
        const ContactEntry& e = contacts.xint[std::size_t(n)];
        const bool filed = capacities.fixed_hash_buckets ? hash_insert(table, e.first, e.second, n)
                                                         : file_unlimited(table, e.first, e.second, n);
        if (!filed)
            bucket_full(n, entries);
    }
}

} // namespace quenlix
