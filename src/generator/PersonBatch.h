#pragma once
// Persons packed for the way from the thread that makes them to the thread that writes them.

#include "generator/Person.h"

#include <cstddef>
#include <cstdint>
#include <string>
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

private:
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
