#pragma once
// What keeps a run's valid persons unique: birth numbers, e-mail and web addresses. It looks only at the persons it
// is given, in the order given, and never draws, so that persons made on several threads and handed to it in
// person order come out the same as persons made one after another.

#include "generator/GenSettings.h"
#include "generator/Person.h"
#include "generator/ZeroedMemory.h"
#include "work/Work.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

// How many persons bear each name, by a 64-bit hash of the name: one 8-byte slot a name, so that millions of names
// cost tens of megabytes. Two names whose hashes share their high 40 bits share a count, which only makes their
// numbers skip: each name still gets each number once.
class NameCounter
{
public:
    // Room for names names without growing.
    void Reserve(std::size_t names);
    // Counts the name of hash once more; returns its new count.
    uint64_t Add(uint64_t hash);
    // How many names are counted.
    std::size_t Names() const { return m_used; }
    // Asks the processor to fetch the slot where Add(hash) begins to look, so that the memory reads of the
    // registry's two large tables overlap.
    void Prefetch(uint64_t hash) const;

private:
    std::size_t Home(uint64_t tag) const;
    std::size_t Find(uint64_t tag) const;
    void Rehash(std::size_t slots);

    ZeroedMemory m_memory;
    uint64_t* m_slots = nullptr; // 0 free, else the tag above 24 bits of count
    std::size_t m_slotCount = 0;
    std::size_t m_used = 0;
    std::unordered_map<uint64_t, uint64_t> m_large; // by tag, the counts that outgrow 24 bits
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
    // A birth number that is not nine or ten digits of a real month and day throws std::invalid_argument. Throws
    // BirthNumberRoomError when no birth number is left at all, which the constructor's check rules out.
    void Apply(TPerson& person);

    // What Apply does to one person of a group, as ApplyGroup works it out.
    struct Verdict
    {
        int32_t Serial = -1; // the birth number's new serial; -1 where it stays
        uint64_t Bearer = 1; // which bearer of its e-mail address's name the person is: from 2 on, its number
    };

    // What Apply reads of a person: where its birth number's serials are kept, its serial and form, and the hash of
    // its e-mail address's name. Worked out by KeyOf where the person is made, so that the thread that applies a
    // group only looks up.
    struct Key
    {
        uint64_t NameHash = 0;
        int32_t Place = -1; // PlaceOf the first six digits; -1 where they are no birth number's
        int16_t Serial = 0; // the three digits after them
        bool NineDigits = false;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(std::string_view birthNumber, std::string_view address);
    // Where the serials of a prefix (yymmdd, the month plus 50 for a woman) and form are kept: the same digits always
    // come to the same place. -1 for a prefix of no real month (1 … 12, 51 … 62) and day (1 … 31).
    static int32_t PlaceOf(int32_t prefix, bool nineDigits);
    // The place of the birth number of a person born on birth, a woman or not: that of its prefix, as the generator
    // knows it without the prefix's digits.
    static int32_t PlaceOf(const CalendarDate& birth, bool woman, bool nineDigits);
    // The prefix whose place this is.
    static int32_t PrefixOfPlace(int32_t place);
    // The part of a key that comes from the e-mail address: that of what stands before its last "@" (mailName).
    static uint64_t NameKeyOf(std::string_view address);
    static uint64_t NameKey(std::string_view mailName);
    // Apply, where the caller has worked out the person's key already: it must be KeyOf the person's birth number
    // and e-mail address, as the generator that has just made the person knows it without reading them back.
    void Apply(TPerson& person, const Key& key);

    // For consecutive persons, given in person order by their keys, takes what Apply one by one would take and
    // tells in verdicts what Apply would change in each: the same birth numbers and numbers, but with the memory of
    // the tables fetched a few persons ahead, as nobody waits for the persons' changes. False, with nothing taken,
    // where a birth number would be refused or its day has no serial left: such a group needs Apply, person by
    // person.
    bool ApplyGroup(std::span<const Key> keys, std::vector<Verdict>& verdicts);
    // Changes person, the one of a group whose verdict this is, as Apply would have.
    static void Impose(TPerson& person, const Verdict& verdict);

    // Fetch, without changing anything, the memory Apply reads for a person of this birth number (prefix, serial
    // and form) and this e-mail address. Told as soon as the generator draws them, the registry's reads from memory
    // overlap the making of the rest of the person instead of waiting at Apply.
    void ExpectBirthNumber(int32_t prefix, int32_t serial, bool nineDigits) const;
    void ExpectMailAddress(std::string_view address) const;
    // Both from a made person's texts; a birth number Apply would refuse is left out.
    void Expect(std::string_view birthNumber, std::string_view address) const;
    // Both from a person's key, one right after the other, so that the two fetches overlap.
    void Expect(const Key& key) const;

private:
    void MakeBirthNumberUnique(TPerson& person, const Key& key);
    // nameHash: the hash of what comes before the e-mail address's "@".
    void MakeAddressesUnique(TPerson& person, uint64_t nameHash);
    // A free serial of the prefix and form, counted on from serial; -1 when it has none left.
    int32_t FreeSerial(int32_t prefix, bool nineDigits, int32_t serial) const;
    void Take(int32_t prefix, bool nineDigits, int32_t serial);
    void TakeAt(std::size_t place, int32_t serial);
    // The word of the taken bits that holds serial's bit, of the serials of place.
    uint64_t& SerialWord(std::size_t place, int32_t serial) const;
    // Fetches that word, where place and serial are a birth number's.
    void FetchSerial(int32_t place, int32_t serial) const;

    // Where ApplyGroup finds each person's serials, kept between groups for its room.
    std::vector<std::size_t> m_numberIndexes;
    std::vector<std::size_t> m_takenBits; // the bits a group took, to give them back

    CalendarDate m_today;
    int64_t m_firstDay = 0; // the run's birth days
    int64_t m_lastDay = -1;
    // By prefix and form (every yymmdd of both sexes, nine or ten digits: 148,800 of them), the serials given, a bit
    // each. Zeroed by the system as the run first touches it, so that a small run costs little and a
    // large one at most 19 MB, however many persons it makes.
    ZeroedMemory m_takenMemory;
    uint64_t* m_taken = nullptr;
    NameCounter m_bearers; // persons per e-mail address before the "@"
};
