#include "work/Work.h"

#include <algorithm>
#include <climits>
#include <ctime>

TWork Work;

namespace {

// Positions are 32-bit, so a text is seen through at most INT32_MAX - 1 characters: L + 1 must still fit.
int32_t LengthOf(std::string_view s)
{
    return static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX - 1));
}

// S[pos] with pos counted from 1.
char At(std::string_view s, int32_t pos)
{
    return s[static_cast<std::size_t>(pos) - 1];
}

// The field walk of NextFieldPos for 1 <= pos <= L; anything else gives L.
int32_t NextStart(std::string_view s, int32_t pos, char sep)
{
    const int32_t length = LengthOf(s);
    if (pos < 1 || pos >= length)
        return length;
    if (At(s, pos) == sep)
        return pos + 1 == length ? length + 1 : pos + 1;
    // The last position never ends a field: a separator there only closes the field before it.
    int32_t q = pos + 1;
    while (q < length && At(s, q) != sep)
        ++q;
    if (q >= length)
        return length;
    int32_t r = q + 1;
    if (sep == ' ') {
        while (r < length && At(s, r) == ' ')
            ++r;
    }
    return r == length ? length + 1 : r;
}

// Walks from field start to field start as the field count does, telling onField(index, start) of each field
// (starts from 1, a last field at L given as L rather than L + 1) until it answers false. Returns the number of
// fields seen, which is the field count when the walk ran to the end. FieldCount, GetField and the date split
// share this one walk, so they cannot disagree about where a field begins.
template <class OnField> int32_t WalkFields(std::string_view s, char sep, OnField onField)
{
    const int32_t length = LengthOf(s);
    if (length == 0 || (length == 1 && s[0] == sep))
        return 0;
    if (!onField(1, 1) || length == 1)
        return 1;
    int32_t count = 1;
    int32_t start = 1;
    if (s[0] == sep) {
        count = 2;
        start = NextStart(s, 1, sep);
        if (!onField(2, std::min(start, length)) || start > length)
            return 2;
    }
    for (;;) {
        const int32_t p = NextStart(s, start, sep);
        if (p == length)
            return count;
        ++count;
        if (!onField(count, std::min(p, length)) || p > length)
            return count;
        start = p;
    }
}

