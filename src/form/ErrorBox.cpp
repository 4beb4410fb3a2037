#include "form/ErrorBox.h"

#include "work/Encoding.h"

namespace {
// Simple case pairs of Latin-1 and Latin Extended-A, where every letter of code page 1250 lies. In Extended-A
// the capital is the even one of a pair, except from U+0139 to U+0148 and from U+0179 to U+017E, where it is
// the odd one; U+0178 (Ÿ) pairs with U+00FF.
bool CapitalFirstInPair(char16_t c)
{
    const bool oddCapitals = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    return oddCapitals ? c % 2 == 1 : c % 2 == 0;
}

bool InPairedBlock(char16_t c)
{
    // U+0138 (ĸ) and U+0149 (ŉ) have no capital, U+017F (ſ) none of its own.
    return c >= 0x0100 && c <= 0x017E && c != 0x0138 && c != 0x0149 && c != 0x0178;
}

char16_t Lower(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7))
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x0178)
        return 0x00FF;
    if (InPairedBlock(c) && CapitalFirstInPair(c))
        return static_cast<char16_t>(c + 1);
    return c;
}

char16_t Upper(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0x00FF)
        return 0x0178;
    if (InPairedBlock(c) && !CapitalFirstInPair(c))
        return static_cast<char16_t>(c - 1);
    return c;
}
// Whether a code point read from length bytes is one UTF-8 allows there: no longer form than needed, no
// surrogate, nothing past U+10FFFF. Code page 1250 text seldom passes for UTF-8, and then only this way.
bool IsShortestForm(char32_t cp, std::size_t length)
{
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= Least[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}
} // namespace

std::u16string ErrorBoxText(std::u16string_view message)
{
    std::u16string text(message);
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    return text;
}

std::u16string ApplicationTitle(std::u16string_view programFile)
{
    const std::size_t folderEnd = programFile.find_last_of(u"/\\");
    std::u16string_view name = folderEnd == std::u16string_view::npos ? programFile : programFile.substr(folderEnd + 1);
    name = name.substr(0, name.find(u'.'));
    std::u16string title;
    title.reserve(name.size());
    for (const char16_t c : name)
        title += title.empty() ? Upper(c) : Lower(c);
    return title;
}

std::u16string MessageText(std::string_view what)
{
    std::u16string text;
    text.reserve(what.size());
    std::size_t i = 0;
    while (i < what.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> cp = cp1250::NextCodePoint(what, i);
        if (!cp || !IsShortestForm(*cp, i - start))
            return cp1250::ToUtf16(what);
        if (*cp >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(*cp);
        }
    }
    return text;
}
