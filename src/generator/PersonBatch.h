#pragma once
// Persons packed for the way from the thread that makes them to the thread that writes them.

#include "generator/Person.h"

#include <pcg_random.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A run's later blocks wait whole in memory until their turn to be written; packed, a person takes about a third of
// the room of a TPerson with its separately allocated texts.
class PersonBatch
{
public:
    void Clear();
    void Add(const TPerson& person);
    std::size_t Size() const { return m_records.size(); }
    // Person i (from 0) into person, reusing the buffers of its texts.
    void Unpack(std::size_t i, TPerson& person) const;
    // Texts of person i without unpacking it.
    std::string_view BirthNumberOf(std::size_t i) const;
    std::string_view EmailAddressOf(std::size_t i) const;
    std::string_view WebAddressOf(std::size_t i) const;

private:
    std::string_view TextOf(std::size_t i, std::size_t text) const;

    static constexpr std::size_t NumberCount = 9;
    static constexpr std::size_t TextCount = 12;
    struct Record
    {
        int32_t Numbers[NumberCount];
        uint32_t TextEnds[TextCount]; // where each text ends in m_text; the first begins where the record before ended
        char Sex;
    };
    std::vector<Record> m_records;
    std::string m_text;
};

// Persons whose rows were made on the thread that made them, on the way to the thread that checks them against a
// run's registry: only the fields the registry reads, and where each person's draws began, so that the few
// persons whose rows the registry changes can be made again whole.
class RegistryBatch
{
public:
    void Clear();
    // person, whose draws began at start.
    void Add(const TPerson& person, const pcg32& start);
    std::size_t Size() const { return m_records.size(); }
    // Into person the fields the registry reads and may change: birth number, birth date, sex, age, title, e-mail
    // and web address. The others keep what they held.
    void UnpackForRegistry(std::size_t i, TPerson& person) const;
    std::string_view BirthNumberOf(std::size_t i) const { return TextOf(i, BirthNumberText); }
    std::string_view EmailAddressOf(std::size_t i) const { return TextOf(i, EmailAddressText); }
    std::string_view WebAddressOf(std::size_t i) const { return TextOf(i, WebAddressText); }
    // Where person i's draws began.
    const pcg32& StartOf(std::size_t i) const { return m_records[i].Start; }

    // Birth number, birth date, title, e-mail and web address, in this order.
    static constexpr std::size_t TextCount = 5;
    static constexpr std::size_t BirthNumberText = 0;
    static constexpr std::size_t EmailAddressText = 3;
    static constexpr std::size_t WebAddressText = 4;

private:
    std::string_view TextOf(std::size_t i, std::size_t text) const;

    struct Record
    {
        pcg32 Start;
        uint32_t TextEnds[TextCount]; // as in PersonBatch
        int32_t Age;
        char Sex;
    };
    std::vector<Record> m_records;
    std::string m_text;
};
