/*
 * Checks the exact chance with which Generator::SpreadValue returns each value, by counting
 * outcomes instead of sampling them. SpreadDistribution feeds the generator scripted draws and
 * returns a map from result to share; every test but the last reads that map for its ends, gaps,
 * symmetry or percentages. The last one scripts single calls itself, to pin the bound that each
 * band asks for. A script holds the three draws of one call, so a new one is installed before each
 * call.
 */
#include "generator/Generator.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

// The exact distribution of SpreadValue(from, to): every band, distance and side is scripted once and weighted by
// the chance a uniform source gives it. Also checks that every call asks for band, distance and side in that order.
std::map<int32_t, double> SpreadDistribution(int32_t from, int32_t to)
{
    Generator generator;
    std::map<int32_t, double> shares;
    for (int32_t band = 0; band < 100; ++band) {
        auto probe = std::make_unique<ScriptedRandom>(ScriptedRandom{band, 0, 0});
        // The generator takes ownership of the script, so a plain pointer stays behind to read the
        // recorded bounds. It is read before the loop below installs the next source.
        auto* probeScript = probe.get();
        generator.SetRandomSource(std::move(probe));
        generator.SpreadValue(from, to);
        const int32_t distanceBound = probeScript->Bounds().at(1);
        // The middle entry is compared with itself, so this pins the number of draws and the outer
        // bounds only; BandBordersPickTheirDistanceBound checks the distance bounds.
        EXPECT_EQ(probeScript->Bounds(), (std::vector<int32_t>{100, distanceBound, 2}));

        // A bound of 0 still stands for one outcome, distance draw 0. Without this the band would
        // add nothing and the shares would not sum to 1.
        const int32_t distances = distanceBound == 0 ? 1 : distanceBound;
        for (int32_t distance = 0; distance < distances; ++distance)
            for (int32_t side = 0; side < 2; ++side) {
                generator.SetRandomSource(std::make_unique<ScriptedRandom>(ScriptedRandom{band, distance, side}));
                // Draws that lead to the same value add up. With a bound of 20 each triple weighs
                // 1/100/20/2 = 0.00025.
                shares[generator.SpreadValue(from, to)] += 1.0 / 100 / distances / 2;
            }
    }
    return shares;
}

// Rounds to two decimals, 0.059246 to 5.92. Dividing a whole number by 100 last gives the same
// double as the literal in the tables, so EXPECT_EQ can compare them.
double Percent(double share)
{
    return std::round(share * 10000) / 100;
}

double Share(const std::map<int32_t, double>& shares, int32_t value)
{
    auto it = shares.find(value);
    return it == shares.end() ? 0.0 : it->second;
}

struct DistanceRow
{
    int32_t firstDistance;
    int32_t lastDistance;
    double percentEach; // of |result − mid|, both sides together
};

struct DistanceCase
{
    int32_t from;
    int32_t to;
    int32_t mid;
    std::vector<DistanceRow> rows;
};

} // namespace

TEST(SpreadValue, DistancesFollowTheBandTable)
{
    // For 80 … 100 half is 10 and the bands' bounds are 10 (then + 1), 9, 8, 7, 6 and 5. Distance
    // 0 misses the first band: 10/9 + 20/8 + 25/7 + 16/6 + 10/5 = 11.85 percent. Distances 9 and
    // 10 come from the first band alone: 19/10 = 1.90.
    const DistanceCase cases[] = {
        {80,
         100,
         90,
         {{0, 0, 11.85}, {1, 4, 13.75}, {5, 5, 11.75}, {6, 6, 9.08}, {7, 7, 5.51}, {8, 8, 3.01}, {9, 10, 1.90}}},
        {160,
         200,
         180,
         {{0, 0, 5.92}, {1, 9, 6.87}, {10, 11, 5.87}, {12, 13, 4.54}, {14, 15, 2.76}, {16, 17, 1.51}, {18, 20, 0.95}}},
    };
    for (const auto& c : cases) {
        const auto shares = SpreadDistribution(c.from, c.to);
        double total = 0;
        for (const auto& [value, share] : shares)
            total += share;
        EXPECT_NEAR(total, 1.0, 1e-12);
        EXPECT_EQ(shares.begin()->first, c.from);
        EXPECT_EQ(shares.rbegin()->first, c.to);
        for (const auto& row : c.rows)
            for (int32_t d = row.firstDistance; d <= row.lastDistance; ++d) {
                SCOPED_TRACE(testing::Message() << c.from << " … " << c.to << ", distance " << d);
                const double above = Share(shares, c.mid + d);
                const double below = Share(shares, c.mid - d);
                // At distance 0 both lookups find the middle itself, so adding them would count it
                // twice.
                EXPECT_EQ(Percent(d == 0 ? above : above + below), row.percentEach);
                if (d != 0) {
                    EXPECT_NEAR(above, below, 1e-12); // each distance is split evenly between the sides
                }
            }
    }
}

