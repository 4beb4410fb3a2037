#include "generator/PersonBatch.h"

#include <cstring>
#include <stdexcept>

namespace {
// Where some texts stand among TextFields.
constexpr std::size_t BirthNumberText = 0;
constexpr std::size_t EmailAddressText = 10;
constexpr std::size_t WebAddressText = 11;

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
} // namespace

static_assert(TextFields[BirthNumberText] == &TPerson::BirthNumber && TextFields[EmailAddressText] == &TPerson::EmailAddress &&
              TextFields[WebAddressText] == &TPerson::WebAddress);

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
    // The texts' room in one step, then each copied in: a person is packed on every valid run's threads.
    std::size_t end = m_text.size();
    for (std::size_t i = 0; i < TextCount; ++i) {
        end += (person.*TextFields[i]).size();
        if (end > UINT32_MAX)
            throw std::length_error("a batch of persons holds more than 4 GB of text");
        record.TextEnds[i] = static_cast<uint32_t>(end);
    }
    std::size_t begin = m_text.size();
    m_text.resize(end);
    for (std::size_t i = 0; i < TextCount; ++i) {
        const std::string& text = person.*TextFields[i];
        std::memcpy(m_text.data() + begin, text.data(), text.size());
        begin += text.size();
    }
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

std::string_view PersonBatch::TextOf(std::size_t i, std::size_t text) const
{
    const Record& record = m_records[i];
    const std::size_t begin = text > 0 ? record.TextEnds[text - 1]
                              : i == 0 ? 0
                                       : m_records[i - 1].TextEnds[TextCount - 1];
    return std::string_view(m_text).substr(begin, record.TextEnds[text] - begin);
}

std::string_view PersonBatch::BirthNumberOf(std::size_t i) const
{
    return TextOf(i, BirthNumberText);
}

std::string_view PersonBatch::EmailAddressOf(std::size_t i) const
{
    return TextOf(i, EmailAddressText);
}

std::string_view PersonBatch::WebAddressOf(std::size_t i) const
{
    return TextOf(i, WebAddressText);
}

namespace {
constexpr std::string TPerson::*RegistryTexts[] = {
    &TPerson::BirthNumber, &TPerson::BirthDate, &TPerson::Title, &TPerson::EmailAddress, &TPerson::WebAddress,
};
} // namespace

static_assert(RegistryTexts[RegistryBatch::BirthNumberText] == &TPerson::BirthNumber &&
              RegistryTexts[RegistryBatch::EmailAddressText] == &TPerson::EmailAddress &&
              RegistryTexts[RegistryBatch::WebAddressText] == &TPerson::WebAddress);

void RegistryBatch::Clear()
{
    m_records.clear();
    m_text.clear();
}

void RegistryBatch::Add(const TPerson& person, const pcg32& start)
{
    static_assert(std::size(RegistryTexts) == TextCount);
    Record record{start, {}, person.Age, person.Sex};
    std::size_t end = m_text.size();
    for (std::size_t i = 0; i < TextCount; ++i) {
        end += (person.*RegistryTexts[i]).size();
        if (end > UINT32_MAX)
            throw std::length_error("a batch of persons holds more than 4 GB of text");
        record.TextEnds[i] = static_cast<uint32_t>(end);
    }
    std::size_t begin = m_text.size();
    m_text.resize(end);
    for (std::size_t i = 0; i < TextCount; ++i) {
        const std::string& text = person.*RegistryTexts[i];
        std::memcpy(m_text.data() + begin, text.data(), text.size());
        begin += text.size();
    }
    m_records.push_back(record);
}

std::string_view RegistryBatch::TextOf(std::size_t i, std::size_t text) const
{
    const Record& record = m_records[i];
    const std::size_t begin = text > 0 ? record.TextEnds[text - 1]
                              : i == 0 ? 0
                                       : m_records[i - 1].TextEnds[TextCount - 1];
    return std::string_view(m_text).substr(begin, record.TextEnds[text] - begin);
}

void RegistryBatch::UnpackForRegistry(std::size_t i, TPerson& person) const
{
    const Record& record = m_records[i];
    person.Age = record.Age;
    person.Sex = record.Sex;
    for (std::size_t text = 0; text < TextCount; ++text) {
        const std::string_view value = TextOf(i, text);
        (person.*RegistryTexts[text]).assign(value.data(), value.size());
    }
}
