/*
 * Converts whole texts between code page 1250 bytes and UTF-8 or UTF-16, one character at a time.
 * Going out, each byte passes through ToUnicode and has an answer; coming in, FromUtf8 decodes
 * with NextCodePoint, looks the byte up in a table built on first use, and throws at the first bad
 * sequence or unmappable character.
 */
#include "work/Encoding.h"

namespace cp1250 {

namespace {
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough, since ToUnicode yields at most U+2122: the euro sign U+20AC
        // becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte that a code point takes, built once: a linear search per character would dominate CSV output.
struct ReverseTable
{
    // Every character of the code page lies below U+2200.
    std::array<int16_t, 0x2200> byteOf{};
    ReverseTable()
    {
        // Zero is a real byte, so -1 marks a code point that has none.
        byteOf.fill(-1);
        for (int b = 0; b < 256; ++b)
            byteOf[ToUnicode(static_cast<unsigned char>(b))] = static_cast<int16_t>(b);
    }
};
}  // namespace

std::string ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += ToUnicode(static_cast<unsigned char>(c));
    return out;
}

std::string FromUtf8(std::string_view utf8)
{
    static const ReverseTable reverse;
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const auto cp = NextCodePoint(utf8, i);
        if (!cp)
            throw EncodingError("not valid UTF-8 at byte " + std::to_string(start + 1));
        // A code point past the table, such as an emoji, must not index it, so the size is
        // compared first.
        const int byte = *cp < reverse.byteOf.size() ? reverse.byteOf[*cp] : -1;
        if (byte < 0)
            throw EncodingError("the character '" + std::string(utf8.substr(start, i - start)) +
                                "' cannot be written in code page 1250");
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace cp1250
