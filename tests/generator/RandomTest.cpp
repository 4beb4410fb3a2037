#include "generator/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// A power of two divides 2^32, so each draw with this bound takes exactly one engine step.
constexpr int32_t StepBound = 1 << 30;

std::vector<int32_t> Draws(RandomSource& random, int32_t bound, int count)
{
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.Random(bound));
    return values;
}

} // namespace

TEST(PcgRandom, StaysWithinEveryBound)
{
    PcgRandom random(7);
    for (int32_t bound : {1, 2, 3, 7, 12, 100, 8999, 65531, INT32_MAX}) {
        SCOPED_TRACE(testing::Message() << "bound " << bound);
        for (int32_t value : Draws(random, bound, 2000)) {
            ASSERT_GE(value, 0);
            ASSERT_LT(value, bound);
        }
    }
}

TEST(PcgRandom, ZeroBoundGivesZeroAndStillAdvances)
{
    PcgRandom skipping(11);
    PcgRandom plain(11);
    EXPECT_EQ(skipping.Random(0), 0);
    plain.Random(StepBound);
    EXPECT_EQ(Draws(skipping, StepBound, 5), Draws(plain, StepBound, 5));
}

TEST(PcgRandom, NegativeBoundIsRefused)
{
    PcgRandom random(1);
    EXPECT_THROW(random.Random(-1), std::invalid_argument);
    EXPECT_THROW(random.Random(INT32_MIN), std::invalid_argument);
}

TEST(PcgRandom, SameSeedSameNumbersOtherSeedOthers)
{
    PcgRandom first(2024);
    PcgRandom again(2024);
    PcgRandom other(2025);
    const auto values = Draws(first, 1000, 50);
    EXPECT_EQ(values, Draws(again, 1000, 50));
    EXPECT_NE(values, Draws(other, 1000, 50));
}

// A seed must give the same persons on every build and machine, so the numbers are pinned, not just compared.
TEST(PcgRandom, SeedGivesPinnedNumbers)
{
    PcgRandom random(42);
    EXPECT_EQ(Draws(random, 1000, 8), (std::vector<int32_t>{761, 418, 448, 266, 959, 409, 796, 835}));
}

// Bound 3·2^29 does not divide 2^32, which shows both usual shortcuts: a remainder gives the values below 2^30
// three chances in four instead of two in three, and a multiply without rejection gives every third value
// (r mod 3 = 2) one chance in four instead of one in three. An unbiased draw shows neither.
TEST(PcgRandom, BoundedDrawHasNoBias)
{
    constexpr int32_t Bound = 3 << 29;
    constexpr int Count = 60000;
    PcgRandom random(99);
    int low = 0;
    int thirds = 0;
    for (int i = 0; i < Count; ++i) {
        const int32_t value = random.Random(Bound);
        low += value < (1 << 30);
        thirds += value % 3 == 2;
    }
    EXPECT_NEAR(double(low) / Count, 2.0 / 3.0, 0.01);
    EXPECT_NEAR(double(thirds) / Count, 1.0 / 3.0, 0.01);
}

// A run's first block goes on with the run's own stream, so its split is a copy; every later block has a stream of
// its own. Splitting moves nothing, and the same seed splits the same way.
TEST(PcgRandom, SplitCopiesTheStreamOrGivesEachBlockItsOwn)
{
    PcgRandom source(42);
    source.Random(1000);
    const auto first = source.Split(0);
    const auto second = source.Split(1);
    const auto third = source.Split(2);
    const auto copied = Draws(*first, StepBound, 20);

    PcgRandom unsplit(42);
    unsplit.Random(1000);
    const auto own = Draws(source, StepBound, 20);
    EXPECT_EQ(own, Draws(unsplit, StepBound, 20)) << "splitting moved the source";
    EXPECT_EQ(copied, own);

    const auto secondDraws = Draws(*second, StepBound, 20);
    const auto thirdDraws = Draws(*third, StepBound, 20);
    EXPECT_NE(secondDraws, own);
    EXPECT_NE(thirdDraws, own);
    EXPECT_NE(secondDraws, thirdDraws);

    PcgRandom again(42);
    again.Random(1000);
    EXPECT_EQ(Draws(*again.Split(1), StepBound, 20), secondDraws);
    PcgRandom other(43);
    other.Random(1000);
    EXPECT_NE(Draws(*other.Split(1), StepBound, 20), secondDraws);

    EXPECT_THROW(source.Split(-1), std::invalid_argument);
}

// The later blocks' streams are part of every seeded run of more than one block: pinned like the seed's own numbers.
TEST(PcgRandom, SplitGivesPinnedNumbers)
{
    struct Case
    {
        int64_t block;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {1, {328, 385, 951, 353, 9, 118, 540, 713}},
        {2, {174, 154, 7, 333, 454, 314, 262, 285}},
        {32767, {688, 445, 637, 593, 722, 546, 143, 197}},
    };
    const PcgRandom random(42);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block);
        EXPECT_EQ(Draws(*random.Split(c.block), 1000, 8), c.expected);
    }
}
