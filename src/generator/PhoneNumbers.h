#pragma once
// Czech phone numbers as the numbering plan issues them: nine digits, the mobile ones from the prefixes the
// operators use, the fixed ones from the area code of the subscriber's region, which the postal code tells.

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The fourteen regions, in the order of their register codes.
enum class Region : uint8_t
{
    Praha,
    Stredocesky,
    Jihocesky,
    Plzensky,
    Karlovarsky,
    Ustecky,
    Liberecky,
    Kralovehradecky,
    Pardubicky,
    Vysocina,
    Jihomoravsky,
    Olomoucky,
    Moravskoslezsky,
    Zlinsky,
};

// The region of each first three digits of a postal code (generated from the postal register).
extern const std::array<Region, 1000> PostalPrefixRegions;

// The region of a five-digit postal code; a number outside 0 … 99999 counts as its nearest end.
Region RegionOfPostalCode(int32_t postalCode);
// The area codes of a region's fixed lines (2 for Praha, 31 and 32 for Středočeský …): one or more.
std::span<const int32_t> AreaCodes(Region region);
// The first group of a fixed number: the area code, then fill to three digits; fill is 0 … 99 after the one-digit
// code 2 and 0 … 9 after a two-digit code.
int32_t FixedLineFirstGroup(int32_t areaCode, int32_t fill);
// How many first groups an area code has: 100 for 2, 10 for the others.
int32_t FixedLineFillCount(int32_t areaCode);

// The first groups of mobile numbers that the operators use.
inline constexpr std::array<int32_t, 52> MobilePrefixes = {
    601, 602, 603, 604, 605, 606, 607, 608, 702, 703, 704, 705, 720, 721, 722, 723, 724, 725,
    726, 727, 728, 729, 730, 731, 732, 733, 734, 735, 736, 737, 738, 739, 770, 771, 772, 773,
    774, 775, 776, 777, 778, 779, 790, 791, 792, 793, 794, 795, 796, 797, 798, 799,
};

// "601 045 123": three groups of three digits (each 0 … 999), zero-filled, one blank between.
void WritePhoneNumber(std::string& out, int32_t first, int32_t second, int32_t third);
