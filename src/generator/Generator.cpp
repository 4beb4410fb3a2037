#include "generator/Generator.h"

#include "generator/BirthNumbers.h"
#include "generator/BodyMeasures.h"
#include "generator/PhoneNumbers.h"
#include "generator/Titles.h"
#include "work/Work.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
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
        if (c != 0xD7) // the multiplication sign has no small letter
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

// The valid profile's addresses: every letter of the code page, either case, to its plain small letter; 0 drops the
// character (digits too, so that a number appended to an address can never make it another name's). ß, the one
// letter that becomes two, is handled where the table is used.
constexpr unsigned char Sharp = 0xDF;
constexpr std::array<unsigned char, 256> MakePlainTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<unsigned char>(c);
    constexpr std::pair<unsigned char, char> Pairs[] = {
        {0x9A, 's'}, {0x9C, 's'}, {0x9D, 't'}, {0x9E, 'z'}, {0x9F, 'z'}, {0xB3, 'l'}, {0xB9, 'a'}, {0xBA, 's'},
        {0xBE, 'l'}, {0xBF, 'z'}, {0xE0, 'r'}, {0xE1, 'a'}, {0xE2, 'a'}, {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'l'},
        {0xE6, 'c'}, {0xE7, 'c'}, {0xE8, 'c'}, {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'}, {0xEC, 'e'}, {0xED, 'i'},
        {0xEE, 'i'}, {0xEF, 'd'}, {0xF0, 'd'}, {0xF1, 'n'}, {0xF2, 'n'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'},
        {0xF6, 'o'}, {0xF8, 'r'}, {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFE, 't'},
    };
    for (const auto& [from, to] : Pairs)
        table[from] = static_cast<unsigned char>(to);
    std::array<unsigned char, 256> lowered{};
    for (int c = 0; c < 256; ++c)
        lowered[c] = table[LowerTable[c]];
    return lowered;
}

constexpr auto PlainTable = MakePlainTable();

// size bytes from from to to. A person's texts are short: up to 16 bytes go as two loads and two stores that may
// overlap, never beyond either end, instead of a call of memcpy.
void CopyBytes(char* to, const char* from, std::size_t size)
{
    if (size >= 8 && size <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + size - 4, &tail, 4);
    } else if (size > 0 && size < 4) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    } else if (size > 16) {
        std::memcpy(to, from, size);
    }
}

// Copies text into out while keeping out's buffer, so a person's fields stop allocating after the first persons.
void AssignText(std::string& out, std::string_view text)
{
    out.resize(text.size());
    CopyBytes(out.data(), text.data(), text.size());
}

char* PutMapped(char* out, std::string_view text, const std::array<unsigned char, 256>& table)
{
    for (char c : text)
        *out++ = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

char* PutText(char* out, std::string_view text)
{
    for (char c : text)
        *out++ = c;
    return out;
}

void BuildMailAddress(std::string& out, std::string_view surname, std::string_view firstName)
{
    out.resize(surname.size() + 1 + firstName.size() + 1 + MailDomain.size());
    char* w = PutMapped(out.data(), surname, AddressTable);
    *w++ = '.';
    w = PutMapped(w, firstName, AddressTable);
    *w++ = '@';
    PutMapped(w, MailDomain, AddressTable);
}

void BuildWebAddress(std::string& out, std::string_view surname, std::string_view firstName)
{
    out.resize(4 + surname.size() + 1 + firstName.size() + 3);
    char* w = PutText(out.data(), "www.");
    w = PutMapped(w, surname, AddressTable);
    *w++ = '-';
    w = PutMapped(w, firstName, AddressTable);
    PutText(w, WebEnding);
}

char* PutPlain(char* out, std::string_view text)
{
    // Each letter is written and the end moved on by whether it stays: no branch but for ß, which hardly occurs.
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == Sharp) {
            *out++ = 's';
            *out++ = 's';
            continue;
        }
        const unsigned char plain = PlainTable[byte];
        *out = static_cast<char>(plain);
        out += plain != 0 ? 1 : 0;
    }
    return out;
}

// Where a plain e-mail address's parts stand: its "@", and the dot between its two names (npos where it has not
// two).
struct PlainMail
{
    std::size_t At = 0;
    std::size_t Dot = std::string_view::npos;
};

