/*
 * Derives a separate stream for each block of persons and finishes the bounded draws the inline
 * fast path leaves open. Splitting advances only a copy of the engine, so blocks may be split off
 * in any order.
 */
#include "generator/Random.h"

#include <stdexcept>
#include <string>

namespace {
// SplitMix64's finaliser: every bit of the input reaches every bit of the output.
uint64_t Mix(uint64_t z)
{
    // Without this addition an input of 0 would come out as 0.
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

void CheckBlock(int64_t block)
{
    if (block < 0)
        throw std::invalid_argument("block " + std::to_string(block) + " does not exist");
}
} // namespace

std::unique_ptr<RandomSource> RandomSource::Split(int64_t block) const
{
    CheckBlock(block);
    return nullptr;
}

PcgRandom::PcgRandom(uint64_t seed) : m_engine(seed) {}

PcgRandom::PcgRandom(uint64_t seed, uint64_t stream) : m_engine(seed, stream) {}

std::unique_ptr<RandomSource> PcgRandom::Split(int64_t block) const
{
    CheckBlock(block);
    if (block == 0)
        return std::make_unique<PcgRandom>(*this);
    pcg32 copy = m_engine;
    const uint64_t high = copy();
    // The high half is drawn in its own statement, which fixes the order of the two draws.
    const uint64_t key = high << 32 | copy();
    const auto number = static_cast<uint64_t>(block);
    // The constructor is private, out of make_unique's reach.
    return std::unique_ptr<RandomSource>(new PcgRandom(Mix(key ^ Mix(number)), number));
}

void PcgRandom::RefuseNegativeBound()
{
    throw std::invalid_argument("random bound is negative");
}

int32_t PcgRandom::Redraw(uint32_t bound, uint64_t product)
{
    // This is 2^32 mod bound: for bound 10 it is 6, so low halves 0 … 5 are redrawn. The caller's
    // test low < bound keeps a zero bound away from this division.
    const uint32_t threshold = (0u - bound) % bound;
    auto low = static_cast<uint32_t>(product);
    while (low < threshold) {
        product = uint64_t{m_engine()} * bound;
        low = static_cast<uint32_t>(product);
    }
    return static_cast<int32_t>(product >> 32);
}
