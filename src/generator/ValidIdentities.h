#pragma once
// Who each person of a valid run is — sex, birth day, birth number and the number its addresses carry — worked out
// from its place in the run alone. No two persons of a run share a birth number or an address number by
// construction, so a person made on any thread or machine needs to know nothing of the others.

#include "generator/BirthNumbers.h"
#include "generator/GenSettings.h"
#include "generator/KeyedPermutation.h"
#include "work/Work.h"

#include <cstdint>
#include <span>
#include <vector>

struct ValidIdentity
{
    char Sex = 'M';
    CalendarDate Birth;
    int32_t Prefix = 0; // yymmdd, the month plus 50 for a woman
    int32_t Serial = 0; // the three digits after it
    bool NineDigits = false;
    // 1 … the run's persons, each once: e-mail and web addresses that end in it differ whatever the names.
    int64_t AddressNumber = 0;
};

class ValidIdentities
{
public:
    // For the settings.PersonCount + 1 persons of a run of the settings' ages on today, of whom exactly
    // persons · MaleShare / 10 are men, rounded half up. Throws BirthNumberRoomError, with the figures of each
    // sex, where the men or the women are more than the birth numbers of their sex for those ages.
    ValidIdentities(const TGenSettings& settings, const CalendarDate& today);

    // Fixes which person gets which identity. Each sex's birth numbers and the places of the men among the persons
    // are each shuffled by a key of their own, worked out from key, and the address numbers spread by a step that
    // key moves.
    void Shuffle(uint64_t key);

    // Person k's identity (1 ≤ k ≤ Persons()); person k outside throws std::out_of_range.
    ValidIdentity Of(int64_t k) const;
    // Those of persons first, first + 1 … into out, all of them persons of the run. Worked out together, they do
    // not wait on each other: a person's shuffles are a chain of multiplications, each waiting for the one before,
    // and the processor works on the chains of several persons at once.
    void OfPersons(int64_t first, std::span<ValidIdentity> out) const;

    int64_t Persons() const { return m_persons; }
    int64_t Men() const { return m_menCount; }
    // How many birth numbers exist for the run's ages, of men and of women.
    int64_t Room(bool women) const { return Numbers(women).Total(); }
    // Whether these are the identities of a run of settings on today.
    bool Fits(const TGenSettings& settings, const CalendarDate& today) const;

private:
    // One sex's birth numbers of the run's ages, numbered without a table: first the nine-digit ones, a thousand a
    // day; then of each ten-digit day the 900 serials below 990 that have a check digit (ten of every eleven); last
    // the nine or ten serials 990 … 999 of each ten-digit day that have one, found through a table of their own.
    // Only these last, about one number in a hundred, need a look into memory.
    struct SexNumbers
    {
        bool Women = false;
        int64_t NineDays = 0; // days of nine-digit numbers from the run's first birth day
        int64_t TenDays = 0;  // days of ten-digit numbers after those
        // Of each ten-digit day, how many of the last serials come before its own; their sum last.
        std::vector<uint32_t> TailsBefore;
        KeyedPermutation Order;
        int64_t Total() const { return NineDays * 1000 + TenDays * 900 + int64_t{TailsBefore.back()}; }
    };

    SexNumbers CountNumbers(bool women) const;
    // The date of the run's birth day day (from 0), from the years' first days alone: a table of a few hundred
    // bytes, where one of every day would be fetched from memory for nearly every person.
    CalendarDate DateOfDay(int64_t day) const;
    // The identity of a sex's number i (below Total()), but its address number.
    ValidIdentity NumberAt(const SexNumbers& numbers, uint64_t i) const;
    const SexNumbers& Numbers(bool women) const { return women ? m_womenNumbers : m_menNumbers; }

    AgeRange m_ages;
    int32_t m_maleShare = 0;
    CalendarDate m_today;
    int64_t m_persons = 0;
    int64_t m_menCount = 0;
    int64_t m_days = 0;      // the run's birth days
    int32_t m_firstYear = 0; // the year of the first
    // Of each year from m_firstYear on, the birth day of its 1 January, counted from the run's first (0 or less
    // for the first year), and that of the year after the last.
    std::vector<int64_t> m_yearStarts;
    SexNumbers m_menNumbers;
    SexNumbers m_womenNumbers;
    KeyedPermutation m_places; // position − 1 → its place: a man below m_menCount
    // A person's address number is 1 + its place times this, modulo the persons: a multiplier prime to their
    // number shuffles the places again, so that the men's numbers, the places below m_menCount, lie spread over all
    // numbers, not first. One multiplication beside the persons' chains of shuffles, where a shuffle of its own
    // would add one more.
    uint64_t m_addressStep = 1;
};
