#include "form/DrawnBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BarLengthCase
{
    int32_t minimum;
    int32_t maximum;
    int32_t value;
    int groove;
    int length;
};
constexpr BarLengthCase BarLengthCases[] = {
    {3, 4, 3, 385, NothingDrawn},
    {3, 4, 4, 385, 385},
    {3, 1003, 4, 385, 0},
    {3, 1003, 503, 385, 192},
    {3, 1003, 1002, 385, 384},
    {3, 1003, 2000, 385, 385},
    {3, 3, 3, 385, NothingDrawn},
    {5, 3, 4, 385, NothingDrawn},
    {3, 1003, 0, 385, NothingDrawn},
    {3, INT32_MAX, INT32_MAX - 1, 385, 384}, // no overflow on the largest range a run sets
};

TEST(BarLength, IsTheShareOfTheRangeBelowTheValueRoundedDown)
{
    for (const auto& c : BarLengthCases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " … " << c.maximum << " at " << c.value);
        EXPECT_EQ(BarLength(c.minimum, c.maximum, c.value, c.groove), c.length);
    }
}

TEST(DrawnBar, ReportsEachChangeOfTheDrawnLengthOnce)
{
    DrawnBar bar;
    bar.Start(10);
    std::vector<int32_t> changedAt;
    std::vector<DrawnBar::Change> changes;
    for (int32_t position = 3; position <= 103; ++position)
        if (const auto change = bar.Move(3, 103, position)) {
            changedAt.push_back(position);
            changes.push_back(*change);
        }
    // Every tenth position moves a ten-pixel groove by one; the first position is painted whatever it is.
    const std::vector<int32_t> expected = {3, 4, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103};
    EXPECT_EQ(changedAt, expected);
    ASSERT_EQ(changes.size(), expected.size());
    EXPECT_EQ(changes[0].From, DrawnBar::NotPainted);
    EXPECT_EQ(changes[0].To, NothingDrawn);
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].From, changes[i - 1].To);

    // A new range paints its first position even when the length is the one drawn last.
    bar.Start(10);
    const auto again = bar.Move(3, 103, 103);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->From, DrawnBar::NotPainted);
    EXPECT_EQ(again->To, 10);
    EXPECT_FALSE(bar.Move(3, 103, 103));
}

} // namespace
