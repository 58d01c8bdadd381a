// Exit statuses of a quenlix run, and of the companions' readers.
#pragma once

namespace quenlix {

inline constexpr int exit_ok = 0;
inline constexpr int exit_usage = 1;             // command line, unreadable input, missing parameters
inline constexpr int exit_structure_file = 2;    // a structure file not written; the run went on to the end
inline constexpr int exit_bad_coordinates = 4;   // companions: a coordinates file not readable as frames of the duplex
inline constexpr int exit_neighbor_overflow = 5; // a site with more than max_num_neighbors partners
inline constexpr int exit_no_memory = 11;        // a failed allocation
inline constexpr int exit_contacts_full = 12;    // temporary contact array or hash bucket full
inline constexpr int exit_no_contact_array = 15; // temporary contact array not allocated
inline constexpr int exit_bond_count = 20;       // bond pattern does not close (one base pair)

} // namespace quenlix
