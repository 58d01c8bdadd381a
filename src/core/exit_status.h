// Exit statuses of quenlix and its companions, in one table. The companions
// end with quenlix's statuses when a stage fails as it fails in quenlix; their
// own statuses 1 to 4 mean what they are named for in the companions.
#pragma once

namespace quenlix {

// quenlix, and the companions' stages
inline constexpr int exit_ok = 0;
inline constexpr int exit_usage = 1;             // command line, unreadable input, missing parameters
inline constexpr int exit_structure_file = 2;    // a structure file not written; the run went on to the end
inline constexpr int exit_neighbor_overflow = 5; // a site with more than max_num_neighbors partners
inline constexpr int exit_no_memory = 11;        // a failed allocation
inline constexpr int exit_contacts_full = 12;    // temporary contact array or hash bucket full
inline constexpr int exit_no_contact_array = 15; // temporary contact array not allocated
inline constexpr int exit_bond_count = 20;       // bond pattern does not close (one base pair)

// The companions (quenlix-export, quenlix-sweep, quenlix-lammps, quenlix-melt)
inline constexpr int exit_refused = 1;          // a condition without physical constants, an unusable input file
inline constexpr int exit_bad_command_line = 2; // bad options, operands, lists or ranges
inline constexpr int exit_write_failed = 3;     // an output file or standard output could not be written
inline constexpr int exit_bad_coordinates = 4;  // quenlix-sweep: coordinates not readable as frames of the duplex
inline constexpr int exit_unmappable = 4;       // quenlix-lammps: a term the LAMMPS styles cannot carry
inline constexpr int exit_run_failed = 4;       // quenlix-melt: a LAMMPS run of the campaign failed

} // namespace quenlix
