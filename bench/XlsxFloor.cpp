// xlsx_floor CSV OUT.xlsx: writes the cells of a CSV made by generace-cli into OUT.xlsx with libxlsxwriter alone,
// as generace-cli stores them (numbers, strings, the two number formats, constant memory), and prints the wall and
// processor seconds that the writing took. The CSV is read and parsed before the clocks start.

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// A cell holds either Number with Format or Text, as IsNumber says. Format doubles as the index
// into the formats array in main, so the two must stay in step.
struct Cell
{
    bool IsNumber = false;
    double Number = 0;
    std::string Text;
    int Format = 0;  // 0 none, 1 birth number, 2 postal code
};

// RFC 4180 records with CR LF ends.
std::vector<std::vector<std::string>> ReadCsv(const std::string& bytes)
{
    // The last record is always the open one, so parsing starts with one empty record.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, so "a""b" gives a"b; the extra step of
            // i skips the second.
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"')
                field += bytes[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is gathered.
            field.clear();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            // Only the pair CR LF ends a record; either character alone stays in the field.
            records.back().push_back(std::move(field));
            field.clear();
            records.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    // The final CR LF has opened one more, empty record, dropped here. The input must therefore
    // end in CR LF, and an empty file yields no records.
    records.pop_back();
    return records;
}

// User plus system time of the whole process so far; callers take the difference of two readings.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// At most 15 digits, since a double holds every such integer exactly. Empty text, signs and
// decimal points fail, so those fields stay text.
bool Digits(const std::string& text)
{
    if (text.empty() || text.size() > 15)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string OnlyDigits(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsx_floor CSV OUT.xlsx\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    const auto records = ReadCsv(all.str());
    if (records.empty())
        return 1;
    const auto& header = records[0];
    std::vector<std::vector<Cell>> rows;
    rows.reserve(records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < records[r].size(); ++c) {
            Cell cell;
            const auto& field = records[r][c];
            // The header row gets no format. Other rows look up their column's name there, so none
            // may be wider than the header.
            const int format = r == 0 ? 0 : header[c] == "RČ" ? 1 : header[c] == "PSČ" ? 2 : 0;
            const auto number = format != 0 ? OnlyDigits(field) : field;
            if (r > 0 && Digits(number)) {
                cell.IsNumber = true;
                cell.Number = std::stod(number);
                cell.Format = format;
            } else {
                // The field as it was read, not the digits picked out of it.
                cell.Text = field;
            }
            row.push_back(std::move(cell));
        }
    }

    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSeconds();
    // Made absolute first, because a bare file name has an empty parent path.
    auto folder = std::filesystem::absolute(argv[2]).parent_path().string();
    lxw_workbook_options options{};
    // Constant memory writes out each row once a later one begins, so the cells below must go in
    // row order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "List1");
    lxw_format* formats[3] = {nullptr, workbook_add_format(workbook), workbook_add_format(workbook)};
    // Zeros pad lost leading digits: 101011234 shows as 010101 / 1234.
    format_set_num_format(formats[1], "000000\" / \"0000");
    format_set_num_format(formats[2], "000\" \"00");
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            if (cell.IsNumber)
                worksheet_write_number(sheet, row, col, cell.Number, formats[cell.Format]);
            else
                worksheet_write_string(sheet, row, col, cell.Text.c_str(), nullptr);
        }
    // Closing assembles the file and frees the workbook with its formats, so it belongs inside the
    // timing.
    const lxw_error error = workbook_close(workbook);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %.3f\n", seconds, ProcessorSeconds() - processorStart);
    return error == LXW_NO_ERROR ? 0 : 1;
}
