#pragma once
// What keeps a run's valid persons unique: birth numbers, e-mail and web addresses. It looks only at the persons it
// is given, in the order given, and never draws, so that persons made on several threads and handed to it in
// person order come out the same as persons made one after another.

#include "generator/GenSettings.h"
#include "generator/Person.h"
#include "work/Work.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A 32-bit value for each 64-bit key, in one flat array of slots, so that a look-up costs one memory access and
// millions of keys cost tens of megabytes rather than a node each.
class KeyTable
{
public:
    // Room for keys keys without growing, so that a run of known size fills its tables once.
    void Reserve(std::size_t keys);
    // The value of key, 0 for a key never given; valid until the next call of Value.
    uint32_t& Value(uint64_t key);

private:
    struct Slot
    {
        uint64_t Key = 0;
        uint32_t Value = 0;
        bool Used = false;
    };
    std::size_t Find(uint64_t key) const;
    void Rehash(std::size_t slots);

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

class ValidRegistry
{
public:
    // For a run of settings.PersonCount + 1 persons of the ages and sexes the settings give, on today. Throws
    // BirthNumberRoomError, before anything is written, when fewer birth numbers exist for them than the run makes.
    ValidRegistry(const TGenSettings& settings, const CalendarDate& today);

    // Makes person, one made by the valid profile, unique among the persons applied before it:
    // - a birth number already given becomes the next free one of the same birth day and sex (the serial counted
    //   on, skipping those without a check digit); when that day and sex has none left, the person moves to the
    //   nearest birth day with one, first among the days that keep the age, then among all of the run's ages,
    //   the later day first on a tie; birth date, age and birth number move together, and a title the new age
    //   cannot bear is dropped;
    // - the second and later bearers of an e-mail address get their number before the "@" (novak.jan2@…) and the
    //   same number in the web address before its last dot (www.novak-jan2.cz).
    // Throws BirthNumberRoomError when no birth number is left at all, which the constructor's check rules out.
    void Apply(TPerson& person);

private:
    void MakeBirthNumberUnique(TPerson& person);
    void MakeAddressesUnique(TPerson& person);
    // A free serial of birthDay and sex, counted on from serial; -1 when the day and sex has none left.
    int32_t FreeSerial(const CalendarDate& birthDay, char sex, int32_t serial);
    void Take(int32_t prefix, int32_t serial, bool nineDigits);

    CalendarDate m_today;
    int64_t m_firstDay = 0; // the run's birth days
    int64_t m_lastDay = -1;
    KeyTable m_numbers;   // 1 for each birth number given
    KeyTable m_dayCounts; // birth numbers given per prefix and form
    KeyTable m_bearers;   // persons per e-mail address before the "@", by a hash of it
};
