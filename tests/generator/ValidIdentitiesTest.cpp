/*
 * Checks that a run's identities are distinct, valid and repeatable. KeyedPermutation is tested
 * first, as an order that gives each number below its size once. The ValidIdentities tests then
 * build a run from settings and a fixed day, call Shuffle with a key and ask Of for persons 1 to
 * the last; a run with too few birth numbers is already refused by the constructor. RunOf makes
 * the settings, and Read takes a written birth number apart again, so that its date and sex can be
 * compared with the identity's.
 */
#include "generator/ValidIdentities.h"
#include "generator/BirthNumbers.h"
#include "generator/KeyedPermutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Day, month, year. Ages, and with them the birth days and the capacities expected below, count to
// this day, so changing it changes those figures.
constexpr CalendarDate Today{15, 12, 2026};

TGenSettings RunOf(int64_t persons, int32_t maleShare, int32_t ageFrom, int32_t ageTo)
{
    TGenSettings settings = DefaultSettings();
    // PersonCount is one less than the number of persons the run makes.
    settings.PersonCount = static_cast<int32_t>(persons - 1);
    settings.MaleShare = maleShare;
    settings.AgeFrom = ageFrom;
    settings.AgeTo = ageTo;
    return settings;
}

// A birth number's nine or ten digits as a register reads them, without the code that made them.
struct ReadNumber
{
    // Year holds the two written digits only, 46 for 1946, so callers compare it with the
    // identity's year modulo 100.
    CalendarDate Birth;
    char Sex = 'M';
    bool Valid = false;
};

ReadNumber Read(const ValidIdentity& who)
{
    std::string digits;
    WriteBirthNumber(digits, who.Prefix, who.Serial, who.NineDigits);
    ReadNumber read;
    // Women have 50 added to the month: 56 reads as a woman born in June, 06 as a man.
    const int32_t month = std::stoi(digits.substr(2, 2));
    read.Sex = month > 50 ? 'Z' : 'M';
    read.Birth = {std::stoi(digits.substr(4, 2)), month % 50, std::stoi(digits.substr(0, 2))};
    // Births before 1954 have nine digits and no check; later ones have ten, and the whole number
    // divides by 11. Ten digits can exceed 32 bits, hence stoll.
    read.Valid = digits.size() == (who.Birth.Year < 1954 ? 9u : 10u) &&
                 (digits.size() == 9 || std::stoll(digits) % 11 == 0) && who.Serial >= 0 && who.Serial <= 999;
    return read;
}

} // namespace

TEST(KeyedPermutation, GivesEveryNumberOnceAndAnotherOrderForAnotherKey)
{
    // The smallest sizes, a power of two (1 << 20) and one just above a power of two (65537 =
    // 65536 + 1).
    for (const uint64_t size : {1ull, 2ull, 3ull, 5ull, 1000ull, 65537ull, 1ull << 20}) {
        for (const uint64_t key : {0ull, 1ull, 0xDEADBEEFCAFEull}) {
            SCOPED_TRACE(testing::Message() << size << " numbers, key " << key);
            const KeyedPermutation order(size, key);
            std::vector<bool> seen(size);
            for (uint64_t x = 0; x < size; ++x) {
                const uint64_t y = order(x);
                // This has to come before seen[y], which does not check its index. As many results
                // as numbers, all below size and none twice, means that each came once.
                ASSERT_LT(y, size);
                ASSERT_FALSE(seen[y]) << y << " twice";
                seen[y] = true;
            }
        }
    }
    const KeyedPermutation one(1000, 1);
    const KeyedPermutation other(1000, 2);
    int same = 0;
    for (uint64_t x = 0; x < 1000; ++x)
        same += one(x) == other(x) ? 1 : 0;
    // Two unrelated orders of 1000 numbers agree in about one place on average, so 10 leaves ample
    // room.
    EXPECT_LT(same, 10);
    // Neighbours go far apart: the first tenth of a million numbers lands evenly on all ten tenths.
    const KeyedPermutation large(1000000, 7);
    std::vector<int> tenths(10);
    for (uint64_t x = 0; x < 100000; ++x)
        ++tenths[large(x) / 100000];
    // In a random order a tenth would typically stray from 10000 by about 90, so 400 is wide; the
    // key is fixed, so the counts are the same on every run.
    for (const int count : tenths)
        EXPECT_NEAR(count, 10000, 400);
}

