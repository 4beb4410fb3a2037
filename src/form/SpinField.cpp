/*
 * Checks, reads, bounds and steps the text of a spin field, with SpinValue as the one reading of
 * text as a number.
 */
#include "form/SpinField.h"

#include <algorithm>
#include <charconv>

bool IsSpinText(std::string_view text, int32_t minimum)
{
    // The sign doesn't count towards SpinMaxDigits. Empty text and a lone "-" pass, though
    // SpinValue reads both as 0.
    if (minimum < 0 && !text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return text.size() <= SpinMaxDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t SpinValue(std::string_view text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Text left over or a value beyond 32 bits also gives 0, so "12a" is 0, not 12.
    return error == std::errc() && stop == end ? value : 0;
}

std::optional<std::string> BoundedSpinText(std::string_view text, int32_t minimum, int32_t maximum)
{
    std::string bounded = std::to_string(std::clamp(SpinValue(text), minimum, maximum));
    // Compares text, not values: "007" within 0 to 10 becomes "7".
    if (bounded == text)
        return std::nullopt;
    return bounded;
}

std::string SteppedSpinText(std::string_view text, int steps, int32_t minimum, int32_t maximum, int32_t increment)
{
    // 64 bits keep a step past the 32-bit limits from overflowing before the clamp.
    const int64_t stepped = int64_t{SpinValue(text)} + int64_t{steps} * increment;
    return std::to_string(std::clamp<int64_t>(stepped, minimum, maximum));
}