// From pos up to, not including, the first sep; empty when pos lies outside the text.
std::string_view FieldAt(std::string_view s, int32_t pos, char sep)
{
    const int32_t length = LengthOf(s);
    if (pos < 1 || pos > length)
        return {};
    std::string_view rest = s.substr(static_cast<std::size_t>(pos) - 1, static_cast<std::size_t>(length - pos + 1));
    return rest.substr(0, rest.find(sep));
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hex form is a 32-bit pattern: "$FFFFFFFF" reads as -1 instead of failing as too large, and a "-" in front
// negates the pattern modulo 2^32, so "-$80000000" is INT32_MIN. Unsigned arithmetic keeps both free of overflow.
std::optional<int32_t> ReadHex(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        int value = HexDigitValue(c);
        if (value < 0)
            return std::nullopt;
        if (significant > 0 || value != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        pattern = (pattern << 4) | static_cast<uint32_t>(value);
    }
    if (negative)
        pattern = 0u - pattern;
    return static_cast<int32_t>(pattern);
}

// Decimal digits within the 32-bit range; the magnitude of INT32_MIN is one more than INT32_MAX.
std::optional<int32_t> ReadDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    uint32_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        uint32_t digit = static_cast<uint32_t>(c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// The two-digit year rule, taken literally: every year below 100 is two-digit, so a hex year that reads as a
// negative pattern moves up as well.
int32_t ExpandTwoDigitYear(int32_t year)
{
    if (year < 100)
        return year < 30 ? year + 2000 : year + 1900;
    return year;
}

CalendarDate ClockDate(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

} // namespace

std::optional<int32_t> TextToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        return ReadHex(rest.substr(1), negative);
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        return ReadHex(rest.substr(2), negative);
    return ReadDecimal(rest, negative);
}

int32_t TWork::NextFieldPos(std::string_view s, int32_t pos, char sep) const
{
    return NextStart(s, pos, sep);
}

int32_t TWork::FieldCount(std::string_view s, char sep) const
{
    return WalkFields(s, sep, [](int32_t, int32_t) { return true; });
}

std::string TWork::CopyToSeparator(std::string_view s, int32_t pos, char sep) const
{
    return std::string(FieldAt(s, pos, sep));
}

std::string TWork::GetField(std::string_view s, int32_t n, char sep) const
{
    std::string_view field;
    WalkFields(s, sep, [&](int32_t index, int32_t start) {
        if (index < n)
            return true;
        if (index == n)
            field = FieldAt(s, start, sep);
        return false;
    });
    return std::string(field);
}

std::string TWork::NumToText(int32_t value, int32_t width, bool zeroFill) const
{
    std::string digits;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits += '-';
    const std::size_t wanted = static_cast<std::size_t>(std::clamp(width, 0, 255));
    if (digits.size() < wanted)
        digits.append(wanted - digits.size(), zeroFill ? '0' : ' ');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string TWork::ReplaceChar(char oldChar, char newChar, std::string_view s) const
{
    std::string result(s);
    std::replace(result.begin(), result.end(), oldChar, newChar);
    return result;
}

void TWork::SplitDate(std::string_view s, int32_t& day, int32_t& month, int32_t& year) const
{
    day = month = year = 0;
    // The generator splits several dates per person, so this walks the text once and reads the fields in place;
    // the result is that of ReplaceChar, FieldCount and GetField in turn.
    std::string text(s);
    for (char& c : text) {
        if (c == '/' || c == '-' || c == ',')
            c = '.';
    }
    int32_t starts[3] = {};
    const int32_t count = WalkFields(text, '.', [&starts](int32_t index, int32_t start) {
        if (index > 3)
            return false;
        starts[index - 1] = start;
        return true;
    });
    if (count != 3)
        return;
    // Year first: a later failure must also clear what was read before it.
    auto y = TextToInt(FieldAt(text, starts[2], '.'));
    if (!y)
        return;
    auto m = TextToInt(FieldAt(text, starts[1], '.'));
    if (!m)
        return;
    auto d = TextToInt(FieldAt(text, starts[0], '.'));
    if (!d)
        return;
    day = *d;
    month = *m;
    year = ExpandTwoDigitYear(*y);
}

int32_t TWork::YearOf(std::string_view s)
{
    SplitDate(s, Day, Month, Year);
    return Year;
}

int32_t TWork::MonthOf(std::string_view s)
{
    SplitDate(s, Day, Month, Year);
    return Month;
}

int32_t TWork::DayOf(std::string_view s)
{
    SplitDate(s, Day, Month, Year);
    return Day;
}

bool TWork::IsLeapYear(std::string_view s)
{
    SplitDate(s, Day, Month, Year);
    return Year % 400 == 0 || (Year % 4 == 0 && Year % 100 != 0);
}

std::string TWork::TodayText() const
{
    if (m_today) {
        CalendarDate date = m_today();
        return NumToText(date.Day, 2, true) + "." + NumToText(date.Month, 2, true) + "." +
               NumToText(date.Year, 4, true);
    }
    // The generator asks twice per person, millions of times a second: the local date can only change on a
    // second boundary, so one conversion per second and thread is enough.
    thread_local std::time_t cachedSecond = -1;
    thread_local std::string cachedText;
    const std::time_t now = std::time(nullptr);
    if (now != cachedSecond || cachedText.empty()) {
        CalendarDate date = ClockDate(now);
        cachedText =
            NumToText(date.Day, 2, true) + "." + NumToText(date.Month, 2, true) + "." + NumToText(date.Year, 4, true);
        cachedSecond = now;
    }
    return cachedText;
}

CalendarDate TWork::Today() const
{
    CalendarDate date;
    if (m_today) {
        SplitDate(TodayText(), date.Day, date.Month, date.Year);
        return date;
    }
    // As TodayText: the local date can only change on a second boundary.
    thread_local std::time_t cachedSecond = -1;
    thread_local CalendarDate cachedDate;
    const std::time_t now = std::time(nullptr);
    if (now != cachedSecond) {
        cachedDate = ClockDate(now);
        cachedSecond = now;
    }
    return cachedDate;
}

void TWork::SetTodaySource(std::function<CalendarDate()> source)
{
    m_today = std::move(source);
}