// The plain names joined by a dot (left out beside an empty one), the number where it is above 0, then "@" and the
// domain. The names hold letters only, so that addresses of different numbers differ whatever their names.
PlainMail BuildPlainMailAddress(std::string& out, std::string_view surname, std::string_view firstName,
                                int64_t number = 0)
{
    constexpr std::string_view Nameless = "anonym";
    constexpr std::size_t NumberDigits = 20;
    // Room for the longest outcome: every letter a ß, or no letter at all.
    out.resize(std::max(2 * surname.size() + 1 + 2 * firstName.size(), Nameless.size()) + NumberDigits + 1 +
               MailDomain.size());
    char* const names = out.data();
    PlainMail parts;
    char* w = PutPlain(names, surname);
    char* const afterSurname = w;
    *w++ = '.';
    char* const first = w;
    w = PutPlain(w, firstName);
    if (w == first)
        w = afterSurname;
    else if (afterSurname == names)
        w = std::copy(first, w, names);
    else
        parts.Dot = static_cast<std::size_t>(afterSurname - names);
    if (w == names)
        w = PutText(w, Nameless);
    if (number > 0)
        w = std::to_chars(w, w + NumberDigits, number).ptr;
    // The domain is plain already: it takes no folding, and its dot must stay.
    parts.At = static_cast<std::size_t>(w - names);
    *w++ = '@';
    CopyBytes(w, MailDomain.data(), MailDomain.size());
    w += MailDomain.size();
    out.resize(static_cast<std::size_t>(w - out.data()));
    return parts;
}

// The web address of the same plain names as an e-mail address has before its "@", without folding them again: the
// dot between the names becomes a dash.
void BuildPlainWebAddress(std::string& out, const std::string& mail, const PlainMail& parts)
{
    constexpr std::string_view Front = "www.";
    out.resize(Front.size() + parts.At + WebEnding.size());
    char* w = out.data();
    CopyBytes(w, Front.data(), Front.size());
    w += Front.size();
    CopyBytes(w, mail.data(), parts.At);
    if (parts.Dot != std::string_view::npos)
        w[parts.Dot] = '-';
    CopyBytes(w + parts.At, WebEnding.data(), WebEnding.size());
}

// The decimal text of every number below 1000, padded to three characters, with its length.
struct SmallNumber
{
    char Digits[3];
    unsigned char Length;
};

constexpr std::array<SmallNumber, 1000> MakeSmallNumbers()
{
    std::array<SmallNumber, 1000> table{};
    for (int value = 0; value < 1000; ++value) {
        auto& entry = table[static_cast<std::size_t>(value)];
        entry.Length = static_cast<unsigned char>(value >= 100 ? 3 : value >= 10 ? 2 : 1);
        for (int i = entry.Length - 1, rest = value; i >= 0; --i, rest /= 10)
            entry.Digits[i] = static_cast<char>('0' + rest % 10);
    }
    return table;
}

constexpr auto SmallNumbers = MakeSmallNumbers();

// Plain decimal, no sign: the phone groups are never negative. Their three digits at most come from the table,
// written as three bytes whatever their length, so out needs room for three.
char* PutDecimal(char* out, uint32_t value)
{
    if (value < 1000) {
        const auto& entry = SmallNumbers[value];
        std::memcpy(out, entry.Digits, 3);
        return out + entry.Length;
    }
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// Three plain decimal groups joined by one blank: 601 7 45, never zero-filled.
void BuildPhoneNumber(std::string& out, int32_t a, int32_t b, int32_t c)
{
    char text[3 * 10 + 2];
    char* w = PutDecimal(text, static_cast<uint32_t>(a));
    *w++ = ' ';
    w = PutDecimal(w, static_cast<uint32_t>(b));
    *w++ = ' ';
    w = PutDecimal(w, static_cast<uint32_t>(c));
    AssignText(out, {text, static_cast<std::size_t>(w - text)});
}

// Exactly width digits of value, as Work.NumToText(value, width, true) writes a value that fits; false when the
// value needs a sign or more digits, which is left to NumToText itself.
bool PutDigits(char* out, int32_t value, int width)
{
    if (value < 0)
        return false;
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return value == 0;
}

// A year from 100 to 9999 written with four digits reads back as itself: no sign, no two-digit year. Only then may
// the generator use the numbers it wrote instead of reading its own date text back.
bool ReadsBackAsItself(int32_t year)
{
    return year >= 100 && year <= 9999;
}

// Whether Work.IsLeapYear finds a leap year in January 1st of year written with four digits, as the designed rule
// asks for a year that does not read back as itself; without changing Work's last split.
bool ReadLeapYear(int32_t year)
{
    int32_t day = 0;
    int32_t month = 0;
    int32_t readYear = 0;
    Work.SplitDate("01.01." + Work.NumToText(year, 4, true), day, month, readYear);
    return IsLeapYear(readYear);
}

// Pool entry j, or 0 (the index that reaches no table entry) when j lies outside the pool.
int32_t PoolEntry(const std::vector<int32_t>& pool, int32_t j)
{
    return j >= 1 && static_cast<std::size_t>(j) < pool.size() ? pool[j] : 0;
}

} // namespace

