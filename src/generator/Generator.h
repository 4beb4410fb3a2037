#pragma once
// Everything a run works on — reference tables, settings, the current person, the pools and the one
// random source — and the operations that make a person. The window owns one; so does the command line.

#include "generator/BirthNumbers.h"
#include "generator/GenSettings.h"
#include "generator/Person.h"
#include "generator/Random.h"
#include "generator/Titles.h"
#include "generator/ValidIdentities.h"
#include "lists/RefLists.h"
#include "lists/ValidTables.h"
#include "work/Work.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The domain of every generated e-mail address: reserved for examples, so no address reaches a real mailbox.
inline constexpr std::string_view MailDomain = "example.com";
// How every generated web address ends.
inline constexpr std::string_view WebEnding = ".cz";

class Generator
{
public:
    static constexpr int32_t PoolCapacity = 30000;

    // Seeded from the clock.
    Generator();
    // A generator for another thread of run's persons: it reads run's tables where they are (they must outlive it and
    // stay unchanged meanwhile), copies its settings, pools and switches, and draws from source. It leaves Work's
    // last split alone, as threads must not race on it. A missing source throws std::invalid_argument.
    Generator(const Generator& run, std::unique_ptr<RandomSource> source);

    // Fills Person with person k (k >= 1), every draw in its fixed order. An empty postal or street table gives
    // postal code 0 and empty texts; a crossed age range is taken the other way round. A negative count or pool
    // size throws std::invalid_argument. With ValidPersons the person follows the valid profile instead (below);
    // its draws are reproducible from the seed too, but they are not the designed ones.
    void GeneratePerson(int32_t k);
    // The same person k, made into person in place of Person, which stays as it is.
    void GeneratePerson(int32_t k, TPerson& person);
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

    // random(n) of the program's one source; PCG's own draw is called directly, not through the interface.
    int32_t Random(int32_t n) { return m_pcg ? m_pcg->Random(n) : m_random->Random(n); }
    // Reseeds with a fixed seed: the same persons on every run and build.
    void Seed(uint64_t seed);
    // Replaces the source, as tests do with a scripted one; a missing source throws std::invalid_argument.
    void SetRandomSource(std::unique_ptr<RandomSource> source);
    // Puts source in place and hands back the one it replaces, so that a run can lend its stream to a block and
    // take it back; a missing source throws std::invalid_argument.
    std::unique_ptr<RandomSource> ExchangeRandomSource(std::unique_ptr<RandomSource> source);
    // The streams of a run's blocks, taken where the source stands now (RandomSource::Split).
    std::unique_ptr<RandomSource> SplitRandom(int64_t block) const { return m_random->Split(block); }

