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
