/*
 * Checks three text helpers of the error box against tables of cases: the message with its full
 * stop, the program's title, and the decoding of exception bytes. Each test walks its table, and
 * SCOPED_TRACE names the failing row. The helpers work in UTF-16, so a local encoder turns their
 * results into bytes that a failure can print.
 */
#include "form/ErrorBox.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Each UTF-16 unit is encoded on its own: "Š" (U+0160) gives C5 A0. A surrogate pair would come
// out as two three-byte sequences, not valid UTF-8, so keep such characters out of texts passed
// here.
std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct TextCase
{
    std::u16string_view given;
    std::u16string_view expected;
};

// The last character's code decides: "," (2C) and "-" (2D) lie below "." (2E), "5" (35) above it.
// A closing "." is not above itself, so it is not doubled.
constexpr TextCase ErrorBoxTextCases[] = {
    {u"File not found", u"File not found."},
    {u"", u""},
    {u"Done.", u"Done."},
    {u"I/O error (5)", u"I/O error (5)"}, // ")" comes before "."
    {u"a,", u"a,"},
    {u"a-", u"a-"},
    {u"/tmp/", u"/tmp/."}, // "/" comes after "."
    {u"I/O error 5", u"I/O error 5."},
    {u"Chyba Š", u"Chyba Š."},
};

TEST(ErrorBoxText, AppendsAFullStopAfterACharacterAboveIt)
{
    for (const auto& c : ErrorBoxTextCases) {
        SCOPED_TRACE(testing::Message() << "message '" << Utf8(c.given) << "'");
        EXPECT_EQ(Utf8(ErrorBoxText(c.given)), Utf8(c.expected));
    }
}

constexpr TextCase ApplicationTitleCases[] = {
    {u"/usr/bin/generace-dat", u"Generace-dat"},
    {u"/opt/PROJECT1.EXE", u"Project1"},
    {u"generace.dat.exe", u"Generace"},
    {u"/x/ŠKODA", u"Škoda"},
    {u"/x/.hidden", u""},
    {u"C:\\Program Files\\generace-dat\\GENERACE-DAT.EXE", u"Generace-dat"},
    {u"C:/Users/eva/generace-dat.exe", u"Generace-dat"},
    {u"/x/ŁÓDŹ", u"Łódź"},       // Ł and Ź are the odd ones of their pairs
    {u"/x/ďábel.exe", u"Ďábel"}, // the first letter upper case
    {u"/x/ΩMEGA", u"Ωmega"},     // beyond the Latin letters nothing changes case
};

TEST(ApplicationTitle, IsTheProgramFileNameUpToItsFirstDotInTitleCase)
{
    for (const auto& c : ApplicationTitleCases) {
        SCOPED_TRACE(testing::Message() << "program file '" << Utf8(c.given) << "'");
        EXPECT_EQ(Utf8(ApplicationTitle(c.given)), Utf8(c.expected));
    }
}

struct MessageCase
{
    std::string_view what;
    std::u16string_view expected;
};
// The "e" in the third case is written \x65 because a plain "e" would be read as one more digit of
// \x9E.
constexpr MessageCase MessageTextCases[] = {
    {"File not found", u"File not found"},
    {"/tmp/p\xC5\x99\xC3\xADjmen\xC3\xAD.csv", u"/tmp/příjmení.csv"},
    {"P\xF8\xEDjmen\xED \x9E\x65ny", u"Příjmení ženy"},
    // Bytes that pass for UTF-8 only in a longer form than UTF-8 allows are code page 1250: "Ŕ" and "Ż".
    {"\xC0\xAF", u"ŔŻ"},
    {"\xF0\x9F\x98\x80", u"\U0001F600"},
};

TEST(MessageText, ReadsUtf8WhereItIsValidAndCodePage1250Otherwise)
{
    for (const auto& c : MessageTextCases) {
        SCOPED_TRACE(testing::Message() << "what '" << c.what << "'");
        // Compared as UTF-16, since the last case holds a surrogate pair.
        EXPECT_TRUE(MessageText(c.what) == c.expected);
    }
}

} // namespace
