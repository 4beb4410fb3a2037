#pragma once
// The program's one source of randomness.

#include <pcg_random.hpp>

#include <cstdint>
#include <memory>

class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Uniform over 0 … n − 1 without bias; 0 for n = 0, which still advances the source.
    // Throws std::invalid_argument for a negative n.
    virtual int32_t Random(int32_t n) = 0;
    // The streams of a run's blocks of persons, taken where this source stands now, which they leave where it is:
    // for block 0 a copy that goes on exactly as this source would, for block b ≥ 1 a stream of its own derived
    // from this source's state and b alone. Empty for a source that cannot split, such as a test's script, on
    // which a run takes all its persons from the one stream. A negative block throws std::invalid_argument.
    virtual std::unique_ptr<RandomSource> Split(int64_t block) const;
};

// PCG32 with an unbiased bounded draw: the same seed gives the same numbers on every build.
class PcgRandom final : public RandomSource
{
public:
    explicit PcgRandom(uint64_t seed);
    // Lemire's multiply-and-reject: the high half of x·n is uniform over 0 … n − 1 once the few low halves that
    // would favour some results are thrown back. Plain x % n would favour the small results for most n. Here in
    // the header, as a generator calls it two dozen times per person.
    int32_t Random(int32_t n) override
    {
        if (n < 0)
            RefuseNegativeBound();
        const auto bound = static_cast<uint32_t>(n);
        const uint64_t product = uint64_t{m_engine()} * bound;
        // A zero bound gives 0 here, the engine having still moved on, as every call must.
        if (static_cast<uint32_t>(product) < bound)
            return Redraw(bound, product);
        return static_cast<int32_t>(product >> 32);
    }
    // Block b ≥ 1 draws from PCG's stream b, its start mixed from b and the next two numbers of a copy of this
    // engine, so that neither neighbouring blocks nor neighbouring seeds share a visible pattern.
    std::unique_ptr<RandomSource> Split(int64_t block) const override;

private:
    PcgRandom(uint64_t seed, uint64_t stream);
    // The rare rest of a draw whose first low half fell below the bound.
    int32_t Redraw(uint32_t bound, uint64_t product);
    [[noreturn]] static void RefuseNegativeBound();

    pcg32 m_engine;
};

// A seed from the clock: the low 32 bits of a high-resolution counter.
uint64_t ClockSeed();
