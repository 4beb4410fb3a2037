#pragma once
// A RowSink that writes RFC 4180 CSV in UTF-8: comma-separated, CR LF after every record, each value as the
// spreadsheet shows it under its cell's number format.

#include "output/CellText.h"
#include "output/OutputFile.h"
#include "output/PreparedRows.h"
#include "output/RowSink.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Cells are turned into text as they come, so rows must come in increasing order and, within a row, columns too.
// A format may come just before its cell's value or just after it, as the row writer sends them. Records stand
// alone, so other threads can make them (PreparedRows).
class CsvRowSink final : public RowSink, public PreparedRows
{
public:
    // Writes to out, standard output for the command line; name stands for it in messages.
    explicit CsvRowSink(std::ostream& out, std::filesystem::path name = "-");
    // Writes target as OutputFile does from OpenSheet on: a regular file is replaced only by ShowSheet, and a run
    // that does not get there leaves target as it was; a device, a FIFO or a terminal takes the bytes as they come.
    explicit CsvRowSink(std::filesystem::path target);
    ~CsvRowSink() override;

    // Each throws OutputError naming the output: a cell outside the sheet or out of order, a format other than
    // zero-digit places with quoted texts, or a failed write.
    void OpenSheet() override;
    void PutCell(int32_t row, int32_t column, const CellValue& value) override;
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override;
    void ShowSheet() override;

    std::unique_ptr<RowPreparer> MakePreparer(int32_t firstRow) const override;
    void PutPrepared(std::string_view bytes, int32_t lastRow) override;

private:
    friend class CsvRowPreparer;
    // Records in memory only, from firstRow on, for a preparer; named as name in messages.
    CsvRowSink(const std::filesystem::path& name, int32_t firstRow);
    void TakeRows(std::string& out, int32_t nextRow);

    // A cell that starts a row, comes again, comes out of order or has its format already.
    void PutOtherCell(int32_t row, int32_t column, const CellValue& value);
    void Reach(int32_t row, int32_t column);
    void EndRecord();
    int FormatIndex(std::string_view format);
    void Render(const CellValue& value, int format);
    // Space for size more bytes at m_used; the buffer grows within a row and drains only between rows, so that
    // the row's last field can still be rewritten when its format comes after it.
    char* Room(std::size_t size)
    {
        if (m_used + size > m_out.size())
            Grow(size);
        return m_out.data() + m_used;
    }
    void Grow(std::size_t size);
    void Append(std::string_view bytes);
    void AppendFormatted(int64_t number, int format);
    void AppendFormattedDigits(std::string_view digits, int format);
    void AppendText(std::string_view text);
    void Drain();
    // Bytes to the output as they are.
    void WriteOut(std::string_view bytes);

    std::ostream* m_stream = nullptr;
    std::filesystem::path m_name;
    std::optional<OutputFile> m_file;
    // A number format as given, parsed, and drawn once for the numbers that fit its digit places.
    struct Format
    {
        std::string Text;
        ZeroFormat Parsed;
        std::string Zero;                // the format's text for 0: every place a "0"
        std::vector<std::size_t> Places; // where the digit places lie in Zero; empty when too many to draw so
    };
    std::vector<Format> m_formats;
    std::string m_out; // bytes 0 … m_used are the output not yet written
    std::size_t m_used = 0;

    bool m_preparing = false;             // records for a preparer: kept in memory until taken
    bool m_recordOpen = false;            // m_row's record has cells and is not yet ended
    int32_t m_row = 0;                    // the row being written; 0 before the first cell
    int32_t m_column = 0;                 // the last column written in it; 0 for none
    std::size_t m_fieldStart = 0;         // where that column's text begins in m_out
    std::optional<int32_t> m_fieldNumber; // its value when it was an integer
    int m_fieldFormat = -1;
    int32_t m_pendingColumn = 0; // a format given before its cell's value
    int m_pendingFormat = -1;
};
