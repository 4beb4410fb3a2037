#include "generator/BirthNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace {

// An independent reading of a birth number, as a register's check does it: the digits, the date they give, the
// sex, and for ten digits divisibility by 11.
struct Reading
{
    bool Valid = false;
    int32_t ShortYear = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    char Sex = '\0';
};

Reading ReadBirthNumber(std::string_view text)
{
    Reading r;
    if (text.size() != 9 && text.size() != 10)
        return r;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return r;
        value = value * 10 + (c - '0');
    }
    auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    r.ShortYear = two(0);
    r.Month = two(2);
    r.Day = two(4);
    r.Sex = r.Month > 50 ? 'Z' : 'M';
    if (r.Month > 50)
        r.Month -= 50;
    if (r.Month < 1 || r.Month > 12 || r.Day < 1 || r.Day > 31)
        return r;
    // Strict divisibility: the old exception (remainder 10 closed by a 0) fails it too.
    if (text.size() == 10 && value % 11 != 0)
        return r;
    r.Valid = true;
    return r;
}

} // namespace

TEST(BirthNumbers, WrittenNumbersPassAnIndependentCheck)
{
    struct Case
    {
        CalendarDate birth;
        char sex;
        int32_t serial;
        std::string_view expected; // empty: the serial has no check digit
    };
    const Case cases[] = {
        {{5, 3, 1987}, 'Z', 123, "8753051230"},  // 875305123 leaves 0: the check digit 0 is a real one
        {{9, 11, 2003}, 'M', 1, "0311090010"},   // the year 2003 as 03
        {{9, 11, 2003}, 'M', 0, ""},             // 031109000 leaves 10
        {{31, 12, 1953}, 'M', 999, "531231999"}, // the last nine-digit year
        {{1, 1, 1954}, 'Z', 5, "5451010059"},    // the first ten-digit one, a woman
        {{1, 1, 1915}, 'Z', 0, "155101000"},     // nine digits, serial 000
        {{29, 2, 2000}, 'M', 10, "0002290101"},
        {{29, 2, 2000}, 'M', 8, ""}, // 000229008 leaves 10
        {{15, 6, 2053}, 'Z', 999, "5356159996"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.birth.Day << "." << c.birth.Month << "." << c.birth.Year << " " << c.sex
                                        << " serial " << c.serial);
        const int32_t prefix = BirthNumberPrefix(c.birth, c.sex);
        const bool nine = HasNineDigitBirthNumber(c.birth.Year);
        if (c.expected.empty()) {
            EXPECT_FALSE(BirthNumberCheckDigit(prefix, c.serial));
            continue;
        }
        std::string number;
        WriteBirthNumber(number, prefix, c.serial, nine);
        EXPECT_EQ(number, c.expected);
        const Reading r = ReadBirthNumber(number);
        EXPECT_TRUE(r.Valid);
        EXPECT_EQ(r.ShortYear, c.birth.Year % 100);
        EXPECT_EQ(r.Month, c.birth.Month);
        EXPECT_EQ(r.Day, c.birth.Day);
        EXPECT_EQ(r.Sex, c.sex);
        EXPECT_EQ(number.size(), c.birth.Year < 1954 ? 9u : 10u);
    }
}

TEST(BirthNumbers, RoomCountsExactlyTheSerialsThatPassTheCheck)
{
    // Every prefix of one year of both sexes, against a count by the independent check.
    for (int32_t month : {1, 2, 6, 12, 51, 52, 56, 62}) {
        for (int32_t day = 1; day <= 31; ++day) {
            const int32_t prefix = 87 * 10000 + month * 100 + day;
            int32_t passing = 0;
            for (int32_t serial = 0; serial < 1000; ++serial) {
                std::string number;
                if (BirthNumberCheckDigit(prefix, serial)) {
                    WriteBirthNumber(number, prefix, serial, false);
                    passing += ReadBirthNumber(number).Valid ? 1 : 0;
                } else {
                    // The serial the old rule would have closed with 0.
                    EXPECT_TRUE(
                        !ReadBirthNumber(std::to_string(prefix) + std::to_string(1000 + serial).substr(1) + "0").Valid);
                }
            }
            SCOPED_TRACE(testing::Message() << "prefix " << prefix);
            EXPECT_EQ(BirthNumberRoom(prefix, false), passing);
            EXPECT_GE(passing, 909);
            EXPECT_LE(passing, 910);
        }
    }
    EXPECT_EQ(BirthNumberRoom(150101, true), 1000);
}

