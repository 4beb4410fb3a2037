#include "output/XlsxRowSink.h"

#include "output/CellText.h"
#include "output/DeflateStream.h"
#include "output/ZipPackage.h"
#include "work/Encoding.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {
// The workbook's file in the private folder, and beside it the compressed rows; short, so that the folder's name is
// the only addition to the path.
constexpr const char* BookName = "o.xlsx";
constexpr const char* RowsName = "r";

// libdeflate's level: its fastest, since compressing is the slowest part of the run.
constexpr int CompressionLevel = 1;
// The rows go to the compressing thread in pieces of this size: large enough that the pieces' separate starts cost
// the compression next to nothing, small enough that a few of them in flight keep memory flat.
constexpr std::size_t PieceSize = std::size_t{1} << 20;
constexpr std::size_t PieceCount = 6;

constexpr std::size_t MaxCellText = 32767;
constexpr const char* TooLongText = "String exceeds Excel's limit of 32,767 characters.";
constexpr const char* TooLargeSheet = "The sheet is larger than an xlsx file holds (4 GB)";
// Room in the package for everything but the sheet's data.
constexpr uint64_t OtherParts = 65536;
// The XML of the longest cell: every character of the text as a 5-byte entity, and the tags around it. A piece has
// this much room beyond its size, and 8 bytes more for writes of whole words.
constexpr std::size_t MaxCellXml = 5 * MaxCellText + 128;
constexpr std::size_t PieceCapacity = PieceSize + MaxCellXml + 8;

// What each byte of a code page 1250 text becomes in the sheet's XML: its UTF-8 bytes, the markup characters as
// entities. Eight bytes an entry, so that one copy of a whole word writes any of them.
struct XmlByte
{
    char Bytes[7];
    uint8_t Length;
};

const std::array<XmlByte, 256> XmlBytes = [] {
    std::array<XmlByte, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const std::string bytes = c == '&'   ? "&amp;"
                                  : c == '<' ? "&lt;"
                                  : c == '>' ? "&gt;"
                                             : cp1250::ToUtf8(std::string_view(&c, 1));
        XmlByte& entry = table[static_cast<std::size_t>(byte)];
        std::copy(bytes.begin(), bytes.end(), entry.Bytes);
        entry.Length = static_cast<uint8_t>(bytes.size());
    }
    return table;
}();
static_assert(sizeof(XmlByte) == 8);

char* WriteXmlText(char* out, std::string_view text)
{
    for (char c : text) {
        const XmlByte& entry = XmlBytes[static_cast<unsigned char>(c)];
        std::memcpy(out, &entry, sizeof entry);
        out += entry.Length;
    }
    return out;
}

