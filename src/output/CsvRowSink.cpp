#include "output/CsvRowSink.h"

#include "work/Encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace {
// A spreadsheet's own width; a CSV has no row limit beyond the row number's range.
constexpr int32_t MaxColumns = 16384;
constexpr std::size_t BufferSize = std::size_t{1} << 20;
constexpr std::size_t DrainAt = BufferSize - (BufferSize >> 3);

// Per code page 1250 byte: its UTF-8 bytes, and whether it makes a field need quotes. Built at compile time
// from the one code page table.
struct ByteInfo
{
    char Utf8[3] = {};
    unsigned char Length = 0;
    bool Quoted = false; // a field holding it needs quotes
};

constexpr std::array<ByteInfo, 256> MakeByteTable()
{
    std::array<ByteInfo, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char16_t cp = cp1250::ToUnicode(static_cast<unsigned char>(b));
        auto& e = table[static_cast<std::size_t>(b)];
        if (cp < 0x80) {
            e.Utf8[0] = static_cast<char>(cp);
            e.Length = 1;
            e.Quoted = cp == ',' || cp == '"' || cp == '\r' || cp == '\n';
        } else if (cp < 0x800) {
            e.Utf8[0] = static_cast<char>(0xC0 | (cp >> 6));
            e.Utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
            e.Length = 2;
        } else {
            e.Utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
            e.Utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            e.Utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
            e.Length = 3;
        }
    }
    return table;
}
constexpr auto ByteTable = MakeByteTable();

constexpr uint64_t EveryByte = 0x0101010101010101;
constexpr uint64_t HighBits = 0x8080808080808080;

// Whether any of the eight bytes of word equals c.
constexpr bool HoldsByte(uint64_t word, unsigned char c)
{
    const uint64_t v = word ^ (EveryByte * c);
    return ((v - EveryByte) & ~v & HighBits) != 0;
}

// Eight ASCII bytes that a field may hold without quotes.
constexpr bool IsPlainAscii(uint64_t word)
{
    return (word & HighBits) == 0 && !HoldsByte(word, ',') && !HoldsByte(word, '"') && !HoldsByte(word, '\r') &&
           !HoldsByte(word, '\n');
}
} // namespace

CsvRowSink::CsvRowSink(std::ostream& out, std::filesystem::path name) : m_stream(&out), m_name(std::move(name)) {}

CsvRowSink::CsvRowSink(std::filesystem::path target) : m_name(std::move(target)) {}

CsvRowSink::~CsvRowSink() = default;

void CsvRowSink::OpenSheet()
{
    m_out.resize(BufferSize);
    if (!m_stream)
        m_file.emplace(m_name, true);
}

void CsvRowSink::EndRecord()
{
    Append("\r\n");
}

void CsvRowSink::Reach(int32_t row, int32_t column)
{
    if (row < 1 || column < 1)
        throw OutputError("Rows and columns count from 1", m_name);
    if (column > MaxColumns)
        throw OutputError("The sheet holds no more columns", m_name);
    if (row == m_row)
        return;
    if (row < m_row)
        throw OutputError("Rows must be written in increasing order", m_name);
    if (m_out.empty())
        throw OutputError("The sheet is not open", m_name);
    if (m_row != 0)
        EndRecord();
    // A row without cells is an empty record, so that record n stays sheet row n.
    for (int64_t skipped = int64_t{m_row} + 1; skipped < row; ++skipped)
        EndRecord();
    if (m_used >= DrainAt)
        Drain();
    m_row = row;
    m_column = 0;
    m_pendingColumn = 0;
}

int CsvRowSink::FormatIndex(std::string_view format)
{
    for (std::size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].first == format)
            return static_cast<int>(i);
    auto parsed = ZeroFormat::Parse(format);
    if (!parsed)
        throw OutputError("Number format not supported: " + cp1250::ToUtf8(format), m_name);
    m_formats.emplace_back(std::string(format), std::move(*parsed));
    return static_cast<int>(m_formats.size() - 1);
}

void CsvRowSink::PutCell(int32_t row, int32_t column, const CellValue& value)
{
    Reach(row, column);
    int format = -1;
    if (column == m_column) {
        // The same cell again: its new value replaces the old and keeps the format.
        m_used = m_fieldStart;
        format = m_fieldFormat;
    } else if (column < m_column) {
        throw OutputError("Columns must be written in increasing order", m_name);
    } else {
        char* at = Room(static_cast<std::size_t>(column - m_column));
        // One separator per column passed, so a skipped column is an empty field.
        std::fill_n(at, column - m_column - (m_column == 0 ? 1 : 0), ',');
        m_used += static_cast<std::size_t>(column - m_column - (m_column == 0 ? 1 : 0));
        if (column == m_pendingColumn)
            format = m_pendingFormat;
    }
    m_column = column;
    m_fieldStart = m_used;
    m_fieldFormat = format;
    const auto* number = std::get_if<int32_t>(&value);
    m_fieldNumber = number ? std::optional<int32_t>(*number) : std::nullopt;
    Render(value, format);
}

