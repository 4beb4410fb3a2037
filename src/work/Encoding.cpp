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
        auto lead = static_cast<unsigned char>(utf8[i]);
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
            throw EncodingError("not valid UTF-8 at byte " + std::to_string(i + 1));
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80)
                throw EncodingError("not valid UTF-8 at byte " + std::to_string(i + 1));
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        int byte = cp < reverse.byteOf.size() ? reverse.byteOf[cp] : -1;
        if (byte < 0)
            throw EncodingError("the character '" + std::string(utf8.substr(i, extra + 1)) +
                                "' cannot be written in code page 1250");
        out += static_cast<char>(byte);
        i += extra + 1;
    }
    return out;
}

}  // namespace cp1250
