#include "generator/ValidRegistry.h"

#include "generator/BirthNumbers.h"
#include "generator/Titles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::size_t PrefixesPerForm = 100 * 12 * 31 * 2;
constexpr std::size_t PrefixForms = 2 * PrefixesPerForm;
// 1000 serials in 64-bit words. Taking a serial touches only the word of its bit: how many are given is counted
// only when a serial drawn is taken already.
constexpr std::size_t WordsPerPrefix = 16;
constexpr uint64_t CountBits = 24;
constexpr uint64_t CountMask = (uint64_t{1} << CountBits) - 1;
// How many persons ahead of the one it takes ApplyGroup fetches the memory of, and for how many persons at a time.
// A fetch holds the processor up until it finds where the memory lies, and fetches told one right after the other
// find it together: told person by person, among the work of each person, they waited one after the other.
constexpr std::size_t GroupAhead = 64;
constexpr std::size_t GroupFetches = 16;

using SerialBits = std::array<uint64_t, WordsPerPrefix>;

// The serials no birth number can have, a bit each as the taken ones: the bits past 999 for nine digits; for ten,
// also those whose nine digits leave remainder 10, which are 11 apart. Element r of the ten-digit masks is for a
// prefix whose serials of remainder 10 are those of r modulo 11.
constexpr SerialBits NoSerialsPast999()
{
    SerialBits bits{};
    for (std::size_t serial = 1000; serial < WordsPerPrefix * 64; ++serial)
        bits[serial / 64] |= uint64_t{1} << (serial % 64);
    return bits;
}
constexpr SerialBits NineDigitBlocked = NoSerialsPast999();
constexpr std::array<SerialBits, 11> MakeTenDigitBlocked()
{
    std::array<SerialBits, 11> masks{};
    for (std::size_t r = 0; r < 11; ++r) {
        masks[r] = NineDigitBlocked;
        for (std::size_t serial = r; serial < 1000; serial += 11)
            masks[r][serial / 64] |= uint64_t{1} << (serial % 64);
    }
    return masks;
}
constexpr std::array<SerialBits, 11> TenDigitBlocked = MakeTenDigitBlocked();

const SerialBits& BlockedSerials(int32_t prefix, bool nineDigits)
{
    if (nineDigits)
        return NineDigitBlocked;
    // prefix · 1000 + serial ≡ 10 (mod 11) where serial ≡ 10 − prefix · 1000.
    const auto lead = static_cast<int32_t>(int64_t{prefix} * 1000 % 11);
    return TenDigitBlocked[static_cast<std::size_t>((10 - lead + 11) % 11)];
}

// The places of one form: every yy, month, day and sex, whether a real date or not.
constexpr int32_t PlacesPerForm = static_cast<int32_t>(PrefixesPerForm);

// Asks the processor to bring address's memory into its cache. The empty statement that takes the address keeps
// the prefetch: without it, GCC left out the prefetch of an e-mail name's slot, whose address comes from functions
// it knows to have no effects, and a valid person waited for the name table as if it had never been asked for.
void Fetch(const void* address)
{
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}

