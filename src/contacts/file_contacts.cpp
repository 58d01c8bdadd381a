// file_contacts: the contact table from the found entries, and its hash table.
#include <cstddef>
#include <new>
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

void file_contacts(const FoundContacts& found, const Capacities& capacities, ContactTables& contacts,
                   std::vector<HashBucket>& table)
{
    const int entries = found.count;
    contacts.xintN = entries;
    contacts.distant_sugars_by_rule = found.distant_sugars_by_rule;
    allocate_table(contacts.xint, std::size_t(entries) + 100, "xint[k]");
    for (int n = 0; n < entries; ++n) {
        const ContactEntry& from = found.entry[std::size_t(n)];
        ContactEntry& to = contacts.xint[std::size_t(n)];
        to.first = from.first;
        to.second = from.second;
        to.kind = from.kind;
        if (is_native_contact(from.kind))
            to.sigma = from.sigma;
    }

    if (table.size() < std::size_t(hash_buckets))
        table.resize(std::size_t(hash_buckets));
    for (HashBucket& bucket : table)
        bucket.entry.clear();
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