TEST(BirthDays, AgeIsCompletedYearsAndTheWindowHoldsExactlyThoseAges)
{
    struct Case
    {
        CalendarDate today;
        int32_t youngest;
        int32_t oldest;
        CalendarDate first; // the earliest and latest birth days of the window
        CalendarDate last;
    };
    const Case cases[] = {
        {{15, 12, 2026}, 30, 30, {16, 12, 1995}, {15, 12, 1996}},
        {{15, 12, 2026}, 1, 70, {16, 12, 1955}, {15, 12, 2025}},
        {{1, 3, 2026}, 26, 26, {2, 3, 1999}, {1, 3, 2000}},   // 29.02.2000 is 26 on 01.03.2026
        {{28, 2, 2026}, 26, 26, {1, 3, 1999}, {28, 2, 2000}}, // … and still 25 on 28.02.2026
        {{29, 2, 2024}, 1, 1, {1, 3, 2022}, {28, 2, 2023}},
        {{1, 1, 2026}, 110, 110, {2, 1, 1915}, {1, 1, 1916}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "today " << c.today.Day << "." << c.today.Month << "." << c.today.Year
                                        << ", ages " << c.youngest << " to " << c.oldest);
        const DayWindow window = BirthDaysForAges(c.youngest, c.oldest, c.today);
        EXPECT_EQ(window.First, DayNumber(c.first));
        EXPECT_EQ(window.Last, DayNumber(c.last));
        EXPECT_EQ(CompletedYears(c.first, c.today), c.oldest);
        EXPECT_EQ(CompletedYears(c.last, c.today), c.youngest);
        EXPECT_EQ(CompletedYears(DateOfDayNumber(window.First - 1), c.today), c.oldest + 1);
        EXPECT_EQ(CompletedYears(DateOfDayNumber(window.Last + 1), c.today), c.youngest - 1);
    }
}

TEST(BirthDays, DayNumbersRoundTripThroughEveryDayOfTwoCenturies)
{
    const int64_t start = DayNumber({1, 1, 1900});
    EXPECT_EQ(DayNumber({1, 1, 1970}), 0);
    EXPECT_EQ(DayNumber({1, 1, 2000}) - DayNumber({1, 1, 1900}), 36524); // 1900 is no leap year
    CalendarDate expected{1, 1, 1900};
    for (int64_t day = start; expected.Year < 2100; ++day) {
        const CalendarDate date = DateOfDayNumber(day);
        ASSERT_EQ(date.Day, expected.Day) << day;
        ASSERT_EQ(date.Month, expected.Month) << day;
        ASSERT_EQ(date.Year, expected.Year) << day;
        ASSERT_EQ(DayNumber(date), day);
        if (++expected.Day > DaysInMonth(expected.Year, expected.Month)) {
            expected.Day = 1;
            if (++expected.Month > 12) {
                expected.Month = 1;
                ++expected.Year;
            }
        }
    }
}

TEST(BirthDays, DatesFromAFirstDateAgreeWithTheDayNumbersOverLeapDaysAndCenturies)
{
    // Firsts across 1899 … 2101 and around year 0, counted on within their two years and past them.
    for (const int64_t from : {DayNumber({1, 1, 1899}), DayNumber({28, 2, -1}), DayNumber({31, 12, 1999})}) {
        for (int64_t start = from; start < from + 365 * 4; start += 13) {
            const DatesFrom dates(DateOfDayNumber(start));
            for (const int64_t days : {0, 1, 27, 59, 60, 305, 365, 366, 400, 730, 731, 800, 5000}) {
                const CalendarDate after = dates.After(days);
                const CalendarDate expected = DateOfDayNumber(start + days);
                ASSERT_EQ(std::tie(after.Day, after.Month, after.Year),
                          std::tie(expected.Day, expected.Month, expected.Year))
                    << start << " + " << days;
            }
        }
    }
    // A run's birth days: each day of the two years from the first of a window around 1900 and 2000, and on.
    for (const CalendarDate first : {CalendarDate{1, 3, 1899}, CalendarDate{18, 12, 1999}}) {
        const int64_t start = DayNumber(first);
        const DatesFrom dates(first);
        for (int64_t days = 0; days < 800; ++days)
            ASSERT_EQ(DayNumber(dates.After(days)), start + days) << days;
    }
}

TEST(BirthNumbers, CapacityIsEveryRoomOfTheWindowForTheSexesAsked)
{
    const CalendarDate today{15, 12, 2026};
    // Born 16.12.1952 … 15.12.1953: nine digits, a thousand a day and sex.
    EXPECT_EQ(BirthNumberCapacity(73, 73, today, true, false), 365 * 1000);
    EXPECT_EQ(BirthNumberCapacity(73, 73, today, true, true), 2 * 365 * 1000);
    int64_t women = 0;
    const DayWindow window = BirthDaysForAges(30, 30, today);
    for (int64_t day = window.First; day <= window.Last; ++day)
        women += BirthNumberRoom(BirthNumberPrefix(DateOfDayNumber(day), 'Z'), false);
    EXPECT_EQ(BirthNumberCapacity(30, 30, today, false, true), women);
    EXPECT_GT(women, 365 * 909);
    EXPECT_EQ(BirthNumberCapacity(31, 30, today, true, true), 0);
}
