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

void file_contacts(FoundContacts found, const Capacities& capacities, ContactTables& contacts,
                   std::vector<HashBucket>& table)
{
    const int entries = found.count;
    contacts.xintN = entries;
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

    // Each bucket is made at the size it is filled to.
    if (table.size() < std::size_t(hash_buckets))
        table.resize(std::size_t(hash_buckets));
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
        // quenlix's text, naming the bucket capacity and the stage as it reports them.
        const bool filed = capacities.fixed_hash_buckets ? hash_insert(table, e.first, e.second, n)
                                                         : file_unlimited(table, e.first, e.second, n);
        if (!filed)
            fail(exit_contacts_full,
                 "The hash table isn't big enough. Increase 'hashsize' in read_golik. i=%d, xintN[k]=%d\n", n, entries);
    }
}

} // namespace quenlix
