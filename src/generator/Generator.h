#pragma once
// Everything a run works on — reference tables, settings, the current person, the pools and the one
// random source — and the operations that make a person. The window owns one; so does the command line.

#include "generator/GenSettings.h"
#include "generator/Person.h"
#include "generator/Random.h"
#include "lists/RefLists.h"
#include "work/Work.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The domain of every generated e-mail address: reserved for examples, so no address reaches a real mailbox.
inline constexpr std::string_view MailDomain = "example.com";

class Generator
{
public:
    static constexpr int32_t PoolCapacity = 30000;

    // Seeded from the clock.
    Generator();

    // Fills Person with person k (k >= 1), every draw in its fixed order. An empty postal or street table gives
    // postal code 0 and empty texts; a crossed age range is taken the other way round. A negative count or pool
    // size throws std::invalid_argument. With ValidPersons the person follows the valid profile instead (below);
    // its draws are reproducible from the seed too, but they are not the designed ones.
    void GeneratePerson(int32_t k);
    // Ten digits from a dd.mm.yyyy birth date and the sex letter, the year as its last two digits; one draw.
    std::string MakeBirthNumber(std::string_view birthDate, char sex);
    // A whole number from From … To, common near the middle; three draws. From > To are swapped first.
    int32_t SpreadValue(int32_t from, int32_t to);
    // The lowercased, folded address texts built from the names.
    static std::string MakeMailAddress(std::string_view surname, std::string_view firstName);
    static std::string MakeWebAddress(std::string_view surname, std::string_view firstName);
    // The valid profile's addresses: plain ASCII, every letter of the code page folded to a–z (ß to ss) and
    // anything else dropped; an empty name leaves out its separator, two empty names give "anonym".
    static std::string MakePlainMailAddress(std::string_view surname, std::string_view firstName);
    static std::string MakePlainWebAddress(std::string_view surname, std::string_view firstName);
    // The Czech accented letters (and ľ, Ľ) replaced by plain ones; the same length.
    static std::string FoldDiacritics(std::string_view text);
    // Lowercase by the case pairs of code page 1250, whatever the locale.
    static std::string LowerCp1250(std::string_view text);

    // random(n) of the program's one source.
    int32_t Random(int32_t n) { return m_random->Random(n); }
    // Reseeds with a fixed seed: the same persons on every run and build.
    void Seed(uint64_t seed);
    // Replaces the source, as tests do with a scripted one; a missing source throws std::invalid_argument.
    void SetRandomSource(std::unique_ptr<RandomSource> source);

    TRefLists Lists;
    TGenSettings Settings;
    // The opt-in profile of persons that pass the checks real systems make ("Platné údaje", --valid); off, every
    // person follows the designed rules and draws exactly as they do. The window and the command line set it
    // before a run, as they read the check boxes. On, a person is born on a day that makes the age completed
    // years on today; has a birth number of nine digits (born before 1954) or ten divisible by 11; a title only
    // where TitleFits; height and weight by age and sex within the window's outer limits; nine-digit phone numbers,
    // the mobile one from the operators' prefixes, the fixed ones from the area codes of the postal code's region;
    // plain ASCII addresses. Uniqueness within a run is the run's ValidRegistry's work, not the person's.
    bool ValidPersons = false;
    TPerson Person;
    // Indexed from 1; element 0 is unused and stays 0.
    std::vector<int32_t> PostalPool;
    std::vector<int32_t> StreetPool;

private:
    // The valid profile's person, drawn in this order: age, birth day, sex, birth number serial (again while it has
    // no check digit), names, home, title (from 21 only), height and weight, mobile, phone and fax numbers.
    void GenerateValidPerson(int32_t k);
    // Both profiles' name draws: first name, then surname, from the tables of the person's sex.
    void DrawNames();
    // Both profiles' home draws: postal pool, street pool, house number, centre, plant, company.
    void DrawHome();
    // A deviate of mean 0 and spread 1 (within ±3.5) from two draws of random(1000000).
    double DrawDeviation();
    // YearOf(TodayText()), worked out again only when today's text changes.
    int32_t CurrentYear();
    // Today as a date, worked out again only when today's text changes.
    const CalendarDate& Today();
    // The birth number of a split birth date; makes the one draw.
    void BuildBirthNumber(std::string& out, int32_t year, int32_t month, int32_t day, char sex);

    std::unique_ptr<RandomSource> m_random;
    std::string m_todayText;
    int32_t m_todayYear = 0;
    std::string m_validTodayText;
    CalendarDate m_validToday;
};
