/*
 * Checks which calls the header and person rows make on a sink for a given set of ticks: the
 * cells, their order and their formats. A RecordingSink keeps the calls with their row, column and
 * value, so the tests compare sequences of calls instead of a finished file. The birth number is
 * also sent through CsvRowSink, to see the text a reader gets.
 */
#include "output/OutputColumns.h"

#include "output/CsvRowSink.h"
#include "support/RecordingSink.h"
#include "support/Ticks.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// A person with most fields filled. The title stays unset, which the case of the empty title
// relies on.
TPerson SamplePerson()
{
    TPerson p;
    p.PersonalNumber = 7;
    p.BirthNumber = "8753051234";
    p.FirstName = "Jitka";
    // The bytes are CP1250, where F8 is ř and E1 is á.
    p.Surname = "Dvo\xF8\xE1kov\xE1";
    p.Sex = 'Z';
    p.BirthDate = "05.03.1987";
    p.Street = "Husova";
    p.HouseNumber = 12;
    p.PostalCode = 11000;
    p.Municipality = "Praha 1";
    p.Age = 39;
    p.Height = 170;
    p.Weight = 64;
    p.MobileNumber = "601 7 45";
    p.PhoneNumber = "201 0 5";
    p.FaxNumber = "699 998 0";
    p.EmailAddress = "dvorakova.jitka@example.com";
    p.WebAddress = "www.dvorakova-jitka.cz";
    return p;
}

// Converts the recorded CP1250 headers for comparison with the UTF-8 literals. std::get throws if
// a call carries something other than a string, so a number in the header row fails the test.
std::vector<std::string> Utf8Headers(const RecordingSink& sink)
{
    std::vector<std::string> headers;
    for (const auto& call : sink.Calls)
        headers.push_back(cp1250::ToUtf8(std::get<std::string>(call.Value)));
    return headers;
}
}  // namespace

TEST(OutputColumns, AllTickedHeaderRowReadsInCatalogueOrder)
{
    RecordingSink sink;
    WriteHeaderRow(sink, ColumnTicks().set());
    const std::vector<std::string> expected = {
        "Os.č.", "RČ",    "Jméno",  "Příjmení", "Titul",  "Pohl.",   "Dat.nar.", "Věk",
        "Výška", "Hmotnost", "Ulice", "Čís.pop.", "PSČ",  "Obec",    "Střed.",   "Závod",
        "Podnik", "Mobil", "Telefon", "Fax",     "Email", "Web",
    };
    EXPECT_EQ(Utf8Headers(sink), expected);
    // The columns run from 1 without gaps: the call at index 2 must be for column 3.
    for (std::size_t i = 0; i < sink.Calls.size(); ++i) {
        EXPECT_EQ(sink.Calls[i].Row, 1);
        EXPECT_EQ(sink.Calls[i].Column, static_cast<int32_t>(i + 1));
    }
}

TEST(OutputColumns, AllTickedPersonRowPutsEveryValueWithFormatsInTheirOrder)
{
    RecordingSink sink;
    WritePersonRow(sink, 8, SamplePerson(), ColumnTicks().set());
    // 22 columns give 22 values, and the birth number and the postal code add one format call
    // each. The check is fatal because the indexes below need all 24 entries. After the birth
    // number's format, column 6 is at index 6; after the postal code's, column 22 is at index 23.
    ASSERT_EQ(sink.Calls.size(), 24u);
    // The birth number receives its format before its text, the postal code after its number.
    EXPECT_EQ(sink.Calls[1], (SinkCall{"SetCellFormat", 8, 2, std::string("000000\" / \"0000")}));
    EXPECT_EQ(sink.Calls[2], (SinkCall{"PutCell", 8, 2, std::string("8753051234")}));
    EXPECT_EQ(sink.Calls[13], (SinkCall{"PutCell", 8, 13, 11000}));
    EXPECT_EQ(sink.Calls[14], (SinkCall{"SetCellFormat", 8, 13, std::string("000\" \"00")}));
    EXPECT_EQ(sink.Calls[0], (SinkCall{"PutCell", 8, 1, 7}));
    EXPECT_EQ(sink.Calls[6], (SinkCall{"PutCell", 8, 6, std::string("Z")}));
    EXPECT_EQ(sink.Calls[23], (SinkCall{"PutCell", 8, 22, std::string("www.dvorakova-jitka.cz")}));
}