Generator::Generator() : PostalPool(PoolCapacity + 1, 0), StreetPool(PoolCapacity + 1, 0)
{
    UseSource(std::make_unique<PcgRandom>(ClockSeed()));
}

Generator::Generator(const Generator& run, std::unique_ptr<RandomSource> source)
    : Settings(run.Settings), ValidPersons(run.ValidPersons), ValidFacts(run.ValidFacts), ValidToday(run.ValidToday),
      Identities(run.Identities), PostalPool(run.PostalPool), StreetPool(run.StreetPool), m_homes(run.m_homes), m_homesOf(run.m_homesOf),
      m_runLists(run.m_runLists ? run.m_runLists : &run.Lists)
{
    UseSource(std::move(source));
}

void Generator::Seed(uint64_t seed)
{
    UseSource(std::make_unique<PcgRandom>(seed));
}

void Generator::SetRandomSource(std::unique_ptr<RandomSource> source)
{
    UseSource(std::move(source));
}

std::unique_ptr<RandomSource> Generator::ExchangeRandomSource(std::unique_ptr<RandomSource> source)
{
    if (!source)
        throw std::invalid_argument("random source is missing");
    std::unique_ptr<RandomSource> previous = std::move(m_random);
    UseSource(std::move(source));
    return previous;
}

void Generator::UseSource(std::unique_ptr<RandomSource> source)
{
    if (!source)
        throw std::invalid_argument("random source is missing");
    m_random = std::move(source);
    m_pcg = dynamic_cast<PcgRandom*>(m_random.get());
}

void Generator::GeneratePerson(int32_t k)
{
    GeneratePerson(k, Person);
}

void Generator::GeneratePerson(int32_t k, TPerson& p)
{
    if (ValidPersons) {
        GenerateValidPerson(k, p);
        return;
    }
    const TGenSettings& s = Settings;
    const TRefLists& lists = m_runLists ? *m_runLists : Lists;

    p.PersonalNumber = k;

    // AgeTo = AgeFrom − 1 means "everyone AgeFrom" (a draw of random(0)); a wider inversion would ask for a
    // negative bound, so the pair is taken the other way round and ages stay between the two.
    int32_t youngest = s.AgeFrom;
    int32_t oldest = s.AgeTo;
    if (oldest < youngest - 1)
        std::swap(youngest, oldest);
    const int32_t birthYear = CurrentYear() - youngest - Random(oldest - youngest + 1);
    const bool plainYear = ReadsBackAsItself(birthYear);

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
        const bool leap = plainYear ? IsLeapYear(birthYear) : ReadLeapYear(birthYear);
        day = Random(leap ? 29 : 28) + 1;
        break;
    }
    default:
        day = Random(31) + 1;
        break;
    }
    char dateText[10];
    if (PutDigits(dateText, day, 2) && PutDigits(dateText + 3, month, 2) && PutDigits(dateText + 6, birthYear, 4)) {
        dateText[2] = dateText[5] = '.';
        AssignText(p.BirthDate, {dateText, sizeof dateText});
    } else {
        p.BirthDate = Work.NumToText(day, 2, true) + "." + Work.NumToText(month, 2, true) + "." +
                      Work.NumToText(birthYear, 4, true);
    }

    // Year, month and day as YearOf, MonthOf and DayOf read the birth date text back. Reading back is the slow
    // part of a person, and for a plain year it gives exactly the numbers just written.
    int32_t readYear = birthYear;
    int32_t readMonth = month;
    int32_t readDay = day;
    if (!plainYear)
        Work.SplitDate(p.BirthDate, readDay, readMonth, readYear);

    p.Sex = Random(10) < s.MaleShare ? 'M' : 'Z';
    BuildBirthNumber(p.BirthNumber, readYear, readMonth, readDay, p.Sex);

    DrawNames(p);
    DrawHome(p);

    // Only years count, so a birthday later this year still adds the full year.
    p.Age = CurrentYear() - readYear;
    // Work's last split is that of the birth date, as if it had been read back. A generator of another thread leaves
    // it to its run.
    if (!m_runLists) {
        Work.Day = readDay;
        Work.Month = readMonth;
        Work.Year = readYear;
    }

    p.Title.clear();
    if (p.Age > 26)
        AssignText(p.Title, lists.TitleAt(Random(3 * lists.TitleCount) + 1));

    p.Height = SpreadValue(s.HeightFrom, s.HeightTo);
    p.Weight = SpreadValue(s.WeightFrom, s.WeightTo);

    // The first group from first … first + count − 1, then two plain groups of 0 … 998, drawn in that order.
    auto drawPhone = [this](std::string& out, int32_t first, int32_t count) {
        const int32_t a = Random(count) + first;
        const int32_t b = Random(999);
        const int32_t c = Random(999);
        BuildPhoneNumber(out, a, b, c);
    };
    drawPhone(p.MobileNumber, 601, 179);
    drawPhone(p.PhoneNumber, 201, 499);
    drawPhone(p.FaxNumber, 201, 499);

    BuildMailAddress(p.EmailAddress, p.Surname, p.FirstName);
    BuildWebAddress(p.WebAddress, p.Surname, p.FirstName);
}

