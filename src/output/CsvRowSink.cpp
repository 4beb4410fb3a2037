#include "output/CsvRowSink.h"

#include "work/Encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace {
// A spreadsheet's own width; a CSV has no row limit beyond the row number's range.
constexpr int32_t MaxColumns = 16384;
constexpr std::size_t BufferSize = std::size_t{1} << 20;
constexpr std::size_t DrainAt = BufferSize - (BufferSize >> 3);
// Where a preparer's records of one batch of rows start; the buffer grows to hold them all.
constexpr std::size_t PreparerBufferSize = std::size_t{1} << 16;
// Digits beyond what the plain numbers of a cell can have (15) are left to ZeroFormat, which stays within 64 bits.
constexpr std::size_t MaxDrawnPlaces = 18;

// Per code page 1250 byte: its UTF-8 bytes, and whether it makes a field need quotes. Built at compile time
// from the one code page table.
struct ByteInfo
{
    char Utf8[4] = {}; // the fourth is never part of it: four bytes copy in one go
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

// Whether any of the eight bytes of word, none above 0x7F, is below c.
constexpr bool HoldsByteBelow(uint64_t word, unsigned char c)
{
    return ((word - EveryByte * c) & ~word & HighBits) != 0;
}

// Eight ASCII bytes that a field may hold without quotes. Every control character below CR counts as one that may
// need quotes, so that one test finds CR and LF; the byte-by-byte way then decides.
constexpr bool IsPlainAscii(uint64_t word)
{
    return (word & HighBits) == 0 && !HoldsByteBelow(word, '\r' + 1) && !HoldsByte(word, ',') && !HoldsByte(word, '"');
}

// What a text of size bytes may need: three bytes of UTF-8 per byte, two quotes, and a whole word written for its
// last few bytes. A quote, doubled, takes two bytes where its UTF-8 would have three.
constexpr std::size_t TextRoom(std::size_t size)
{
    return 3 * size + 2 + 8;
}

// The 1 … 7 bytes at text as the low bytes of a word, the others blanks, which IsPlainAscii lets pass: a short
// text is read in two or three loads instead of byte by byte, and never beyond its end.
uint64_t LoadShort(const char* text, std::size_t size)
{
    static_assert(std::endian::native == std::endian::little, "the word's low byte is the text's first");
    const uint64_t blanks = (EveryByte * ' ') << (8 * size);
    if (size >= 4) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, text, 4);
        std::memcpy(&high, text + size - 4, 4);
        // The two loads overlap for fewer than eight bytes; the overlap holds the same bytes in both.
        return low | uint64_t{high} << (8 * (size - 4)) | blanks;
    }
    const auto byte = [text](std::size_t i) { return uint64_t{static_cast<unsigned char>(text[i])}; };
    return byte(0) | byte(size / 2) << (8 * (size / 2)) | byte(size - 1) << (8 * (size - 1)) | blanks;
}
// Nearly always the one comma before the next column; a loop would become a call of memset.
char* PutSeparators(char* out, std::size_t count)
{
    if (count == 1)
        *out++ = ',';
    else if (count > 1)
        out = std::fill_n(out, count, ',');
    return out;
}

// text as a CSV field in UTF-8 at out, byte by byte: for a text that holds letters beyond ASCII or needs quotes.
char* PutConverted(char* const out, std::string_view text)
{
    char* at = out;
    bool quoted = false;
    for (char c : text) {
        const auto& info = ByteTable[static_cast<unsigned char>(c)];
        std::memcpy(at, info.Utf8, 4);
        at += info.Length;
        quoted |= info.Quoted;
    }
    if (quoted) {
        at = out;
        *at++ = '"';
        for (char c : text) {
            const auto& info = ByteTable[static_cast<unsigned char>(c)];
            std::memcpy(at, info.Utf8, 4);
            at += info.Length;
            if (c == '"')
                *at++ = '"';
        }
        *at++ = '"';
    }
    return at;
}

