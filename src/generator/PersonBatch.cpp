#include "generator/PersonBatch.h"

#include <cstring>
#include <stdexcept>

namespace {
// Every field of TPerson but Sex, which the record keeps as it is.
constexpr int32_t TPerson::*NumberFields[] = {
    &TPerson::PersonalNumber, &TPerson::HouseNumber,   &TPerson::PostalCode, &TPerson::CentreNumber,
    &TPerson::PlantNumber,    &TPerson::CompanyNumber, &TPerson::Age,        &TPerson::Height,
    &TPerson::Weight,
};
constexpr std::string TPerson::*TextFields[] = {
    &TPerson::BirthNumber, &TPerson::FirstName,    &TPerson::Surname,      &TPerson::BirthDate,
    &TPerson::Street,      &TPerson::Municipality, &TPerson::Title,        &TPerson::MobileNumber,
    &TPerson::PhoneNumber, &TPerson::FaxNumber,    &TPerson::EmailAddress, &TPerson::WebAddress,
};
// The texts fields of person, appended to text one after the other, each one's end in text into ends.
template <std::size_t N>
void PackTexts(std::string& text, const TPerson& person, std::string TPerson::*const (&fields)[N], uint32_t (&ends)[N])
{
    std::size_t end = text.size();
    for (std::size_t i = 0; i < N; ++i) {
        end += (person.*fields[i]).size();
        if (end > UINT32_MAX)
            throw std::length_error("a batch of persons holds more than 4 GB of text");
        ends[i] = static_cast<uint32_t>(end);
    }
    // The texts' room in one step, then each copied in: a person is packed on every thread of a run.
    std::size_t begin = text.size();
    text.resize(end);
    for (const auto field : fields) {
        const std::string& value = person.*field;
        std::memcpy(text.data() + begin, value.data(), value.size());
        begin += value.size();
    }
}
} // namespace

void PersonBatch::Clear()
{
    m_records.clear();
    m_text.clear();
}

void PersonBatch::Add(const TPerson& person)
{
    static_assert(std::size(NumberFields) == NumberCount && std::size(TextFields) == TextCount);
    Record record;
    for (std::size_t i = 0; i < NumberCount; ++i)
        record.Numbers[i] = person.*NumberFields[i];
    PackTexts(m_text, person, TextFields, record.TextEnds);
    record.Sex = person.Sex;
    m_records.push_back(record);
}

void PersonBatch::Unpack(std::size_t i, TPerson& person) const
{
    const Record& record = m_records[i];
    for (std::size_t n = 0; n < NumberCount; ++n)
        person.*NumberFields[n] = record.Numbers[n];
    std::size_t begin = i == 0 ? 0 : m_records[i - 1].TextEnds[TextCount - 1];
    for (std::size_t t = 0; t < TextCount; ++t) {
        (person.*TextFields[t]).assign(m_text, begin, record.TextEnds[t] - begin);
        begin = record.TextEnds[t];
    }
    person.Sex = record.Sex;
}
