#include "generator/KeyedPermutation.h"

#include <algorithm>
#include <bit>

uint64_t NextKey(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

KeyedPermutation::KeyedPermutation(uint64_t size, uint64_t key) : m_size(size)
{
    // Half the bits of the largest number, at least one, in the low part; the high part takes the rest.
    const auto bits = static_cast<uint32_t>(std::max(2, static_cast<int>(std::bit_width(size - 1))));
    m_lowBits = bits / 2;
    m_lowMask = (uint64_t{1} << m_lowBits) - 1;
    m_high = std::max<uint64_t>(1, (size + m_lowMask) >> m_lowBits);
    for (uint64_t& round : m_keys)
        round = NextKey(key);
}
