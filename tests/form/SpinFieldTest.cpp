/*
 * Runs the spin field's text rules from tables of cases, with no control involved. IsSpinText
 * decides which text may stand while typing, SpinValue turns text into a number, BoundedSpinText
 * corrects it when the field is left, and SteppedSpinText moves it by whole increments. Text that
 * cannot be read counts as 0, and the last two then bring the result within the bounds.
 */
#include "form/SpinField.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

struct SpinTextCase
{
    std::string_view text;
    int32_t minimum;
    bool allowed;
};
// Nine digits are the limit and a minus does not count towards it. Empty text and a lone "-" pass
// because they occur halfway through typing.
constexpr SpinTextCase SpinTextCases[] = {
    {"", 0, true},     {"12", 0, true},          {"123456789", 0, true}, {"1234567890", 0, false},
    {"1a", 0, false},  {"1,5", 0, false},        {" 5", 0, false},       {"+5", 0, false},
    {"-3", 0, false},  {"-3", -5, true},         {"-", -5, true},        {"--3", -5, false},
    {"3-", -5, false}, {"-123456789", -5, true}, {"\xB2", 0, false}, // a superscript two is no digit
};

TEST(SpinField, TakesOnlyDigitsAndAMinusWhereANegativeValueCanStand)
{
    for (const auto& c : SpinTextCases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "', minimum " << c.minimum);
        EXPECT_EQ(IsSpinText(c.text, c.minimum), c.allowed);
    }
}

struct SpinValueCase
{
    std::string_view text;
    int32_t value;
};
// Text that does not fit is neither cut short nor clamped: "12a" gives 0 and not 12, and
// 2147483648, one above INT32_MAX, gives 0 too.
constexpr SpinValueCase SpinValueCases[] = {
    {"100", 100}, {"007", 7}, {"-3", -3}, {"", 0}, {"-", 0}, {"12a", 0}, {"2147483648", 0}, {"-2147483648", INT32_MIN},
};

TEST(SpinField, ReadsTheWholeTextOrZero)
{
    for (const auto& c : SpinValueCases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(SpinValue(c.text), c.value);
    }
}

struct BoundedCase
{
    std::string_view text;
    int32_t minimum;
    int32_t maximum;
    std::optional<std::string_view> shown; // empty: the text stays and no change fires
};
// Text can change although its value is in range: "007" becomes "7". Empty text reads as 0, which
// bounds of 80 to 180 raise to "80".
constexpr BoundedCase BoundedCases[] = {
    {"12", 0, 10, "10"},         {"0", 1, 65530, "1"},
    {"", 0, 100, "0"},           {"", 80, 180, "80"},
    {"7", 0, 10, std::nullopt},  {"007", 0, 10, "7"},
    {"-", -5, 5, "0"},           {"-7", -5, 5, "-5"},
    {"10", 0, 10, std::nullopt}, {"999999999", 1, 10000, "10000"},
};

TEST(SpinField, LeavingTheFieldBringsItsTextWithinTheBounds)
{
    for (const auto& c : BoundedCases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "' in " << c.minimum << " … " << c.maximum);
        const auto shown = BoundedSpinText(c.text, c.minimum, c.maximum);
        EXPECT_EQ(shown.has_value(), c.shown.has_value());
        // Both sides must hold a value before either is dereferenced; a mismatch has already been
        // reported above.
        if (shown && c.shown) {
            EXPECT_EQ(*shown, *c.shown);
        }
    }
}

struct StepCase
{
    std::string_view text;
    // Negative steps go down: "100" with -2 steps of 10 gives "80".
    int steps;
    int32_t minimum;
    int32_t maximum;
    int32_t increment;
    std::string_view shown;
};
// The bound wins over the increment: 65525 + 10 is 65535, cut to 65530, and 5 - 10 is -5, raised
// to 1.
constexpr StepCase StepCases[] = {
    {"100", 1, 1, 65530, 10, "110"}, {"100", -2, 1, 65530, 10, "80"}, {"65525", 1, 1, 65530, 10, "65530"},
    {"5", -1, 1, 65530, 10, "1"},    {"5", 3, 0, 10, 1, "8"},         {"12", 1, 0, 10, 1, "10"},
    {"8", -1, 80, 180, 1, "80"},     {"", 1, 0, 10, 1, "1"},          {"999999999", 1, 1, 65530, 10, "65530"},
};

TEST(SpinField, StepsByTheIncrementWithinTheBounds)
{
    for (const auto& c : StepCases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.text << "', " << c.steps << " steps");
        EXPECT_EQ(SteppedSpinText(c.text, c.steps, c.minimum, c.maximum, c.increment), c.shown);
    }
}

} // namespace
