#pragma once
// The one conversion pair between the program's code page 1250 texts and the Unicode of the outside world.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cp1250 {

// Unicode code point of every byte from 0x80 to 0xFF. The five bytes the code page leaves unassigned map to the
// C1 control of the same number, as Windows itself converts them.
inline constexpr std::array<char16_t, 128> HighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164,
    0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A,
    0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9,
    0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139,
    0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1,
    0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD,
    0x0163, 0x02D9,
};

constexpr char16_t ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : HighHalf[byte - 0x80];
}

// The byte that stands for a code point, or nothing when the code page has no such character.
constexpr std::optional<unsigned char> FromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<unsigned char>(codePoint);
    for (std::size_t i = 0; i < HighHalf.size(); ++i)
        if (HighHalf[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// The code point that starts at text[i], moving i past its bytes; nothing (and i unchanged) when the bytes
// there are not UTF-8.
constexpr std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t cp = 0;
    std::size_t extra = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return std::nullopt;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// A text that cannot be written in code page 1250 (or is not valid UTF-8).
class EncodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Code page 1250 bytes to UTF-8. Every byte has a character, so this never fails.
std::string ToUtf8(std::string_view text);
// Code page 1250 bytes to UTF-16.
std::u16string ToUtf16(std::string_view text);
// UTF-8 to code page 1250; throws EncodingError naming the first character the code page lacks.
std::string FromUtf8(std::string_view utf8);

// A UTF-8 source literal turned into code page 1250 bytes at compile time, so that the program's own
// captions and headers can be written readably:  constexpr auto Header = Literal<"Příjmení">();
template <std::size_t N>
struct Utf8Literal
{
    char bytes[N];
    constexpr Utf8Literal(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = text[i];
    }
};

template <std::size_t N>
struct Cp1250Text
{
    char bytes[N + 1] = {};
    std::size_t length = 0;
    constexpr std::string_view View() const { return {bytes, length}; }
    constexpr operator std::string_view() const { return View(); }
};

// Decodes the literal at compile time; a character outside the code page stops the build.
template <Utf8Literal Source>
consteval auto Literal()
{
    constexpr std::size_t n = sizeof(Source.bytes);
    Cp1250Text<n> out{};
    const std::string_view text(Source.bytes, n - 1);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto cp = NextCodePoint(text, i);
        if (!cp)
            throw "literal is not UTF-8";
        const auto byte = FromUnicode(*cp);
        if (!byte)
            throw "literal holds a character outside code page 1250";
        out.bytes[out.length++] = static_cast<char>(*byte);
    }
    return out;
}

}  // namespace cp1250
