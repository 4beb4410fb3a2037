#include "generator/BodyMeasures.h"

#include "generator/GenSettings.h"

#include <algorithm>
#include <array>

namespace {

struct Measures
{
    double BoyHeight;
    double GirlHeight;
    double BoyWeight;
    double GirlWeight;
};

// Medians of the Czech growth references at the middle of each year of age (0.5, 1.5 … 17.5 years).
constexpr std::array<Measures, 18> ChildMedians = {{
    {68.0, 66.5, 8.0, 7.4},
    {82.5, 81.0, 11.5, 10.9},
    {93.0, 92.0, 13.8, 13.3},
    {101.5, 100.5, 16.0, 15.5},
    {108.5, 107.5, 18.0, 17.6},
    {115.5, 114.5, 20.3, 19.8},
    {122.0, 121.0, 22.9, 22.4},
    {128.5, 127.5, 25.8, 25.2},
    {134.5, 133.5, 29.0, 28.5},
    {140.0, 139.5, 32.5, 32.1},
    {145.5, 145.5, 36.3, 36.5},
    {151.0, 152.0, 40.5, 41.3},
    {157.5, 158.0, 45.8, 46.6},
    {164.5, 162.0, 51.8, 51.0},
    {171.0, 164.5, 57.8, 54.5},
    {175.5, 166.0, 62.5, 56.6},
    {178.0, 166.5, 66.0, 58.0},
    {179.5, 167.0, 68.5, 59.0},
}};

struct AdultBand
{
    int32_t FromAge;
    Measures Median;
};

// Adults by age band: the older cohorts grew up shorter, weight rises into late middle age.
constexpr std::array<AdultBand, 4> AdultMedians = {{
    {18, {180.5, 167.5, 78.0, 62.0}},
    {30, {180.0, 167.0, 86.0, 68.0}},
    {50, {177.5, 164.5, 89.0, 73.0}},
    {65, {174.0, 161.0, 84.0, 71.0}},
}};

// The window's outermost limits: the valid profile keeps to what the spin fields could ever hold, not to the user's
// range, which by default (weight 80 … 100) would make a toddler weigh 80 kg.
constexpr int32_t LowestHeight = SettingFields[9].Minimum;
constexpr int32_t HighestHeight = SettingFields[10].Maximum;
constexpr int32_t LowestWeight = SettingFields[11].Minimum;
constexpr int32_t HighestWeight = SettingFields[12].Maximum;
static_assert(SettingFields[9].Name == "HeightFrom" && SettingFields[10].Name == "HeightTo");
static_assert(SettingFields[11].Name == "WeightFrom" && SettingFields[12].Name == "WeightTo");

// The nearest whole number, halves away from zero as std::lround rounds, kept within lowest … highest: worked out
// here, as the library's call is most of the work of a height or weight. What is not a number gives lowest.
int32_t RoundWithin(double value, int32_t lowest, int32_t highest)
{
    if (!(value >= lowest))
        return lowest;
    if (!(value <= highest))
        return highest;
    // The whole part and the rest are exact: value lies within 32-bit bounds. The rest moves the whole part by
    // arithmetic, not by jumps, which the spread of body measures would mispredict about every other time.
    auto whole = static_cast<int64_t>(value);
    const double rest = value - static_cast<double>(whole);
    whole += static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
    return static_cast<int32_t>(std::clamp(whole, int64_t{lowest}, int64_t{highest}));
}

} // namespace

namespace {

// The reference of age (0 … 65) and sex, worked out from the medians.
constexpr BodyReference ReferenceOf(std::size_t age, bool man)
{
    if (age < ChildMedians.size()) {
        const Measures& m = ChildMedians[age];
        const double height = man ? m.BoyHeight : m.GirlHeight;
        const double weight = man ? m.BoyWeight : m.GirlWeight;
        // Children spread in proportion to their size: about 4 % in height, 13 % in weight.
        return {height, height * 0.04, weight, weight * 0.13};
    }
    const AdultBand* band = &AdultMedians.front();
    for (const auto& b : AdultMedians)
        if (static_cast<int32_t>(age) >= b.FromAge)
            band = &b;
    if (man)
        return {band->Median.BoyHeight, 7.0, band->Median.BoyWeight, 12.0};
    return {band->Median.GirlHeight, 6.5, band->Median.GirlWeight, 11.0};
}

// Every age's reference, women first, up to the oldest band's first age, which holds for every age after it: a
// person's is looked up, not worked out with jumps on age and sex that the run's mixed persons mispredict.
constexpr std::size_t OldestBandAge = 65;
static_assert(AdultMedians.back().FromAge == static_cast<int32_t>(OldestBandAge));
constexpr std::array<std::array<BodyReference, 2>, OldestBandAge + 1> MakeReferences()
{
    std::array<std::array<BodyReference, 2>, OldestBandAge + 1> references{};
    for (std::size_t age = 0; age <= OldestBandAge; ++age)
        for (std::size_t man = 0; man < 2; ++man)
            references[age][man] = ReferenceOf(age, man == 1);
    return references;
}
constexpr auto References = MakeReferences();

} // namespace

const BodyReference& BodyReferenceFor(int32_t age, char sex)
{
    const auto kept = static_cast<std::size_t>(std::clamp(age, 0, static_cast<int32_t>(OldestBandAge)));
    return References[kept][sex == 'M' || sex == 'm' ? 1 : 0];
}

int32_t BodyHeight(const BodyReference& reference, double deviation)
{
    return RoundWithin(reference.Height + deviation * reference.HeightSpread, LowestHeight, HighestHeight);
}

int32_t BodyWeight(const BodyReference& reference, int32_t height, double deviation)
{
    const double scale = height / reference.Height;
    return RoundWithin(reference.Weight * scale * scale + deviation * reference.WeightSpread, LowestWeight,
                       HighestWeight);
}