// text as a CSV field in UTF-8 at out, which has TextRoom(text.size()) bytes; returns the end of the field. Most
// of every record is plain ASCII that needs no quotes: it goes out eight bytes at a time as it is, a text that
// is no multiple of eight long ending with a word that overlaps the one before, and a text shorter than a word as
// one word of its own. Anything else is converted byte by byte.
char* PutText(char* const out, std::string_view text)
{
    const char* const from = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, from + i, 8);
            if (!IsPlainAscii(word))
                return PutConverted(out, text);
            std::memcpy(out + i, &word, 8);
        }
        if (i < size) {
            uint64_t word;
            std::memcpy(&word, from + size - 8, 8);
            if (!IsPlainAscii(word))
                return PutConverted(out, text);
            std::memcpy(out + size - 8, &word, 8);
        }
        return out + size;
    }
    if (size == 0)
        return out;
    const uint64_t word = LoadShort(from, size);
    if (!IsPlainAscii(word))
        return PutConverted(out, text);
    std::memcpy(out, &word, 8);
    return out + size;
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
    if (row == m_row && m_recordOpen)
        return;
    if (row <= m_row)
        throw OutputError("Rows must be written in increasing order", m_name);
    if (m_out.empty())
        throw OutputError("The sheet is not open", m_name);
    if (m_recordOpen)
        EndRecord();
    // A row without cells is an empty record, so that record n stays sheet row n.
    for (int64_t skipped = int64_t{m_row} + 1; skipped < row; ++skipped)
        EndRecord();
    if (m_used >= DrainAt)
        Drain();
    m_row = row;
    m_recordOpen = true;
    m_column = 0;
    m_pendingColumn = 0;
}

int CsvRowSink::FormatIndex(std::string_view format)
{
    for (std::size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].Text == format)
            return static_cast<int>(i);
    auto parsed = ZeroFormat::Parse(format);
    if (!parsed)
        throw OutputError("Number format not supported: " + cp1250::ToUtf8(format), m_name);
    Format entry{std::string(format), std::move(*parsed), {}, {}};
    // The places are found by what the format makes of 1, 11, 111 …: while the ones fit, the text keeps its length
    // and the ones stand in the last places. Literals look the same for every number, whatever they hold.
    auto write = [&entry](int64_t number) {
        std::string text;
        entry.Parsed.Append(text, number);
        return text;
    };
    entry.Zero = write(0);
    int64_t ones = 0;
    for (std::size_t count = 1; count <= MaxDrawnPlaces; ++count) {
        ones = ones * 10 + 1;
        const std::string text = write(ones);
        if (text.size() != entry.Zero.size())
            break;
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != entry.Zero[i])
                places.push_back(i);
        entry.Places = std::move(places);
    }
    // A format with more places than were tried is left to ZeroFormat.
    if (entry.Places.size() == MaxDrawnPlaces)
        entry.Places.clear();
    m_formats.push_back(std::move(entry));
    return static_cast<int>(m_formats.size() - 1);
}

void CsvRowSink::PutCell(int32_t row, int32_t column, const CellValue& value)
{
    // Nearly every call is a later cell of the row being written, without a format: none of the rest applies.
    if (row != m_row || !m_recordOpen || column <= m_column || column > MaxColumns || column == m_pendingColumn) {
        PutOtherCell(row, column, value);
        return;
    }
    const auto separators = static_cast<std::size_t>(column - m_column - (m_column == 0 ? 1 : 0));
    m_column = column;
    m_fieldFormat = -1;
    char* at = nullptr;
    if (const auto* number = std::get_if<int32_t>(&value)) {
        m_fieldNumber = *number;
        at = PutSeparators(Room(separators + 11), separators);
        m_fieldStart = static_cast<std::size_t>(at - m_out.data());
        at = std::to_chars(at, at + 11, *number).ptr;
    } else {
        const std::string_view text = std::get<std::string_view>(value);
        m_fieldNumber.reset();
        at = PutSeparators(Room(separators + TextRoom(text.size())), separators);
        m_fieldStart = static_cast<std::size_t>(at - m_out.data());
        at = PutText(at, text);
    }
    m_used = static_cast<std::size_t>(at - m_out.data());
}

