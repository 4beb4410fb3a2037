#pragma once
// The names before the "@" of the valid profile's e-mail addresses that a run's lists can make, "surname.first" of
// a plain surname and a plain first name, numbered densely: a surname's names lie side by side, so that counting
// their bearers takes a table of two bytes a name whose parts in use stay in the processor's caches.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRefLists;

class MailNames
{
public:
    MailNames() = default;
    // From the surnames and first names as the valid profile folds them into its addresses (plain a–z); a part that
    // folds to nothing is left out, and parts that fold alike are one. Empty when there would be more than maxPairs
    // names.
    MailNames(const std::vector<std::string_view>& surnames, const std::vector<std::string_view>& firstNames,
              std::size_t maxPairs);
    // The surnames and first names of both sexes that a run draws from lists.
    static MailNames OfLists(const TRefLists& lists, std::size_t maxPairs);

    // The number of the name that the valid profile makes of a person of sex ('M' or 'Z') from surname entry
    // surnameEntry and first name entry firstNameEntry (from 1) of the lists this was made of by OfLists, the same
    // as PairOf gives for that name, without reading its text; -1 where PairOf gives -1 or for entries of no list.
    int64_t PairOfEntries(char sex, int32_t surnameEntry, int32_t firstNameEntry) const
    {
        const bool man = sex == 'M';
        const std::vector<int32_t>& surnames = man ? m_maleSurnameParts : m_femaleSurnameParts;
        const std::vector<int32_t>& firstNames = man ? m_maleFirstNameParts : m_femaleFirstNameParts;
        if (surnameEntry < 0 || static_cast<std::size_t>(surnameEntry) >= surnames.size() || firstNameEntry < 0 ||
            static_cast<std::size_t>(firstNameEntry) >= firstNames.size())
            return -1;
        const int32_t surname = surnames[static_cast<std::size_t>(surnameEntry)];
        const int32_t firstName = firstNames[static_cast<std::size_t>(firstNameEntry)];
        if (surname < 0 || firstName < 0)
            return -1;
        return int64_t{surname} * static_cast<int64_t>(m_firstNames.Count()) + firstName;
    }
    // How many names are numbered: 0 for none.
    std::size_t Pairs() const { return m_surnames.Count() * m_firstNames.Count(); }
    // The number of name (an address's text before its "@"), below Pairs(); -1 for any name that is not one of the
    // plain surnames, a dot and one of the plain first names.
    int64_t PairOf(std::string_view name) const;

private:
    // Distinct texts, numbered from 0 in the order they first came.
    class Texts
    {
    public:
        void Add(std::string_view text);
        // -1 when text is not among them.
        int64_t Find(std::string_view text) const;
        std::size_t Count() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
        void Clear();

    private:
        void Grow();
        std::vector<uint32_t> m_slots;  // the text's number + 1; 0 free
        std::vector<uint64_t> m_hashes; // by number
        std::vector<uint32_t> m_starts; // by number, where the text begins in m_text; one more at its end
        std::string m_text;
    };

    Texts m_surnames;
    Texts m_firstNames;
    // By list entry (from 1), the number of its plain text among m_surnames or m_firstNames; -1 for none.
    std::vector<int32_t> m_maleSurnameParts;
    std::vector<int32_t> m_femaleSurnameParts;
    std::vector<int32_t> m_maleFirstNameParts;
    std::vector<int32_t> m_femaleFirstNameParts;
};
