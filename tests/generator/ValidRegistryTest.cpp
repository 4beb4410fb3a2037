#include "generator/ValidRegistry.h"
#include "generator/BirthNumbers.h"

#include <gtest/gtest.h>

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
