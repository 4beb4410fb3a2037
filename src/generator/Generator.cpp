#include "generator/Generator.h"

#include "work/Work.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace {

// Code page 1250's own case pairs, written out so that no locale can change an address.
constexpr std::array<unsigned char, 256> MakeLowerTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c + 0x20);
    for (int c : {0x8A, 0x8C, 0x8D, 0x8E, 0x8F})
        table[c] = static_cast<unsigned char>(c + 0x10);
    table[0xA3] = 0xB3;
    table[0xA5] = 0xB9;
    table[0xAA] = 0xBA;
    table[0xAF] = 0xBF;
    table[0xBC] = 0xBE;
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)  // the multiplication sign has no small letter
            table[c] = static_cast<unsigned char>(c + 0x20);
    return table;
}

// Exactly the Czech letters and ľ, Ľ; the code page's other accented letters (ä, ô, ĺ, ł …) stay.
constexpr std::array<unsigned char, 256> MakeFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    constexpr std::pair<unsigned char, char> Pairs[] = {
        {0xE1, 'a'}, {0xC1, 'A'}, {0xE8, 'c'}, {0xC8, 'C'}, {0xEF, 'd'}, {0xCF, 'D'}, {0xE9, 'e'}, {0xC9, 'E'},
        {0xEC, 'e'}, {0xCC, 'E'}, {0xED, 'i'}, {0xCD, 'I'}, {0xBE, 'l'}, {0xBC, 'L'}, {0xF2, 'n'}, {0xD2, 'N'},
        {0xF3, 'o'}, {0xD3, 'O'}, {0xF8, 'r'}, {0xD8, 'R'}, {0x9A, 's'}, {0x8A, 'S'}, {0x9D, 't'}, {0x8D, 'T'},
        {0xFA, 'u'}, {0xDA, 'U'}, {0xF9, 'u'}, {0xD9, 'U'}, {0xFD, 'y'}, {0xDD, 'Y'}, {0x9E, 'z'}, {0x8E, 'Z'},
    };
    for (const auto& [from, to] : Pairs)
        table[from] = static_cast<unsigned char>(to);
    return table;
}

constexpr auto LowerTable = MakeLowerTable();
constexpr auto FoldTable = MakeFoldTable();

// Lowercasing and then folding, in one look-up per character.
constexpr std::array<unsigned char, 256> MakeAddressTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = FoldTable[LowerTable[c]];
    return table;
}

constexpr auto AddressTable = MakeAddressTable();

void AppendMapped(std::string& out, std::string_view text, const std::array<unsigned char, 256>& table)
{
    for (char c : text)
        out.push_back(static_cast<char>(table[static_cast<unsigned char>(c)]));
}

// Assigns into out so that a person's address keeps its buffer from one person to the next.
void BuildMailAddress(std::string& out, std::string_view surname, std::string_view firstName)
{
    out.clear();
    AppendMapped(out, surname, AddressTable);
    out.push_back('.');
    AppendMapped(out, firstName, AddressTable);
    out.push_back('@');
    AppendMapped(out, MailDomain, AddressTable);
}

void BuildWebAddress(std::string& out, std::string_view surname, std::string_view firstName)
{
    out.assign("www.");
    AppendMapped(out, surname, AddressTable);
    out.push_back('-');
    AppendMapped(out, firstName, AddressTable);
    out.append(".cz");
}

void AppendNumber(std::string& out, int32_t value)
{
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Three plain decimal groups joined by one blank: 601 7 45, never zero-filled.
void BuildPhoneNumber(std::string& out, int32_t a, int32_t b, int32_t c)
{
    out.clear();
    AppendNumber(out, a);
    out.push_back(' ');
    AppendNumber(out, b);
    out.push_back(' ');
    AppendNumber(out, c);
}

// Pool entry j, or 0 (the index that reaches no table entry) when j lies outside the pool.
int32_t PoolEntry(const std::vector<int32_t>& pool, int32_t j)
{
    return j >= 1 && static_cast<std::size_t>(j) < pool.size() ? pool[j] : 0;
}

}  // namespace

Generator::Generator()
    : PostalPool(PoolCapacity + 1, 0), StreetPool(PoolCapacity + 1, 0),
      m_random(std::make_unique<PcgRandom>(ClockSeed()))
{
}

void Generator::Seed(uint64_t seed)
{
    m_random = std::make_unique<PcgRandom>(seed);
}

void Generator::SetRandomSource(std::unique_ptr<RandomSource> source)
{
    if (!source)
        throw std::invalid_argument("random source is missing");
    m_random = std::move(source);
}

