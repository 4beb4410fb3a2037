#include "generator/ValidRegistry.h"
#include "generator/BirthNumbers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr CalendarDate Today{15, 12, 2026};

TGenSettings Ages(int32_t from, int32_t to, int32_t maleShare)
{
    TGenSettings settings = DefaultSettings();
    settings.AgeFrom = from;
    settings.AgeTo = to;
    settings.MaleShare = maleShare;
    settings.PersonCount = 1000;
    return settings;
}

TPerson Person(std::string_view birthNumber, std::string_view birthDate, char sex, std::string_view mail = "a.b@x.cz",
               std::string_view web = "www.a-b.cz", std::string_view title = "")
{
    TPerson p;
    p.BirthNumber = birthNumber;
    p.BirthDate = birthDate;
    p.Sex = sex;
    CalendarDate birth;
    Work.SplitDate(birthDate, birth.Day, birth.Month, birth.Year);
    p.Age = CompletedYears(birth, Today);
    p.EmailAddress = mail;
    p.WebAddress = web;
    p.Title = title;
    return p;
}

struct Outcome
{
    std::string BirthNumber;
    std::string BirthDate;
    int32_t Age;
    std::string Title;
    std::string EmailAddress;
    std::string WebAddress;
};

void ExpectOutcome(const TPerson& p, const Outcome& expected)
{
    EXPECT_EQ(p.BirthNumber, expected.BirthNumber);
    EXPECT_EQ(p.BirthDate, expected.BirthDate);
    EXPECT_EQ(p.Age, expected.Age);
    EXPECT_EQ(p.Title, expected.Title);
    EXPECT_EQ(p.EmailAddress, expected.EmailAddress);
    EXPECT_EQ(p.WebAddress, expected.WebAddress);
}

} // namespace

// Persons applied in order, each against those before it.
TEST(ValidRegistry, RepeatsTakeTheNextFreeNumberAndANumberedAddress)
{
    struct Case
    {
        TPerson in;
        Outcome out;
    };
    const Case cases[] = {
        {Person("8753051230", "05.03.1987", 'Z', "novakova.eva@example.com", "www.novakova-eva.cz"),
         {"8753051230", "05.03.1987", 39, "", "novakova.eva@example.com", "www.novakova-eva.cz"}},
        {Person("8753051230", "05.03.1987", 'Z', "novakova.eva@example.com", "www.novakova-eva.cz"),
         {"8753051241", "05.03.1987", 39, "", "novakova.eva2@example.com", "www.novakova-eva2.cz"}},
        {Person("8753051230", "05.03.1987", 'Z', "novakova.eva@example.com", "www.novakova-eva.cz"),
         {"8753051252", "05.03.1987", 39, "", "novakova.eva3@example.com", "www.novakova-eva3.cz"}},
        // The serial after a taken one that was itself moved on: 124 and 125 are taken, 126 is free.
        {Person("8753051241", "05.03.1987", 'Z', "novak.jan@example.com", "www.novak-jan.cz"),
         {"8753051263", "05.03.1987", 39, "", "novak.jan@example.com", "www.novak-jan.cz"}},
        // 875305133 leaves 10: skipped.
        {Person("8753051329", "05.03.1987", 'Z', "novak.jan@example.com", "www.novak-jan.cz"),
         {"8753051329", "05.03.1987", 39, "", "novak.jan2@example.com", "www.novak-jan2.cz"}},
        {Person("8753051329", "05.03.1987", 'Z', "novak.jan@example.com", "www.novak-jan.cz"),
         {"8753051340", "05.03.1987", 39, "", "novak.jan3@example.com", "www.novak-jan3.cz"}},
        // Nine digits wrap round from 999 to 000.
        {Person("465615999", "15.06.1946", 'Z', "eva@example.com", "www.eva.cz"),
         {"465615999", "15.06.1946", 80, "", "eva@example.com", "www.eva.cz"}},
        {Person("465615999", "15.06.1946", 'Z', "eva@example.com", "www.eva.cz"),
         {"465615000", "15.06.1946", 80, "", "eva2@example.com", "www.eva2.cz"}},
    };
    ValidRegistry registry(Ages(1, 110, 5), Today);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "person " << i + 1);
        TPerson p = cases[i].in;
        registry.Apply(p);
        ExpectOutcome(p, cases[i].out);
    }
}

