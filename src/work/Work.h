#pragma once
// Text and date utilities: delimited fields, number text, character replacement, day.month.year dates.
// All texts are code page 1250 bytes; positions count from 1.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The whole text as a 32-bit integer: decimal, or hexadecimal after "$", "x", "X", "0x" or "0X".
// Blanks in front are allowed, none after. Empty when the text is not a number.
std::optional<int32_t> TextToInt(std::string_view text);

// A local calendar date as the clock gives it.
struct CalendarDate
{
    int32_t Day = 0;
    int32_t Month = 0;
    int32_t Year = 0;
};

class TWork
{
public:
    // The result of the last split made by YearOf, MonthOf, DayOf or IsLeapYear.
    int32_t Day = 0;
    int32_t Month = 0;
    int32_t Year = 0;

    // Start of the field after the one at pos (1 <= pos <= L); L + 1 when the next field begins at the
    // last position; L when no field follows.
    int32_t NextFieldPos(std::string_view s, int32_t pos, char sep) const;
    // The number of fields of s cut at sep.
    int32_t FieldCount(std::string_view s, char sep) const;
    // From pos up to, not including, the first sep at or after pos; empty when pos is past the end.
    std::string CopyToSeparator(std::string_view s, int32_t pos, char sep) const;
    // Field n (from 1) of s, or the empty text when s has fewer fields.
    std::string GetField(std::string_view s, int32_t n, char sep) const;
    // value in decimal, right-aligned in at least width characters (at most 255); blanks become "0" with zeroFill.
    std::string NumToText(int32_t value, int32_t width, bool zeroFill) const;
    // s with every oldChar replaced by newChar.
    std::string ReplaceChar(char oldChar, char newChar, std::string_view s) const;

    // Reads a date text (day, month, year separated by ".", "/", "-" or ",") into the three integers;
    // all three are 0 when s is not a date text. A year below 100 is a two-digit year.
    void SplitDate(std::string_view s, int32_t& day, int32_t& month, int32_t& year) const;
    int32_t YearOf(std::string_view s);
    int32_t MonthOf(std::string_view s);
    int32_t DayOf(std::string_view s);
    // Gregorian rule on the year of s; a text that is no date counts as year 0, a leap year.
    bool IsLeapYear(std::string_view s);
    // Today's local date as dd.mm.yyyy.
    std::string TodayText() const;
    // Today's local date, as SplitDate reads TodayText(), without making the text: the valid profile asks for every
    // person.
    CalendarDate Today() const;

    // Where "today" comes from: the system clock unless a test fixes it. An empty function restores the clock.
    void SetTodaySource(std::function<CalendarDate()> source);

private:
    std::function<CalendarDate()> m_today;
};

// The one instance, created before main and living until the program ends.
extern TWork Work;
