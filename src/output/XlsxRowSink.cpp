#include "output/XlsxRowSink.h"

#include "output/CellText.h"
#include "work/Encoding.h"

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {
// The workbook's file in the private folder; short, so that the folder's name is the only addition to the path.
constexpr const char* BookName = "o.xlsx";

// A part of the finished package that does not hold what it should: its name (empty when the package itself is
// broken) and the bytes it got.
struct CutPart
{
    std::string Name;
    uint64_t Size = 0;
};

uint32_t ReadLittle(const char* at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

// An XML part is whole when it ends with the end tag of the element it began with; a part cut by a failed write
// cannot, since the library writes that tag last.
bool IsWholeXml(std::string_view head, std::string_view tail)
{
    std::size_t at = 0;
    if (head.starts_with("<?xml")) {
        at = head.find("?>");
        if (at == std::string_view::npos)
            return false;
        at += 2;
    }
    at = head.find('<', at);
    if (at == std::string_view::npos)
        return false;
    const auto end = head.find_first_of(" \t\r\n/>", at + 1);
    if (end == std::string_view::npos)
        return false;
    const std::string closing = "</" + std::string(head.substr(at + 1, end - at - 1)) + ">";
    while (!tail.empty() && std::strchr(" \t\r\n", tail.back()))
        tail.remove_suffix(1);
    return tail.ends_with(closing);
}

// Reads the package back and unpacks every part. libxlsxwriter ignores failed writes to the temporary files that
// the parts are assembled in and packs whatever they got, so a full disk can give a package that is sound as a zip
// but holds a cut sheet; only its content shows it.
std::optional<CutPart> FindCutPart(const std::filesystem::path& book)
{
    std::ifstream in(book, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    const CutPart broken{"", fileSize};
    // The end record: 22 bytes and a comment of at most 65535.
    const uint64_t tailSize = std::min<uint64_t>(fileSize, 22 + 65535);
    std::string tail(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    if (tailSize < 22 || !in.read(tail.data(), static_cast<std::streamsize>(tailSize)))
        return broken;
    const auto endRecord = tail.rfind(std::string_view("PK\5\6", 4));
    if (endRecord == std::string::npos || endRecord + 22 > tail.size())
        return broken;
    const uint32_t entries = ReadLittle(&tail[endRecord + 10], 2);
    const uint32_t directorySize = ReadLittle(&tail[endRecord + 12], 4);
    const uint32_t directoryOffset = ReadLittle(&tail[endRecord + 16], 4);
    if (entries == 0 || uint64_t{directoryOffset} + directorySize > fileSize)
        return broken;
    std::string directory(directorySize, '\0');
    in.seekg(directoryOffset);
    if (!in.read(directory.data(), directorySize))
        return broken;

    std::vector<char> input(std::size_t{1} << 16);
    std::vector<char> output(std::size_t{1} << 18);
    std::size_t at = 0;
    for (uint32_t entry = 0; entry < entries; ++entry) {
        if (at + 46 > directory.size() || directory.compare(at, 4, "PK\1\2") != 0)
            return broken;
        const char* record = &directory[at];
        const uint32_t method = ReadLittle(record + 10, 2);
        const uint32_t crc = ReadLittle(record + 16, 4);
        const uint32_t packedSize = ReadLittle(record + 20, 4);
        const uint32_t size = ReadLittle(record + 24, 4);
        const uint32_t nameLength = ReadLittle(record + 28, 2);
        const uint32_t skip = nameLength + ReadLittle(record + 30, 2) + ReadLittle(record + 32, 2);
        const uint32_t localOffset = ReadLittle(record + 42, 4);
        if (at + 46 + skip > directory.size())
            return broken;
        CutPart part{directory.substr(at + 46, nameLength), 0};
        at += 46 + skip;

        std::array<char, 30> local;
        in.seekg(localOffset);
        if (!in.read(local.data(), local.size()) || std::string_view(local.data(), 4) != "PK\3\4" ||
            (method != 0 && method != Z_DEFLATED))
            return part;
        in.seekg(localOffset + 30 + ReadLittle(&local[26], 2) + ReadLittle(&local[28], 2));

        z_stream stream{};
        if (method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
        std::string head;
        std::string last;
        uLong sum = crc32(0, nullptr, 0);
        bool ended = method != Z_DEFLATED;
        for (uint32_t left = packedSize; left > 0;) {
            const auto chunk = std::min<uint32_t>(left, static_cast<uint32_t>(input.size()));
            if (!in.read(input.data(), chunk))
                break;
            left -= chunk;
            auto take = [&](const char* bytes, std::size_t count) {
                sum = crc32(sum, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count));
                part.Size += count;
                if (head.size() < 512)
                    head.append(bytes, std::min<std::size_t>(count, 512 - head.size()));
                last.append(bytes + count - std::min<std::size_t>(count, 64), std::min<std::size_t>(count, 64));
                if (last.size() > 64)
                    last.erase(0, last.size() - 64);
            };
            if (method != Z_DEFLATED) {
                take(input.data(), chunk);
                continue;
            }
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = chunk;
            while (stream.avail_in > 0 && !ended) {
                stream.next_out = reinterpret_cast<Bytef*>(output.data());
                stream.avail_out = static_cast<uInt>(output.size());
                const int status = inflate(&stream, Z_NO_FLUSH);
                take(output.data(), output.size() - stream.avail_out);
                if (status == Z_STREAM_END)
                    ended = true;
                else if (status != Z_OK)
                    break;
            }
        }
        if (method == Z_DEFLATED)
            inflateEnd(&stream);
        const bool xml = part.Name.ends_with(".xml") || part.Name.ends_with(".rels");
        if (!ended || part.Size != size || sum != crc || (xml && !IsWholeXml(head, last)))
            return part;
    }
    return std::nullopt;
}
} // namespace

void MoveToPath::TakeWorkbook(const std::filesystem::path& file)
{
    PlaceFile(file, m_target);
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
    m_file.emplace(m_target, false);
    // libxlsxwriter opens the file by its name when it closes the workbook; in the private folder nobody else can
    // put anything in its way.
    m_book = m_file->NewFile(BookName);

    // The sheet's cells wait in temporary files until the workbook is packed: keep them in the private folder too, on
    // the destination's disk, which the user chose for its space, rather than in a /tmp that may live in memory.
    m_tmpdir = m_file->Folder().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tmpdir.data();
    m_workbook = workbook_new_opt(m_book.c_str(), &options);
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
        if (m_row.Row() != 0) {
            WriteRow();
            CheckSheetData(false);
        }
        m_row.StartRow(row);
    }
}

// libxlsxwriter does not check its writes of the rows to the sheet's temporary file; a full disk would give a
// workbook with rows missing that it reports as good. The stream's error flag shows it, and errno still holds the
// system's reason when the flag is looked at right after the row that set it.
void XlsxRowSink::CheckSheetData(bool flush)
{
    std::FILE* data = m_sheet->optimize_tmpfile;
    if (!data)
        return;
    if (flush)
        errno = 0;
    if ((flush && std::fflush(data) != 0) || std::ferror(data))
        throw OutputError(errno != 0 ? std::strerror(errno) : "Write error", m_target);
}

void XlsxRowSink::CheckWorkbook(const std::filesystem::path& book)
{
    const auto cut = FindCutPart(book);
    if (!cut)
        return;
    // The library has dropped the system's reason; a write at the size the part stopped at meets it again.
    auto reason = m_file->ProbeRoom(cut->Size);
    if (reason.empty())
        reason = "The workbook came out incomplete" + (cut->Name.empty() ? std::string() : " (" + cut->Name + ")");
    throw OutputError(reason, m_target);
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
    CheckSheetData(true);
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    // workbook_close frees the workbook whatever it returns. Its errors name no cause; errno, cleared here, keeps
    // the system's reason of a failed write to the package.
    errno = 0;
    if (lxw_error err = workbook_close(workbook); err != LXW_NO_ERROR)
        throw OutputError(errno != 0 ? std::strerror(errno) : lxw_strerror(err), m_target);
    CheckWorkbook(m_book);
    m_handOff.TakeWorkbook(m_book);
    m_file.reset();
}
