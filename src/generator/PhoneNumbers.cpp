/*
 * Leads from a postal code to its region, from there to the area codes, and from a code and a fill
 * to the first group of a fixed-line number; a separate step writes three groups as text. It all
 * rests on constant tables, so the functions share no state that changes.
 */
#include "generator/PhoneNumbers.h"

#include "generator/ShortText.h"

#include <algorithm>
#include <cstring>

namespace {
// One digit here and two in the other regions: the length decides how many digits of the first
// group are left to fill.
constexpr int32_t Praha[] = {2};
constexpr int32_t Stredocesky[] = {31, 32};
constexpr int32_t Jihocesky[] = {38};
constexpr int32_t Plzensky[] = {37};
constexpr int32_t Karlovarsky[] = {35};
constexpr int32_t Ustecky[] = {41, 47};
constexpr int32_t Liberecky[] = {48};
constexpr int32_t Kralovehradecky[] = {49};
constexpr int32_t Pardubicky[] = {46};
constexpr int32_t Vysocina[] = {56};
constexpr int32_t Jihomoravsky[] = {51, 53, 54};
constexpr int32_t Olomoucky[] = {58};
constexpr int32_t Moravskoslezsky[] = {55, 59};
constexpr int32_t Zlinsky[] = {57};

// In the order of enum Region.
constexpr std::array<std::span<const int32_t>, 14> RegionAreaCodes = {
    Praha,           Stredocesky, Jihocesky, Plzensky,     Karlovarsky, Ustecky,         Liberecky,
    Kralovehradecky, Pardubicky,  Vysocina,  Jihomoravsky, Olomoucky,   Moravskoslezsky, Zlinsky,
};
} // namespace

Region RegionOfPostalCode(int32_t postalCode)
{
    // The first three of five digits choose the region: 60200 gives 602. The clamp keeps the index
    // within 0 to 999 for any input.
    return PostalPrefixRegions[static_cast<std::size_t>(std::clamp(postalCode, 0, 99999) / 100)];
}

std::span<const int32_t> AreaCodes(Region region)
{
    return RegionAreaCodes[static_cast<std::size_t>(region)];
}

int32_t FixedLineFirstGroup(int32_t areaCode, int32_t fill)
{
    // Code 2 with fill 34 gives 234, code 31 with fill 7 gives 317. The fill must stay below
    // FixedLineFillCount: 31 with 10 would give 320, under code 32.
    return areaCode < 10 ? areaCode * 100 + fill : areaCode * 10 + fill;
}

int32_t FixedLineFillCount(int32_t areaCode)
{
    return areaCode < 10 ? 100 : 10;
}

namespace {
// Every group 0 … 999 as its three digits and the space after it.
constexpr std::array<std::array<char, 4>, 1000> MakeGroupTexts()
{
    std::array<std::array<char, 4>, 1000> texts{};
    // Leading zeros are kept: 7 becomes "007 ".
    for (int32_t value = 0; value < 1000; ++value)
        texts[static_cast<std::size_t>(value)] = {static_cast<char>('0' + value / 100),
                                                  static_cast<char>('0' + value / 10 % 10),
                                                  static_cast<char>('0' + value % 10), ' '};
    return texts;
}
constexpr auto GroupTexts = MakeGroupTexts();

// Adding 1000 lifts a negative remainder into the table's range: -1 gives 999.
const std::array<char, 4>& GroupText(int32_t group)
{
    // The last three digits, as a group of more would write them.
    return GroupTexts[static_cast<std::size_t>((group % 1000 + 1000) % 1000)];
}
} // namespace

void WritePhoneNumber(std::string& out, int32_t first, int32_t second, int32_t third)
{
    // Three groups of four bytes, the last one's space cut off.
    char* const text = ShortTextRoom(out, 11);
    std::memcpy(text, GroupText(first).data(), 4);
    std::memcpy(text + 4, GroupText(second).data(), 4);
    // Only three bytes, as a fourth would pass the 11 asked for; 234, 5 and 67 give "234 005 067".
    std::memcpy(text + 8, GroupText(third).data(), 3);
}
