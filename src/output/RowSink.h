#pragma once
// The receiver of a run's cells: a spreadsheet, a file, or a test's recorder.

#include <cstdint>
#include <string_view>
#include <variant>

// A cell value: a 32-bit integer or a code page 1250 text.
using CellValue = std::variant<int32_t, std::string_view>;

// Rows and columns count from 1. Every failure is raised as an exception.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Makes an empty target sheet ready; called once per run, before anything else.
    virtual void OpenSheet() = 0;
    virtual void PutCell(int32_t row, int32_t column, const CellValue& value) = 0;
    // Sets the number format of one cell to the given format text.
    virtual void SetCellFormat(int32_t row, int32_t column, std::string_view format) = 0;
    // Hands the finished sheet to the user; called once per run, after the last row.
    virtual void ShowSheet() = 0;
};
