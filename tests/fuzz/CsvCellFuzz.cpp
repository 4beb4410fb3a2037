// The CSV writer on fuzzed cells: whatever the cells hold, the output reads back as the same cells.
#include "FuzzCheck.h"
#include "output/CsvRowSink.h"
#include "output/OutputColumns.h"
#include "work/Encoding.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int32_t, int32_t>; // row, column

// RFC 4180 records: CR LF ends a record, a quoted field doubles its quotes and may hold anything.
std::vector<std::vector<std::string>> ReadCsv(std::string_view csv)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    while (i < csv.size()) {
        if (csv[i] == '"') {
            ++i;
            for (;;) {
                FuzzCheck(i < csv.size(), "CSV: a quoted field is not closed");
                if (csv[i] == '"') {
                    if (i + 1 < csv.size() && csv[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += csv[i++];
            }
        } else {
            while (i < csv.size() && csv[i] != ',' && csv[i] != '\r' && csv[i] != '\n' && csv[i] != '"')
                field += csv[i++];
        }
        FuzzCheck(i < csv.size(), "CSV: the last record has no line end");
        record.push_back(std::move(field));
        field.clear();
        if (csv[i] == ',') {
            ++i;
            continue;
        }
        FuzzCheck(csv.substr(i, 2) == "\r\n", "CSV: a field is followed by neither a comma nor CR LF");
        i += 2;
        records.push_back(std::move(record));
        record.clear();
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::ostringstream out;
    CsvRowSink sink(out);
    sink.OpenSheet();

    std::map<Cell, std::string> expected; // UTF-8, as the cell should read back
    std::set<Cell> formatted;             // shown under a number format: not compared
    std::map<int32_t, int32_t> lastColumn;
    int32_t row = 1;
    int32_t column = 0; // the last column written or formatted in the row
    for (int op = 0; op < 200 && input.remaining_bytes() > 0; ++op) {
        const uint8_t kind = input.ConsumeIntegralInRange<uint8_t>(0, 7);
        if (kind == 0) {
            row += input.ConsumeIntegralInRange<int32_t>(1, 3);
            column = 0;
            continue;
        }
        // A step of 0 writes the last cell again; columns are skipped now and then.
        const int32_t step = input.ConsumeIntegralInRange<int32_t>(column == 0 ? 1 : 0, 2);
        const int32_t at = column + step;
        if (kind == 7) {
            constexpr std::string_view Formats[] = {BirthNumberFormat, PostalCodeFormat, "0", "00000"};
            const std::string_view format = Formats[input.ConsumeIntegralInRange<std::size_t>(0, 3)];
            sink.SetCellFormat(row, at, format);
            formatted.insert({row, at});
            if (step == 0)
                continue;
            // A format for a later cell: the cells before it are not written by it.
            column = at - 1;
            lastColumn[row] = std::max(lastColumn[row], 0);
            continue;
        }
        if (kind == 6) {
            const int32_t number = input.ConsumeIntegral<int32_t>();
            sink.PutCell(row, at, number);
            expected[{row, at}] = std::to_string(number);
        } else {
            const std::string text = input.ConsumeRandomLengthString(80);
            sink.PutCell(row, at, std::string_view(text));
            expected[{row, at}] = cp1250::ToUtf8(text);
        }
        column = at;
        lastColumn[row] = std::max(lastColumn[row], at);
    }
    sink.ShowSheet();

    const auto records = ReadCsv(out.str());
    const int32_t lastRow = lastColumn.empty() ? 0 : lastColumn.rbegin()->first;
    FuzzCheck(records.size() == static_cast<std::size_t>(lastRow), "CSV: not one record per row");
    for (const auto& [cell, text] : expected) {
        if (formatted.count(cell))
            continue;
        const auto& record = records[static_cast<std::size_t>(cell.first) - 1];
        FuzzCheck(record.size() == static_cast<std::size_t>(std::max(lastColumn[cell.first], 1)),
                  "CSV: a record has the wrong number of fields");
        FuzzCheck(record[static_cast<std::size_t>(cell.second) - 1] == text, "CSV: a cell does not read back");
    }
    return 0;
}
