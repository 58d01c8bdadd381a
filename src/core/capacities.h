// The capacities of the set-up's tables: quenlix's fixed ones, with which a
// full table stops the run with quenlix's message and status, and the
// companions' unlimited ones, with which the tables grow instead.
#pragma once

namespace quenlix {

struct Capacities {
    bool fixed_contact_array = true;  // the temporary contact array holds 50 nbp + 1000 entries
    bool fixed_hash_buckets = true;   // a bucket of the contact hash table holds 1000 entries
    bool fixed_neighbor_count = true; // a site lists at most 1000 partners
    // Model 2009: every pair of sugars of one strand has an entry in the
    // contact table, however far apart (that table grows with the square of
    // the length). Without it only the pairs that are native contacts or
    // bonded have one, and the neighbour list gives a listed sugar pair of
    // one strand without an entry the kind its entry would have had.
    bool every_sugar_pair = true;
};

// quenlix: every capacity as quenlix has it.
inline constexpr Capacities fixed_capacities{};
// quenlix-sweep, quenlix-export, quenlix-lammps: no fixed capacity; they
// compute what quenlix would with tables large enough.
inline constexpr Capacities unlimited_capacities{false, false, false, false};

} // namespace quenlix