template <std::size_t N> char* Put(char* out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// libxlsxwriter keeps the blanks of a text that begins or ends with one (C's isspace).
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

[[noreturn]] void FailWrite(const std::filesystem::path& target)
{
    throw OutputError(errno != 0 ? std::strerror(errno) : "Write error", target);
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(const std::filesystem::path& file, const char* mode, const std::filesystem::path& target)
{
    errno = 0;
    File opened(std::fopen(file.string().c_str(), mode));
    if (!opened)
        FailWrite(target);
    return opened;
}
} // namespace

// The rows travel as pieces of XML from the caller's thread, which writes them, to a second thread, which compresses
// them into one DEFLATE stream and writes that to a file in the private folder. When that thread is so far behind
// that the caller would have to wait for an empty piece, the caller compresses its full one itself rather than wait:
// compressing is the larger part of the work, and so both cores share it.
class XlsxRowSink::Compressor
{
public:
    struct Rows
    {
        uint32_t Crc = 0;
        uint64_t Size = 0;
        uint64_t PackedSize = 0;
    };

    Compressor(const std::filesystem::path& file, std::filesystem::path target)
        : m_target(std::move(target)), m_file(OpenFile(file, "w+b", m_target)), m_deflate(CompressionLevel)
    {
        for (auto& piece : m_pieces) {
            piece.Text.reset(new char[PieceCapacity]);
            m_free.push_back(&piece);
        }
        m_current = m_free.back();
        m_free.pop_back();
        m_thread = StartWorkerThread([this] { Run(); });
    }

    ~Compressor()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Where the current piece goes on: MaxCellXml bytes of room and more.
    char* Space() { return m_current->Text.get() + m_current->Size; }
    // The current piece now ends at end; once full, it goes to be compressed.
    void Commit(char* end)
    {
        m_current->Size = static_cast<std::size_t>(end - m_current->Text.get());
        if (m_current->Size >= PieceSize)
            Send(false);
    }

    // Hands the current piece on, the last one with last, and takes an empty one. Throws what the second thread met.
    void Send(bool last)
    {
        bool behind = false;
        {
            std::lock_guard lock(m_mutex);
            ThrowFailure();
            behind = m_free.empty();
        }
        m_sent += m_current->Size;
        if (m_sent > ZipPackage::MaxSize)
            throw OutputError(TooLargeSheet, m_target);
        Piece* piece = m_current;
        piece->Last = last;
        if (behind) {
            if (!m_ownDeflate)
                m_ownDeflate.emplace(CompressionLevel);
            Pack(*m_ownDeflate, *piece);
        }
        m_current = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(piece);
        }
        m_wake.notify_one();
        if (last)
            return;
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_free.empty(); });
        m_current = m_free.back();
        m_free.pop_back();
    }

    // After the last piece: waits until all of it is in the file. Throws what the second thread met.
    Rows Finish()
    {
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_done; });
            ThrowFailure();
        }
        errno = 0;
        if (std::fflush(m_file.get()) != 0)
            FailWrite(m_target);
        return m_rows;
    }

    // The compressed rows, read back from their file, as the sheet's data in the package.
    void CopyInto(ZipPackage& package)
    {
        std::rewind(m_file.get());
        std::vector<char> chunk(PieceSize);
        for (uint64_t left = m_rows.PackedSize; left > 0;) {
            errno = 0;
            const auto wanted = static_cast<std::size_t>(std::min<uint64_t>(left, chunk.size()));
            const std::size_t got = std::fread(chunk.data(), 1, wanted, m_file.get());
            if (got == 0)
                FailWrite(m_target);
            package.WritePacked({chunk.data(), got});
            left -= got;
        }
    }

private:
    struct Piece
    {
        std::unique_ptr<char[]> Text;
        std::size_t Size = 0;
        bool Last = false;
        bool Packed = false;
        std::vector<char> Bytes; // the compressed text, once Packed
    };

    static void Pack(DeflateStream& deflate, Piece& piece)
    {
        piece.Bytes.clear();
        deflate.Compress({piece.Text.get(), piece.Size}, piece.Last, piece.Bytes);
        piece.Packed = true;
    }

    // Called with the mutex held.
    void ThrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // The second thread: compresses and writes the pieces in the order they come. After a failure it only hands
    // them back, so that the caller never waits for nothing.
    void Run()
    {
        for (;;) {
            Piece* piece = nullptr;
            bool failed = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                piece = m_queue.front();
                m_queue.pop_front();
                failed = m_failure != nullptr;
            }
            if (!failed) {
                try {
                    if (!piece->Packed)
                        Pack(m_deflate, *piece);
                    m_rows.Crc = libdeflate_crc32(m_rows.Crc, piece->Text.get(), piece->Size);
                    m_rows.Size += piece->Size;
                    errno = 0;
                    if (std::fwrite(piece->Bytes.data(), 1, piece->Bytes.size(), m_file.get()) != piece->Bytes.size())
                        FailWrite(m_target);
                    m_rows.PackedSize += piece->Bytes.size();
                } catch (...) {
                    std::lock_guard lock(m_mutex);
                    m_failure = std::current_exception();
                }
            }
            const bool last = piece->Last;
            piece->Size = 0;
            piece->Last = false;
            piece->Packed = false;
            {
                std::lock_guard lock(m_mutex);
                m_free.push_back(piece);
                m_done = last;
            }
            m_ready.notify_all();
            if (last)
                return;
        }
    }

    std::filesystem::path m_target;
    File m_file;
    DeflateStream m_deflate;                   // the second thread's
    std::optional<DeflateStream> m_ownDeflate; // the caller's, made when first needed
    std::array<Piece, PieceCount> m_pieces;
    Piece* m_current = nullptr;
    uint64_t m_sent = 0;
    Rows m_rows; // the second thread's until it is done

    std::mutex m_mutex;
    std::condition_variable m_wake;  // for the second thread: a piece is queued, or stop
    std::condition_variable m_ready; // for the caller: a piece is free, or the last one is written
    std::deque<Piece*> m_queue;
    std::vector<Piece*> m_free;
    std::exception_ptr m_failure;
    bool m_stop = false;
    bool m_done = false;
    std::thread m_thread;
};