uint64_t Mix(uint64_t value)
{
    // The finaliser of splitmix64.
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Eight bytes at a time, read as little-endian on every platform, so that the numbers appended never depend on the
// build; the length goes in too, so that trailing zero bytes count.
uint64_t TextKey(std::string_view text)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    std::size_t i = 0;
    for (;; i += 8) {
        const std::size_t count = std::min<std::size_t>(8, text.size() - i);
        uint64_t word = 0;
        if (text.size() >= 8) {
            // A short last word is the end of the eight bytes before the text's end, its first bytes shifted out.
            std::memcpy(&word, text.data() + (count == 8 ? i : text.size() - 8), 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            word >>= 8 * (8 - count);
        } else {
            for (std::size_t b = 0; b < count; ++b)
                word |= uint64_t{static_cast<unsigned char>(text[i + b])} << (8 * b);
        }
        hash = Mix(hash ^ word);
        if (i + 8 >= text.size())
            return hash;
    }
}

// What comes before the e-mail address's last "@", or the whole address without one.
std::string_view MailName(std::string_view address)
{
    return address.substr(0, address.rfind('@'));
}

// Nine or ten decimal digits, as Apply takes a birth number.
bool IsBirthNumberText(std::string_view text)
{
    return (text.size() == 9 || text.size() == 10) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t Digits(std::string_view text, std::size_t from, std::size_t count)
{
    int32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The number of the e-mail address's bearer before its last "@" and before the web address's last dot; the first
// bearer keeps both as they are.
void NumberAddresses(TPerson& person, uint64_t bearer)
{
    // The valid profile's address texts end their names in a letter, so an appended number can never make one
    // name's address equal another's.
    if (bearer < 2)
        return;
    const std::size_t at = person.EmailAddress.rfind('@');
    char digits[20];
    const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, std::end(digits), bearer).ptr - digits);
    person.EmailAddress.insert(at == std::string::npos ? person.EmailAddress.size() : at, digits, length);
    const std::size_t dot = person.WebAddress.rfind('.');
    person.WebAddress.insert(dot == std::string::npos ? person.WebAddress.size() : dot, digits, length);
}

} // namespace

void NameCounter::Reserve(std::size_t names)
{
    const std::size_t slots = std::max<std::size_t>(1024, names + names / 4 + 1);
    if (slots > m_slotCount)
        Rehash(slots);
}

uint64_t NameCounter::Add(uint64_t hash)
{
    // At most four fifths full, so that a probe ends soon on a free slot while the table stays small.
    if ((m_used + 1) * 5 > m_slotCount * 4)
        Rehash(m_slotCount == 0 ? 1024 : m_slotCount * 2);
    const uint64_t tag = hash >> CountBits;
    uint64_t& slot = m_slots[Find(tag)];
    if (slot == 0) {
        slot = tag << CountBits | 1;
        ++m_used;
        return 1;
    }
    if ((slot & CountMask) < CountMask) {
        ++slot;
        if ((slot & CountMask) < CountMask)
            return slot & CountMask;
    }
    // From 2^24 − 1 bearers of one name on, the count lives beside the table.
    const auto [large, added] = m_large.try_emplace(tag, CountMask - 1);
    return ++large->second;
}

void NameCounter::Prefetch(uint64_t hash) const
{
    if (m_slotCount != 0)
        Fetch(&m_slots[Home(hash >> CountBits)]);
}

std::size_t NameCounter::Home(uint64_t tag) const
{
    // Mixed, so that the slot does not hang on some bits of the hash alone; its high 32 bits scaled to the table,
    // whatever its size.
    return static_cast<std::size_t>((Mix(tag) >> 32) * m_slotCount >> 32);
}

std::size_t NameCounter::Find(uint64_t tag) const
{
    std::size_t index = Home(tag);
    while (m_slots[index] != 0 && m_slots[index] >> CountBits != tag)
        if (++index == m_slotCount)
            index = 0;
    return index;
}

void NameCounter::Rehash(std::size_t slots)
{
    // Home scales 32 bits of the hash to the table.
    if constexpr (sizeof(std::size_t) > 4)
        if (slots > UINT32_MAX)
            throw std::length_error("a name table of more than 2^32 slots");
    const ZeroedMemory oldMemory = std::exchange(m_memory, ZeroedMemory(slots * sizeof(uint64_t)));
    const uint64_t* old = oldMemory.As<uint64_t>();
    const std::size_t oldCount = std::exchange(m_slotCount, slots);
    m_slots = m_memory.As<uint64_t>();
    for (std::size_t i = 0; i < oldCount; ++i)
        if (old[i] != 0)
            m_slots[Find(old[i] >> CountBits)] = old[i];
}