void CsvRowSink::PutOtherCell(int32_t row, int32_t column, const CellValue& value)
{
    if (row != m_row || !m_recordOpen || column < 1 || column > MaxColumns)
        Reach(row, column);
    int format = -1;
    std::size_t separators = 0;
    if (column == m_column) {
        // The same cell again: its new value replaces the old and keeps the format.
        m_used = m_fieldStart;
        format = m_fieldFormat;
    } else if (column < m_column) {
        throw OutputError("Columns must be written in increasing order", m_name);
    } else {
        // One separator per column passed, so a skipped column is an empty field.
        separators = static_cast<std::size_t>(column - m_column - (m_column == 0 ? 1 : 0));
        if (column == m_pendingColumn)
            format = m_pendingFormat;
    }
    m_column = column;
    m_fieldFormat = format;
    const auto* number = std::get_if<int32_t>(&value);
    m_fieldNumber = number ? std::optional<int32_t>(*number) : std::nullopt;
    if (format < 0) {
        // The common cell, in one go: room for the separators and the longest the value can become.
        const std::string_view text = number ? std::string_view() : std::get<std::string_view>(value);
        char* at = Room(separators + (number ? 11 : TextRoom(text.size())));
        at = PutSeparators(at, separators);
        m_fieldStart = static_cast<std::size_t>(at - m_out.data());
        at = number ? std::to_chars(at, at + 11, *number).ptr : PutText(at, text);
        m_used = static_cast<std::size_t>(at - m_out.data());
        return;
    }
    m_used = static_cast<std::size_t>(PutSeparators(Room(separators), separators) - m_out.data());
    m_fieldStart = m_used;
    Render(value, format);
}

void CsvRowSink::SetCellFormat(int32_t row, int32_t column, std::string_view format)
{
    if (row != m_row || !m_recordOpen || column < 1 || column > MaxColumns)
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
        AppendFormatted(*m_fieldNumber, index);
        return;
    }
    const std::string field(m_out, m_fieldStart, m_used - m_fieldStart);
    if (ReadPlainNumber(field)) {
        m_used = m_fieldStart;
        AppendFormattedDigits(field, index);
    }
}