TEST(ValidRegistry, AFullDayMovesToTheNearestDayOfTheSameAge)
{
    ValidRegistry registry(Ages(80, 80, 10), Today);
    // 15.06.1946 and 15.12.1946, the last birth day of an eighty-year-old, filled with all thousand numbers.
    for (const char* day : {"460615", "461215"}) {
        for (int serial = 0; serial < 1000; ++serial) {
            const std::string number = day + std::to_string(1000 + serial).substr(1);
            TPerson p =
                Person(number, std::string(day).substr(4, 2) + "." + std::string(day).substr(2, 2) + ".1946", 'M');
            registry.Apply(p);
            ASSERT_EQ(p.BirthNumber, number);
        }
    }
    struct Case
    {
        TPerson in;
        Outcome out;
    };
    const Case cases[] = {
        // The later neighbour first, with the serial drawn …
        {Person("460615500", "15.06.1946", 'M', "c.d@x.cz", "www.c-d.cz"),
         {"460616500", "16.06.1946", 80, "", "c.d@x.cz", "www.c-d.cz"}},
        // … then the next free serial there.
        {Person("460615500", "15.06.1946", 'M', "e.f@x.cz", "www.e-f.cz"),
         {"460616501", "16.06.1946", 80, "", "e.f@x.cz", "www.e-f.cz"}},
        // 16.12.1946 would make the person 79: the earlier neighbour.
        {Person("461215007", "15.12.1946", 'M', "g.h@x.cz", "www.g-h.cz"),
         {"461214007", "14.12.1946", 80, "", "g.h@x.cz", "www.g-h.cz"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "person " << i + 1);
        TPerson p = cases[i].in;
        registry.Apply(p);
        ExpectOutcome(p, cases[i].out);
    }
}

TEST(ValidRegistry, AFullAgeMovesToAnotherAgeOfTheRunAndDropsATitleItCannotBear)
{
    // Every birth number of a man of 35 taken: born 16.12.1990 … 15.12.1991.
    ValidRegistry registry(Ages(34, 35, 10), Today);
    const DayWindow window = BirthDaysForAges(35, 35, Today);
    for (int64_t day = window.First; day <= window.Last; ++day) {
        const CalendarDate birth = DateOfDayNumber(day);
        const int32_t prefix = BirthNumberPrefix(birth, 'M');
        std::string date;
        WriteBirthDate(date, birth);
        for (int32_t serial = 0; serial < 1000; ++serial) {
            if (!BirthNumberCheckDigit(prefix, serial))
                continue;
            TPerson p = Person("", date, 'M');
            WriteBirthNumber(p.BirthNumber, prefix, serial, false);
            const std::string number = p.BirthNumber;
            registry.Apply(p);
            ASSERT_EQ(p.BirthNumber, number);
        }
    }
    struct Case
    {
        TPerson in;
        Outcome out;
    };
    const Case cases[] = {
        {Person("9112150003", "15.12.1991", 'M', "x.y@x.cz", "www.x-y.cz", "prof."),
         {"9112160002", "16.12.1991", 34, "", "x.y@x.cz", "www.x-y.cz"}},
        {Person("9112150003", "15.12.1991", 'M', "x.z@x.cz", "www.x-z.cz", "Ing."),
         {"9112160013", "16.12.1991", 34, "Ing.", "x.z@x.cz", "www.x-z.cz"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "person " << i + 1);
        TPerson p = cases[i].in;
        registry.Apply(p);
        ExpectOutcome(p, cases[i].out);
    }
}

// A name's count must never wrap, or a later bearer would get an earlier one's address.
// The place of a person's serials is worked out from the digits where they are read, and from the birth date
// where the person is made: both must agree, and lead back to the digits, for every day and sex of both forms.
TEST(ValidRegistry, PlacesOfDatesAndOfDigitsAgreeAndLeadBackToTheDigits)
{
    for (int64_t day = DayNumber({1, 1, 1900}); day <= DayNumber({31, 12, 1999}); ++day) {
        const CalendarDate birth = DateOfDayNumber(day);
        for (const char sex : {'M', 'Z'}) {
            const int32_t prefix = BirthNumberPrefix(birth, sex);
            for (const bool nine : {false, true}) {
                const int32_t place = ValidRegistry::PlaceOf(birth, sex == 'Z', nine);
                ASSERT_EQ(ValidRegistry::PlaceOf(prefix, nine), place) << prefix;
                ASSERT_EQ(ValidRegistry::PrefixOfPlace(place), prefix) << prefix;
                // The two forms never share a place.
                ASSERT_NE(ValidRegistry::PlaceOf(prefix, !nine), place) << prefix;
            }
        }
    }
    for (const int32_t noDate : {-1, 0, 260001, 261300, 265001, 266301, 260100, 260132, 1000101})
        EXPECT_EQ(ValidRegistry::PlaceOf(noDate, false), -1) << noDate;
    EXPECT_EQ(ValidRegistry::KeyOf("2601001234", "a@b").Place, -1);
    EXPECT_EQ(ValidRegistry::KeyOf("26010112", "a@b").Place, -1);
}

TEST(ValidRegistry, ABirthNumberItCannotPlaceIsRefusedWithWhatIsWrong)
{
    const struct
    {
        std::string_view number;
        std::string_view message;
    } cases[] = {
        {"12345", "birth number \"12345\" has neither nine nor ten digits"},
        {"87530512x0", "birth number \"87530512x0\" has neither nine nor ten digits"},
        {"8713051230", "birth number \"8713051230\" has no real month and day"},
        {"875332123", "birth number \"875332123\" has no real month and day"},
    };
    ValidRegistry registry(Ages(1, 110, 5), Today);
    for (const auto& c : cases) {
        TPerson p = Person(c.number, "05.03.1987", 'Z');
        try {
            registry.Apply(p);
            ADD_FAILURE() << c.number << " was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(NameCounter, CountsOnPastTwentyFourBitsAndSharesOnlyAmongEqualHighBits)
{
    NameCounter counter;
    const uint64_t hash = 0x0123456789ABCDEFull;
    const uint64_t last = (uint64_t{1} << 24) + 2;
    uint64_t wrong = 0;
    for (uint64_t expected = 1; expected <= last; ++expected)
        wrong += counter.Add(hash) != expected ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(counter.Add(hash ^ 0xFF), last + 1); // the same high 40 bits: one count
    EXPECT_EQ(counter.Add(hash ^ (uint64_t{1} << 40)), 1u);
    EXPECT_EQ(counter.Add(hash), last + 2);
}

namespace {

// Persons crowded onto a few birth days, both forms, and a few names, so that most of them repeat a birth number or
// an address of an earlier one; count of them, from the person numbered first on.
std::vector<TPerson> CrowdedPersons(int32_t first, int32_t count)
{
    const char* const days[][2] = {{"875305", "05.03.1987"}, {"460615", "15.06.1946"}, {"025115", "15.01.2002"}};
    const char* const names[] = {"novak.jan", "novakova.eva", "svoboda.petr", "kral.ota"};
    std::vector<TPerson> persons;
    for (int32_t k = first; k < first + count; ++k) {
        const auto& [prefix, date] = days[k % 3];
        const bool nine = k % 3 == 1;
        TPerson p = Person("", date, prefix[2] >= '5' ? 'Z' : 'M');
        p.PersonalNumber = k;
        const int32_t serial = (k * 37) % 60;
        const int32_t withDigit = nine || BirthNumberCheckDigit(std::stoi(prefix), serial) ? serial : serial + 1;
        WriteBirthNumber(p.BirthNumber, std::stoi(prefix), withDigit, nine);
        const std::string name = names[(k * 7) % 4];
        p.EmailAddress = name + "@example.com";
        p.WebAddress = "www." + name.substr(0, name.find('.')) + "-" + name.substr(name.find('.') + 1) + ".cz";
        persons.push_back(p);
    }
    return persons;
}

// The persons of a group through ApplyGroup, changed as its verdicts say; false where it refused the group.
bool ApplyAsGroup(ValidRegistry& registry, std::vector<TPerson>& persons)
{
    std::vector<ValidRegistry::Key> keys;
    for (const TPerson& p : persons)
        keys.push_back(ValidRegistry::KeyOf(p.BirthNumber, p.EmailAddress));
    std::vector<ValidRegistry::Verdict> verdicts;
    if (!registry.ApplyGroup(keys, verdicts))
        return false;
    EXPECT_EQ(verdicts.size(), persons.size());
    for (std::size_t i = 0; i < persons.size(); ++i)
        ValidRegistry::Impose(persons[i], verdicts[i]);
    return true;
}

void ExpectSamePersons(const std::vector<TPerson>& actual, const std::vector<TPerson>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "person " << i + 1 << ", " << expected[i].BirthNumber);
        ExpectOutcome(actual[i], {expected[i].BirthNumber, expected[i].BirthDate, expected[i].Age, expected[i].Title,
                                  expected[i].EmailAddress, expected[i].WebAddress});
    }
}

} // namespace

// A group, read in the order of the registry's memory, must give every person what one by one would, whatever was
// applied before it and in whichever way.
TEST(ValidRegistry, AGroupGivesWhatPersonsOneByOneGive)
{
    ValidRegistry oneByOne(Ages(1, 110, 5), Today);
    ValidRegistry grouped(Ages(1, 110, 5), Today);
    std::vector<TPerson> expected;
    std::vector<TPerson> actual;
    // One by one, then a group of one and a large group, a few one by one, and a large group again.
    const std::pair<int32_t, int32_t> parts[] = {{0, 40}, {40, 1}, {41, 300}, {341, 2}, {343, 500}};
    for (std::size_t part = 0; part < std::size(parts); ++part) {
        std::vector<TPerson> persons = CrowdedPersons(parts[part].first, parts[part].second);
        std::vector<TPerson> one = persons;
        for (TPerson& p : one)
            oneByOne.Apply(p);
        if (part == 0 || part == 3) {
            for (TPerson& p : persons)
                grouped.Apply(p);
        } else {
            ASSERT_TRUE(ApplyAsGroup(grouped, persons));
        }
        expected.insert(expected.end(), one.begin(), one.end());
        actual.insert(actual.end(), persons.begin(), persons.end());
    }
    ExpectSamePersons(actual, expected);
    // The fixture does what it is for: birth numbers and addresses change all through it.
    const std::vector<TPerson> original = CrowdedPersons(0, 843);
    int changedNumbers = 0;
    int changedAddresses = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        changedNumbers += expected[i].BirthNumber != original[i].BirthNumber ? 1 : 0;
        changedAddresses += expected[i].EmailAddress != original[i].EmailAddress ? 1 : 0;
    }
    EXPECT_GT(changedNumbers, 300);
    EXPECT_GT(changedAddresses, 600);
}

// A group that cannot be worked out at once takes nothing: its persons then go one by one as if it had never come.
TEST(ValidRegistry, AGroupItCannotWorkOutTakesNothing)
{
    // 05.03.1987, a woman's day of ten-digit numbers, with every serial taken but 123.
    const auto fill = [](ValidRegistry& registry) {
        for (int serial = 0; serial < 1000; ++serial) {
            if (serial == 123 || !BirthNumberCheckDigit(875305, serial))
                continue;
            TPerson p = Person("", "05.03.1987", 'Z');
            WriteBirthNumber(p.BirthNumber, 875305, serial, false);
            registry.Apply(p);
        }
    };
    const TPerson elsewhere = Person("460615500", "15.06.1946", 'M', "novak.jan@example.com");
    const TPerson lastFree = Person("8753051230", "05.03.1987", 'Z');
    const std::vector<TPerson> groups[] = {
        // a nine-digit number, read first, then the day's last serial, then a repeat that must leave the day
        {elsewhere, lastFree, lastFree},
        // birth numbers the registry refuses
        {elsewhere, Person("87530512", "05.03.1987", 'Z')},
        {elsewhere, Person("871332123", "05.03.1987", 'M')},
    };
    for (std::size_t g = 0; g < std::size(groups); ++g) {
        SCOPED_TRACE(testing::Message() << "group " << g + 1);
        ValidRegistry refused(Ages(1, 110, 10), Today);
        ValidRegistry untouched(Ages(1, 110, 10), Today);
        fill(refused);
        fill(untouched);
        std::vector<TPerson> persons = groups[g];
        EXPECT_FALSE(ApplyAsGroup(refused, persons));
        ExpectSamePersons(persons, groups[g]);
        // What comes after takes what the group would have taken.
        std::vector<TPerson> after = {elsewhere, lastFree};
        std::vector<TPerson> expected = after;
        for (std::size_t i = 0; i < after.size(); ++i) {
            refused.Apply(after[i]);
            untouched.Apply(expected[i]);
        }
        ExpectSamePersons(after, expected);
        EXPECT_EQ(after[0].BirthNumber, "460615500");
        EXPECT_EQ(after[0].EmailAddress, "novak.jan@example.com");
        EXPECT_EQ(after[1].BirthNumber, "8753051230");
    }
}
