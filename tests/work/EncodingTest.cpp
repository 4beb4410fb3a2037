/*
 * Converts texts between Windows-1250 bytes and UTF-8 in both directions, at run time and for
 * literals at compile time, and expects an EncodingError for UTF-8 that is malformed or has no
 * equivalent in the code page.
 */
#include "work/Encoding.h"

#include <gtest/gtest.h>

TEST(Encoding, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(cp1250::FromUtf8(cp1250::ToUtf8(all)), all);
}

struct EncodingCase
{
    std::string_view cp1250;
    std::string_view utf8;
};
// A hex escape takes in all hex digits after it, so a following letter from a to f is escaped too,
// as in \x9D\x61.
constexpr EncodingCase EncodingCases[] = {
    {"\x8A\x9D\x61stn\xFD", "Šťastný"},
    {"\xBC\x75\x62o\x9A", "Ľuboš"},
    {"P\xF8\xEDjmen\xED \x9E\x65ny", "Příjmení ženy"},
    {"M\xFCller", "Müller"},
    {"\x80", "€"},
};

TEST(Encoding, ConvertsCzechLettersBothWays)
{
    for (const auto& c : EncodingCases) {
        SCOPED_TRACE(testing::Message() << "text '" << c.utf8 << "'");
        EXPECT_EQ(cp1250::ToUtf8(c.cp1250), c.utf8);
        EXPECT_EQ(cp1250::FromUtf8(c.utf8), c.cp1250);
    }
}

TEST(Encoding, LiteralIsConvertedAtCompileTime)
{
    constexpr auto text = cp1250::Literal<"Počet PSČ:">();
    static_assert(text.View().size() == 10);
    EXPECT_EQ(text.View(), "Po\xE8\x65t PS\xC8:");
}

TEST(Encoding, RefusesWhatTheCodePageLacks)
{
    EXPECT_THROW(cp1250::FromUtf8("日本"), cp1250::EncodingError);
    EXPECT_THROW(cp1250::FromUtf8("\xC3"), cp1250::EncodingError);
    EXPECT_THROW(cp1250::FromUtf8("\xFF"), cp1250::EncodingError);
}
