#include "generator/Titles.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(TitleFits, TitleNeedsItsAgeAndAYearItWasAwardedInTheBearersLife)
{
    struct Case
    {
        std::string_view title;
        int32_t birthYear;
        int32_t age; // in 2026
        bool fits;
    };
    const Case cases[] = {
        {"", 2020, 6, true},
        {"Bc.", 2005, 21, true},
        {"Bc.", 2006, 20, false},
        {"Bc.", 1940, 86, true}, // 50 when the first Bc. were awarded
        {"Bc.", 1969, 57, true}, // 21 in 1990
        {"Mgr.", 2003, 23, false},
        {"Mgr.", 2002, 24, true},
        {"Ing.", 2002, 24, true},
        {"Ing.", 1930, 96, true},
        {"MUDr.", 2003, 23, false},
        {"MUDr.", 2002, 24, true},
        {"Ph.D.", 1997, 29, false},
        {"Ph.D.", 1996, 30, true},
        {"Ph.D.", 1950, 76, true}, // 30 long before 1998, but could earn it later in life
        {"doc.", 1997, 29, false},
        {"doc.", 1996, 30, true},
        {"prof.", 1998, 28, false}, // the designed rules give prof. at 28
        {"prof.", 1991, 35, true},
        {"RSDr.", 1996, 30, false}, // … and RSDr. at 30: it was last awarded in 1989
        {"RSDr.", 1966, 60, false}, // 24 only in 1990
        {"RSDr.", 1965, 61, true},
        {"CSc.", 1980, 46, false}, // 30 in 2010, after the last CSc.
        {"CSc.", 1960, 66, true},
        {"Ing. arch.", 2002, 24, true},
        {"ing. ARCH.", 2002, 24, true},   // case aside
        {"Ing., Ph.D.", 1997, 29, false}, // every part must fit
        {"Ing., Ph.D.", 1996, 30, true},
        {"prof. Ing. CSc.", 1960, 66, true},
        {"prof. Ing. CSc.", 1970, 56, false}, // old enough for prof., but 30 only after the last CSc.
        {"RSDr., Ph.D.", 1965, 61, true},
        {"RSDr., Ph.D.", 1966, 60, false},
        {"Ing.arch.", 1992, 34, false}, // unknown: from 35
        {"Kpt.", 1991, 35, true},
        {"Kpt.", 1992, 34, false},
        {"Ing. Kpt.", 1992, 34, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.title << "' born " << c.birthYear << ", " << c.age);
        EXPECT_EQ(TitleFits(c.title, c.birthYear, c.age, 2026), c.fits);
    }
}