void Generator::GenerateValidPerson(int32_t k, TPerson& p)
{
    const CalendarDate today = ValidToday ? *ValidToday : Work.Today();

    p.PersonalNumber = k;
    if (ValidFacts.get() != m_homesOf)
        BindValidFacts();

    const ValidIdentity who = IdentityOf(k, today);
    const CalendarDate& birth = who.Birth;
    p.Sex = who.Sex;
    p.Age = CompletedYears(birth, today);
    WriteBirthDate(p.BirthDate, birth);
    // As the designed rules leave it; a generator of another thread leaves it to its run.
    if (!m_runLists) {
        Work.Day = birth.Day;
        Work.Month = birth.Month;
        Work.Year = birth.Year;
    }
    WriteBirthNumber(p.BirthNumber, who.Prefix, who.Serial, who.NineDigits);

    DrawValidNames(p, birth.Year);
    const PlainMail mail = BuildPlainMailAddress(p.EmailAddress, p.Surname, p.FirstName, who.AddressNumber);
    DrawValidHome(p);

    p.Title.clear();
    if (p.Age >= YoungestTitleAge) {
        const int32_t entry = Random(3 * RunLists().TitleCount) + 1;
        const std::string_view title = RunLists().TitleAt(entry);
        if (!title.empty() && TitleEntryFits(entry, title, birth.Year, p.Age, today.Year))
            AssignText(p.Title, title);
    }

    const BodyReference& body = BodyReferenceFor(p.Age, p.Sex);
    p.Height = BodyHeight(body, DrawDeviation());
    p.Weight = BodyWeight(body, p.Height, DrawDeviation());

    const int32_t mobile =
        MobilePrefixes[static_cast<std::size_t>(Random(static_cast<int32_t>(MobilePrefixes.size())))];
    const int32_t mobileMiddle = Random(1000);
    WritePhoneNumber(p.MobileNumber, mobile, mobileMiddle, Random(1000));
    const std::span<const int32_t> areaCodes = AreaCodes(RegionOfPostalCode(p.PostalCode));
    for (std::string* number : {&p.PhoneNumber, &p.FaxNumber}) {
        const int32_t areaCode = areaCodes[static_cast<std::size_t>(Random(static_cast<int32_t>(areaCodes.size())))];
        const int32_t first = FixedLineFirstGroup(areaCode, Random(FixedLineFillCount(areaCode)));
        const int32_t middle = Random(1000);
        WritePhoneNumber(*number, first, middle, Random(1000));
    }

    BuildPlainWebAddress(p.WebAddress, p.EmailAddress, mail);
}

ValidIdentity Generator::IdentityOf(int32_t k, const CalendarDate& today)
{
    if (!Identities || !Identities->Fits(Settings, today))
        Identities = std::make_shared<const ValidIdentities>(Settings, today);
    if (m_aheadOf != Identities || k < m_aheadFirst || k >= m_aheadFirst + m_aheadCount) {
        const int64_t left = Identities->Persons() - k + 1;
        if (k < 1 || left < 1)
            return Identities->Of(k);
        m_aheadCount = std::min<int64_t>(left, IdentitiesAhead);
        m_aheadFirst = k;
        m_aheadOf = Identities;
        Identities->OfPersons(k, std::span(m_ahead.data(), static_cast<std::size_t>(m_aheadCount)));
    }
    return m_ahead[static_cast<std::size_t>(k - m_aheadFirst)];
}

