// read_dnagolik: the native-contact stage. It classifies the site pairs of
// the native duplex, derives the pair table from the mean contact distance,
// and keeps the pairs that need a treatment of their own in the contact
// table, filed in the hash table.
#include <utility>
#include <vector>

#include "contacts/contacts.h"

namespace quenlix {

void read_dnagolik(const NativePositions& r, const ContactInputs& in, Parameters& params, ZeroedTable<LjPair>& ljset,
                   std::vector<HashBucket>& table, ContactTables& contacts)
{
    FoundContacts found = classify_contacts(r, in, contacts.golik.contact_cutoff);
    contacts.golik.mean_contact_distance = found.mean_contact_distance;
    set_pair_radii(contacts.golik.mean_contact_distance, in.model_version, params, ljset);
    file_contacts(std::move(found), in.capacities, contacts, table, in.lookup_table);
}

} // namespace quenlix
