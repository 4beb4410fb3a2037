#include "generator/ValidRegistry.h"

#include "generator/BirthNumbers.h"
#include "generator/Titles.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// The same birth number text gives the same key and no other text does: the nine digits and the form.
uint64_t NumberKey(int32_t prefix, int32_t serial, bool nineDigits)
{
    return (static_cast<uint64_t>(prefix) * 1000 + static_cast<uint64_t>(serial)) * 2 + (nineDigits ? 0 : 1);
}

// A prefix and form name one day and sex (for a century: a year's two digits repeat after it).
uint64_t DayKey(int32_t prefix, bool nineDigits)
{
    return static_cast<uint64_t>(prefix) * 2 + (nineDigits ? 0 : 1);
}

// FNV-1a: the same on every platform, so that the numbers appended never depend on the build.
uint64_t TextKey(std::string_view text)
{
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

int32_t Digits(std::string_view text, std::size_t from, std::size_t count)
{
    int32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

uint32_t& KeyTable::Value(uint64_t key)
{
    // At most half full, so that a probe ends soon on a free slot.
    if ((m_used + 1) * 2 > m_slots.size())
        Rehash(m_slots.empty() ? 1024 : m_slots.size() * 2);
    Slot& slot = m_slots[Find(key)];
    if (!slot.Used) {
        slot.Used = true;
        slot.Key = key;
        ++m_used;
    }
    return slot.Value;
}

std::size_t KeyTable::Find(uint64_t key) const
{
    // The finaliser of splitmix64 spreads keys that differ in their low digits only.
    uint64_t mixed = key;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    mixed ^= mixed >> 31;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t index = static_cast<std::size_t>(mixed) & mask;
    while (m_slots[index].Used && m_slots[index].Key != key)
        index = (index + 1) & mask;
    return index;
}

void KeyTable::Reserve(std::size_t keys)
{
    std::size_t slots = 1024;
    while (slots < 2 * keys)
        slots *= 2;
    if (slots > m_slots.size())
        Rehash(slots);
}

void KeyTable::Rehash(std::size_t slots)
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    for (const Slot& slot : old)
        if (slot.Used)
            m_slots[Find(slot.Key)] = slot;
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
                                   (men && women ? "men and women" : men ? "men" : "women") + " aged " +
                                   std::to_string(ages.Youngest) + " to " + std::to_string(ages.Oldest) +
                                   ": make fewer persons or widen the age range");
    // Tables as large as the run needs, up to what a few million persons fill; larger runs grow them as they go.
    const auto expected = static_cast<std::size_t>(std::min<int64_t>(persons, 1 << 22));
    const auto dayCount = static_cast<std::size_t>(std::max<int64_t>(m_lastDay - m_firstDay + 1, 0));
    m_numbers.Reserve(expected);
    m_bearers.Reserve(expected);
    m_dayCounts.Reserve(std::min(expected, dayCount * ((men ? 1 : 0) + (women ? 1 : 0))));
}

void ValidRegistry::Apply(TPerson& person)
{
    MakeBirthNumberUnique(person);
    MakeAddressesUnique(person);
}

void ValidRegistry::Take(int32_t prefix, int32_t serial, bool nineDigits)
{
    m_numbers.Value(NumberKey(prefix, serial, nineDigits)) = 1;
    ++m_dayCounts.Value(DayKey(prefix, nineDigits));
}

int32_t ValidRegistry::FreeSerial(const CalendarDate& birthDay, char sex, int32_t serial)
{
    const int32_t prefix = BirthNumberPrefix(birthDay, sex);
    const bool nine = HasNineDigitBirthNumber(birthDay.Year);
    if (m_dayCounts.Value(DayKey(prefix, nine)) >= static_cast<uint32_t>(BirthNumberRoom(prefix, nine)))
        return -1;
    for (int32_t step = 0; step < 1000; ++step) {
        const int32_t candidate = (serial + step) % 1000;
        if ((nine || BirthNumberCheckDigit(prefix, candidate)) &&
            m_numbers.Value(NumberKey(prefix, candidate, nine)) == 0)
            return candidate;
    }
    return -1;
}

void ValidRegistry::MakeBirthNumberUnique(TPerson& person)
{
    const std::string_view number = person.BirthNumber;
    const bool nine = number.size() == 9;
    if ((!nine && number.size() != 10) ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw std::invalid_argument("birth number \"" + person.BirthNumber + "\" has neither nine nor ten digits");
    const int32_t prefix = Digits(number, 0, 6);
    const int32_t serial = Digits(number, 6, 3);
    if (uint32_t& given = m_numbers.Value(NumberKey(prefix, serial, nine)); given == 0) {
        given = 1;
        ++m_dayCounts.Value(DayKey(prefix, nine));
        return;
    }

    CalendarDate birth;
    Work.SplitDate(person.BirthDate, birth.Day, birth.Month, birth.Year);
    int32_t free = FreeSerial(birth, person.Sex, serial + 1);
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
                    free = FreeSerial(moved, person.Sex, serial);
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
    Take(newPrefix, free, newNine);
}

void ValidRegistry::MakeAddressesUnique(TPerson& person)
{
    // The valid profile's address texts end their names in a letter, so an appended number can never make one
    // name's address equal another's.
    const std::size_t at = person.EmailAddress.rfind('@');
    const std::string_view name = std::string_view(person.EmailAddress).substr(0, at);
    const uint32_t bearer = ++m_bearers.Value(TextKey(name));
    if (bearer < 2)
        return;
    const std::string number = std::to_string(bearer);
    person.EmailAddress.insert(at == std::string::npos ? person.EmailAddress.size() : at, number);
    const std::size_t dot = person.WebAddress.rfind('.');
    person.WebAddress.insert(dot == std::string::npos ? person.WebAddress.size() : dot, number);
}