TEST(ValidIdentities, MenAreTheirExactShareRoundedHalfUp)
{
    struct Case
    {
        int64_t persons;
        int32_t maleShare;
        int64_t men;
    };
    // The share is in tenths: 101 persons at 5 are 50.5, so 51 men; 1 at 4 is 0.4, so none; 65537
    // at 7 are 45875.9, so 45876.
    const Case cases[] = {{101, 5, 51}, {10, 3, 3}, {1, 5, 1}, {1, 4, 0}, {7, 0, 0}, {7, 10, 7}, {65537, 7, 45876}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.persons << " persons, share " << c.maleShare);
        ValidIdentities identities(RunOf(c.persons, c.maleShare, 1, 70), Today);
        identities.Shuffle(11);
        EXPECT_EQ(identities.Men(), c.men);
        // Men() only reports a figure; counting the persons shows that the identities handed out
        // agree with it.
        int64_t men = 0;
        for (int64_t k = 1; k <= c.persons; ++k)
            men += identities.Of(k).Sex == 'M' ? 1 : 0;
        EXPECT_EQ(men, c.men);
    }
}

// An age and sex filled to its last birth number: every number of every day once, each a register accepts and each
// read back to the identity's date and sex. Aged 80 the numbers have nine digits, aged 1 ten, some serials of a
// day having no check digit.
TEST(ValidIdentities, ARunThatFillsItsAgesGivesEachBirthNumberOnce)
{
    struct Case
    {
        int32_t age;
        int32_t maleShare;
    };
    // On Today, age 80 means born 16.12.1945 … 15.12.1946 and age 1 means 16.12.2024 … 15.12.2025.
    // Neither span holds a 29 February, so both have 365 days.
    for (const auto& c : {Case{80, 10}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "aged " << c.age << ", share " << c.maleShare);
        // A run of one person, made only to ask how many birth numbers this age and sex have; true
        // asks for the women's.
        const ValidIdentities room(RunOf(1, c.maleShare, c.age, c.age), Today);
        const int64_t persons = room.Room(c.maleShare == 0);
        ValidIdentities identities(RunOf(persons, c.maleShare, c.age, c.age), Today);
        identities.Shuffle(3);
        std::map<std::tuple<int32_t, int32_t>, int> numbers; // (prefix, serial) → persons
        std::map<int64_t, int> perDay;
        for (int64_t k = 1; k <= persons; ++k) {
            const ValidIdentity who = identities.Of(k);
            const ReadNumber read = Read(who);
            ASSERT_TRUE(read.Valid) << "person " << k << ": " << who.Prefix << " " << who.Serial;
            ASSERT_EQ(read.Sex, who.Sex);
            ASSERT_EQ(read.Birth.Day, who.Birth.Day);
            ASSERT_EQ(read.Birth.Month, who.Birth.Month);
            ASSERT_EQ(read.Birth.Year, who.Birth.Year % 100);
            ASSERT_EQ(CompletedYears(who.Birth, Today), c.age);
            // The count goes up and is compared at once, so the first repeat stops the test and
            // names its person.
            ASSERT_EQ(++numbers[std::make_tuple(who.Prefix, who.Serial)], 1) << "person " << k << " repeats a number";
            ++perDay[DayNumber(who.Birth)];
        }
        EXPECT_EQ(perDay.size(), 365u);
        for (const auto& [day, count] : perDay) {
            // Every serial serves a nine-digit number. A tenth digit has to equal the remainder of
            // the first nine by 11, and a remainder of 10 fits no digit, so 90 or 91 of a day's
            // 1000 serials drop out.
            const int32_t expected =
                c.age == 80 ? 1000
                            : BirthNumberRoom(BirthNumberPrefix(DateOfDayNumber(day), c.maleShare ? 'M' : 'Z'), false);
            EXPECT_EQ(count, expected) << DayNumber(DateOfDayNumber(day));
        }
    }
}

