// Numbers for the distinct (r, K) of charged pairs, bit for bit, given in the
// order they are first met: an open table keyed by the bits of both numbers.
// The sites of a built duplex repeat a few distances, so the table stays
// small and in the cache.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "energy/energy.h"

namespace quenlix {

class ChargedPairIndex {
public:
    // Forgets every number, keeping the table's room.
    void clear()
    {
        for (std::uint32_t& s : slot_)
            s = empty;
    }

    // The number of c's (r, K) among `distinct`, the pairs numbered so far
    // through this table; a new one is appended to `distinct` and numbered
    // next. Throws std::bad_alloc when the table cannot grow.
    std::uint32_t number_of(const ChargedPair& c, std::vector<ChargedPair>& distinct)
    {
        if (slot_.empty())
            slot_.assign(1024, empty);
        const std::uint64_t rb = bits(c.r), kb = bits(c.K);
        std::size_t h = hash(rb, kb) & (slot_.size() - 1);
        while (slot_[h] != empty) {
            const ChargedPair& d = distinct[slot_[h]];
            if (bits(d.r) == rb && bits(d.K) == kb)
                return slot_[h];
            h = (h + 1) & (slot_.size() - 1);
        }
        if (distinct.size() >= std::size_t(empty) - 1)
            throw std::bad_alloc();
        const std::uint32_t number = std::uint32_t(distinct.size());
        distinct.push_back(c);
        slot_[h] = number;
        // At half full the table doubles, every distinct pair placed again.
        if (2 * distinct.size() > slot_.size()) {
            slot_.assign(2 * slot_.size(), empty);
            for (std::uint32_t d = 0; d < distinct.size(); ++d)
                place(d, distinct);
        }
        return number;
    }

private:
    static constexpr std::uint32_t empty = UINT32_MAX;

    static std::uint64_t bits(double v)
    {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    static std::size_t hash(std::uint64_t rb, std::uint64_t kb)
    {
        const std::uint64_t h = rb * 0x9E3779B97F4A7C15ull ^ kb * 0xC2B2AE3D27D4EB4Full;
        return std::size_t(h ^ (h >> 31));
    }
    void place(std::uint32_t d, const std::vector<ChargedPair>& distinct)
    {
        std::size_t h = hash(bits(distinct[d].r), bits(distinct[d].K)) & (slot_.size() - 1);
        while (slot_[h] != empty)
            h = (h + 1) & (slot_.size() - 1);
        slot_[h] = d;
    }

    std::vector<std::uint32_t> slot_;
};

} // namespace quenlix
