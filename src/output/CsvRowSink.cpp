#include "output/CsvRowSink.h"

#include "work/Encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <ostream>

namespace {
// A spreadsheet's own width; a CSV has no row limit beyond the row number's range.
constexpr int32_t MaxColumns = 16384;
constexpr std::size_t BufferSize = std::size_t{1} << 20;

// The UTF-8 bytes of every code page 1250 byte, built at compile time from the one code page table.
struct Utf8Byte
{
    char Bytes[3] = {};
    unsigned char Length = 0;
};

constexpr std::array<Utf8Byte, 256> MakeUtf8Table()
{
    std::array<Utf8Byte, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char16_t cp = cp1250::ToUnicode(static_cast<unsigned char>(b));
        auto& e = table[static_cast<std::size_t>(b)];
        if (cp < 0x80) {
            e.Bytes[0] = static_cast<char>(cp);
            e.Length = 1;
        } else if (cp < 0x800) {
            e.Bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            e.Bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            e.Length = 2;
        } else {
            e.Bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            e.Bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            e.Bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            e.Length = 3;
        }
    }
    return table;
}
constexpr auto Utf8Table = MakeUtf8Table();

} // namespace

CsvRowSink::CsvRowSink(std::ostream& out, std::filesystem::path name)
    : m_stream(&out), m_name(std::move(name)), m_row(std::numeric_limits<int32_t>::max(), MaxColumns)
{
}

CsvRowSink::CsvRowSink(std::filesystem::path target)
    : m_name(std::move(target)), m_row(std::numeric_limits<int32_t>::max(), MaxColumns)
{
}

CsvRowSink::~CsvRowSink() = default;

void CsvRowSink::OpenSheet()
{
    m_out.resize(BufferSize);
    if (!m_stream)
        m_file.emplace(m_name);
}

void CsvRowSink::Reach(int32_t row, int32_t column)
{
    if (const char* refusal = m_row.Refuse(row, column))
        throw OutputError(refusal, m_name);
    if (m_row.Leaves(row)) {
        if (m_row.Row() != 0)
            WriteRow();
        // A row without cells is an empty record, so that record n stays sheet row n.
        for (int64_t skipped = int64_t{m_row.Row()} + 1; skipped < row; ++skipped)
            Append("\r\n");
        m_row.StartRow(row);
    }
}

void CsvRowSink::PutCell(int32_t row, int32_t column, CellValue value)
{
    Reach(row, column);
    m_row.Put(column, value);
}

void CsvRowSink::SetCellFormat(int32_t row, int32_t column, std::string_view format)
{
    Reach(row, column);
    int index = 0;
    for (; index < static_cast<int>(m_formats.size()); ++index)
        if (m_formats[static_cast<std::size_t>(index)].first == format)
            break;
    if (index == static_cast<int>(m_formats.size())) {
        auto parsed = ZeroFormat::Parse(format);
        if (!parsed)
            throw OutputError("Number format not supported: " + cp1250::ToUtf8(format), m_name);
        m_formats.emplace_back(std::string(format), std::move(*parsed));
    }
    m_row.SetFormat(column, index);
}

char* CsvRowSink::Room(std::size_t size)
{
    if (m_used + size > m_out.size()) {
        Drain();
        if (size > m_out.size())
            m_out.resize(size);
    }
    return m_out.data() + m_used;
}

void CsvRowSink::Append(std::string_view bytes)
{
    char* at = Room(bytes.size());
    std::copy(bytes.begin(), bytes.end(), at);
    m_used += bytes.size();
}

void CsvRowSink::WriteRow()
{
    for (int32_t column = 1; column <= m_row.Width(); ++column) {
        if (column > 1)
            Append(",");
        const auto& cell = m_row.At(column);
        if (!cell.Present)
            continue;
        if (cell.Format >= 0) {
            // A plain-number text takes the format as the number it reads as, like the birth number in a sheet.
            const auto number = cell.IsText ? PlainNumber(m_row.Text(cell)) : std::optional<int64_t>(cell.Number);
            if (number) {
                m_shown.clear();
                m_formats[static_cast<std::size_t>(cell.Format)].second.Append(m_shown, *number);
                Append(m_shown);
                continue;
            }
        }
        if (cell.IsText) {
            AppendText(m_row.Text(cell));
        } else {
            char* at = Room(11);
            m_used = static_cast<std::size_t>(std::to_chars(at, at + 11, cell.Number).ptr - m_out.data());
        }
    }
    Append("\r\n");
}

void CsvRowSink::AppendText(std::string_view text)
{
    bool quoted = false;
    bool plain = true;
    for (char c : text) {
        quoted |= c == ',' || c == '"' || c == '\r' || c == '\n';
        plain &= static_cast<unsigned char>(c) < 0x80;
    }
    if (plain && !quoted) {
        Append(text);
        return;
    }
    // Worst case: three UTF-8 bytes per character, or a doubled quote, and the two enclosing quotes.
    char* at = Room(3 * text.size() + 2);
    if (quoted)
        *at++ = '"';
    for (char c : text) {
        const auto& utf8 = Utf8Table[static_cast<unsigned char>(c)];
        for (unsigned char i = 0; i < utf8.Length; ++i)
            *at++ = utf8.Bytes[i];
        if (c == '"')
            *at++ = '"';
    }
    if (quoted)
        *at++ = '"';
    m_used = static_cast<std::size_t>(at - m_out.data());
}

void CsvRowSink::Drain()
{
    if (!m_file && !m_stream)
        throw OutputError("The sheet is not open", m_name);
    if (m_used == 0)
        return;
    if (m_file) {
        m_file->Write(m_out.data(), m_used);
    } else if (!m_stream->write(m_out.data(), static_cast<std::streamsize>(m_used))) {
        throw OutputError("Write error", m_name);
    }
    m_used = 0;
}

void CsvRowSink::ShowSheet()
{
    if (m_row.Row() != 0)
        WriteRow();
    Drain();
    if (m_file) {
        m_file->Commit();
        m_file.reset();
    } else if (!m_stream->flush()) {
        throw OutputError("Write error", m_name);
    }
}
