/*
 * Converts cell texts and numbers for spreadsheet output: it recognises plain numbers, escapes
 * characters a cell's XML cannot carry, and shows numbers under zero-digit formats. Parse turns a
 * format into an ordered list of steps, each a run of places or a slice of the shared literal
 * string. Append makes room and leaves the work to Write, which walks those steps without reading
 * the format text again.
 */
#include "output/CellText.h"

#include <algorithm>
#include <charconv>

std::optional<int64_t> ReadPlainNumber(std::string_view text)
{
    // The length limit also keeps the sum below from overflowing. Leading zeros count towards it
    // but are accepted: "007" gives 7.
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {
bool NeedsEscape(char c)
{
    // Where char is signed, a byte from 0x80 up would compare as negative and pass for a control
    // character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether text[at], an underscore, begins "_xHHHH_".
bool StartsEscape(std::string_view text, std::size_t at)
{
    // The length test comes first, so that the fixed positions after it lie within the text.
    constexpr std::size_t Length = 7;
    if (text.size() - at < Length || text[at + 1] != 'x' || text[at + Length - 1] != '_')
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at + 2),
                       text.begin() + static_cast<std::ptrdiff_t>(at + Length - 1), IsHexDigit);
}

void AppendEscape(std::string& out, unsigned char code)
{
    constexpr char Hex[] = "0123456789ABCDEF";
    out += "_x00";
    out += Hex[code >> 4];
    out += Hex[code & 0xF];
    out += '_';
}
} // namespace

std::string_view EscapeXlsxText(std::string_view text, std::string& scratch)
{
    // Nearly every cell has neither: one look decides that the text goes as it is.
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '_' || NeedsEscape(c); }))
        return text;
    // The returned view lasts only until scratch changes, and text must not itself lie in scratch.
    scratch.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the underscore is replaced and the scan goes on right behind it: "_x0041_" becomes
        // "_x005F_x0041_". A closing underscore is tested in its turn, as it may begin another
        // escape.
        if (NeedsEscape(c) || (c == '_' && StartsEscape(text, i)))
            AppendEscape(scratch, static_cast<unsigned char>(c));
        else
            scratch += c;
    }
    return scratch;
}

std::optional<ZeroFormat> ZeroFormat::Parse(std::string_view format)
{
    ZeroFormat parsed;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '0') {
            Step step;
            while (i < format.size() && format[i] == '0') {
                ++step.Places;
                ++i;
            }
            parsed.m_places += step.Places;
            parsed.m_steps.push_back(step);
        } else if (format[i] == '"') {
            const auto close = format.find('"', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            Step step;
            step.LiteralBegin = parsed.m_literals.size();
            step.LiteralLength = close - i - 1;
            parsed.m_literals.append(format.substr(i + 1, step.LiteralLength));
            parsed.m_steps.push_back(step);
            i = close + 1;
        } else {
            return std::nullopt;
        }
    }
    if (parsed.m_places == 0)
        return std::nullopt;
    return parsed;
}

void ZeroFormat::Append(std::string& out, int64_t value) const
{
    const auto begin = out.size();
    // Room for the longest result first, then cut back to what Write used.
    out.resize(begin + MaxLength());
    char* end = Write(out.data() + begin, value);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* ZeroFormat::Write(char* out, int64_t value) const
{
    // Magnitude as unsigned so that the most negative value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int length = static_cast<int>(end - digits);
    if (value < 0)
        *out++ = '-';
    // Positions before the first digit are the zero fill; a number longer than the places widens the first run.
    int position = length < m_places ? length - m_places : 0;
    // With places 6 and 4, 123 starts at position -7: seven zeros, then the digits, "000000 /
    // 0123". Twelve digits give an extra of 2, so the first run takes eight.
    int extra = length > m_places ? length - m_places : 0;
    for (const auto& step : m_steps) {
        if (step.Places == 0) {
            out = std::copy_n(m_literals.data() + step.LiteralBegin, step.LiteralLength, out);
            continue;
        }
        for (int n = step.Places + extra; n > 0; --n, ++position)
            *out++ = position < 0 ? '0' : digits[position];
        extra = 0;
    }
    return out;
}