ValidRegistry::ValidRegistry(const TGenSettings& settings, const CalendarDate& today) : m_today(today)
{
    const AgeRange ages = RunAgeRange(settings.AgeFrom, settings.AgeTo);
    const DayWindow days = BirthDaysForAges(ages.Youngest, ages.Oldest, today);
    m_firstDay = days.First;
    m_lastDay = days.Last;
    const bool men = settings.MaleShare > 0;
    const bool women = settings.MaleShare < 10;
    const int64_t persons = int64_t{settings.PersonCount} + 1;
    const int64_t capacity = BirthNumberCapacity(ages.Youngest, ages.Oldest, today, men, women);
    if (persons > capacity)
        throw BirthNumberRoomError("The run makes " + std::to_string(persons) + " persons, but only " +
                                   std::to_string(capacity) + " distinct birth numbers exist for " +
                                   (men && women ? "men and women"
                                    : men        ? "men"
                                                 : "women") +
                                   " aged " + std::to_string(ages.Youngest) + " to " + std::to_string(ages.Oldest) +
                                   ": make fewer persons or widen the age range");
    m_takenMemory = ZeroedMemory(PrefixForms * WordsPerPrefix * sizeof(uint64_t));
    m_taken = m_takenMemory.As<uint64_t>();
    // A table as large as the run needs, up to what a few million names fill; larger runs grow it as they go.
    m_bearers.Reserve(static_cast<std::size_t>(std::min<int64_t>(persons, 1 << 22)));
}

void ValidRegistry::Apply(TPerson& person)
{
    Apply(person, KeyOf(person.BirthNumber, person.EmailAddress));
}

void ValidRegistry::Apply(TPerson& person, const Key& key)
{
    if (key.Place < 0) {
        if (!IsBirthNumberText(person.BirthNumber))
            throw std::invalid_argument("birth number \"" + person.BirthNumber + "\" has neither nine nor ten digits");
        throw std::invalid_argument("birth number \"" + person.BirthNumber + "\" has no real month and day");
    }
    MakeBirthNumberUnique(person, key);
    MakeAddressesUnique(person, key.NameHash);
}

void ValidRegistry::ExpectBirthNumber(int32_t prefix, int32_t serial, bool nineDigits) const
{
    FetchSerial(PlaceOf(prefix, nineDigits), serial);
}

void ValidRegistry::ExpectMailAddress(std::string_view address) const
{
    m_bearers.Prefetch(NameKeyOf(address));
}

void ValidRegistry::Expect(const Key& key) const
{
    FetchSerial(key.Place, key.Serial);
    m_bearers.Prefetch(key.NameHash);
}

void ValidRegistry::Expect(std::string_view birthNumber, std::string_view address) const
{
    if (IsBirthNumberText(birthNumber))
        ExpectBirthNumber(Digits(birthNumber, 0, 6), Digits(birthNumber, 6, 3), birthNumber.size() == 9);
    ExpectMailAddress(address);
}

void ValidRegistry::Take(int32_t prefix, bool nineDigits, int32_t serial)
{
    TakeAt(static_cast<std::size_t>(PlaceOf(prefix, nineDigits)), serial);
}

void ValidRegistry::TakeAt(std::size_t place, int32_t serial)
{
    SerialWord(place, serial) |= uint64_t{1} << (serial % 64);
}

uint64_t& ValidRegistry::SerialWord(std::size_t place, int32_t serial) const
{
    return m_taken[place * WordsPerPrefix + static_cast<std::size_t>(serial) / 64];
}

void ValidRegistry::FetchSerial(int32_t place, int32_t serial) const
{
    if (place >= 0 && serial >= 0 && serial < 1000)
        Fetch(&SerialWord(static_cast<std::size_t>(place), serial));
}

int32_t ValidRegistry::FreeSerial(int32_t prefix, bool nineDigits, int32_t serial) const
{
    const auto place = static_cast<std::size_t>(PlaceOf(prefix, nineDigits));
    const uint64_t* taken = &m_taken[place * WordsPerPrefix];
    const SerialBits& blocked = BlockedSerials(prefix, nineDigits);
    // Word by word from serial on, round to the words before it, and to the bits of its own word before it last.
    const auto start = static_cast<std::size_t>(serial % 1000);
    const std::size_t first = start / 64;
    const uint64_t fromStart = ~uint64_t{0} << (start % 64);
    for (std::size_t step = 0; step <= WordsPerPrefix; ++step) {
        const std::size_t word = (first + step) % WordsPerPrefix;
        uint64_t free = ~(taken[word] | blocked[word]);
        if (step == 0)
            free &= fromStart;
        else if (step == WordsPerPrefix)
            free &= ~fromStart;
        if (free != 0)
            return static_cast<int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(free)));
    }
    return -1;
}

