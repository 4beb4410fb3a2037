#include "output/XlsxRowSink.h"

#include "output/CellText.h"
#include "work/Encoding.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <system_error>

void MoveToPath::TakeWorkbook(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::rename(file, m_target, error);
    if (error)
        throw OutputError(error.message(), m_target);
}

XlsxRowSink::XlsxRowSink(WorkbookHandOff& handOff) : m_handOff(handOff) {}

XlsxRowSink::~XlsxRowSink()
{
    // An unfinished workbook is dropped without writing it; the staged file goes with m_file.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void XlsxRowSink::OpenSheet()
{
    if (m_workbook)
        throw OutputError("The sheet is already open", m_target);
    m_target = m_handOff.Destination();
    m_file.emplace(m_target);
    // libxlsxwriter opens the file by its name when it closes the workbook; the staged file only reserves the name.
    m_file->Close();

    // The sheet's cells wait in temporary files until the workbook is packed: keep them on the destination's disk,
    // which the user chose for its space, rather than in a /tmp that may live in memory.
    m_tmpdir = m_file->TempPath().parent_path().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tmpdir.data();
    const auto name = m_file->TempPath().string();
    m_workbook = workbook_new_opt(name.c_str(), &options);
    if (!m_workbook)
        throw OutputError("Out of memory", m_target);
    m_sheet = workbook_add_worksheet(m_workbook, "List1");
    // With constant memory the sheet's cells go to a temporary file, so a missing sheet means no temporary file.
    if (!m_sheet)
        throw OutputError("Cannot create a temporary file", m_target);
}

void XlsxRowSink::Reach(int32_t row, int32_t column)
{
    if (!m_sheet)
        throw OutputError("The sheet is not open", m_target);
    if (row > MaxRows)
        throw OutputError("An xlsx sheet holds at most 1048576 rows", m_target);
    if (const char* refusal = m_row.Refuse(row, column))
        throw OutputError(refusal, m_target);
    if (m_row.Leaves(row)) {
        if (m_row.Row() != 0)
            WriteRow();
        m_row.StartRow(row);
    }
}

void XlsxRowSink::PutCell(int32_t row, int32_t column, const CellValue& value)
{
    Reach(row, column);
    m_row.Put(column, value);
}

void XlsxRowSink::SetCellFormat(int32_t row, int32_t column, std::string_view format)
{
    Reach(row, column);
    int index = 0;
    for (; index < static_cast<int>(m_formats.size()); ++index)
        if (m_formats[static_cast<std::size_t>(index)].first == format)
            break;
    if (index == static_cast<int>(m_formats.size())) {
        lxw_format* added = workbook_add_format(m_workbook);
        if (!added)
            throw OutputError("Out of memory", m_target);
        format_set_num_format(added, cp1250::ToUtf8(format).c_str());
        m_formats.emplace_back(std::string(format), added);
    }
    m_row.SetFormat(column, index);
}

void XlsxRowSink::WriteRow()
{
    const auto row = static_cast<lxw_row_t>(m_row.Row() - 1);
    for (int32_t column = 1; column <= m_row.Width(); ++column) {
        const auto& cell = m_row.At(column);
        if (!cell.Present)
            continue;
        const auto col = static_cast<lxw_col_t>(column - 1);
        lxw_format* format = cell.Format >= 0 ? m_formats[static_cast<std::size_t>(cell.Format)].second : nullptr;
        lxw_error err = LXW_NO_ERROR;
        if (!cell.IsText) {
            err = worksheet_write_number(m_sheet, row, col, cell.Number, format);
        } else if (auto number = format ? ReadPlainNumber(m_row.Text(cell)) : std::nullopt) {
            err = worksheet_write_number(m_sheet, row, col, static_cast<double>(*number), format);
        } else {
            m_utf8 = cp1250::ToUtf8(EscapeXlsxText(m_row.Text(cell), m_escaped));
            err = worksheet_write_string(m_sheet, row, col, m_utf8.c_str(), format);
        }
        if (err != LXW_NO_ERROR)
            throw OutputError(lxw_strerror(err), m_target);
    }
}

void XlsxRowSink::ShowSheet()
{
    if (!m_sheet)
        throw OutputError("The sheet is not open", m_target);
    if (m_row.Row() != 0)
        WriteRow();
    // libxlsxwriter does not check its writes of the rows to the temporary file; a full disk would give a
    // workbook with rows missing that it reports as good.
    if (m_sheet->optimize_tmpfile &&
        (std::fflush(m_sheet->optimize_tmpfile) != 0 || std::ferror(m_sheet->optimize_tmpfile)))
        throw OutputError("Cannot write the temporary data of the workbook", m_target);
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    // workbook_close frees the workbook whatever it returns.
    if (lxw_error err = workbook_close(workbook); err != LXW_NO_ERROR)
        throw OutputError(lxw_strerror(err), m_target);
    m_handOff.TakeWorkbook(m_file->TempPath());
    m_file->Release();
}
