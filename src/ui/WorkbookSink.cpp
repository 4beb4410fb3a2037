/*
 * Passes a run's rows through to an xlsx writer, which gets the same object back as its hand-off.
 * ShowSheet ends the run: the finished file comes back through TakeWorkbook, is renamed to its
 * final name and goes to the opener. One flag, set between those two steps, decides whether the
 * destructor deletes the run folder.
 */
#include "ui/WorkbookSink.h"

#include "output/XlsxRowSink.h"
#include "ui/RunFolders.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace {

constexpr const char* WorkbookName = "persons.xlsx";

// The workbook of one run: written by the xlsx writer into a private run folder, then left there as the user's
// unsaved copy and opened. A run that fails leaves no folder behind.
class WindowWorkbook final : public RowSink, private WorkbookHandOff
{
public:
    explicit WindowWorkbook(WorkbookOpener& opener)
        : m_opener(opener), m_folder(MakeRunFolder(TemporaryFolder())), m_sink(*this)
    {
    }
    ~WindowWorkbook() override
    {
        if (!m_delivered) {
            std::error_code ignored;
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    // A copy would share the folder, and whichever ended first undelivered would delete it.
    WindowWorkbook(const WindowWorkbook&) = delete;
    WindowWorkbook& operator=(const WindowWorkbook&) = delete;

    void OpenSheet() override { m_sink.OpenSheet(); }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override { m_sink.PutCell(row, column, value); }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        m_sink.SetCellFormat(row, column, format);
    }
    void ShowSheet() override { m_sink.ShowSheet(); }

private:
    std::filesystem::path Destination() const override { return m_folder / WorkbookName; }

    void TakeWorkbook(const std::filesystem::path& file) override
    {
        const std::filesystem::path workbook = Destination();
        std::error_code error;
        std::filesystem::rename(file, workbook, error);
        if (error)
            throw OutputError(error.message(), workbook);
        // Set before Open, so that a workbook no application opens still survives the throw below.
        m_delivered = true;
        if (!m_opener.Open(workbook))
            throw std::runtime_error(UnopenedWorkbookText(workbook));
    }

    WorkbookOpener& m_opener;
    // Declared before m_sink, so the folder exists when the writer is constructed.
    std::filesystem::path m_folder;
    XlsxRowSink m_sink;
    bool m_delivered = false;
};

} // namespace

std::unique_ptr<RowSink> MakeWorkbookSink(WorkbookOpener& opener)
{
    return std::make_unique<WindowWorkbook>(opener);
}