void ValidRegistry::MakeBirthNumberUnique(TPerson& person, const Key& key)
{
    const auto place = static_cast<std::size_t>(key.Place);
    const int32_t serial = key.Serial;
    if ((SerialWord(place, serial) >> (serial % 64) & 1) == 0) {
        TakeAt(place, serial);
        return;
    }

    const int32_t prefix = PrefixOfPlace(key.Place);
    const bool nine = key.NineDigits;

    CalendarDate birth;
    Work.SplitDate(person.BirthDate, birth.Day, birth.Month, birth.Year);
    int32_t free = FreeSerial(prefix, nine, serial + 1);
    if (free < 0) {
        // Nearest days first: those that keep the age, then any of the run's.
        const int64_t day = DayNumber(birth);
        const int32_t age = CompletedYears(birth, m_today);
        const DayWindow sameAge = BirthDaysForAges(age, age, m_today);
        const DayWindow passes[] = {{std::max(sameAge.First, m_firstDay), std::min(sameAge.Last, m_lastDay)},
                                    {m_firstDay, m_lastDay}};
        for (const DayWindow& window : passes) {
            for (int64_t distance = 1; free < 0; ++distance) {
                const bool later = day + distance <= window.Last;
                const bool earlier = day - distance >= window.First;
                if (!later && !earlier)
                    break;
                for (const int64_t candidate : {day + distance, day - distance}) {
                    if (candidate < window.First || candidate > window.Last)
                        continue;
                    const CalendarDate moved = DateOfDayNumber(candidate);
                    free =
                        FreeSerial(BirthNumberPrefix(moved, person.Sex), HasNineDigitBirthNumber(moved.Year), serial);
                    if (free >= 0) {
                        birth = moved;
                        break;
                    }
                }
            }
            if (free >= 0)
                break;
        }
        if (free < 0)
            throw BirthNumberRoomError("No birth number is left for person " + std::to_string(person.PersonalNumber));
        WriteBirthDate(person.BirthDate, birth);
        person.Age = CompletedYears(birth, m_today);
        if (!TitleFits(person.Title, birth.Year, person.Age, m_today.Year))
            person.Title.clear();
    }
    const int32_t newPrefix = BirthNumberPrefix(birth, person.Sex);
    const bool newNine = HasNineDigitBirthNumber(birth.Year);
    WriteBirthNumber(person.BirthNumber, newPrefix, free, newNine);
    Take(newPrefix, newNine, free);
}

void ValidRegistry::MakeAddressesUnique(TPerson& person, uint64_t nameHash)
{
    NumberAddresses(person, m_bearers.Add(nameHash));
}

uint64_t ValidRegistry::NameKeyOf(std::string_view address)
{
    return NameKey(MailName(address));
}

uint64_t ValidRegistry::NameKey(std::string_view mailName)
{
    return TextKey(mailName);
}

ValidRegistry::Key ValidRegistry::KeyOf(std::string_view birthNumber, std::string_view address)
{
    Key key;
    key.NameHash = NameKeyOf(address);
    if (IsBirthNumberText(birthNumber)) {
        key.NineDigits = birthNumber.size() == 9;
        key.Place = PlaceOf(Digits(birthNumber, 0, 6), key.NineDigits);
        key.Serial = static_cast<int16_t>(Digits(birthNumber, 6, 3));
    }
    return key;
}

int32_t ValidRegistry::PlaceOf(int32_t prefix, bool nineDigits)
{
    if (prefix < 0 || prefix > 999999)
        return -1;
    const int32_t shortYear = prefix / 10000;
    int32_t month = prefix / 100 % 100;
    const int32_t day = prefix % 100;
    const bool woman = month > 50;
    month -= woman ? 50 : 0;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    return PlaceOf({day, month, shortYear}, woman, nineDigits);
}