TEST(SpreadValue, NarrowRangesReachOneBeyondOrStayInside)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        std::map<int32_t, double> percents;
    };
    // The first 19 of the 100 bands go one away from the middle, 9.5 percent to each side; the
    // other 81 stay on it, as half is too small to go further.
    const Case cases[] = {
        {100, 100, {{99, 9.5}, {100, 81}, {101, 9.5}}},  // From = To
        {100, 101, {{99, 9.5}, {100, 81}, {101, 9.5}}},  // To = From + 1: 99 lies outside
        {100, 102, {{100, 9.5}, {101, 81}, {102, 9.5}}}, // To = From + 2: the middle, or an end
        {20, 20, {{19, 9.5}, {20, 81}, {21, 9.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " … " << c.to);
        std::map<int32_t, double> percents;
        for (const auto& [value, share] : SpreadDistribution(c.from, c.to))
            percents[value] = Percent(share);
        // Comparing whole maps also fails on a value that is not listed.
        EXPECT_EQ(percents, c.percents);
    }
}

TEST(SpreadValue, ResultsCoverTheirRange)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        int32_t lowest;
        int32_t highest;
    };
    // For 161 … 200 half of the width 39 is cut to 19 and the middle is 180, so results run from
    // 161 to 199.
    const Case cases[] = {
        {161, 200, 161, 199},                       // odd width: To itself never comes out
        {80, 180, 80, 180},                         // the height defaults
        {80, 100, 80, 100},                         // the weight defaults
        {-10, 10, -10, 10},   {180, 100, 100, 180}, // a crossed pair is taken the other way round
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " … " << c.to);
        const auto shares = SpreadDistribution(c.from, c.to);
        EXPECT_EQ(shares.begin()->first, c.lowest);
        EXPECT_EQ(shares.rbegin()->first, c.highest);
        // The ends alone would not show a gap inside the range.
        for (int32_t v = c.lowest; v <= c.highest; ++v)
            EXPECT_GT(Share(shares, v), 0.0) << "value " << v;
    }
}

TEST(SpreadValue, CrossedPairGivesTheSameSpreadAsTheOrderedOne)
{
    for (auto [from, to] : {std::pair{100, 80}, std::pair{180, 100}, std::pair{101, 100}}) {
        SCOPED_TRACE(testing::Message() << from << " … " << to);
        EXPECT_EQ(SpreadDistribution(from, to), SpreadDistribution(to, from));
    }
}

TEST(SpreadValue, HeightDefaultsFavourTheMiddle)
{
    const auto shares = SpreadDistribution(80, 180);
    double near = 0;
    double far = 0;
    // The middle, 130, has no mirror value, so it is added once.
    for (int32_t d = 0; d <= 24; ++d)
        near += Share(shares, 130 + d) + (d ? Share(shares, 130 - d) : 0);
    for (int32_t d = 25; d <= 50; ++d)
        far += Share(shares, 130 + d) + Share(shares, 130 - d);
    EXPECT_GT(near, 2 * far);
    EXPECT_GT(Share(shares, 130), Share(shares, 155));
    EXPECT_GT(Share(shares, 155), Share(shares, 180));
}

// The band borders decide which share of half bounds the distance; for half = 20 that is 20 (then + 1), 18, 16,
// 14, 12 and 10.
TEST(SpreadValue, BandBordersPickTheirDistanceBound)
{
    struct Case
    {
        int32_t band; // r, 1 … 100
        int32_t distanceBound;
        // The first band adds 1 to its draw, so a distance draw of 0 gives 1 there and 0 in the
        // other bands.
        int32_t lowestDistance;
    };
    // Each pair of cases holds the first and the last r of one band, so a border moved by one
    // either way fails.
    const Case cases[] = {
        {1, 20, 1},  {19, 20, 1}, {20, 18, 0}, {29, 18, 0}, {30, 16, 0}, {49, 16, 0},
        {50, 14, 0}, {74, 14, 0}, {75, 12, 0}, {90, 12, 0}, {91, 10, 0}, {100, 10, 0},
    };
    Generator generator;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r = " << c.band);
        // The script holds the raw draw, 0 … 99, which is one less than r.
        auto script = std::make_unique<ScriptedRandom>(ScriptedRandom{c.band - 1, 0, 0});
        auto* raw = script.get();
        generator.SetRandomSource(std::move(script));
        // Side 0 goes above the middle: r = 1 gives 181, r = 20 gives 180.
        EXPECT_EQ(generator.SpreadValue(160, 200), 180 + c.lowestDistance);
        EXPECT_EQ(raw->Bounds(), (std::vector<int32_t>{100, c.distanceBound, 2}));
    }
}
