#pragma once
// A RowSink that writes an xlsx workbook: one sheet "List1" holding the cells that the spreadsheet itself would hold
// after the same calls, every part of the package byte for byte what libxlsxwriter writes for those cells.

#include "output/OutputFile.h"
#include "output/RowBuffer.h"
#include "output/RowSink.h"
#include "output/XlsxParts.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Receives the finished workbook. The command line moves it onto the requested path; the window opens it.
class WorkbookHandOff
{
public:
    virtual ~WorkbookHandOff() = default;
    // Where the workbook is meant to end up: it is built in a private folder beside this path first (in the
    // temporary folder when the path is a device, a FIFO or another special file), and every failure names it.
    virtual std::filesystem::path Destination() const = 0;
    // The finished and checked workbook lies at file, in that private folder, which goes when the writer goes; the
    // receiver moves the file out or copies it. Throws OutputError.
    virtual void TakeWorkbook(const std::filesystem::path& file) = 0;
};

// Puts the workbook at its destination as PlaceFile does: renamed onto a regular file (which keeps its permission
// bits; a symbolic link stays and the file it names is replaced), copied into a special one.
class MoveToPath final : public WorkbookHandOff
{
public:
    explicit MoveToPath(std::filesystem::path target) : m_target(std::move(target)) {}
    std::filesystem::path Destination() const override { return m_target; }
    void TakeWorkbook(const std::filesystem::path& file) override;

private:
    std::filesystem::path m_target;
};

// Integers become numbers and texts strings (code page 1250 turned into UTF-8, control characters as the format's
// _xHHHH_ escapes, so that a cell holds the same text as its CSV field), except that a text of plain digits in
// a cell with a number format becomes that number, as the birth number does in a spreadsheet; an empty text is no
// cell unless it has a format. Rows are written in order and memory stays flat however many there are: each row's
// XML is written as the next one starts, and a second thread compresses it meanwhile into a file in the private
// folder; ShowSheet packs the workbook around it. Every failure throws OutputError naming the destination, with the
// system's reason where there is one; the destination is checked by OpenSheet, and a workbook that is not finished
// never reaches the hand-off.
class XlsxRowSink final : public RowSink
{
public:
    static constexpr int32_t MaxRows = 1048576;
    static constexpr int32_t MaxColumns = 16384;

    // created: the time the workbook's properties give as its making; the clock's time at ShowSheet by default.
    explicit XlsxRowSink(WorkbookHandOff& handOff, std::optional<std::time_t> created = std::nullopt);
    ~XlsxRowSink() override;
    XlsxRowSink(const XlsxRowSink&) = delete;
    XlsxRowSink& operator=(const XlsxRowSink&) = delete;

    void OpenSheet() override;
    void PutCell(int32_t row, int32_t column, const CellValue& value) override;
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override;
    // Finishes the workbook and gives it to the hand-off.
    void ShowSheet() override;

private:
    class Compressor;

    void Reach(int32_t row, int32_t column);
    // Runs step; when it fails, the sheet is closed for good, since it may be left part way through a row.
    void Closing(const std::function<void()>& step);
    void WriteRow();
    int StyleOf(int format);
    void PackWorkbook(const std::filesystem::path& book);

    WorkbookHandOff& m_handOff;
    std::optional<std::time_t> m_created;
    std::filesystem::path m_target;
    std::optional<OutputFile> m_file;
    // Declared after the file, so that its thread has stopped before the private folder goes.
    std::unique_ptr<Compressor> m_compressor;
    RowBuffer m_row{MaxRows, MaxColumns};
    std::vector<std::string> m_formats;      // by the row buffer's index of a format
    std::vector<int> m_styles;               // the cell style of each of them; 0 until a written cell has it
    std::vector<std::string> m_styleFormats; // the formats by style, from style 1 on
    SheetRange m_range;
    std::string m_escaped;
};
