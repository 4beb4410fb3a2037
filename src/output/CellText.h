#pragma once
// How a spreadsheet treats and shows a cell: a text that reads as a plain number, and the zero-digit number
// formats of the output columns (000000" / "0000).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The number a text of 1 to 15 decimal digits and nothing else stands for; 15 digits are what a spreadsheet's
// double holds exactly. Empty for anything else (signs, blanks, dots, letters, the empty text).
std::optional<int64_t> ReadPlainNumber(std::string_view text);

// The text as an xlsx cell must be given so that a reader gets back exactly these characters. A cell's text is XML,
// which cannot hold most control characters (NUL not at all), so the format's own escape _xHHHH_ (four hex digits of
// the UTF-16 code) stands for each of them; Excel turns it back into the character. Tab and line feed stay as they are,
// as XML keeps them and Excel writes them so itself. An underscore that starts what a reader would take for such an
// escape ("_x0041_", lower-case x, four hex digits of either case, an underscore) becomes _x005F_, the escape of "_",
// so that the text is not read as "A". DEL and the C1 controls (the code page's five undefined bytes among them) are
// XML characters and stay. Returns text itself when it needs none of this, otherwise a view of scratch, which then
// holds the escaped text. Input and output are code page 1250 bytes: every escape is ASCII.
std::string_view EscapeXlsxText(std::string_view text, std::string& scratch);

// A number format made of "0" digit places and double-quoted literal texts, parsed once.
class ZeroFormat
{
public:
    // Empty when format holds anything beyond zeros and quoted texts, or no zero at all.
    static std::optional<ZeroFormat> Parse(std::string_view format);

    // Appends value as the format shows it: zero-filled to the number of digit places, the digits filling the places
    // from the right, extra leading digits in the first run of places, a minus sign in front of a negative number.
    void Append(std::string& out, int64_t value) const;
    // The same into out, which has room for MaxLength() bytes; returns the end of what was written.
    char* Write(char* out, int64_t value) const;
    std::size_t MaxLength() const { return m_literals.size() + static_cast<std::size_t>(m_places) + 20; }

private:
    struct Step
    {
        std::size_t LiteralBegin = 0; // into m_literals
        std::size_t LiteralLength = 0;
        int Places = 0; // a run of digit places; 0 for a literal
    };
    std::string m_literals;
    std::vector<Step> m_steps;
    int m_places = 0;
};
