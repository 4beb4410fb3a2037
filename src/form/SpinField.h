#pragma once
// The rules of a whole-number spin field, whatever control shows it: what may be typed, what the text is worth,
// what leaving the field and the up and down buttons make of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Nine digits always fit a 32-bit integer, so no text a field takes overflows its value.
inline constexpr int SpinMaxDigits = 9;

// Whether the field may hold text: up to SpinMaxDigits digits, after a "-" only when the field's minimum is
// negative. Every beginning of such a text, the empty one and a lone "-" included, may stand while the user types.
bool IsSpinText(std::string_view text, int32_t minimum);

// The text as a whole number; a text that is no number (empty, a lone "-", anything else) is worth 0.
int32_t SpinValue(std::string_view text);

// What the field shows once the focus leaves it: the nearest value within the bounds, in its plain form. Empty
// when the text already is that, so that nothing changes and no change event fires.
std::optional<std::string> BoundedSpinText(std::string_view text, int32_t minimum, int32_t maximum);

// The text after steps presses of the up button (steps > 0) or the down button (steps < 0), within the bounds.
std::string SteppedSpinText(std::string_view text, int steps, int32_t minimum, int32_t maximum, int32_t increment);
