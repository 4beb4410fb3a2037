#pragma once
// The program's one source of randomness.

#include <pcg_random.hpp>

#include <cstdint>

class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Uniform over 0 … n − 1 without bias; 0 for n = 0, which still advances the source.
    // Throws std::invalid_argument for a negative n.
    virtual int32_t Random(int32_t n) = 0;
};

// PCG32 with an unbiased bounded draw: the same seed gives the same numbers on every build.
class PcgRandom final : public RandomSource
{
public:
    explicit PcgRandom(uint64_t seed);
    int32_t Random(int32_t n) override;

private:
    pcg32 m_engine;
};

// A seed from the clock: the low 32 bits of a high-resolution counter.
uint64_t ClockSeed();
