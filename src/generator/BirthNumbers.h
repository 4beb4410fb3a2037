#pragma once
// Calendar arithmetic on whole days and the birth numbers that real registers issue: ten digits divisible by 11
// for persons born in 1954 or later, nine digits (a three-digit suffix without a check) before that. Nothing here
// draws: the generator draws the suffix, the run's register keeps numbers unique.

#include "work/Work.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// The first year whose birth numbers have ten digits and a check.
inline constexpr int32_t FirstCheckedBirthYear = 1954;

// Days since 01.01.1970 in the proleptic Gregorian calendar, and back; any year a 32-bit integer holds.
int64_t DayNumber(const CalendarDate& date);
CalendarDate DateOfDayNumber(int64_t day);
// The days of a common and of a leap year before each month, and the year's length last.
inline constexpr std::array<std::array<int16_t, 13>, 2> DaysBeforeMonth = {{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
}};

// The month of each day of a common and of a leap year, the days counted from 0.
constexpr std::array<std::array<uint8_t, 366>, 2> MakeMonthOfDayOfYear()
{
    std::array<std::array<uint8_t, 366>, 2> months{};
    for (std::size_t leap = 0; leap < 2; ++leap)
        for (std::size_t month = 1; month <= 12; ++month)
            for (auto day = static_cast<std::size_t>(DaysBeforeMonth[leap][month - 1]);
                 day < static_cast<std::size_t>(DaysBeforeMonth[leap][month]); ++day)
                months[leap][day] = static_cast<uint8_t>(month);
    return months;
}
inline constexpr auto MonthOfDayOfYear = MakeMonthOfDayOfYear();

// The dates of the days from a real date on: DateOfDayNumber(DayNumber(first) + days) for days >= 0. Within the
// first date's year and the next, worked out from the two years' day counts alone.
class DatesFrom
{
public:
    explicit DatesFrom(const CalendarDate& first);
    CalendarDate After(int64_t days) const
    {
        if (days < 0 || days >= m_inTwoYears)
            return Beyond(days);
        // The year by arithmetic rather than a jump: the days a run draws fall in either year at random, and a
        // jump would be mispredicted about as often as not.
        const auto offset = static_cast<int32_t>(days);
        const int32_t next = offset >= m_leftInYear ? 1 : 0;
        const int32_t dayOfYear = m_dayOfYear + offset - next * m_yearLength;
        const auto leap = static_cast<std::size_t>(m_leap + next * (m_nextLeap - m_leap));
        const int32_t month = MonthOfDayOfYear[leap][static_cast<std::size_t>(dayOfYear)];
        return {dayOfYear - DaysBeforeMonth[leap][static_cast<std::size_t>(month - 1)] + 1, month, m_year + next};
    }

private:
    CalendarDate Beyond(int64_t days) const;

    int64_t m_firstDay = 0;   // DayNumber of the first date
    int32_t m_year = 0;       // the first date's year
    int32_t m_dayOfYear = 0;  // the first date's day of its year, from 0
    int32_t m_yearLength = 0; // the days of its year
    int32_t m_leftInYear = 0; // those from the first date on
    int32_t m_inTwoYears = 0; // those and the next year's
    int32_t m_leap = 0;       // 1 where its year is a leap year
    int32_t m_nextLeap = 0;   // 1 where the next one is
};
int32_t DaysInMonth(int32_t year, int32_t month);
// Whether year is a leap year of the proleptic Gregorian calendar.
constexpr bool IsLeapYear(int64_t year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}
// Completed years on today: the birthday itself counts; a 29 February birthday falls on 1 March in other years.
int32_t CompletedYears(const CalendarDate& birth, const CalendarDate& today);
// Today's date from Work.TodayText(), so that a test's fixed today reaches every rule.
CalendarDate TodayDate();

// dd.mm.yyyy, as the designed rules write a birth date.
void WriteBirthDate(std::string& out, const CalendarDate& date);

// The ages a run makes from its AgeFrom and AgeTo: a crossed pair is taken the other way round, and AgeTo just
// below AgeFrom means AgeFrom alone, as the designed rules have it.
struct AgeRange
{
    int32_t Youngest = 0;
    int32_t Oldest = 0;
};
AgeRange RunAgeRange(int32_t ageFrom, int32_t ageTo);

// The birth days (as DayNumber) of everyone whose completed years on today lie in youngest … oldest, first to last.
// youngest > oldest gives an empty window (First > Last).
struct DayWindow
{
    int64_t First = 0;
    int64_t Last = -1;
};
DayWindow BirthDaysForAges(int32_t youngest, int32_t oldest, const CalendarDate& today);

// yymmdd of a birth number: the year's last two digits, the month (plus 50 for a woman, sex 'Z'), the day.
int32_t BirthNumberPrefix(const CalendarDate& birth, char sex);
bool HasNineDigitBirthNumber(int32_t birthYear);
// The check digit of the ten-digit number that begins with prefix and the three-digit serial; nothing where the
// nine digits leave remainder 10, which no longer yields a number.
// Here in the header: returned from a call, the optional came back through memory, and the caller's read of it
// waited for the writes of its parts.
inline std::optional<int32_t> BirthNumberCheckDigit(int32_t prefix, int32_t serial)
{
    // Ten digits n·10 + c divisible by 11 need c ≡ n (mod 11): only the remainder 10 has no digit.
    const auto remainder = static_cast<int32_t>((int64_t{prefix} * 1000 + serial) % 11);
    if (remainder == 10)
        return std::nullopt;
    return remainder;
}
// How many birth numbers exist for one prefix: 1000 nine-digit ones, or the serials 0 … 999 that have a check digit.
int32_t BirthNumberRoom(int32_t prefix, bool nineDigits);
// The birth number's digits: prefix, then the serial with three digits, then the check digit for the ten-digit form.
// The serial must be 0 … 999 and, for ten digits, have a check digit.
void WriteBirthNumber(std::string& out, int32_t prefix, int32_t serial, bool nineDigits);

// How many distinct birth numbers exist for persons aged youngest … oldest on today of the sexes asked for.
int64_t BirthNumberCapacity(int32_t youngest, int32_t oldest, const CalendarDate& today, bool men, bool women);

// A run that asks for more persons than birth numbers exist for its ages and sexes; what() says so.
class BirthNumberRoomError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
