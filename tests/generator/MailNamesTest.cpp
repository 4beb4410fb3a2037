#include "generator/MailNames.h"

#include "generator/Generator.h"
#include "generator/ValidRegistry.h"
#include "lists/RefLists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Code page 1250 bytes: Šíma, Müller, Lukáš.
const std::vector<std::string_view> Surnames = {"Nov\xE1k", "Nov\xE1kov\xE1", "\x8A\xEDma", "Sima", "M\xFCller",
                                                "123",      "Nov\xE1k"};
const std::vector<std::string_view> FirstNames = {"Jan", "Eva", "Luk\xE1\x9A", "Lukas", ""};

} // namespace

// Every plain surname with every plain first name has a number of its own; names that fold alike are one, and
// a surname of one sex with a first name of the other is a name too.
TEST(MailNames, NumbersEveryPlainSurnameAndFirstNameOnce)
{
    const MailNames names(Surnames, FirstNames, 1000);
    const std::vector<std::string> surnames = {"novak", "novakova", "sima", "muller"};
    const std::vector<std::string> firstNames = {"jan", "eva", "lukas"};
    EXPECT_EQ(names.Pairs(), surnames.size() * firstNames.size());
    std::set<int64_t> numbers;
    for (const std::string& surname : surnames) {
        for (const std::string& firstName : firstNames) {
            const int64_t number = names.PairOf(surname + "." + firstName);
            EXPECT_GE(number, 0) << surname << "." << firstName;
            EXPECT_LT(number, static_cast<int64_t>(names.Pairs()));
            numbers.insert(number);
        }
    }
    EXPECT_EQ(numbers.size(), names.Pairs());
}

// Anything else is left to the registry's hash: a name without a dot, with a numbered or unknown part, a part
// that folds to nothing, another letter case.
TEST(MailNames, KnowsNoOtherName)
{
    const MailNames names(Surnames, FirstNames, 1000);
    for (const std::string_view name : {"novak", "jan", "anonym", "novak.jan2", "novak.jan.eva", "novak.", ".jan",
                                        "Novak.jan", "svoboda.jan", "novak.petr", "123.jan", "", "."})
        EXPECT_EQ(names.PairOf(name), -1) << name;
}

TEST(MailNames, IsEmptyBeyondItsLimit)
{
    const MailNames names(Surnames, FirstNames, 11);
    EXPECT_EQ(names.Pairs(), 0u);
    EXPECT_EQ(names.PairOf("novak.jan"), -1);
    EXPECT_EQ(MailNames().PairOf("novak.jan"), -1);
}

// What the generator tells of a person's names must lead to the number its address's text has: every entry of the
// default lists, with the first and the last of the other part's list.
TEST(MailNames, ListEntriesGiveTheNumberOfTheirAddress)
{
    TRefLists lists;
    lists.LoadRefLists(GD_BUILD_LISTS_DIR);
    const MailNames names = MailNames::OfLists(lists, ValidRegistry::MaxDensePairs);
    ASSERT_GT(names.Pairs(), 0u);
    struct Sex
    {
        char Letter;
        int32_t Surnames;
        int32_t FirstNames;
        std::string_view (TRefLists::*SurnameAt)(int32_t) const;
        std::string_view (TRefLists::*FirstNameAt)(int32_t) const;
    };
    const Sex sexes[] = {
        {'M', lists.MaleSurnameCount, lists.MaleFirstNameCount, &TRefLists::MaleSurnameAt, &TRefLists::MaleFirstNameAt},
        {'Z', lists.FemaleSurnameCount, lists.FemaleFirstNameCount, &TRefLists::FemaleSurnameAt,
         &TRefLists::FemaleFirstNameAt},
    };
    int64_t wrong = 0;
    int64_t numbered = 0;
    const auto check = [&](const Sex& sex, int32_t surname, int32_t firstName) {
        const std::string address =
            Generator::MakePlainMailAddress((lists.*sex.SurnameAt)(surname), (lists.*sex.FirstNameAt)(firstName));
        const int64_t number = names.PairOfEntries(sex.Letter, surname, firstName);
        wrong += number != names.PairOf(std::string_view(address).substr(0, address.rfind('@'))) ? 1 : 0;
        numbered += number >= 0 ? 1 : 0;
    };
    for (const Sex& sex : sexes) {
        ASSERT_GT(sex.Surnames, 0);
        ASSERT_GT(sex.FirstNames, 0);
        for (int32_t surname = 1; surname <= sex.Surnames; ++surname)
            for (const int32_t firstName : {1, sex.FirstNames})
                check(sex, surname, firstName);
        for (int32_t firstName = 1; firstName <= sex.FirstNames; ++firstName)
            for (const int32_t surname : {1, sex.Surnames})
                check(sex, surname, firstName);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(numbered, 100000);
    // Outside the lists: no number.
    EXPECT_EQ(names.PairOfEntries('M', 0, 1), -1);
    EXPECT_EQ(names.PairOfEntries('Z', 1, lists.FemaleFirstNameCount + 1), -1);
}
