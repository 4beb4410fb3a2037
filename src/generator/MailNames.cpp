/*
 * Keeps the distinct plain surnames and first names in two hash tables and numbers a pair as the
 * surname's number times the count of first names, plus the first name's number, so that no pair
 * is stored. OfLists collects the list entries, has the constructor fold and store them, then
 * looks each entry up again to fill the tables by entry, which let PairOfEntries skip the texts.
 * PairOf gets the same number from a text. Both tables must be complete before a number is taken,
 * as one more first name would shift the numbers.
 */
#include "generator/MailNames.h"

#include "generator/Generator.h"
#include "lists/RefLists.h"

#include <cstring>

namespace {

uint64_t Mix(uint64_t value)
{
    // The finaliser of splitmix64.
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A name's part is short: eight bytes at a time, the length mixed in.
uint64_t PartHash(std::string_view text)
{
    // The length goes in first because the last word is padded with zeros: it tells a text from
    // the same text with zero bytes after it.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    for (std::size_t i = 0; i < text.size(); i += 8) {
        // Zeroed for each piece, as a last one under eight bytes fills only part of it: 11 bytes
        // give a full word and one of 3 bytes.
        uint64_t word = 0;
        const std::size_t count = text.size() - i < 8 ? text.size() - i : 8;
        std::memcpy(&word, text.data() + i, count);
        hash = Mix(hash ^ word);
    }
    return hash;
}

} // namespace

void MailNames::Texts::Add(std::string_view text)
{
    if (Find(text) >= 0)
        return;
    // At most half the slots are taken, so every probe meets a free one and ends. With 64 slots,
    // the 33rd text gives 66 > 64 and doubles them first.
    if ((Count() + 1) * 2 > m_slots.size())
        Grow();
    if (m_starts.empty())
        m_starts.push_back(0);
    const uint64_t hash = PartHash(text);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    // Count() is still the new text's number here; it rises only with the last push to m_starts.
    m_slots[slot] = static_cast<uint32_t>(Count() + 1);
    m_hashes.push_back(hash);
    m_text.append(text);
    m_starts.push_back(static_cast<uint32_t>(m_text.size()));
}

int64_t MailNames::Texts::Find(std::string_view text) const
{
    // With no slots the mask would wrap to all ones and the probe would read outside the table.
    if (m_slots.empty())
        return -1;
    const uint64_t hash = PartHash(text);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t number = m_slots[slot] - 1;
        // Texts of other hashes may lie on the same probe path, so the search goes on to the next
        // slot.
        if (m_hashes[number] != hash)
            continue;
        const std::string_view stored(m_text.data() + m_starts[number], m_starts[number + 1] - m_starts[number]);
        if (stored == text)
            return static_cast<int64_t>(number);
    }
    return -1;
}

void MailNames::Texts::Grow()
{
    // Always a power of two, so that masking a hash with slots - 1 gives a valid slot.
    const std::size_t slots = m_slots.empty() ? 64 : 2 * m_slots.size();
    m_slots.assign(slots, 0);
    // The kept hashes are enough to place every number anew; the texts are distinct already and
    // need no comparing.
    for (std::size_t number = 0; number < m_hashes.size(); ++number) {
        std::size_t slot = m_hashes[number] & (slots - 1);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        m_slots[slot] = static_cast<uint32_t>(number + 1);
    }
}

void MailNames::Texts::Clear()
{
    *this = Texts();
}

MailNames::MailNames(const std::vector<std::string_view>& surnames, const std::vector<std::string_view>& firstNames,
                     std::size_t maxPairs)
{
    for (const std::string_view surname : surnames)
        if (const std::string plain = Generator::MakePlainName(surname); !plain.empty())
            m_surnames.Add(plain);
    for (const std::string_view firstName : firstNames)
        if (const std::string plain = Generator::MakePlainName(firstName); !plain.empty())
            m_firstNames.Add(plain);
    // Pair numbers are 32-bit wherever they are kept.
    if (Pairs() > maxPairs || Pairs() > UINT32_MAX) {
        // With both cleared Pairs() is 0, which PairOf and OfLists take as the sign to stop.
        m_surnames.Clear();
        m_firstNames.Clear();
    }
}

MailNames MailNames::OfLists(const TRefLists& lists, std::size_t maxPairs)
{
    std::vector<std::string_view> surnames;
    std::vector<std::string_view> firstNames;
    // The entries as the generator draws them: an empty entry gives entry 1.
    for (int32_t i = 1; i <= lists.MaleSurnameCount; ++i)
        surnames.push_back(lists.MaleSurnameAt(i));
    for (int32_t i = 1; i <= lists.FemaleSurnameCount; ++i)
        surnames.push_back(lists.FemaleSurnameAt(i));
    for (int32_t i = 1; i <= lists.MaleFirstNameCount; ++i)
        firstNames.push_back(lists.MaleFirstNameAt(i));
    for (int32_t i = 1; i <= lists.FemaleFirstNameCount; ++i)
        firstNames.push_back(lists.FemaleFirstNameAt(i));
    MailNames names(surnames, firstNames, maxPairs);
    // The tables by entry stay empty, so PairOfEntries finds every entry out of range and gives
    // -1.
    if (names.Pairs() == 0)
        return names;
    const auto parts = [](const Texts& texts, int32_t count, auto entryAt) {
        // Element 0 keeps -1, as entries count from 1. An entry that folds to nothing gets -1 from
        // Find, since no empty text was added.
        std::vector<int32_t> numbers(static_cast<std::size_t>(count) + 1, -1);
        for (int32_t i = 1; i <= count; ++i)
            numbers[static_cast<std::size_t>(i)] =
                static_cast<int32_t>(texts.Find(Generator::MakePlainName(entryAt(i))));
        return numbers;
    };
    names.m_maleSurnameParts =
        parts(names.m_surnames, lists.MaleSurnameCount, [&lists](int32_t i) { return lists.MaleSurnameAt(i); });
    names.m_femaleSurnameParts =
        parts(names.m_surnames, lists.FemaleSurnameCount, [&lists](int32_t i) { return lists.FemaleSurnameAt(i); });
    names.m_maleFirstNameParts =
        parts(names.m_firstNames, lists.MaleFirstNameCount, [&lists](int32_t i) { return lists.MaleFirstNameAt(i); });
    names.m_femaleFirstNameParts = parts(names.m_firstNames, lists.FemaleFirstNameCount,
                                         [&lists](int32_t i) { return lists.FemaleFirstNameAt(i); });
    return names;
}

int64_t MailNames::PairOf(std::string_view name) const
{
    if (Pairs() == 0)
        return -1;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return -1;
    const int64_t surname = m_surnames.Find(name.substr(0, dot));
    if (surname < 0)
        return -1;
    // Plain parts hold no dot, so a second dot, or anything else after the first name, ends here
    // with -1.
    const int64_t firstName = m_firstNames.Find(name.substr(dot + 1));
    if (firstName < 0)
        return -1;
    // With 3 first names, surname 2 and first name 1 give 2 * 3 + 1 = 7; surname 2 owns 6 to 8.
    return surname * static_cast<int64_t>(m_firstNames.Count()) + firstName;
}
