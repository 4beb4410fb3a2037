/*
 * Turns calendar dates into day counts and back, and builds birth dates and birth numbers as
 * digits on top of that. Ages become a window of day numbers, each day becomes a date again, and
 * the date becomes a six-digit prefix that decides how many serials it has. Apart from reading
 * today's date and formatting odd years through Work, the functions keep no state, so they can be
 * called in any order.
 */
#include "generator/BirthNumbers.h"

#include "generator/ShortText.h"

#include <algorithm>
#include <array>
#include <utility>

int64_t DayNumber(const CalendarDate& date)
{
    // Counted in 400-year eras from 1 March, so that the leap day ends its year.
    const int64_t year = int64_t{date.Year} - (date.Month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted by 399 first: year -1 gives
    // era -1 and yearOfEra 399, never a negative remainder.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March as 0, and (153 * m + 2) / 5 yields the days before each: 0, 31, 61
    // and so on.
    const int64_t dayOfYear = (153 * (date.Month > 2 ? date.Month - 3 : date.Month + 9) + 2) / 5 + date.Day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The constant moves day 0 to 01.01.1970: that date has era 4 and dayOfEra 135080, and 584388
    // + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CalendarDate DateOfDayNumber(int64_t day)
{
    day += 719468;
    const int64_t era = (day >= 0 ? day : day - 146096) / 146097;
    const int64_t dayOfEra = day - era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters only on the era's
    // final day: 146096 gives 145999 / 365 = 399, where 146000 would give year 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverse of the month formula in DayNumber: day 30 gives 0 (March), day 31 gives 1 (April).
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    CalendarDate date;
    date.Day = static_cast<int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.Month = static_cast<int32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.Year = static_cast<int32_t>(yearOfEra + era * 400 + (date.Month <= 2 ? 1 : 0));
    return date;
}

DatesFrom::DatesFrom(const CalendarDate& first)
    : m_firstDay(DayNumber(first)), m_year(first.Year), m_leap(IsLeapYear(first.Year) ? 1 : 0),
      m_nextLeap(IsLeapYear(int64_t{first.Year} + 1) ? 1 : 0)
{
    // For 15.03.2023 this gives day of year 73, 292 days left and 658 in two years, the limit
    // below which After needs no division. The month must be 1 … 12, as it indexes the table.
    const auto leap = static_cast<std::size_t>(m_leap);
    m_dayOfYear = DaysBeforeMonth[leap][static_cast<std::size_t>(first.Month - 1)] + first.Day - 1;
    m_yearLength = DaysBeforeMonth[leap][12];
    m_leftInYear = m_yearLength - m_dayOfYear;
    m_inTwoYears = m_leftInYear + DaysBeforeMonth[static_cast<std::size_t>(m_nextLeap)][12];
}

CalendarDate DatesFrom::Beyond(int64_t days) const
{
    return DateOfDayNumber(m_firstDay + days);
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

int32_t CompletedYears(const CalendarDate& birth, const CalendarDate& today)
{
    const bool beforeBirthday = today.Month < birth.Month || (today.Month == birth.Month && today.Day < birth.Day);
    return today.Year - birth.Year - (beforeBirthday ? 1 : 0);
}

CalendarDate TodayDate()
{
    return Work.Today();
}

void WriteBirthDate(std::string& out, const CalendarDate& date)
{
    // The fixed ten-character layout below has room for exactly four year digits and no sign.
    if (date.Year < 0 || date.Year > 9999) {
        out = Work.NumToText(date.Day, 2, true) + "." + Work.NumToText(date.Month, 2, true) + "." +
              Work.NumToText(date.Year, 4, true);
        return;
    }
    char* const text = ShortTextRoom(out, 10);
    const int32_t parts[] = {date.Day, date.Month};
    for (int i = 0; i < 2; ++i) {
        text[i * 3] = static_cast<char>('0' + parts[i] / 10);
        text[i * 3 + 1] = static_cast<char>('0' + parts[i] % 10);
        text[i * 3 + 2] = '.';
    }
    int32_t year = date.Year;
    // Filled from the right, so short years keep their leading zeros: 954 becomes 0954.
    for (int i = 9; i >= 6; --i, year /= 10)
        text[i] = static_cast<char>('0' + year % 10);
}

AgeRange RunAgeRange(int32_t ageFrom, int32_t ageTo)
{
    // 30 and 29 stay unswapped and become 30 … 30 through the max below; 30 and 28 are swapped to
    // 28 … 30.
    if (ageTo < ageFrom - 1)
        std::swap(ageFrom, ageTo);
    return {ageFrom, std::max(ageFrom, ageTo)};
}

namespace {
// The last birth day of anyone who has completed at least age years on today.
int64_t LastBirthDayForAge(int32_t age, const CalendarDate& today)
{
    // The day is cut to the month's length in the birth year: on 29.02.2024, age 1 gives
    // 28.02.2023, as someone born on 01.03.2023 is still 0.
    const int32_t year = today.Year - age;
    return DayNumber({std::min(today.Day, DaysInMonth(year, today.Month)), today.Month, year});
}
} // namespace

DayWindow BirthDaysForAges(int32_t youngest, int32_t oldest, const CalendarDate& today)
{
    if (youngest > oldest)
        return {};
    // The window opens the day after the last birth day of those already one year too old: on
    // 15.06.2024, age 30 alone gives 16.06.1993 … 15.06.1994.
    return {LastBirthDayForAge(oldest + 1, today) + 1, LastBirthDayForAge(youngest, today)};
}

int32_t BirthNumberPrefix(const CalendarDate& birth, char sex)
{
    // Non-negative also for a year before year 0, which only a test's today can reach.
    const int32_t shortYear = (birth.Year % 100 + 100) % 100;
    // A woman born on 05.03.1987 gets month 53 and prefix 875305; any sex other than Z or z counts
    // as a man.
    const int32_t month = birth.Month + (sex == 'Z' || sex == 'z' ? 50 : 0);
    return shortYear * 10000 + month * 100 + birth.Day;
}

bool HasNineDigitBirthNumber(int32_t birthYear)
{
    return birthYear < FirstCheckedBirthYear;
}

int32_t BirthNumberRoom(int32_t prefix, bool nineDigits)
{
    if (nineDigits)
        return 1000;
    // Of the thousand consecutive nine-digit numbers prefix·1000 … prefix·1000 + 999, those of remainder 10 drop.
    const int64_t first = int64_t{prefix} * 1000;
    // Numbers below N with remainder 10 count N / 11, so the difference covers just this thousand:
    // 90 when first is divisible by 11, otherwise 91, leaving 910 or 909.
    const int64_t withoutCheck = (first + 1000) / 11 - first / 11;
    return static_cast<int32_t>(1000 - withoutCheck);
}

void WriteBirthNumber(std::string& out, int32_t prefix, int32_t serial, bool nineDigits)
{
    char* const digits = ShortTextRoom(out, nineDigits ? 9 : 10);
    // Two digits at a time: year, month and day, then the serial's hundreds and the rest.
    const auto putPair = [digits](int at, int32_t value) {
        digits[at] = static_cast<char>('0' + value / 10);
        digits[at + 1] = static_cast<char>('0' + value % 10);
    };
    const auto u = static_cast<uint32_t>(prefix);
    const auto serialDigits = static_cast<uint32_t>(serial);
    putPair(0, static_cast<int32_t>(u / 10000 % 100));
    putPair(2, static_cast<int32_t>(u / 100 % 100));
    putPair(4, static_cast<int32_t>(u % 100));
    digits[6] = static_cast<char>('0' + serialDigits / 100 % 10);
    putPair(7, static_cast<int32_t>(serialDigits % 100));
    if (!nineDigits)
        digits[9] = static_cast<char>('0' + BirthNumberCheckDigit(prefix, serial).value_or(0));
}

int64_t BirthNumberCapacity(int32_t youngest, int32_t oldest, const CalendarDate& today, bool men, bool women)
{
    const DayWindow window = BirthDaysForAges(youngest, oldest, today);
    int64_t capacity = 0;
    for (int64_t day = window.First; day <= window.Last; ++day) {
        const CalendarDate birth = DateOfDayNumber(day);
        // Decided for each day, since one window may span the change of form: a day in 1953 adds
        // 1000 per sex, one in 1954 adds 909 or 910.
        const bool nine = HasNineDigitBirthNumber(birth.Year);
        if (men)
            capacity += BirthNumberRoom(BirthNumberPrefix(birth, 'M'), nine);
        if (women)
            capacity += BirthNumberRoom(BirthNumberPrefix(birth, 'Z'), nine);
    }
    return capacity;
}
