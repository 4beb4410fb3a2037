#include "generator/ValidIdentities.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
// The figures of a run refused for want of birth numbers: what it makes, and what exists for the sexes it lacks.
std::string RoomMessage(int64_t persons, int64_t men, int64_t menRoom, int64_t women, int64_t womenRoom,
                        const AgeRange& ages)
{
    std::string message = "The run makes " + std::to_string(persons) + " persons, ";
    if (women == 0)
        message += "all men";
    else if (men == 0)
        message += "all women";
    else
        message += std::to_string(men) + " men and " + std::to_string(women) + " women";
    message += ", but only ";
    const bool menShort = men > menRoom;
    const bool womenShort = women > womenRoom;
    if (menShort)
        message += std::to_string(menRoom) + " distinct birth numbers exist for men";
    if (menShort && womenShort)
        message += " and " + std::to_string(womenRoom) + " for women";
    else if (womenShort)
        message += std::to_string(womenRoom) + " distinct birth numbers exist for women";
    return message + " aged " + std::to_string(ages.Youngest) + " to " + std::to_string(ages.Oldest) +
           ": make fewer persons or widen the age range";
}

uint64_t NextKey(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}
} // namespace

ValidIdentities::ValidIdentities(const TGenSettings& settings, const CalendarDate& today)
    : m_ages(RunAgeRange(settings.AgeFrom, settings.AgeTo)), m_maleShare(settings.MaleShare), m_today(today),
      m_persons(int64_t{settings.PersonCount} + 1)
{
    if (settings.PersonCount < 0)
        throw std::invalid_argument("a run cannot make " + std::to_string(settings.PersonCount) + " persons");
    // The designed rules make a man where a draw of 0 … 9 falls below MaleShare: here exactly that share of the
    // persons, rounded half up.
    const int64_t share = std::clamp(settings.MaleShare, 0, 10);
    m_menCount = (m_persons * share + 5) / 10;
    const DayWindow window = BirthDaysForAges(m_ages.Youngest, m_ages.Oldest, today);
    m_menNumbers = CountNumbers(window, 'M');
    m_womenNumbers = CountNumbers(window, 'Z');
    const int64_t women = m_persons - m_menCount;
    if (m_menCount > m_menNumbers.Total() || women > m_womenNumbers.Total())
        throw BirthNumberRoomError(
            RoomMessage(m_persons, m_menCount, m_menNumbers.Total(), women, m_womenNumbers.Total(), m_ages));
    Shuffle(0);
}

ValidIdentities::SexNumbers ValidIdentities::CountNumbers(const DayWindow& window, char sex)
{
    SexNumbers numbers;
    numbers.Sex = sex;
    numbers.FirstDay = window.First;
    const int64_t firstTen = DayNumber({1, 1, FirstCheckedBirthYear});
    if (window.First <= window.Last) {
        numbers.NineDays = std::clamp<int64_t>(firstTen - window.First, 0, window.Last - window.First + 1);
        numbers.TenDays = window.Last - window.First + 1 - numbers.NineDays;
    }
    uint32_t tails = 0;
    for (int64_t day = 0; day < numbers.TenDays; ++day) {
        numbers.TailsBefore.push_back(tails);
        const CalendarDate birth = DateOfDayNumber(window.First + numbers.NineDays + day);
        tails += static_cast<uint32_t>(BirthNumberRoom(BirthNumberPrefix(birth, sex), false) - 900);
    }
    numbers.TailsBefore.push_back(tails);
    return numbers;
}

ValidIdentity ValidIdentities::NumberAt(const SexNumbers& numbers, uint64_t i)
{
    ValidIdentity identity;
    identity.Sex = numbers.Sex;
    const auto nine = static_cast<uint64_t>(numbers.NineDays) * 1000;
    if (i < nine) {
        identity.Birth = DateOfDayNumber(numbers.FirstDay + static_cast<int64_t>(i / 1000));
        identity.Prefix = BirthNumberPrefix(identity.Birth, numbers.Sex);
        identity.Serial = static_cast<int32_t>(i % 1000);
        identity.NineDigits = true;
        return identity;
    }
    // Serials s of prefix · 1000 + s of remainder 10 have no check digit: one of every eleven, from the day's first
    // such serial on.
    const auto firstUnissued = [](int32_t prefix) {
        return static_cast<int32_t>((21 - int64_t{prefix} * 1000 % 11) % 11);
    };
    const uint64_t j = i - nine;
    const auto regular = static_cast<uint64_t>(numbers.TenDays) * 900;
    int64_t day = 0;
    int32_t eleven = 0; // serials before the eleven in which the number lies
    int32_t place = 0;  // its place among the ten of them that have a check digit
    if (j < regular) {
        day = static_cast<int64_t>(j / 900);
        eleven = static_cast<int32_t>(j % 900 / 10 * 11);
        place = static_cast<int32_t>(j % 10);
    } else {
        const auto tail = static_cast<uint32_t>(j - regular);
        const auto after = std::upper_bound(numbers.TailsBefore.begin(), numbers.TailsBefore.end(), tail);
        day = after - numbers.TailsBefore.begin() - 1;
        eleven = 990;
        place = static_cast<int32_t>(tail - numbers.TailsBefore[static_cast<std::size_t>(day)]);
    }
    identity.Birth = DateOfDayNumber(numbers.FirstDay + numbers.NineDays + day);
    identity.Prefix = BirthNumberPrefix(identity.Birth, numbers.Sex);
    const int32_t unissued = firstUnissued(identity.Prefix);
    identity.Serial = eleven + place + (place >= unissued ? 1 : 0);
    return identity;
}

void ValidIdentities::Shuffle(uint64_t key)
{
    m_places = KeyedPermutation(static_cast<uint64_t>(m_persons), NextKey(key));
    m_addresses = KeyedPermutation(static_cast<uint64_t>(m_persons), NextKey(key));
    m_menNumbers.Order = KeyedPermutation(static_cast<uint64_t>(m_menNumbers.Total()), NextKey(key));
    m_womenNumbers.Order = KeyedPermutation(static_cast<uint64_t>(m_womenNumbers.Total()), NextKey(key));
}

ValidIdentity ValidIdentities::Of(int64_t k) const
{
    if (k < 1 || k > m_persons)
        throw std::out_of_range("person " + std::to_string(k) + " is not one of the run's " +
                                std::to_string(m_persons));
    const auto position = static_cast<uint64_t>(k - 1);
    const uint64_t place = m_places(position);
    const auto men = static_cast<uint64_t>(m_menCount);
    const bool woman = place >= men;
    const SexNumbers& numbers = Numbers(woman);
    // The men's places come first, so that each sex's are 0 … its persons − 1, distinct among its persons.
    ValidIdentity identity = NumberAt(numbers, numbers.Order(woman ? place - men : place));
    identity.AddressNumber = static_cast<int64_t>(m_addresses(position)) + 1;
    return identity;
}

bool ValidIdentities::Fits(const TGenSettings& settings, const CalendarDate& today) const
{
    const AgeRange ages = RunAgeRange(settings.AgeFrom, settings.AgeTo);
    return int64_t{settings.PersonCount} + 1 == m_persons && settings.MaleShare == m_maleShare &&
           ages.Youngest == m_ages.Youngest && ages.Oldest == m_ages.Oldest && today.Day == m_today.Day &&
           today.Month == m_today.Month && today.Year == m_today.Year;
}
