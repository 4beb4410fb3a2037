#include "generator/PhoneNumbers.h"

#include <algorithm>

namespace {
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
    return PostalPrefixRegions[static_cast<std::size_t>(std::clamp(postalCode, 0, 99999) / 100)];
}

std::span<const int32_t> AreaCodes(Region region)
{
    return RegionAreaCodes[static_cast<std::size_t>(region)];
}

int32_t FixedLineFirstGroup(int32_t areaCode, int32_t fill)
{
    return areaCode < 10 ? areaCode * 100 + fill : areaCode * 10 + fill;
}

int32_t FixedLineFillCount(int32_t areaCode)
{
    return areaCode < 10 ? 100 : 10;
}

void WritePhoneNumber(std::string& out, int32_t first, int32_t second, int32_t third)
{
    char text[11];
    const int32_t groups[] = {first, second, third};
    for (int g = 0; g < 3; ++g) {
        char* w = text + g * 4;
        w[0] = static_cast<char>('0' + groups[g] / 100 % 10);
        w[1] = static_cast<char>('0' + groups[g] / 10 % 10);
        w[2] = static_cast<char>('0' + groups[g] % 10);
        if (g < 2)
            w[3] = ' ';
    }
    out.assign(text, sizeof text);
}