void Generator::GeneratePerson(int32_t k)
{
    TPerson& p = Person;
    const TGenSettings& s = Settings;

    p.PersonalNumber = k;

    // AgeTo = AgeFrom − 1 is the design's own "everyone AgeFrom" case (a draw of random(0)); a wider inversion
    // would ask for a negative bound, so the pair is taken the other way round and ages stay between the two.
    int32_t youngest = s.AgeFrom;
    int32_t oldest = s.AgeTo;
    if (oldest < youngest - 1)
        std::swap(youngest, oldest);
    const int32_t currentYear = Work.YearOf(Work.TodayText());
    const int32_t birthYear = currentYear - youngest - Random(oldest - youngest + 1);

    const int32_t month = Random(12) + 1;
    int32_t day = 0;
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        day = Random(30) + 1;
        break;
    case 2: {
        const bool leap = Work.IsLeapYear("01.01." + Work.NumToText(birthYear, 4, true));
        day = Random(leap ? 29 : 28) + 1;
        break;
    }
    default:
        day = Random(31) + 1;
        break;
    }
    p.BirthDate = Work.NumToText(day, 2, true);
    p.BirthDate += '.';
    p.BirthDate += Work.NumToText(month, 2, true);
    p.BirthDate += '.';
    p.BirthDate += Work.NumToText(birthYear, 4, true);

    p.Sex = Random(10) < s.MaleShare ? 'M' : 'Z';
    p.BirthNumber = MakeBirthNumber(p.BirthDate, p.Sex);

    if (p.Sex == 'M') {
        p.FirstName.assign(Lists.MaleFirstNameAt(Random(Lists.MaleFirstNameCount) + 1));
        p.Surname.assign(Lists.MaleSurnameAt(Random(Lists.MaleSurnameCount) + 1));
    } else {
        p.FirstName.assign(Lists.FemaleFirstNameAt(Random(Lists.FemaleFirstNameCount) + 1));
        p.Surname.assign(Lists.FemaleSurnameAt(Random(Lists.FemaleSurnameCount) + 1));
    }

    // An empty table leaves its pool undrawn; whatever an entry holds then, it must not reach the table.
    const int32_t postalEntry = PoolEntry(PostalPool, Random(s.PostalPoolSize) + 1);
    if (Lists.PostalCount > 0) {
        p.PostalCode = Lists.PostalCodeAt(postalEntry);
        p.Municipality.assign(Lists.MunicipalityAt(postalEntry));
    } else {
        p.PostalCode = 0;
        p.Municipality.clear();
    }
    const int32_t streetEntry = PoolEntry(StreetPool, Random(s.StreetPoolSize) + 1);
    if (Lists.StreetCount > 0)
        p.Street.assign(Lists.StreetAt(streetEntry));
    else
        p.Street.clear();

    p.HouseNumber = Random(1000) + 1;
    p.CentreNumber = Random(s.CentreCount);
    p.PlantNumber = Random(s.PlantCount);
    p.CompanyNumber = Random(s.CompanyCount);

    // Only years count, so a birthday later this year still adds the full year.
    p.Age = Work.YearOf(Work.TodayText()) - Work.YearOf(p.BirthDate);

    p.Title.clear();
    if (p.Age > 26)
        p.Title.assign(Lists.TitleAt(Random(3 * Lists.TitleCount) + 1));

    p.Height = SpreadValue(s.HeightFrom, s.HeightTo);
    p.Weight = SpreadValue(s.WeightFrom, s.WeightTo);

    {
        const int32_t a = Random(179) + 601;
        const int32_t b = Random(999);
        const int32_t c = Random(999);
        BuildPhoneNumber(p.MobileNumber, a, b, c);
    }
    {
        const int32_t a = Random(499) + 201;
        const int32_t b = Random(999);
        const int32_t c = Random(999);
        BuildPhoneNumber(p.PhoneNumber, a, b, c);
    }
    {
        const int32_t a = Random(499) + 201;
        const int32_t b = Random(999);
        const int32_t c = Random(999);
        BuildPhoneNumber(p.FaxNumber, a, b, c);
    }

    BuildMailAddress(p.EmailAddress, p.Surname, p.FirstName);
    BuildWebAddress(p.WebAddress, p.Surname, p.FirstName);
}

std::string Generator::MakeBirthNumber(std::string_view birthDate, char sex)
{
    const int32_t year = Work.YearOf(birthDate);
    const int32_t shortYear = year >= 2000 ? year - 2000 : year - 1900;
    int32_t month = Work.MonthOf(birthDate);
    if (sex == 'Z' || sex == 'z')
        month += 50;
    const int32_t day = Work.DayOf(birthDate);
    const int32_t serial = Random(8999) + 1000;

    std::string number = Work.NumToText(shortYear, 2, true);
    number += Work.NumToText(month, 2, true);
    number += Work.NumToText(day, 2, true);
    number += Work.NumToText(serial, 4, true);
    return number;
}

int32_t Generator::SpreadValue(int32_t from, int32_t to)
{
    if (from > to)
        std::swap(from, to);
    // 64 bits so that neither the sum nor the products can overflow, whatever the settings hold.
    const int64_t half = (int64_t{to} - from) / 2;
    const int64_t mid = (int64_t{from} + to) / 2;

    const int32_t band = Random(100) + 1;
    int64_t distance = 0;
    if (band <= 19)
        distance = Random(static_cast<int32_t>(half)) + 1;
    else if (band <= 29)
        distance = Random(static_cast<int32_t>(half * 90 / 100));
    else if (band <= 49)
        distance = Random(static_cast<int32_t>(half * 80 / 100));
    else if (band <= 74)
        distance = Random(static_cast<int32_t>(half * 70 / 100));
    else if (band <= 90)
        distance = Random(static_cast<int32_t>(half * 60 / 100));
    else
        distance = Random(static_cast<int32_t>(half * 50 / 100));

    return static_cast<int32_t>(Random(2) == 0 ? mid + distance : mid - distance);
}

std::string Generator::MakeMailAddress(std::string_view surname, std::string_view firstName)
{
    std::string address;
    BuildMailAddress(address, surname, firstName);
    return address;
}

std::string Generator::MakeWebAddress(std::string_view surname, std::string_view firstName)
{
    std::string address;
    BuildWebAddress(address, surname, firstName);
    return address;
}

std::string Generator::FoldDiacritics(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    AppendMapped(folded, text, FoldTable);
    return folded;
}

std::string Generator::LowerCp1250(std::string_view text)
{
    std::string lowered;
    lowered.reserve(text.size());
    AppendMapped(lowered, text, LowerTable);
    return lowered;
}