bool Generator::TitleEntryFits(int32_t entry, std::string_view title, int32_t birthYear, int32_t age, int32_t thisYear)
{
    const auto at = static_cast<std::size_t>(entry);
    if (at >= m_titles.size())
        m_titles.resize(at + 1);
    KnownTitle& known = m_titles[at];
    if (known.Text != title) {
        known.Demand = TitleDemand(title);
        known.Text.assign(title);
    }
    return known.Demand.Fits(birthYear, age, thisYear);
}

void Generator::DrawNames(TPerson& p)
{
    if (p.Sex == 'M')
        AssignText(p.FirstName, RunLists().MaleFirstNameAt(Random(RunLists().MaleFirstNameCount) + 1));
    else
        AssignText(p.FirstName, RunLists().FemaleFirstNameAt(Random(RunLists().FemaleFirstNameCount) + 1));
    DrawSurname(p);
}

void Generator::DrawSurname(TPerson& p)
{
    if (p.Sex == 'M')
        AssignText(p.Surname, RunLists().MaleSurnameAt(Random(RunLists().MaleSurnameCount) + 1));
    else
        AssignText(p.Surname, RunLists().FemaleSurnameAt(Random(RunLists().FemaleSurnameCount) + 1));
}

int32_t Generator::DrawPostal(TPerson& p)
{
    const int32_t j = Random(Settings.PostalPoolSize) + 1;
    TakePostal(p, j);
    return j;
}

void Generator::TakePostal(TPerson& p, int32_t j)
{
    // An empty table leaves its pool undrawn; whatever an entry holds then, it must not reach the table.
    const int32_t postalEntry = PoolEntry(PostalPool, j);
    if (RunLists().PostalCount > 0) {
        p.PostalCode = RunLists().PostalCodeAt(postalEntry);
        AssignText(p.Municipality, RunLists().MunicipalityAt(postalEntry));
    } else {
        p.PostalCode = 0;
        p.Municipality.clear();
    }
}

void Generator::DrawPoolStreet(TPerson& p)
{
    const int32_t streetEntry = PoolEntry(StreetPool, Random(Settings.StreetPoolSize) + 1);
    if (RunLists().StreetCount > 0)
        AssignText(p.Street, RunLists().StreetAt(streetEntry));
    else
        p.Street.clear();
    p.HouseNumber = Random(1000) + 1;
}

void Generator::DrawHome(TPerson& p)
{
    const TGenSettings& s = Settings;
    DrawPostal(p);
    DrawPoolStreet(p);
    p.CentreNumber = Random(s.CentreCount);
    p.PlantNumber = Random(s.PlantCount);
    p.CompanyNumber = Random(s.CompanyCount);
}

void Generator::BindValidFacts()
{
    if (ValidPersons && ValidFacts) {
        m_homes = ValidFacts->HomesOfPool(RunLists(), PostalPool, Settings.PostalPoolSize);
        m_homesOf = ValidFacts.get();
    } else {
        m_homes.reset();
        m_homesOf = nullptr;
    }
}

void Generator::DrawValidNames(TPerson& p, int32_t birthYear)
{
    const int32_t group = ValidFacts ? ValidFacts->NameGroupOf(p.Sex, birthYear) : -1;
    if (group < 0) {
        DrawNames(p);
        return;
    }
    const ValidTables& facts = *ValidFacts;
    const WeightedGroups::Group& names = facts.Names.GroupAt(static_cast<uint32_t>(group));
    const auto r = static_cast<uint32_t>(Random(static_cast<int32_t>(names.Total)));
    // Both names are drawn before either is looked up, and each look-up's memory is asked for as soon as its draw
    // is made: the two reads overlap instead of the second waiting for the first.
    facts.Names.Prefetch(names, r);
    const TRefLists& lists = RunLists();
    const bool man = p.Sex == 'M';
    const int32_t surname = Random(man ? lists.MaleSurnameCount : lists.FemaleSurnameCount) + 1;
    const auto& surnames = man ? lists.MaleSurnames : lists.FemaleSurnames;
    if (static_cast<std::size_t>(surname) < surnames.size())
        __builtin_prefetch(&surnames[static_cast<std::size_t>(surname)]);
    AssignText(p.FirstName, facts.NameAt(facts.Names.Pick(names, r)));
    AssignText(p.Surname, man ? lists.MaleSurnameAt(surname) : lists.FemaleSurnameAt(surname));
}

