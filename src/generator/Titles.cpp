#include "generator/Titles.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t Always = 0;
constexpr int32_t Still = 9999;

struct TitleRule
{
    std::string_view Text;
    int32_t MinimumAge;
    int32_t FirstYear;
    int32_t LastYear;
};

// The years are the span in which each was awarded here. The longest text that matches wins, so that "Ing. arch."
// is not read as "Ing." followed by an unknown "arch.".
constexpr std::array<TitleRule, 32> TitleRules = {{
    {"Ing. arch.", 24, Always, Still}, {"Bc.", 21, 1990, Still},     {"BcA.", 21, 1998, Still},
    {"DiS.", 21, 1995, Still},         {"Mgr.", 24, 1990, Still},    {"MgA.", 24, 1998, Still},
    {"Ing.", 24, Always, Still},       {"MUDr.", 24, Always, Still}, {"MDDr.", 24, 2004, Still},
    {"MVDr.", 24, Always, Still},      {"JUDr.", 24, Always, Still}, {"PhDr.", 24, Always, Still},
    {"RNDr.", 24, 1966, Still},        {"PaedDr.", 24, 1976, Still}, {"PharmDr.", 24, 1966, Still},
    {"PhMr.", 24, Always, 1953},       {"ThDr.", 24, Always, Still}, {"ThLic.", 24, 1990, Still},
    {"ICDr.", 24, 1990, Still},        {"ICLic.", 24, 1990, Still},  {"RSDr.", 24, 1967, 1989},
    {"MBA", 24, 1990, Still},          {"LL.M.", 24, 1990, Still},   {"Ph.D.", 30, 1998, Still},
    {"Th.D.", 30, 1998, Still},        {"ArtD.", 30, 1998, Still},   {"Dr.", 30, 1990, 1998},
    {"CSc.", 30, 1953, 1998},          {"doc.", 30, Always, Still},  {"DrSc.", 35, 1953, Still},
    {"DSc.", 35, 2016, Still},         {"prof.", 35, Always, Still},
}};

// What a title unknown to the table must meet: the most demanding known one's age, in any year.
constexpr TitleRule UnknownTitle = {"", 35, Always, Still};

bool IsSeparator(char c)
{
    return c == ' ' || c == ',';
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether text at pos begins with the whole title rule, case aside, followed by its end or a separator.
bool StartsWithTitle(std::string_view text, std::size_t pos, std::string_view title)
{
    if (text.size() - pos < title.size())
        return false;
    for (std::size_t i = 0; i < title.size(); ++i)
        if (LowerAscii(text[pos + i]) != LowerAscii(title[i]))
            return false;
    const std::size_t end = pos + title.size();
    return end == text.size() || IsSeparator(text[end]);
}

} // namespace

TitleDemand::TitleDemand(std::string_view title)
{
    std::size_t pos = 0;
    while (pos < title.size()) {
        if (IsSeparator(title[pos])) {
            ++pos;
            continue;
        }
        const TitleRule* rule = &UnknownTitle;
        std::size_t length = 0;
        for (const auto& r : TitleRules) {
            if (r.Text.size() > length && StartsWithTitle(title, pos, r.Text)) {
                rule = &r;
                length = r.Text.size();
            }
        }
        if (length == 0)
            while (pos + length < title.size() && !IsSeparator(title[pos + length]))
                ++length;
        // A part fits where age >= its age and max(birthYear + its age, its first year) <= min(thisYear, its last).
        const int64_t latestBirthYear = int64_t{rule->LastYear} - rule->MinimumAge;
        if (!m_parts) {
            m_minimumAge = rule->MinimumAge;
            m_firstYear = rule->FirstYear;
            m_latestBirthYear = latestBirthYear;
        } else {
            m_minimumAge = std::max(m_minimumAge, rule->MinimumAge);
            m_firstYear = std::max(m_firstYear, rule->FirstYear);
            m_latestBirthYear = std::min(m_latestBirthYear, latestBirthYear);
        }
        m_possible = m_possible && rule->FirstYear <= rule->LastYear;
        m_parts = true;
        pos += length;
    }
}

bool TitleFits(std::string_view title, int32_t birthYear, int32_t age, int32_t thisYear)
{
    return TitleDemand(title).Fits(birthYear, age, thisYear);
}