void CsvRowSink::SetCellFormat(int32_t row, int32_t column, std::string_view format)
{
    Reach(row, column);
    const int index = FormatIndex(format);
    if (column > m_column) {
        m_pendingColumn = column;
        m_pendingFormat = index;
        return;
    }
    if (column < m_column)
        throw OutputError("Columns must be written in increasing order", m_name);
    // The format of the field just written: write it again under the format. A text reads as a number only when
    // it is plain digits, which its written form still is.
    m_fieldFormat = index;
    if (m_fieldNumber) {
        m_used = m_fieldStart;
        Render(*m_fieldNumber, index);
    } else if (const auto number =
                   ReadPlainNumber(std::string_view(m_out).substr(m_fieldStart, m_used - m_fieldStart))) {
        m_used = m_fieldStart;
        AppendFormatted(*number, index);
    }
}

void CsvRowSink::Render(const CellValue& value, int format)
{
    const auto* number = std::get_if<int32_t>(&value);
    const auto text = number ? std::string_view() : std::get<std::string_view>(value);
    if (format >= 0) {
        // A plain-number text takes the format as the number it reads as, like the birth number in a sheet.
        if (const auto shown = number ? std::optional<int64_t>(*number) : ReadPlainNumber(text)) {
            AppendFormatted(*shown, format);
            return;
        }
    }
    if (number) {
        char* at = Room(11);
        m_used = static_cast<std::size_t>(std::to_chars(at, at + 11, *number).ptr - m_out.data());
    } else {
        AppendText(text);
    }
}

void CsvRowSink::Grow(std::size_t size)
{
    m_out.resize(std::max(m_out.size() * 2, m_used + size));
}

void CsvRowSink::Append(std::string_view bytes)
{
    char* at = Room(bytes.size());
    std::copy(bytes.begin(), bytes.end(), at);
    m_used += bytes.size();
}

void CsvRowSink::AppendFormatted(int64_t number, int format)
{
    const ZeroFormat& zeroFormat = m_formats[static_cast<std::size_t>(format)].second;
    char* at = Room(zeroFormat.MaxLength());
    m_used = static_cast<std::size_t>(zeroFormat.Write(at, number) - m_out.data());
}

void CsvRowSink::AppendText(std::string_view text)
{
    // One pass converts to UTF-8 and finds out whether the field needs quotes; only then, rarely, a second.
    // Eight bytes at a time while they are plain ASCII that needs no quotes, as most of every record is.
    char* const begin = Room(3 * text.size() + 2);
    char* at = begin;
    bool quoted = false;
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from != end) {
        if (end - from >= 8) {
            uint64_t word;
            std::memcpy(&word, from, 8);
            if (!IsPlainAscii(word)) {
                for (const char* chunkEnd = from + 8; from != chunkEnd; ++from) {
                    const auto& info = ByteTable[static_cast<unsigned char>(*from)];
                    std::memcpy(at, info.Utf8, 3);
                    at += info.Length;
                    quoted |= info.Quoted;
                }
                continue;
            }
            std::memcpy(at, from, 8);
            at += 8;
            from += 8;
            continue;
        }
        const auto& info = ByteTable[static_cast<unsigned char>(*from++)];
        std::memcpy(at, info.Utf8, 3);
        at += info.Length;
        quoted |= info.Quoted;
    }
    if (quoted) {
        at = begin;
        *at++ = '"';
        for (char c : text) {
            const auto& info = ByteTable[static_cast<unsigned char>(c)];
            at = std::copy_n(info.Utf8, info.Length, at);
            if (c == '"')
                *at++ = '"';
        }
        *at++ = '"';
    }
    m_used = static_cast<std::size_t>(at - m_out.data());
}

void CsvRowSink::Drain()
{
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
    if (m_out.empty())
        throw OutputError("The sheet is not open", m_name);
    if (m_row != 0)
        EndRecord();
    Drain();
    if (m_file) {
        m_file->Commit();
        m_file.reset();
    } else if (!m_stream->flush()) {
        throw OutputError("Write error", m_name);
    }
}
