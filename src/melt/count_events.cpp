// count_events: associations and dissociations of one run, with a hysteresis.
#include "melt/melt_analysis.h"

namespace quenlix {

namespace {

enum class Pairing { undecided, bound, unbound };

} // namespace

// Bound needs `bound_pairs` pairs; unbound needs fewer and the strands apart.
// Between the two (pairs broken, strands still close) a run keeps the state
// it had, so a pair that flickers at the edge of its distance is no event,
// and a dissociation is only counted once the strands have parted. A run
// that starts between the two takes the first state it reaches, without an
// event.
MeltEvents count_events(const RunSeries& run, std::size_t first, int bound_pairs, double unbound_separation_A)
{
    MeltEvents events;
    Pairing state = Pairing::undecided;
    for (std::size_t f = first; f < run.paired_count.size(); ++f) {
        const bool bound = run.paired_count[f] >= bound_pairs;
        const bool apart = !bound && run.strand_separation[f] > unbound_separation_A;
        if (bound && state != Pairing::bound) {
            if (state == Pairing::unbound)
                ++events.associations;
            state = Pairing::bound;
        } else if (apart && state != Pairing::unbound) {
            if (state == Pairing::bound)
                ++events.dissociations;
            state = Pairing::unbound;
        }
    }
    return events;
}

} // namespace quenlix