void Generator::DrawValidHome(TPerson& p)
{
    const TGenSettings& s = Settings;
    // The draws of DrawPostal and the street's, made before the postal entry is looked up, and the street's memory
    // asked for at once: the reads of the postal tables and of the streets overlap.
    const int32_t j = Random(s.PostalPoolSize) + 1;
    PairHome home;
    if (m_homes && static_cast<std::size_t>(j) < m_homes->ByPoolEntry.size())
        home = m_homes->ByPoolEntry[static_cast<std::size_t>(j)];
    const WeightedGroups::Group* streets = nullptr;
    uint32_t r = 0;
    if (home.Group >= 0) {
        streets = &m_homes->Groups.GroupAt(static_cast<uint32_t>(home.Group));
        r = static_cast<uint32_t>(Random(static_cast<int32_t>(streets->Total)));
        m_homes->Groups.Prefetch(*streets, r);
    }
    TakePostal(p, j);
    if (streets) {
        AssignText(p.Street, m_homes->TextAt(m_homes->Groups.Pick(*streets, r)));
        p.HouseNumber = Random(home.HighestHouse) + 1;
    } else {
        DrawPoolStreet(p);
    }
    p.CentreNumber = Random(s.CentreCount);
    p.PlantNumber = Random(s.PlantCount);
    p.CompanyNumber = Random(s.CompanyCount);
}

double Generator::DrawDeviation()
{
    // The sum of four uniform values of 0 … 999 is near enough to normal for body measures and needs no
    // floating-point draw; its mean is 4 · 999 / 2 and its spread the square root of 4 · (1000² − 1) / 12. A draw
    // of random(1000000) holds two such values, independent of each other, in its thousands and its units.
    int32_t sum = 0;
    for (int i = 0; i < 2; ++i) {
        const int32_t pair = Random(1000000);
        sum += pair / 1000 + pair % 1000;
    }
    return (sum - 1998) / 577.3494;
}

std::string Generator::MakeBirthNumber(std::string_view birthDate, char sex)
{
    const int32_t year = Work.YearOf(birthDate);
    const int32_t month = Work.MonthOf(birthDate);
    const int32_t day = Work.DayOf(birthDate);
    std::string number;
    BuildBirthNumber(number, year, month, day, sex);
    return number;
}

void Generator::BuildBirthNumber(std::string& out, int32_t year, int32_t month, int32_t day, char sex)
{
    // The year's last two digits in every century: 2100 gives 00 as 2000 did, where counting from 2000 would give
    // an eleven-digit number. Non-negative also for a negative year read from a caller's text.
    const int32_t shortYear = (year % 100 + 100) % 100;
    if (sex == 'Z' || sex == 'z')
        month += 50;
    const int32_t serial = Random(8999) + 1000;
    char digits[10];
    if (PutDigits(digits, shortYear, 2) && PutDigits(digits + 2, month, 2) && PutDigits(digits + 4, day, 2) &&
        PutDigits(digits + 6, serial, 4)) {
        AssignText(out, {digits, sizeof digits});
    } else {
        out = Work.NumToText(shortYear, 2, true) + Work.NumToText(month, 2, true) + Work.NumToText(day, 2, true) +
              Work.NumToText(serial, 4, true);
    }
}

int32_t Generator::CurrentYear()
{
    const std::string today = Work.TodayText();
    if (today != m_todayText) {
        // SplitDate leaves Work's last split alone, which the threads of a run must not race on; the person's own
        // split replaces it at the end anyway.
        int32_t day = 0;
        int32_t month = 0;
        Work.SplitDate(today, day, month, m_todayYear);
        m_todayText = today;
    }
    return m_todayYear;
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

std::string Generator::MakePlainMailAddress(std::string_view surname, std::string_view firstName)
{
    std::string address;
    BuildPlainMailAddress(address, surname, firstName);
    return address;
}

std::string Generator::MakePlainWebAddress(std::string_view surname, std::string_view firstName)
{
    std::string mail;
    const PlainMail parts = BuildPlainMailAddress(mail, surname, firstName);
    std::string address;
    BuildPlainWebAddress(address, mail, parts);
    return address;
}

std::string Generator::FoldDiacritics(std::string_view text)
{
    std::string folded(text.size(), '\0');
    PutMapped(folded.data(), text, FoldTable);
    return folded;
}

std::string Generator::LowerCp1250(std::string_view text)
{
    std::string lowered(text.size(), '\0');
    PutMapped(lowered.data(), text, LowerTable);
    return lowered;
}
