// TextToInt against the standard library's conversion, and the written number read back.
#include "FuzzCheck.h"
#include "work/Work.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// The contract of TextToInt built from std::from_chars: blanks, one sign, then decimal digits within 32 bits or,
// after a hex prefix, a pattern of at most 32 bits that the sign negates.
std::optional<int32_t> ReadByContract(std::string_view text)
{
    const std::size_t firstNonBlank = text.find_first_not_of(' ');
    if (firstNonBlank == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(firstNonBlank);
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (text.starts_with(prefix)) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    // from_chars would take neither blanks nor signs here, but say so rather than rely on it.
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ')
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        const uint32_t pattern = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
        return static_cast<int32_t>(pattern);
    }
    if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> value = TextToInt(text);
    FuzzCheck(value == ReadByContract(text), "TextToInt differs from the standard library's reading");
    if (value) {
        // Blank-padded (never zero-filled: "00-5" is no number) at a width taken from the input.
        const int32_t width = static_cast<int32_t>(size % 24);
        FuzzCheck(TextToInt(Work.NumToText(*value, width, false)) == value, "a written number does not read back");
        FuzzCheck(TextToInt(Work.NumToText(*value, 0, true)) == value, "a zero-filled number does not read back");
    }
    return 0;
}
