#include "generator/Random.h"

#include <stdexcept>

PcgRandom::PcgRandom(uint64_t seed) : m_engine(seed) {}

// Lemire's multiply-and-reject: the high half of x·n is uniform over 0 … n − 1 once the few low halves that
// would favour some results are thrown back. Plain x % n would favour the small results for most n.
int32_t PcgRandom::Random(int32_t n)
{
    if (n < 0)
        throw std::invalid_argument("random bound is negative");
    const uint32_t bound = static_cast<uint32_t>(n);
    uint64_t product = uint64_t{m_engine()} * bound;
    if (bound == 0)
        return 0; // the engine has still moved on, as every call must
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = uint64_t{m_engine()} * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(product >> 32);
}
