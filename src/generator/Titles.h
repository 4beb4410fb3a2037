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
