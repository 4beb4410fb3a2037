/*
 * Checks that a cell's text survives both output formats unchanged, control bytes included. One
 * test compares the escaping for workbooks with expected strings. The other sends the same rows
 * through the workbook sink and the CSV sink, reads the workbook back with an outside Python
 * reader and the CSV with the small parser here, and compares both with the UTF-8 form of the
 * original bytes.
 */
#include "output/CellText.h"
#include "output/CsvRowSink.h"
#include "output/XlsxRowSink.h"
#include "support/TempFolder.h"
#include "work/Encoding.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {
using namespace std::literals;

// RFC 4180 records: fields split at commas, quoted fields with doubled quotes, records ended by CR LF.
std::vector<std::vector<std::string>> ParseCsv(std::string_view csv)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < csv.size() && csv[i + 1] == '"')
                field += csv[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            // A moved-from string has no promised content, so it is cleared before the next field.
            field.clear();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text after the last CR LF is not returned, so an unfinished record shows up as a missing
    // one.
    return records;
}

std::string Coordinate(int32_t row, int32_t column)
{
    // Holds for columns 1 to 26, a single letter: row 257, column 3 gives C257.
    return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
}

std::string FromHex(std::string_view hex)
{
    std::string bytes;
    // Two digits make one byte, so 4a6f gives Jo. The hex form lets tabs and line feeds pass
    // through a listing that uses both as separators.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// Coordinate → UTF-8 text of every cell, as openpyxl reads them with the escapes decoded.
std::map<std::string, std::string> ReadXlsxTexts(const std::filesystem::path& workbook)
{
    const auto result = RunCommand(std::string(GD_PYTHON) + " " + GD_DUMP_CELL_TEXTS + " '" + workbook.string() + "'");
    // The test goes on after a failure here; cells that were not read are then reported as "(no
    // cell)".
    EXPECT_EQ(result.Status, 0) << "the reader could not open " << workbook;
    std::map<std::string, std::string> texts;
    std::istringstream in(result.Out);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        texts[line.substr(0, tab)] = FromHex(std::string_view(line).substr(tab + 1));
    }
    return texts;
}
} // namespace

TEST(EscapeXlsxText, EscapesWhatACellCannotHoldAndNothingElse)
{
    // A text that already looks like an escape has its first underscore escaped: _x0041_ becomes
    // _x005F_x0041_, which a reader decodes back to _x0041_ and not to A. The sv suffix keeps a
    // text with a NUL at its full length.
    struct Case
    {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"Nov\xE1kov\xE1", "Nov\xE1kov\xE1"},
        {"Ju\0r\xE1\xE8kov\xE1"sv, "Ju_x0000_r\xE1\xE8kov\xE1"},
        {"a\x01\x1F\x1A\x0D", "a_x0001__x001F__x001A__x000D_"},
        {"tab\there\nand line", "tab\there\nand line"},
        {"\x7F\x81\x83\x88\x90\x98", "\x7F\x81\x83\x88\x90\x98"},
        {"_x0041_", "_x005F_x0041_"},
        {"a_x00e1_b", "a_x005F_x00e1_b"},
        {"__x0041__", "__x005F_x0041__"},
        {"_x005F_", "_x005F_x005F_"},
        // Not escapes: an upper-case X, three hex digits, a non-hex digit, no closing underscore.
        {"_X0041_", "_X0041_"},
        {"_x041_", "_x041_"},
        {"_x004G_", "_x004G_"},
        {"_x0041", "_x0041"},
        {"jan_novak@example.com", "jan_novak@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << cp1250::ToUtf8(c.text) << "'");
        std::string scratch;
        EXPECT_EQ(EscapeXlsxText(c.text, scratch), c.expected);
    }
}

TEST(EscapeXlsxText, BothFormatsHoldTheSameTextForEveryByte)
{
    // Row b + 1 holds byte b alone, between letters, and twice with a space between (leading and trailing blanks,
    // tabs and line feeds must survive the XML too); further rows hold what a list file with a NUL gives.
    std::vector<std::vector<std::string>> rows;
    // An int counts here, since an unsigned char would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        rows.push_back({byte, "a" + byte + "b", byte + " " + byte});
    }
    rows.push_back({"Ju\0r\xE1\xE8kov\xE1"s, "jana.ju\0rackova@example.com"s, "_x0041_ and \0_x0000_"s});

    TempFolder folder;
    MoveToPath handOff(folder / "cells.xlsx");
    XlsxRowSink xlsx(handOff);
    std::ostringstream csvText;
    CsvRowSink csv(csvText);
    // Both sinks get the same calls through their common base, so a difference can come only from
    // the formats.
    for (RowSink* sink : std::initializer_list<RowSink*>{&xlsx, &csv}) {
        sink->OpenSheet();
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                sink->PutCell(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1), std::string_view(rows[r][c]));
        // The outputs are read after this call, which finishes them.
        sink->ShowSheet();
    }

    const auto records = ParseCsv(csvText.str());
    const auto cells = ReadXlsxTexts(folder / "cells.xlsx");
    // The sizes are asserted because the loops index the records by the rows' own positions.
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(records[r].size(), rows[r].size());
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto coordinate = Coordinate(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1));
            SCOPED_TRACE(testing::Message() << coordinate);
            const auto expected = cp1250::ToUtf8(rows[r][c]);
            EXPECT_EQ(records[r][c], expected);
            const auto cell = cells.find(coordinate);
            // A cell absent from the workbook gives a text that no row holds, so it fails even
            // where the expected text is short.
            EXPECT_EQ(cell == cells.end() ? "(no cell)" : cell->second, expected);
        }
    }
}