    TRefLists Lists;
    TGenSettings Settings;
    // The opt-in profile of persons that pass the checks real systems make ("Platné údaje", --valid); off, every
    // person follows the designed rules and draws exactly as they do. The window and the command line set it
    // before a run, as they read the check boxes. On, a person is born on a day that makes the age completed
    // years on today; has a birth number of nine digits (born before 1954) or ten divisible by 11; a title only
    // where TitleFits; height and weight by age and sex within the window's outer limits; nine-digit phone numbers,
    // the mobile one from the operators' prefixes, the fixed ones from the area codes of the postal code's region;
    // plain ASCII addresses that end in the person's address number. The identities make birth numbers and
    // addresses unique within the run.
    bool ValidPersons = false;
    // The valid profile's facts: where the persons of each postal pair live and the first names of each year of
    // birth. With them a valid person's first name is one borne by its sex in its year of birth, by the share of its
    // bearers; its street one of its postal pair's streets by their addresses, or, where the pair has no named
    // streets, a part of its municipality; its house number no higher than the pair's houses. A pair they do not
    // know, as in lists of one's own, takes its street from the pool and a house number up to 1000, and a generator
    // without them takes every first name from the lists.
    std::shared_ptr<const ValidTables> ValidFacts;
    // Looks the postal pool's entries up in ValidFacts, for valid persons, and reads the streets of their pairs.
    // DrawPools does so after every draw of the pools; a valid person made with other facts than those looked up
    // last does so first.
    void BindValidFacts();
    // The day to which the valid profile counts ages and titles; unset, it is today, read person by person. A run
    // sets it to the day its identities count to, so that every person of the run, made on whichever thread,
    // counts to that one day.
    std::optional<CalendarDate> ValidToday;
    // Who each valid person of the run is: its sex, birth day, birth number and address number, by its personal
    // number. A run sets them, shuffled by its seed; a generator whose identities are missing or are those of other
    // settings or another day makes its own, unshuffled, when it makes a valid person.
    std::shared_ptr<const ValidIdentities> Identities;
    TPerson Person;
    // Indexed from 1; element 0 is unused and stays 0.
    std::vector<int32_t> PostalPool;
    std::vector<int32_t> StreetPool;

private:
    // The valid profile's person: its identity by its personal number, then drawn in this order: names, home, title
    // (from 21 only), height and weight, mobile, phone and fax numbers.
    void GenerateValidPerson(int32_t k, TPerson& p);
    // The tables this generator draws from: its run's, for a generator of another thread, else its own.
    const TRefLists& RunLists() const { return m_runLists ? *m_runLists : Lists; }
    // Both profiles' name draws: first name, then surname, from the tables of the person's sex.
    void DrawNames(TPerson& p);
    // The surname from the lists of the person's sex.
    void DrawSurname(TPerson& p);
    // Both profiles' home draws: postal pool, street pool, house number, centre, plant, company.
    void DrawHome(TPerson& p);
    // The valid profile's names: the first name by sex and year of birth where the facts have it, the surname from
    // the lists.
    void DrawValidNames(TPerson& p, int32_t birthYear);
    // The valid profile's home: postal pool; the street and house number of the postal pair where the facts know it,
    // else street pool and house number; centre, plant, company.
    void DrawValidHome(TPerson& p);
    // The postal pool draw, the postal code and municipality with it; returns the pool's entry drawn.
    int32_t DrawPostal(TPerson& p);
    // The postal code and municipality of the pool's entry j.
    void TakePostal(TPerson& p, int32_t j);
    // The street pool draw and a house number up to 1000.
    void DrawPoolStreet(TPerson& p);
    // A deviate of mean 0 and spread 1 (within ±3.5) from two draws of random(1000000).
    double DrawDeviation();
    // Person k's identity for this generator's settings on today, from identities made unshuffled where it has
    // none for them. Persons are made in turn, so the next few persons' identities are worked out at once
    // (ValidIdentities::OfPersons) and kept for them.
    ValidIdentity IdentityOf(int32_t k, const CalendarDate& today);
    // YearOf(TodayText()), worked out again only when today's text changes.
    int32_t CurrentYear();
    // Whether the title of the title list's entry fits a person born in birthYear, age years old in thisYear.
    bool TitleEntryFits(int32_t entry, std::string_view title, int32_t birthYear, int32_t age, int32_t thisYear);
    // The birth number of a split birth date; makes the one draw.
    void BuildBirthNumber(std::string& out, int32_t year, int32_t month, int32_t day, char sex);

    // Sets the source and m_pcg with it.
    void UseSource(std::unique_ptr<RandomSource> source);

    std::unique_ptr<RandomSource> m_random;
    PcgRandom* m_pcg = nullptr; // m_random when it is a PcgRandom
    // ValidFacts' homes of the postal pool's entries, and the facts they were looked up in.
    std::shared_ptr<const PoolHomes> m_homes;
    const ValidTables* m_homesOf = nullptr;
    // The identities of persons m_aheadFirst … m_aheadFirst + m_aheadCount − 1 of m_aheadOf.
    static constexpr std::size_t IdentitiesAhead = 16;
    std::array<ValidIdentity, IdentitiesAhead> m_ahead{};
    int64_t m_aheadFirst = 0;
    int64_t m_aheadCount = 0;
    std::shared_ptr<const ValidIdentities> m_aheadOf;
    // The run's tables, for a generator of another thread of a run; null when Lists is read.
    const TRefLists* m_runLists = nullptr;
    std::string m_todayText;
    int32_t m_todayYear = 0;
    // What the titles drawn so far demand, by their entry in the title list, each with the text it was read from:
    // an entry whose text has changed since, as a list loaded anew may have, is read again.
    struct KnownTitle
    {
        std::string Text;
        TitleDemand Demand;
    };
    std::vector<KnownTitle> m_titles;
};
