#pragma once
// The reference for the xlsx writer's bytes: the same cells given to libxlsxwriter as the program gave them before
// it wrote its own workbooks (constant memory, so strings inline; one format per format text; a text of plain digits
// with a format as a number; control characters as _xHHHH_ escapes). Excel reads what libxlsxwriter writes.

#include "output/RowBuffer.h"
#include "output/RowSink.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes the workbook straight to file, made at the fixed time created. Failures throw std::runtime_error with
// libxlsxwriter's text.
class LibxlsxwriterSink final : public RowSink
{
public:
    LibxlsxwriterSink(std::filesystem::path file, std::time_t created);
    ~LibxlsxwriterSink() override;
    LibxlsxwriterSink(const LibxlsxwriterSink&) = delete;
    LibxlsxwriterSink& operator=(const LibxlsxwriterSink&) = delete;

    void OpenSheet() override;
    void PutCell(int32_t row, int32_t column, const CellValue& value) override;
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override;
    void ShowSheet() override;

private:
    void Reach(int32_t row);
    void WriteRow();

    std::filesystem::path m_file;
    std::time_t m_created;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    RowBuffer m_row{1048576, 16384};
    std::vector<std::pair<std::string, lxw_format*>> m_formats;
    std::string m_utf8;
    std::string m_escaped;
};
