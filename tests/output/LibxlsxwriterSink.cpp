/*
 * Buffers one row of cells at a time and hands it to libxlsxwriter when a cell of another row
 * arrives or the sheet is shown. OpenSheet has to come first, since it makes the workbook and
 * worksheet the later calls use. ShowSheet comes last: it writes the row still buffered and closes
 * the workbook. Formats are kept by their text, and buffered cells refer to them by index.
 */
#include "LibxlsxwriterSink.h"

#include "output/CellText.h"
#include "work/Encoding.h"

#include <xlsxwriter.h>

#include <stdexcept>

namespace {
void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(error));
}
} // namespace

LibxlsxwriterSink::LibxlsxwriterSink(std::filesystem::path file, std::time_t created)
    : m_file(std::move(file)), m_created(created)
{
}

LibxlsxwriterSink::~LibxlsxwriterSink()
{
    // Still set only if ShowSheet has not taken the workbook over.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void LibxlsxwriterSink::OpenSheet()
{
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is written to, so rows must reach the library
    // in ascending order.
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(m_file.c_str(), &options);
    if (!m_workbook)
        throw std::runtime_error("no workbook");
    lxw_doc_properties properties{};
    properties.created = m_created;
    Check(workbook_set_properties(m_workbook, &properties));
    m_sheet = workbook_add_worksheet(m_workbook, "List1");
    if (!m_sheet)
        throw std::runtime_error("no sheet");
}

void LibxlsxwriterSink::Reach(int32_t row)
{
    if (m_row.Leaves(row)) {
        // Row 0 means that no row has been started yet.
        if (m_row.Row() != 0)
            WriteRow();
        m_row.StartRow(row);
    }
}

void LibxlsxwriterSink::PutCell(int32_t row, int32_t column, const CellValue& value)
{
    Reach(row);
    m_row.Put(column, value);
}

void LibxlsxwriterSink::SetCellFormat(int32_t row, int32_t column, std::string_view format)
{
    Reach(row);
    std::size_t index = 0;
    // Equal format texts share one lxw_format; if none matches, index ends at the place where the
    // new one is appended.
    while (index < m_formats.size() && m_formats[index].first != format)
        ++index;
    if (index == m_formats.size()) {
        lxw_format* added = workbook_add_format(m_workbook);
        format_set_num_format(added, cp1250::ToUtf8(format).c_str());
        m_formats.emplace_back(std::string(format), added);
    }
    m_row.SetFormat(column, static_cast<int>(index));
}

void LibxlsxwriterSink::WriteRow()
{
    // Rows and columns count from 1 here and from 0 in the library: row 2, column 1 becomes (1,
    // 0), cell A2.
    const auto row = static_cast<lxw_row_t>(m_row.Row() - 1);
    for (int32_t column = 1; column <= m_row.Width(); ++column) {
        const auto& cell = m_row.At(column);
        if (!cell.Present)
            continue;
        const auto col = static_cast<lxw_col_t>(column - 1);
        lxw_format* format = cell.Format >= 0 ? m_formats[static_cast<std::size_t>(cell.Format)].second : nullptr;
        if (!cell.IsText) {
            Check(worksheet_write_number(m_sheet, row, col, cell.Number, format));
        } else if (auto number = format ? ReadPlainNumber(m_row.Text(cell)) : std::nullopt) {
            Check(worksheet_write_number(m_sheet, row, col, static_cast<double>(*number), format));
        } else {
            m_utf8 = cp1250::ToUtf8(EscapeXlsxText(m_row.Text(cell), m_escaped));
            Check(worksheet_write_string(m_sheet, row, col, m_utf8.c_str(), format));
        }
    }
}

void LibxlsxwriterSink::ShowSheet()
{
    if (m_row.Row() != 0)
        WriteRow();
    lxw_workbook* workbook = m_workbook;
    // Cleared before the close, which frees the workbook even on an error; otherwise the
    // destructor would free it again when Check throws.
    m_workbook = nullptr;
    Check(workbook_close(workbook));
}
