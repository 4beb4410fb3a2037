// The date split against the same split made of the field operations, and the date readers against it.
#include "FuzzCheck.h"
#include "work/Work.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Date
{
    int32_t Day = 0;
    int32_t Month = 0;
    int32_t Year = 0;
    bool operator==(const Date&) const = default;
};

// Separators made dots, three fields read as numbers, a year below 100 moved into 1930 … 2029; all zero otherwise.
Date SplitByFields(std::string_view s)
{
    TWork work;
    std::string text(s);
    for (char sep : {'/', '-', ','})
        text = work.ReplaceChar(sep, '.', text);
    if (work.FieldCount(text, '.') != 3)
        return {};
    const auto day = TextToInt(work.GetField(text, 1, '.'));
    const auto month = TextToInt(work.GetField(text, 2, '.'));
    const auto year = TextToInt(work.GetField(text, 3, '.'));
    if (!day || !month || !year)
        return {};
    const int32_t fullYear = *year < 100 ? (*year < 30 ? *year + 2000 : *year + 1900) : *year;
    return {*day, *month, fullYear};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    TWork work;
    Date split;
    work.SplitDate(s, split.Day, split.Month, split.Year);
    FuzzCheck(split == SplitByFields(s), "SplitDate differs from the split made of field operations");

    const bool leap = split.Year % 400 == 0 || (split.Year % 4 == 0 && split.Year % 100 != 0);
    FuzzCheck(work.YearOf(s) == split.Year && work.MonthOf(s) == split.Month && work.DayOf(s) == split.Day,
              "YearOf, MonthOf or DayOf differs from SplitDate");
    FuzzCheck(work.IsLeapYear(s) == leap, "IsLeapYear differs from the year's rule");
    FuzzCheck(work.Day == split.Day && work.Month == split.Month && work.Year == split.Year,
              "the last split is not kept");
    return 0;
}