void MoveToPath::TakeWorkbook(const std::filesystem::path& file)
{
    PlaceFile(file, m_target);
}

XlsxRowSink::XlsxRowSink(WorkbookHandOff& handOff, std::optional<std::time_t> created)
    : m_handOff(handOff), m_created(created)
{
}

// An unfinished workbook is dropped: the compressing thread stops, and the staged files go with m_file.
XlsxRowSink::~XlsxRowSink() = default;

void XlsxRowSink::OpenSheet()
{
    if (m_compressor)
        throw OutputError("The sheet is already open", m_target);
    m_target = m_handOff.Destination();
    m_file.emplace(m_target, false);
    // The compressed rows wait for the packing on the destination's disk, which the user chose for its space,
    // rather than in a /tmp that may live in memory.
    m_compressor = std::make_unique<Compressor>(m_file->NewFile(RowsName), m_target);
}

void XlsxRowSink::Reach(int32_t row, int32_t column)
{
    if (!m_compressor)
        throw OutputError("The sheet is not open", m_target);
    if (row > MaxRows)
        throw OutputError("An xlsx sheet holds at most 1048576 rows", m_target);
    if (const char* refusal = m_row.Refuse(row, column))
        throw OutputError(refusal, m_target);
    if (m_row.Leaves(row)) {
        if (m_row.Row() != 0)
            Closing([this] { WriteRow(); });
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
    std::size_t index = 0;
    while (index < m_formats.size() && m_formats[index] != format)
        ++index;
    if (index == m_formats.size()) {
        m_formats.emplace_back(format);
        m_styles.push_back(0);
    }
    m_row.SetFormat(column, static_cast<int>(index));
}

// Styles are numbered as the cells that are written first use them, as libxlsxwriter numbers them; a format that
// only a cell never written got has none.
int XlsxRowSink::StyleOf(int format)
{
    int& style = m_styles[static_cast<std::size_t>(format)];
    if (style == 0) {
        m_styleFormats.push_back(m_formats[static_cast<std::size_t>(format)]);
        style = static_cast<int>(m_styleFormats.size());
    }
    return style;
}

void XlsxRowSink::WriteRow()
{
    const int32_t row = m_row.Row();
    char digits[12];
    const auto digitCount = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, row).ptr - digits);
    bool started = false;
    for (int32_t column = 1; column <= m_row.Width(); ++column) {
        const auto& cell = m_row.At(column);
        if (!cell.Present)
            continue;
        // A number, a text, or (an empty text with a format) a blank cell that holds only its style.
        bool isNumber = !cell.IsText;
        int64_t number = cell.Number;
        std::string_view text;
        if (cell.IsText) {
            const std::string_view given = m_row.Text(cell);
            if (auto plain = cell.Format >= 0 ? ReadPlainNumber(given) : std::nullopt) {
                isNumber = true;
                number = *plain;
            } else {
                text = EscapeXlsxText(given, m_escaped);
                if (text.size() > MaxCellText)
                    throw OutputError(TooLongText, m_target);
                if (text.empty() && cell.Format < 0)
                    continue;
            }
        }

        char* out = m_compressor->Space();
        if (!started) {
            out = Put(out, "<row r=\"");
            out = std::copy_n(digits, digitCount, out);
            out = Put(out, "\">");
            started = true;
        }
        out = Put(out, "<c r=\"");
        out = WriteColumnName(out, column);
        out = std::copy_n(digits, digitCount, out);
        *out++ = '"';
        if (cell.Format >= 0) {
            out = Put(out, " s=\"");
            out = std::to_chars(out, out + 12, StyleOf(cell.Format)).ptr;
            *out++ = '"';
        }
        if (isNumber) {
            out = Put(out, "><v>");
            out = std::to_chars(out, out + 24, number).ptr;
            out = Put(out, "</v></c>");
        } else if (text.empty()) {
            out = Put(out, "/>");
        } else {
            out = Put(out, " t=\"inlineStr\"><is><t");
            if (IsBlank(text.front()) || IsBlank(text.back()))
                out = Put(out, " xml:space=\"preserve\"");
            *out++ = '>';
            out = WriteXmlText(out, text);
            out = Put(out, "</t></is></c>");
        }
        m_range.Add(row, column);
        m_compressor->Commit(out);
    }
    if (started)
        m_compressor->Commit(Put(m_compressor->Space(), "</row>"));
}