// Capacity is decided sex by sex before any person is made: a run the numbers hold is made whole, however few are
// left over, and one they cannot hold names the figures of the sex that lacks them.
TEST(ValidIdentities, ARunLargerThanItsBirthNumbersIsRefusedWithTheFiguresOfEachSex)
{
    // Aged 99 on 15.12.2026: born 16.12.1926 … 15.12.1927, 365 days of a thousand nine-digit numbers per sex.
    struct Case
    {
        int64_t persons;
        int32_t maleShare;
        const char* message; // empty: the run is made
    };
    // 730000 at share 5 is exactly full, 365000 of each sex. 700001 at share 2 would fit the
    // 730000 numbers in total, but its 560001 women do not fit theirs, so the sexes are not
    // pooled.
    const Case cases[] = {
        {729001, 5, ""},
        {730000, 5, ""},
        {365000, 0, ""},
        {700001, 2,
         "The run makes 700001 persons, 140000 men and 560001 women, but only 365000 distinct birth numbers exist "
         "for women aged 99 to 99: make fewer persons or widen the age range"},
        {365001, 10,
         "The run makes 365001 persons, all men, but only 365000 distinct birth numbers exist for men aged 99 to "
         "99: make fewer persons or widen the age range"},
        {365001, 0,
         "The run makes 365001 persons, all women, but only 365000 distinct birth numbers exist for women aged 99 "
         "to 99: make fewer persons or widen the age range"},
        {730002, 5,
         "The run makes 730002 persons, 365001 men and 365001 women, but only 365000 distinct birth numbers exist "
         "for men and 365000 for women aged 99 to 99: make fewer persons or widen the age range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.persons << " persons, share " << c.maleShare);
        const TGenSettings settings = RunOf(c.persons, c.maleShare, 99, 99);
        if (*c.message == '\0') {
            ValidIdentities identities(settings, Today);
            identities.Shuffle(5);
            // Asks for the last person, who would be the first to lack a number; the births fall
            // in 1926 or 1927, so the decade is 192.
            EXPECT_EQ(identities.Of(c.persons).Birth.Year / 10, 192);
            continue;
        }
        try {
            ValidIdentities identities(settings, Today);
            // Reached only if the constructor did not throw. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "not refused";
        } catch (const BirthNumberRoomError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ValidIdentities, AnotherKeyGivesOtherIdentitiesEachAddressNumberStaysOnceAndOutsidersAreRefused)
{
    const TGenSettings settings = RunOf(5000, 5, 1, 70);
    // Builds the identities anew for each key, so equal results show that settings, day and key
    // alone decide them.
    const auto all = [&settings](uint64_t key) {
        ValidIdentities identities(settings, Today);
        identities.Shuffle(key);
        std::vector<std::tuple<char, int32_t, int32_t, int64_t>> made;
        for (int64_t k = 1; k <= 5000; ++k) {
            const ValidIdentity who = identities.Of(k);
            made.emplace_back(who.Sex, who.Prefix, who.Serial, who.AddressNumber);
        }
        return made;
    };
    const auto one = all(1);
    EXPECT_EQ(all(1), one);
    auto other = all(2);
    EXPECT_NE(other, one);
    // The address numbers are 1 … persons, each once, whatever the key.
    std::vector<int64_t> numbers;
    for (const auto& made : other)
        numbers.push_back(std::get<3>(made));
    // Once sorted, the numbers have to be 1, 2, 3 and so on to 5000, which rules out gaps and
    // repeats together.
    std::sort(numbers.begin(), numbers.end());
    for (int64_t i = 0; i < 5000; ++i)
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i + 1);

    // Persons count from 1, so 0 and 5001 are the nearest numbers outside the run on either side.
    const ValidIdentities identities(settings, Today);
    EXPECT_THROW(identities.Of(0), std::out_of_range);
    EXPECT_THROW(identities.Of(5001), std::out_of_range);
    EXPECT_TRUE(identities.Fits(settings, Today));
    // One day later the same ages cover other birth days, so identities made for the day before no
    // longer fit, though the settings are equal.
    EXPECT_FALSE(identities.Fits(settings, CalendarDate{16, 12, 2026}));
}
