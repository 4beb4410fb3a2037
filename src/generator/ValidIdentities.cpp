#include "generator/ValidIdentities.h"

#include <algorithm>
#include <numeric>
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
    if (window.First <= window.Last) {
        m_days = window.Last - window.First + 1;
        m_firstYear = DateOfDayNumber(window.First).Year;
        for (int32_t year = m_firstYear; year <= DateOfDayNumber(window.Last).Year + 1; ++year)
            m_yearStarts.push_back(DayNumber({1, 1, year}) - window.First);
    }
    m_menNumbers = CountNumbers(false);
    m_womenNumbers = CountNumbers(true);
    const int64_t women = m_persons - m_menCount;
    if (m_menCount > m_menNumbers.Total() || women > m_womenNumbers.Total())
        throw BirthNumberRoomError(
            RoomMessage(m_persons, m_menCount, m_menNumbers.Total(), women, m_womenNumbers.Total(), m_ages));
    Shuffle(0);
}

ValidIdentities::SexNumbers ValidIdentities::CountNumbers(bool women) const
{
    SexNumbers numbers;
    numbers.Women = women;
    int64_t firstTen = 0;
    while (firstTen < m_days && HasNineDigitBirthNumber(DateOfDay(firstTen).Year))
        ++firstTen;
    numbers.NineDays = firstTen;
    numbers.TenDays = m_days - firstTen;
    uint32_t tails = 0;
    for (int64_t day = firstTen; day < m_days; ++day) {
        numbers.TailsBefore.push_back(tails);
        // Of the serials 990 … 999 one has no check digit, unless the day's first such serial is 10 (its prefix
        // times 1000 divisible by 11): every eleventh from there misses them.
        const auto prefix = static_cast<uint32_t>(BirthNumberPrefix(DateOfDay(day), women ? 'Z' : 'M'));
        tails += prefix * 1000 % 11 == 0 ? 10 : 9;
    }
    numbers.TailsBefore.push_back(tails);
    return numbers;
}

CalendarDate ValidIdentities::DateOfDay(int64_t day) const
{
    // No year is longer than 366 days, so this is the year or the one before it.
    auto year = static_cast<std::size_t>((day - m_yearStarts[0]) / 366);
    if (m_yearStarts[year + 1] <= day)
        ++year;
    const int64_t start = m_yearStarts[year];
    const auto leap = static_cast<std::size_t>(m_yearStarts[year + 1] - start == 366 ? 1 : 0);
    const auto dayOfYear = static_cast<std::size_t>(day - start);
    const int32_t month = MonthOfDayOfYear[leap][dayOfYear];
    return {static_cast<int32_t>(dayOfYear) - DaysBeforeMonth[leap][static_cast<std::size_t>(month - 1)] + 1, month,
            m_firstYear + static_cast<int32_t>(year)};
}

ValidIdentity ValidIdentities::NumberAt(const SexNumbers& numbers, uint64_t i) const
{
    ValidIdentity identity;
    identity.Sex = numbers.Women ? 'Z' : 'M';
    const auto nine = static_cast<uint64_t>(numbers.NineDays) * 1000;
    uint64_t day = 0;
    uint32_t eleven = 0; // for ten digits, the serials before the eleven in which the number lies
    uint32_t place = 0;  // and its place among the ten of them that have a check digit
    if (i < nine) {
        day = i / 1000;
        identity.Serial = static_cast<int32_t>(i % 1000);
        identity.NineDigits = true;
    } else {
        const uint64_t j = i - nine;
        const auto regular = static_cast<uint64_t>(numbers.TenDays) * 900;
        if (j < regular) {
            day = j / 900;
            eleven = static_cast<uint32_t>(j % 900 / 10 * 11);
            place = static_cast<uint32_t>(j % 10);
        } else {
            const auto tail = static_cast<uint32_t>(j - regular);
            const auto after = std::upper_bound(numbers.TailsBefore.begin(), numbers.TailsBefore.end(), tail);
            day = static_cast<uint64_t>(after - numbers.TailsBefore.begin() - 1);
            eleven = 990;
            place = tail - numbers.TailsBefore[day];
        }
        day += static_cast<uint64_t>(numbers.NineDays);
    }
    identity.Birth = DateOfDay(static_cast<int64_t>(day));
    identity.Prefix =
        ((identity.Birth.Year % 100 + 100) % 100 * 100 + identity.Birth.Month + (numbers.Women ? 50 : 0)) * 100 +
        identity.Birth.Day;
    if (!identity.NineDigits) {
        // Serials s of prefix · 1000 + s of remainder 10 have no check digit: one of every eleven, from the day's
        // first such serial on.
        const uint32_t unissued = (21 - static_cast<uint32_t>(identity.Prefix) * 1000 % 11) % 11;
        identity.Serial = static_cast<int32_t>(eleven + place + (place >= unissued ? 1 : 0));
    }
    return identity;
}

void ValidIdentities::Shuffle(uint64_t key)
{
    m_places = KeyedPermutation(static_cast<uint64_t>(m_persons), NextKey(key));
    // About the golden section of the persons, moved by the key, and prime to their number.
    const auto persons = static_cast<uint64_t>(m_persons);
    m_addressStep =
        persons <= 2
            ? 1
            : (static_cast<uint64_t>(static_cast<double>(persons) * 0.6180339887) + NextKey(key) % (persons / 16 + 1)) %
                  persons;
    while (std::gcd(m_addressStep, persons) != 1)
        ++m_addressStep;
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
    identity.AddressNumber = static_cast<int64_t>(place * m_addressStep % static_cast<uint64_t>(m_persons)) + 1;
    return identity;
}

void ValidIdentities::OfPersons(int64_t first, std::span<ValidIdentity> out) const
{
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Of(first + static_cast<int64_t>(i));
}

bool ValidIdentities::Fits(const TGenSettings& settings, const CalendarDate& today) const
{
    const AgeRange ages = RunAgeRange(settings.AgeFrom, settings.AgeTo);
    return int64_t{settings.PersonCount} + 1 == m_persons && settings.MaleShare == m_maleShare &&
           ages.Youngest == m_ages.Youngest && ages.Oldest == m_ages.Oldest && today.Day == m_today.Day &&
           today.Month == m_today.Month && today.Year == m_today.Year;
}