void XlsxRowSink::PackWorkbook(const std::filesystem::path& book)
{
    const Compressor::Rows rows = m_compressor->Finish();
    // The sheet's head names the range of its cells, known only now: it is compressed last and packed first, ended
    // on a byte boundary so that the rows' stream follows it.
    const std::string head = SheetHead(m_range);
    std::vector<char> packedHead;
    DeflateStream(CompressionLevel).Compress(head, false, packedHead);
    const ZipPackage::Packed sheet{CombineCrc32(libdeflate_crc32(0, head.data(), head.size()), rows.Crc, rows.Size),
                                   head.size() + rows.Size, packedHead.size() + rows.PackedSize};
    if (sheet.Size > ZipPackage::MaxSize || sheet.PackedSize > ZipPackage::MaxSize - OtherParts)
        throw OutputError(TooLargeSheet, m_target);

    File out = OpenFile(book, "wb", m_target);
    ZipPackage package([&](std::string_view bytes) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size())
            FailWrite(m_target);
    });
    // In libxlsxwriter's order.
    for (const XlsxPart* part : {&ContentTypes, &PackageRelations, &WorkbookRelations})
        package.AddPart(part->Name, part->Text);
    package.BeginPacked(SheetPartName, sheet);
    package.WritePacked({packedHead.data(), packedHead.size()});
    m_compressor->CopyInto(package);
    package.AddPart(Workbook.Name, Workbook.Text);
    package.AddPart(Theme.Name, Theme.Text);
    package.AddPart(StylesPartName, StylesPart(m_styleFormats));
    package.AddPart(CorePropertiesPartName, CorePropertiesPart(m_created.value_or(std::time(nullptr))));
    package.AddPart(AppProperties.Name, AppProperties.Text);
    package.Finish();
    // Some file systems report a failed write only when the file is closed.
    errno = 0;
    if (std::fclose(out.release()) != 0)
        FailWrite(m_target);
}

void XlsxRowSink::ShowSheet()
{
    if (!m_compressor)
        throw OutputError("The sheet is not open", m_target);
    Closing([this] {
        if (m_row.Row() != 0)
            WriteRow();
        const std::string_view tail = SheetTail(m_range.Empty());
        m_compressor->Commit(std::copy(tail.begin(), tail.end(), m_compressor->Space()));
        m_compressor->Send(true);
        const auto book = m_file->NewFile(BookName);
        PackWorkbook(book);
        m_compressor.reset();
        m_handOff.TakeWorkbook(book);
    });
    m_file.reset();
}

void XlsxRowSink::Closing(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        // The rows written so far cannot be taken back: the sheet is closed, and its staged files go with m_file.
        m_compressor.reset();
        throw;
    }
}
