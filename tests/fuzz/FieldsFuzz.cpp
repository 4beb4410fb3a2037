// The field operations on any text, separator and position, each checked against the others.
#include "FuzzCheck.h"
#include "work/Work.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The separators the program cuts at, then any byte at all.
char PickSeparator(FuzzedDataProvider& input)
{
    constexpr char Usual[] = {';', '.', ' ', ','};
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    return choice < 128 ? Usual[choice % 4] : static_cast<char>(choice);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const char sep = PickSeparator(input);
    const int32_t probe = input.ConsumeIntegral<int32_t>();
    // A buffer of exactly the text's size, without the terminating NUL a std::string has, so that a read past the
    // end is reported.
    const std::vector<char> bytes = input.ConsumeRemainingBytes<char>();
    const std::string_view s(bytes.data(), bytes.size());
    const int32_t length = static_cast<int32_t>(s.size());

    // Every position in and just outside the text, and one position taken from the input.
    const int32_t positions[] = {probe, -1, 0, length + 1, length + 2};
    auto checkPosition = [&](int32_t pos) {
        const int32_t next = Work.NextFieldPos(s, pos, sep);
        if (pos >= 1 && pos <= length)
            FuzzCheck(next == length || (next > pos && next <= length + 1), "NextFieldPos stepped backwards or out");
        else
            FuzzCheck(next == length, "NextFieldPos outside the text is not the length");
        const std::string copied = Work.CopyToSeparator(s, pos, sep);
        std::string expected;
        if (pos >= 1 && pos <= length) {
            const std::string_view rest = s.substr(static_cast<std::size_t>(pos) - 1);
            expected = rest.substr(0, rest.find(sep));
        }
        FuzzCheck(copied == expected, "CopyToSeparator is not the text up to the separator");
    };
    for (int32_t pos : positions)
        checkPosition(pos);
    for (int32_t pos = 1; pos <= std::min(length, 64); ++pos)
        checkPosition(pos);

    // Each field is a piece of the text without the separator, and there is none after the last.
    const int32_t count = Work.FieldCount(s, sep);
    FuzzCheck(count >= 0 && count <= length + 1, "FieldCount out of range");
    FuzzCheck(count > 0 || s.empty() || s == std::string_view(&sep, 1), "no fields in a text with content");
    std::size_t searchFrom = 0;
    for (int32_t n = 1; n <= std::min(count, 32); ++n) {
        const std::string field = Work.GetField(s, n, sep);
        FuzzCheck(field.find(sep) == std::string::npos, "a field holds its separator");
        // Fields follow one another through the text.
        const std::size_t at = s.find(field, searchFrom);
        FuzzCheck(at != std::string_view::npos, "a field is not found in order in the text");
        searchFrom = at + field.size();
    }
    FuzzCheck(Work.GetField(s, count + 1, sep).empty(), "a field after the last one");
    FuzzCheck(Work.GetField(s, 0, sep).empty() && Work.GetField(s, probe < 1 ? probe : -probe, sep).empty(),
              "a field before the first one");
    if (count >= 1)
        FuzzCheck(Work.GetField(s, count, sep).size() <= s.size(), "the last field is longer than the text");
    return 0;
}
