#include "generator/KeyedPermutation.h"

#include <algorithm>
#include <bit>

namespace {
// SplitMix64's step: from one key, round keys that share no visible pattern.
uint64_t NextKey(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}
} // namespace

KeyedPermutation::KeyedPermutation(uint64_t size, uint64_t key) : m_size(size)
{
    // Two bits at least, so that both parts have one; 64 at most, each part within 32 bits.
    const auto bits = static_cast<uint32_t>(std::max(2, static_cast<int>(std::bit_width(size - 1))));
    const auto part = [](uint32_t partBits) { return Part{partBits, (uint64_t{1} << partBits) - 1}; };
    m_narrow = part(bits / 2);
    m_wide = part(bits - bits / 2);
    for (uint64_t& round : m_keys)
        round = NextKey(key);
}