int32_t ValidRegistry::PlaceOf(const CalendarDate& birth, bool woman, bool nineDigits)
{
    // One form's places after the other's: a run's birth days mostly have one form, so its pages are dense.
    const int32_t shortYear = (birth.Year % 100 + 100) % 100;
    return (nineDigits ? 0 : PlacesPerForm) + ((shortYear * 12 + birth.Month - 1) * 31 + birth.Day - 1) * 2 +
           (woman ? 1 : 0);
}

int32_t ValidRegistry::PrefixOfPlace(int32_t place)
{
    const int32_t inForm = place % PlacesPerForm;
    const int32_t woman = inForm % 2;
    const int32_t date = inForm / 2;
    const int32_t day = date % 31 + 1;
    const int32_t month = date / 31 % 12 + 1;
    const int32_t shortYear = date / (31 * 12);
    return shortYear * 10000 + (month + 50 * woman) * 100 + day;
}

bool ValidRegistry::ApplyGroup(std::span<const Key> keys, std::vector<Verdict>& verdicts)
{
    const std::size_t n = keys.size();
    m_numberIndexes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (keys[i].Place < 0)
            return false;
        m_numberIndexes[i] = static_cast<std::size_t>(keys[i].Place) * WordsPerPrefix;
    }
    verdicts.assign(n, Verdict{});
    m_takenBits.clear();
    // In person order, as Apply takes them, each person's memory fetched a few persons ahead.
    const auto fetchNumbers = [&](std::size_t from, std::size_t to) {
        for (std::size_t a = from; a < std::min(to, n); ++a)
            Fetch(&m_taken[m_numberIndexes[a] + static_cast<std::size_t>(keys[a].Serial) / 64]);
    };
    fetchNumbers(0, GroupAhead);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % GroupFetches == 0)
            fetchNumbers(i + GroupAhead, i + GroupAhead + GroupFetches);
        const Key& key = keys[i];
        int32_t serial = key.Serial;
        uint64_t* taken = &m_taken[m_numberIndexes[i]];
        if ((taken[serial / 64] >> (serial % 64) & 1) != 0) {
            serial = FreeSerial(PrefixOfPlace(key.Place), key.NineDigits, serial + 1);
            if (serial < 0) {
                // The day is full: a move reaches other days' serials, which only Apply settles.
                for (const std::size_t bit : m_takenBits)
                    m_taken[bit / 64] &= ~(uint64_t{1} << (bit % 64));
                return false;
            }
            verdicts[i].Serial = serial;
        }
        taken[serial / 64] |= uint64_t{1} << (serial % 64);
        m_takenBits.push_back(m_numberIndexes[i] * 64 + static_cast<std::size_t>(serial));
    }
    // The name table stays as it is for the whole group, so that the slots fetched ahead are those Add reads.
    m_bearers.Reserve(m_bearers.Names() + n);
    const auto fetchNames = [&](std::size_t from, std::size_t to) {
        for (std::size_t a = from; a < std::min(to, n); ++a)
            m_bearers.Prefetch(keys[a].NameHash);
    };
    fetchNames(0, GroupAhead);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % GroupFetches == 0)
            fetchNames(i + GroupAhead, i + GroupAhead + GroupFetches);
        verdicts[i].Bearer = m_bearers.Add(keys[i].NameHash);
    }
    return true;
}

void ValidRegistry::Impose(TPerson& person, const Verdict& verdict)
{
    if (verdict.Serial >= 0) {
        const std::string_view number = person.BirthNumber;
        if (!IsBirthNumberText(number))
            throw std::invalid_argument("birth number \"" + person.BirthNumber + "\" has neither nine nor ten digits");
        WriteBirthNumber(person.BirthNumber, Digits(number, 0, 6), verdict.Serial, number.size() == 9);
    }
    NumberAddresses(person, verdict.Bearer);
}
