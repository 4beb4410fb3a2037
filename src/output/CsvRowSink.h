#pragma once
// A RowSink that writes RFC 4180 CSV in UTF-8: comma-separated, CR LF after every record, each value as the
// spreadsheet shows it under its cell's number format.

#include "output/CellText.h"
#include "output/OutputFile.h"
#include "output/RowBuffer.h"
#include "output/RowSink.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CsvRowSink final : public RowSink
{
public:
    // Writes to out, standard output for the command line; name stands for it in messages.
    explicit CsvRowSink(std::ostream& out, std::filesystem::path name = "-");
    // Writes beside target under a private name from OpenSheet on; ShowSheet renames the file onto target, and a
    // run that does not get there leaves target as it was.
    explicit CsvRowSink(std::filesystem::path target);
    ~CsvRowSink() override;

    // Each throws OutputError naming the output: a cell outside the sheet or in a row already written, a format
    // other than zero-digit places with quoted texts, or a failed write.
    void OpenSheet() override;
    void PutCell(int32_t row, int32_t column, CellValue value) override;
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override;
    void ShowSheet() override;

private:
    void Reach(int32_t row, int32_t column);
    void WriteRow();
    // Space for size more bytes at m_used, draining the buffer first when it lacks them.
    char* Room(std::size_t size);
    void Append(std::string_view bytes);
    void AppendText(std::string_view text);
    void Drain();

    std::ostream* m_stream = nullptr;
    std::filesystem::path m_name;
    std::optional<StagedFile> m_file;
    RowBuffer m_row;
    std::vector<std::pair<std::string, ZeroFormat>> m_formats;
    std::string m_out; // a fixed buffer, written out in large pieces; bytes 0 … m_used are taken
    std::size_t m_used = 0;
    std::string m_shown; // a formatted number
};