void CsvRowSink::Render(const CellValue& value, int format)
{
    const auto* number = std::get_if<int32_t>(&value);
    const auto text = number ? std::string_view() : std::get<std::string_view>(value);
    if (format >= 0) {
        // A plain-number text takes the format as the number it reads as, like the birth number in a sheet.
        if (number) {
            AppendFormatted(*number, format);
            return;
        }
        if (ReadPlainNumber(text)) {
            AppendFormattedDigits(text, format);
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
    if (number >= 0) {
        char digits[20];
        const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        AppendFormattedDigits({digits, static_cast<std::size_t>(end - digits)}, format);
        return;
    }
    const ZeroFormat& zeroFormat = m_formats[static_cast<std::size_t>(format)].Parsed;
    char* at = Room(zeroFormat.MaxLength());
    m_used = static_cast<std::size_t>(zeroFormat.Write(at, number) - m_out.data());
}

void CsvRowSink::AppendFormattedDigits(std::string_view digits, int format)
{
    const Format& entry = m_formats[static_cast<std::size_t>(format)];
    if (digits.size() > entry.Places.size()) {
        // Too many digits for the places, or a format not drawn: ZeroFormat widens the first run of places.
        char* at = Room(entry.Parsed.MaxLength());
        int64_t number = 0;
        for (char c : digits)
            number = number * 10 + (c - '0');
        m_used = static_cast<std::size_t>(entry.Parsed.Write(at, number) - m_out.data());
        return;
    }
    // Leading zeros of the digits fall on places that the zero fill gives a "0" anyway.
    char* at = Room(entry.Zero.size());
    std::memcpy(at, entry.Zero.data(), entry.Zero.size());
    const std::size_t first = entry.Places.size() - digits.size();
    for (std::size_t i = 0; i < digits.size(); ++i)
        at[entry.Places[first + i]] = digits[i];
    m_used += entry.Zero.size();
}

void CsvRowSink::AppendText(std::string_view text)
{
    char* at = Room(TextRoom(text.size()));
    m_used = static_cast<std::size_t>(PutText(at, text) - m_out.data());
}

void CsvRowSink::Drain()
{
    // A preparer's records wait in memory for TakeRows; its buffer grows instead.
    if (m_used == 0 || m_preparing)
        return;
    WriteOut({m_out.data(), m_used});
    m_used = 0;
}

void CsvRowSink::WriteOut(std::string_view bytes)
{
    if (m_file) {
        m_file->Write(bytes.data(), bytes.size());
    } else if (!m_stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw OutputError("Write error", m_name);
    }
}

void CsvRowSink::ShowSheet()
{
    if (m_out.empty())
        throw OutputError("The sheet is not open", m_name);
    if (m_recordOpen)
        EndRecord();
    m_recordOpen = false;
    Drain();
    if (m_file) {
        m_file->Commit();
        m_file.reset();
    } else if (!m_stream->flush()) {
        throw OutputError("Write error", m_name);
    }
}

// CSV records made on another thread, by a sink of their own that keeps them for TakeRows.
class CsvRowPreparer final : public RowPreparer
{
public:
    CsvRowPreparer(const std::filesystem::path& name, int32_t firstRow) : m_records(name, firstRow) {}
    void OpenSheet() override {}
    void PutCell(int32_t row, int32_t column, const CellValue& value) override
    {
        m_records.PutCell(row, column, value);
    }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        m_records.SetCellFormat(row, column, format);
    }
    void ShowSheet() override {}
    void TakeRows(std::string& out, int32_t nextRow) override { m_records.TakeRows(out, nextRow); }

private:
    CsvRowSink m_records;
};

CsvRowSink::CsvRowSink(const std::filesystem::path& name, int32_t firstRow)
    : m_name(name), m_out(PreparerBufferSize, '\0'), m_preparing(true), m_row(firstRow - 1)
{
}

std::unique_ptr<RowPreparer> CsvRowSink::MakePreparer(int32_t firstRow) const
{
    if (firstRow < 1)
        throw OutputError("Rows and columns count from 1", m_name);
    return std::make_unique<CsvRowPreparer>(m_name, firstRow);
}

void CsvRowSink::TakeRows(std::string& out, int32_t nextRow)
{
    if (m_recordOpen)
        EndRecord();
    out.append(m_out.data(), m_used);
    m_used = 0;
    m_row = nextRow - 1;
    m_recordOpen = false;
    m_column = 0;
    m_pendingColumn = 0;
}

void CsvRowSink::PutPrepared(std::string_view bytes, int32_t lastRow)
{
    if (m_out.empty())
        throw OutputError("The sheet is not open", m_name);
    if (lastRow <= m_row)
        throw OutputError("Rows must be written in increasing order", m_name);
    if (m_recordOpen)
        EndRecord();
    // A large batch of rows goes out as it is, after what the buffer holds, without a copy into the buffer.
    if (bytes.size() >= BufferSize / 4) {
        Drain();
        WriteOut(bytes);
    } else {
        if (m_used + bytes.size() > m_out.size())
            Drain();
        Append(bytes);
    }
    m_row = lastRow;
    m_recordOpen = false;
    m_column = 0;
    m_pendingColumn = 0;
    if (m_used >= DrainAt)
        Drain();
}
