#pragma once
// Calendar arithmetic on whole days and the birth numbers that real registers issue: ten digits divisible by 11
// for persons born in 1954 or later, nine digits (a three-digit suffix without a check) before that. Nothing here
// draws: the generator draws the suffix, the run's register keeps numbers unique.

#include "work/Work.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// The first year whose birth numbers have ten digits and a check.
inline constexpr int32_t FirstCheckedBirthYear = 1954;

// Days since 01.01.1970 in the proleptic Gregorian calendar, and back; any year a 32-bit integer holds.
int64_t DayNumber(const CalendarDate& date);
CalendarDate DateOfDayNumber(int64_t day);
// DateOfDayNumber(DayNumber(from) + days) for a real date from and days >= 0, counted on through its year's days:
// for the days of a year or so, a few steps instead of the whole conversion.
CalendarDate DateAfter(const CalendarDate& from, int64_t days);
int32_t DaysInMonth(int32_t year, int32_t month);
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
std::optional<int32_t> BirthNumberCheckDigit(int32_t prefix, int32_t serial);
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
