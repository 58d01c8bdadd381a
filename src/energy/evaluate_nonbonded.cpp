// evaluate_nonbonded: the one entry point of the non-bonded sums. A contact
// table in the set-up's shape is served by the native pass over site trees;
// any other by a neighbour list and the pass over it.
#include "energy/energy.h"
#include "energy/model_constants.h"

namespace quenlix {

// The trees are tried first because they need no hash lookup. When they serve, `in_pair_order`
// stays false simply because it was not looked for, so it says nothing about the table then.
ContactShape contact_shape(const ContactTables& contacts, const std::vector<HashBucket>& table, std::size_t site_count)
{
    ContactShape shape;
    shape.by_trees = native_pass_applies(contacts, site_count);
    if (!shape.by_trees)
        shape.in_pair_order = contacts_in_pair_order(contacts, table);
    return shape;
}

// The result holds spans and references, so the box, the contact tables and the array behind
// `sites` must outlive it. The energy unit comes from `contacts`, while the hash table comes from
// `sys`.
NonbondedSystem nonbonded_system(const SystemState& sys, const ContactTables& contacts, std::span<const Atom> sites,
                                 const ContactShape& shape, int model_version, const Solution& solution,
                                 const Capacities& capacities)
{
    return NonbondedSystem{.sites = sites,
                           .pott = sys.pott,
                           .residue = sys.residue,
                           .mol = sys.mol,
                           .contacts = contacts,
                           .table = sys.table,
                           .shape = shape,
                           .ljset = sys.ljset,
                           .rc2 = sys.box.rc2,
                           .epsilon = contacts.golik.epsilon,
                           .model_version = model_version,
                           .solution = solution,
                           .capacities = capacities};
}

NonbondedResult evaluate_nonbonded(const NonbondedSystem& in, const NonbondedNeeds& needs, NeighborList& nlist)
{
    // On this path `nlist` is left as it came, so a caller cannot count on it holding a list for
    // these sites.
    if (in.shape.by_trees)
        return nonbonded_native(in, needs);
    build_nlist(in.sites, in.contacts, in.table, neighbour_list_radius, nlist, in.capacities, in.shape.in_pair_order);
    // The view refers to `nlist` itself, so the list has to be built before the sums read it.
    const NonbondedInputs listed{.sites = in.sites,
                                 .pott = in.pott,
                                 .residue = in.residue,
                                 .mol = in.mol,
                                 .nlist = nlist,
                                 .ljset = in.ljset,
                                 .rc2 = in.rc2,
                                 .epsilon = in.epsilon,
                                 .model_version = in.model_version,
                                 .solution = in.solution};
    NonbondedResult result;
    result.sums = nonbonded_energy(listed);
    // This walks the same list a second time, so it is done on request only; otherwise `pairs`
    // stays empty.
    if (needs.solution_pairs)
        result.pairs = solution_pairs(listed);
    return result;
}

} // namespace quenlix
