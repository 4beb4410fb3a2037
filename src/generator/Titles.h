#pragma once
// Which titles a person can bear: a title only from the age at which it can have been earned, and only where it was
// awarded in a year of the person's life. Draw-free; the generator draws the title, this tells whether it stands.

#include <cstdint>
#include <string_view>

// No known title comes earlier: below this age the generator draws no title at all.
inline constexpr int32_t YoungestTitleAge = 21;

// Whether title (code page 1250, one or more titles separated by blanks or commas, as a list line holds them) can be
// borne by a person born in birthYear who is age years old in thisYear. Each part must fit: Bc. from 21; Mgr., Ing.,
// MUDr. and the other master's and rigorous degrees from 24; Ph.D., CSc. and doc. from 30; DrSc. and prof. from 35;
// each only where the person reached that age while it was awarded (RSDr. until 1989, Bc. and Mgr. since 1990,
// Ph.D. since 1998 …). A part the table does not know is taken as the highest known title: from 35, in any year.
// The empty title always fits.
bool TitleFits(std::string_view title, int32_t birthYear, int32_t age, int32_t thisYear);

// What a title asks of its bearer, read from its text once: the title may then be tried on person after person
// without reading its text again. Fits(birthYear, age, thisYear) is TitleFits(title, birthYear, age, thisYear).
class TitleDemand
{
public:
    explicit TitleDemand(std::string_view title = {});
    bool Fits(int32_t birthYear, int32_t age, int32_t thisYear) const
    {
        if (!m_parts)
            return true;
        return m_possible && age >= m_minimumAge && int64_t{birthYear} + m_minimumAge <= thisYear &&
               birthYear <= m_latestBirthYear && m_firstYear <= thisYear;
    }

private:
    // Every part must fit, so the parts' demands add up to the strictest of each: the highest age, the latest first
    // year of award, and the earliest birth year at which the bearer still reached a part's age while it was
    // awarded.
    bool m_parts = false;
    bool m_possible = true; // no part whose years of award end before they begin
    int32_t m_minimumAge = 0;
    int32_t m_firstYear = 0;
    int64_t m_latestBirthYear = 0;
};