// A nine-digit birth number (born before 1954) shows three digits after the slash, a ten-digit one four; the
// sheet's cell and the CSV field alike.
TEST(OutputColumns, BirthNumberFormatFollowsTheNumbersLength)
{
    struct Case
    {
        const char* number;
        const char* format;
        const char* shown;
    };
    // The sink gets the number as text with its leading zeros. The format sets off the last four
    // digits of ten, or the last three of nine: 465615999 is shown as 465615 / 999.
    const Case cases[] = {
        {"8753051230", "000000\" / \"0000", "875305 / 1230"},
        {"0002290101", "000000\" / \"0000", "000229 / 0101"},
        {"465615999", "000000\" / \"000", "465615 / 999"},
        {"005101000", "000000\" / \"000", "005101 / 000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        TPerson person = SamplePerson();
        person.BirthNumber = c.number;
        RecordingSink sink;
        // With only this box ticked the birth number moves to column 1, though it is second when
        // everything is ticked.
        WritePersonRow(sink, 2, person, TicksOf({"CB2"}));
        EXPECT_EQ(sink.Calls, (std::vector<SinkCall>{{"SetCellFormat", 2, 1, std::string(c.format)},
                                                     {"PutCell", 2, 1, std::string(c.number)}}));
        std::ostringstream csv;
        CsvRowSink rows(csv);
        rows.OpenSheet();
        WritePersonRow(rows, 1, person, TicksOf({"CB2"}));
        rows.ShowSheet();
        EXPECT_EQ(csv.str(), std::string(c.shown) + "\r\n");
    }
}

struct TickCase
{
    const char* name;
    std::initializer_list<std::string_view> boxes;
    std::vector<SinkCall> expected;
};

TEST(OutputColumns, TickedColumnsArePackedFromColumnOne)
{
    // The order in which the boxes are listed has no effect: web is listed before email, yet email
    // takes column 1.
    const TickCase cases[] = {
        {"nothing ticked", {}, {}},
        {"postal code and municipality",
         {"CB10", "CB9"},
         {{"PutCell", 2, 1, 11000}, {"SetCellFormat", 2, 1, std::string("000\" \"00")},
          {"PutCell", 2, 2, std::string("Praha 1")}}},
        {"empty title is still written", {"CB17"}, {{"PutCell", 2, 1, std::string()}}},
        {"web before email never", {"web", "email"},
         {{"PutCell", 2, 1, std::string("dvorakova.jitka@example.com")},
          {"PutCell", 2, 2, std::string("www.dvorakova-jitka.cz")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        WritePersonRow(sink, 2, SamplePerson(), TicksOf(c.boxes));
        EXPECT_EQ(sink.Calls, c.expected);
        RecordingSink header;
        WriteHeaderRow(header, TicksOf(c.boxes));
        // Headers carry no formats, so there is one call for each box, while the person row may
        // need more: three for the postal code and municipality.
        EXPECT_EQ(header.Calls.size(), c.boxes.size());
    }
}

TEST(OutputColumns, SinkFailureStopsTheRowAtThatCell)
{
    RecordingSink sink;
    sink.FailAt = 2;
    EXPECT_THROW(WritePersonRow(sink, 2, SamplePerson(), ColumnTicks().set()), std::runtime_error);
    // The personal number and the birth number's format are on record when the exception comes
    // out. The row must let it pass and put none of the remaining cells.
    EXPECT_EQ(sink.Calls.size(), 2u);
}
