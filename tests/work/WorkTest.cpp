/*
 * Pins down how text is split into fields, how numbers and dates are read and written, and how
 * today's date is printed. Tables supply most cases, and a trace names the failing one. Field and
 * date splitting are also compared, over every short text of a small alphabet, with second
 * implementations written here from the rules. Calls that only return or fill in a result go to
 * the shared Work object; tests that store a date or set the source of today use their own TWork,
 * so no state carries over between them.
 */
#include "work/Work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Quoted, so that blanks at either end show in a trace.
std::string Shown(std::string_view text)
{
    std::string shown = "'";
    shown.append(text);
    shown.push_back('\'');
    return shown;
}

struct FieldsCase
{
    std::string_view text;
    char sep;
    std::vector<std::string_view> fields;
};
// An empty text and a lone separator have no fields, and a separator at the end closes the last
// field without opening another, so "a;b;" has two. Blanks differ: a run of them after a field is
// one separator, while each leading blank closes an empty field. A run of two or more that reaches
// the end leaves one empty field, so "a  " gives "a" and "", but "a " gives just "a".
const FieldsCase FieldsCases[] = {
    {"", ';', {}},
    {";", ';', {}},
    {"a", ';', {"a"}},
    {"a;b;c", ';', {"a", "b", "c"}},
    {"a;b;", ';', {"a", "b"}},
    {"a;;b", ';', {"a", "", "b"}},
    {"a;;bc", ';', {"a", "", "bc"}},
    {";a", ';', {"", "a"}},
    {";;", ';', {"", ""}},
    {";;a", ';', {"", "", "a"}},
    {"a;;", ';', {"a", ""}},
    {"a;;;", ';', {"a", "", ""}},
    {"a b;", ';', {"a b"}},
    {"05.03.1987", '.', {"05", "03", "1987"}},
    {"1..5", '.', {"1", "", "5"}},
    {" ", ' ', {}},
    {"a b", ' ', {"a", "b"}},
    {"a  b", ' ', {"a", "b"}},
    {"a   b", ' ', {"a", "b"}},
    {"ab  cd e", ' ', {"ab", "cd", "e"}},
    {" a", ' ', {"", "a"}},
    {"  a", ' ', {"", "", "a"}},
    {" a ", ' ', {"", "a"}},
    {"a ", ' ', {"a"}},
    {"a  ", ' ', {"a", ""}},
    {"a   ", ' ', {"a", ""}},
    {"  ", ' ', {"", ""}},
    {"   ", ' ', {"", "", ""}},
    {"  a  b ", ' ', {"", "", "a", "b"}},
};

TEST(FieldCount, CountsTheFieldsOfTheTable)
{
    for (const auto& c : FieldsCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text) << " sep '" << c.sep << "'");
        EXPECT_EQ(Work.FieldCount(c.text, c.sep), static_cast<int32_t>(c.fields.size()));
    }
}

TEST(GetField, GivesEachFieldThenEmptyText)
{
    for (const auto& c : FieldsCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text) << " sep '" << c.sep << "'");
        // Field numbers start at 1, the indexes of the vector at 0.
        for (std::size_t n = 1; n <= c.fields.size(); ++n)
            EXPECT_EQ(Work.GetField(c.text, static_cast<int32_t>(n), c.sep), c.fields[n - 1]) << "field " << n;
        EXPECT_EQ(Work.GetField(c.text, static_cast<int32_t>(c.fields.size()) + 1, c.sep), "");
    }
}

struct GetFieldCase
{
    std::string_view text;
    int32_t n;
    std::string_view expected;
};
// Field numbers below 1 or beyond the count give empty text, not an error. The int32_t limits are
// included because stepping n past them would overflow.
constexpr GetFieldCase GetFieldCases[] = {
    {"a;b;c", 4, ""},
    {"", 1, ""},
    {"a;b;c", 0, ""},
    {"a;b;c", -1, ""},
    {"a;b;c", INT32_MIN, ""},
    {"a;b;c", INT32_MAX, ""},
    {";", 1, ""},
    {"110 00;Praha", 2, "Praha"},
};

TEST(GetField, FieldNumbersOutsideTheTextGiveEmptyText)
{
    for (const auto& c : GetFieldCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text) << " n " << c.n);
        EXPECT_EQ(Work.GetField(c.text, c.n, ';'), c.expected);
    }
}

// The fields by their declarative rules, written independently of the walk from field start to field start.
std::vector<std::string> FieldsByRules(std::string_view s, char sep)
{
    std::vector<std::string> fields;
    // Without this early return, either text would come out as one empty field.
    if (s.empty() || (s.size() == 1 && s[0] == sep))
        return fields;
    std::string current;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != sep) {
            current += s[i++];
            continue;
        }
        fields.push_back(current);
        current.clear();
        std::size_t next = i + 1;
        // Blanks merge only after a non-blank. In "  a" the first blank has nothing before it and
        // the second follows a blank, so each closes an empty field of its own.
        if (sep == ' ' && i > 0 && s[i - 1] != ' ') {
            while (next < s.size() && s[next] == ' ')
                ++next;
            if (next == s.size()) {
                // In "a  " the run starts at i = 1 and next is 3, so the difference is 2 and an
                // empty field is added. In "a " it is 1 and none is.
                if (next - i >= 2)
                    fields.emplace_back();
                return fields;
            }
        }
        // The text ended on this separator, so no further field opens: "a;;" stops here with "a"
        // and "".
        if (next == s.size())
            return fields;
        i = next;
    }
    fields.push_back(current);
    return fields;
}

TEST(FieldCount, AgreesWithTheRulesOnEveryShortText)
{
    for (char sep : {';', ' '}) {
        // With ';' as the separator the blank stays in the alphabet, which checks that blanks are
        // then ordinary text and do not merge.
        const std::string alphabet = std::string("ab ") + (sep == ' ' ? "" : ";");
        // Every text of up to seven characters over the alphabet, as a number in base alphabet.size().
        for (std::size_t length = 0; length <= 7; ++length) {
            std::size_t total = 1;
            for (std::size_t k = 0; k < length; ++k)
                total *= alphabet.size();
            // The digits of code, lowest first, pick the characters. Over "ab " with length 2,
            // code 5 leaves remainder 2, the blank, then 1, the 'b', giving " b". Each length has
            // its own loop because 'a' is digit zero, so "a" and "aa" share code 0.
            for (std::size_t code = 0; code < total; ++code) {
                std::string text;
                for (std::size_t k = 0, rest = code; k < length; ++k, rest /= alphabet.size())
                    text += alphabet[rest % alphabet.size()];
                const auto expected = FieldsByRules(text, sep);
                const auto count = static_cast<int32_t>(expected.size());
                ASSERT_EQ(Work.FieldCount(text, sep), count) << "text " << Shown(text) << " sep '" << sep << "'";
                for (int32_t n = 1; n <= count + 1; ++n) {
                    ASSERT_EQ(Work.GetField(text, n, sep), n <= count ? expected[n - 1] : "")
                        << "text " << Shown(text) << " sep '" << sep << "' field " << n;
                }
            }
        }
    }
}

struct NextFieldPosCase
{
    std::string_view text;
    int32_t pos;
    char sep;
    int32_t expected;
};
// L is the length of the text, and positions count from 1. A result of L means that no field
// follows, so a next field that really begins at L is reported as L + 1. In "a;b;c" the field at 5
// is therefore given as 6, while 5 would mean the end.
constexpr NextFieldPosCase NextFieldPosCases[] = {
    {"a;b;c", 1, ';', 3}, // the next field starts below L
    {"a;b;c", 3, ';', 6}, // L + 1: the last field begins at L
    {"ab;cd", 4, ';', 5}, // L: no field follows
    {"a;;b", 3, ';', 5},  // an empty field before a last field of one character
    {"a;;b", 2, ';', 3},  // an empty field at pos starts the next one right after it
    {"a;;", 2, ';', 4},   // an empty field whose successor begins at L
    {"a;b;", 3, ';', 4},  // a separator at L only closes the field
    {"ab", 2, ';', 2},    // pos = L
    {"a  b", 1, ' ', 5},  // a run of blanks is one separator
    {"a  bc", 1, ' ', 4}, // the run ends before the next field
    {"a  ", 1, ' ', 4},   // a run reaching the end leaves an empty last field at L
    {"a ", 1, ' ', 2},    // a single blank at the end does not
    {"  a", 1, ' ', 2},   // leading blanks do not merge
    {"a;b", 0, ';', 3},   // out of range: L
    {"a;b", -7, ';', 3},  // out of range: L
    {"a;b", 4, ';', 3},   // out of range: L
    {"", 1, ';', 0},      // nothing to walk
};

TEST(NextFieldPos, FindsTheNextFieldStart)
{
    for (const auto& c : NextFieldPosCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text) << " pos " << c.pos << " sep '" << c.sep << "'");
        EXPECT_EQ(Work.NextFieldPos(c.text, c.pos, c.sep), c.expected);
    }
}

struct CopyToSeparatorCase
{
    std::string_view text;
    int32_t pos;
    std::string_view expected;
};
// Positions count from 1 and may fall inside a field: from 5, "ab;cd" gives "d". A position on the
// separator or outside the text gives empty text.
constexpr CopyToSeparatorCase CopyToSeparatorCases[] = {
    {"ab;cd", 1, "ab"}, {"ab;cd", 3, ""},  {"ab;cd", 4, "cd"}, {"ab;cd", 5, "d"}, {"ab;cd", 6, ""},
    {"ab;cd", 0, ""},   {"ab;cd", -1, ""}, {"", 1, ""},        {"abc", 2, "bc"},  {"ab;cd", INT32_MAX, ""},
};

TEST(CopyToSeparator, CopiesUpToTheSeparator)
{
    for (const auto& c : CopyToSeparatorCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text) << " pos " << c.pos);
        EXPECT_EQ(Work.CopyToSeparator(c.text, c.pos, ';'), c.expected);
    }
}

struct NumToTextCase
{
    int32_t value;
    int32_t width;
    bool zeroFill;
    std::string expected;
};
// The width is a minimum, so 123 in width 2 keeps its three digits, and a negative width adds no
// padding. Padding goes in front of the sign even when it is zeros, hence "0-5" for -5 in width 3.
// Widths above 255 act as 255: 7 in width 256 is 254 zeros and the digit.
const NumToTextCase NumToTextCases[] = {
    {7, 2, true, "07"},
    {1987, 4, true, "1987"},
    {123, 2, true, "123"},
    {5, 1, false, "5"},
    {10, 1, false, "10"},
    {0, 0, false, "0"},
    {-5, 3, true, "0-5"},
    {-5, 2, true, "-5"},
    {-5, 3, false, " -5"},
    {42, 5, false, "   42"},
    {3, 2, true, "03"},
    {42, -3, true, "42"},
    {42, INT32_MIN, false, "42"},
    {INT32_MIN, 0, false, "-2147483648"},
    {INT32_MIN, 12, true, "0-2147483648"},
    {INT32_MAX, 3, true, "2147483647"},
    {7, 255, true, std::string(254, '0') + "7"},
    {7, 256, true, std::string(254, '0') + "7"},
    {-7, 1000, false, std::string(253, ' ') + "-7"},
    {7, INT32_MAX, true, std::string(254, '0') + "7"},
};

TEST(NumToText, WritesDecimalInAtLeastTheWidth)
{
    for (const auto& c : NumToTextCases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " width " << c.width << " fill " << c.zeroFill);
        EXPECT_EQ(Work.NumToText(c.value, c.width, c.zeroFill), c.expected);
    }
}

struct ReplaceCharCase
{
    char oldChar;
    char newChar;
    std::string_view text;
    std::string_view expected;
};
// The text with null characters needs its length spelled out, since a view made from the bare
// literal would end at the first null and hold just "a".
constexpr ReplaceCharCase ReplaceCharCases[] = {
    {'/', '.', "5/3/1987", "5.3.1987"},
    {'/', '.', "", ""},
    {'a', 'a', "banana", "banana"},
    {'x', 'y', "abc", "abc"},
    {'\0', '-', std::string_view("a\0b\0", 4), "a-b-"},
    {'\x9A', 's', "\x9A\x61\x9A", "sas"},
};

TEST(ReplaceChar, ReplacesEveryOccurrence)
{
    for (const auto& c : ReplaceCharCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text));
        EXPECT_EQ(Work.ReplaceChar(c.oldChar, c.newChar, c.text), c.expected);
    }
}

struct TextToIntCase
{
    std::string_view text;
    std::optional<int32_t> expected;
};
// Blanks may lead but not trail, a tab is not a blank, and one sign may precede the digits or the
// hex prefix ($, x or 0x in either case). Decimal values must fit int32_t. Hex values may fill all
// 32 bits and are read as two's complement before the sign applies: $FFFFFFFF is -1, so -$FFFFFFFF
// is 1, and -$80000000 stays INT32_MIN. Leading zeros do not count towards overflow.
constexpr TextToIntCase TextToIntCases[] = {
    {"11000", 11000},
    {"  11000", 11000},
    {"-7", -7},
    {"+7", 7},
    {"0", 0},
    {"000", 0},
    {"-0", 0},
    {"$FF", 255},
    {"xff", 255},
    {"0XFF", 255},
    {"0xff", 255},
    {"XfF", 255},
    {"x5", 5},
    {"+$a", 10},
    {"-x10", -16},
    {"0x0", 0},
    {"2147483647", INT32_MAX},
    {"+2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"0000000000002147483647", INT32_MAX},
    {"$7FFFFFFF", INT32_MAX},
    {"$80000000", INT32_MIN},
    {"-$80000000", INT32_MIN},
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"-$1", -1},
    {"$000000000012345678", 0x12345678},
    {" -7", -7},
    {"", std::nullopt},
    {"  ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"-0x", std::nullopt},
    {"11 000", std::nullopt},
    {"11000 ", std::nullopt},
    {"- 7", std::nullopt},
    {"+-7", std::nullopt},
    {"--7", std::nullopt},
    {"1A0", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"4294967296", std::nullopt},
    {"99999999999", std::nullopt},
    {"$100000000", std::nullopt},
    {"$123456789", std::nullopt},
    {"$ 5", std::nullopt},
    {"$g", std::nullopt},
    {"0x-5", std::nullopt},
    {"$-5", std::nullopt},
    {"x5 ", std::nullopt},
    {"00x5", std::nullopt},
    {"\t7", std::nullopt},
    {"7\t", std::nullopt},
    {"1e3", std::nullopt},
    {"1.5", std::nullopt},
    {"0b1", std::nullopt},
    {"#FF", std::nullopt},
    {std::string_view("7\0", 2), std::nullopt},
};

TEST(TextToInt, ReadsTheWholeTextOrNothing)
{
    for (const auto& c : TextToIntCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text));
        EXPECT_EQ(TextToInt(c.text), c.expected);
    }
}

TEST(TextToInt, ReadsEveryNumberTheWriterWrites)
{
    for (int32_t value : {INT32_MIN, INT32_MIN + 1, -1000000007, -1, 0, 1, 99, 1000000007, INT32_MAX - 1, INT32_MAX}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        EXPECT_EQ(TextToInt(Work.NumToText(value, 0, false)), value);
        // INT32_MIN takes 11 characters, so width 12 puts at least one blank in front, which the
        // reader has to skip.
        EXPECT_EQ(TextToInt(Work.NumToText(value, 12, false)), value);
    }
}

struct SplitDateCase
{
    std::string_view text;
    int32_t day;
    int32_t month;
    int32_t year;
};
// Three zeros stand for a refused text. Two-digit years below 30 fall in the 2000s and the others
// in the 1900s, while 100 is taken as it is. Since '-' is a separator, "05.03.-5" has four fields
// and is refused. Parts are read by the TextToInt rules, so " 5" and "x5" pass but "5 " does not.
// Day and month are not checked against a calendar: 31.02.2001 is accepted.
constexpr SplitDateCase SplitDateCases[] = {
    {"05.03.1987", 5, 3, 1987},
    {"5.3.1987", 5, 3, 1987},
    {"5/3/1987", 5, 3, 1987},
    {"5-3-1987", 5, 3, 1987},
    {"5,3,1987", 5, 3, 1987},
    {"5.3-1987", 5, 3, 1987},
    {"5,3/1987", 5, 3, 1987},
    {"05.03.87", 5, 3, 1987},
    {"05/03/87", 5, 3, 1987},
    {"05.03.29", 5, 3, 2029},
    {"05.03.30", 5, 3, 1930},
    {"05.03.00", 5, 3, 2000},
    {"05.03.99", 5, 3, 1999},
    {"05.03.100", 5, 3, 100},
    {"05.03.-5", 0, 0, 0},
    {"0.0.0", 0, 0, 2000},
    {"05.03", 0, 0, 0},
    {"05.03.1987.1", 0, 0, 0},
    {".05.03.1987", 0, 0, 0},
    {"05..1987", 0, 0, 0},
    {"", 0, 0, 0},
    {"x", 0, 0, 0},
    {"05.03.1987.", 5, 3, 1987},
    {"5 .03.1987", 0, 0, 0},
    {"05.03.1987 ", 0, 0, 0},
    {"05.xx.1987", 0, 0, 0},
    {"05.03.19a7", 0, 0, 0},
    {" 5.03.1987", 5, 3, 1987},
    {" 5. 3. 1987", 5, 3, 1987},
    {"+5.03.1987", 5, 3, 1987},
    {"x5.03.1987", 5, 3, 1987},
    {"1.1.$7C3", 1, 1, 1987},
    {"1.1.$FFFFFFFF", 1, 1, 1999}, // a year below 100, even one that reads as negative, is two-digit
    {"31.02.2001", 31, 2, 2001},
    {"99.99.2147483647", 99, 99, INT32_MAX},
};

TEST(SplitDate, ReadsDayMonthAndYear)
{
    for (const auto& c : SplitDateCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text));
        // Starting from -1 shows that a refused text writes zeros instead of leaving the arguments
        // alone.
        int32_t day = -1;
        int32_t month = -1;
        int32_t year = -1;
        Work.SplitDate(c.text, day, month, year);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(year, c.year);

        TWork work;
        EXPECT_EQ(work.DayOf(c.text), c.day);
        EXPECT_EQ(work.MonthOf(c.text), c.month);
        EXPECT_EQ(work.YearOf(c.text), c.year);
    }
}

// The split by its steps: separators made ".", exactly three fields, each read whole, the two-digit rule.
void SplitBySteps(std::string_view s, int32_t& day, int32_t& month, int32_t& year)
{
    // Zeroed first, so that each early return below reports a refused text.
    day = month = year = 0;
    const std::string text = Work.ReplaceChar(',', '.', Work.ReplaceChar('-', '.', Work.ReplaceChar('/', '.', s)));
    if (Work.FieldCount(text, '.') != 3)
        return;
    auto y = TextToInt(Work.GetField(text, 3, '.'));
    auto m = TextToInt(Work.GetField(text, 2, '.'));
    auto d = TextToInt(Work.GetField(text, 1, '.'));
    // All three parts must be read before one is stored, or a bad part would leave a half-filled
    // date.
    if (!y || !m || !d)
        return;
    day = *d;
    month = *m;
    // 29 becomes 2029 and 30 becomes 1930. A negative year also lands here: -1 becomes 1999.
    year = *y < 100 ? (*y < 30 ? *y + 2000 : *y + 1900) : *y;
}

TEST(SplitDate, AgreesWithItsStepsOnEveryShortText)
{
    // Holds digits, the four separators, a blank and the hex prefix x. Six characters are just
    // enough for a full date with a two-digit year, such as "1.1.99", so both sides of the century
    // rule are reached.
    const std::string_view alphabet = "19.-/, x";
    std::string text;
    // Every text of up to six characters over the alphabet, as a number in base alphabet.size().
    for (std::size_t length = 0; length <= 6; ++length) {
        std::size_t total = 1;
        for (std::size_t k = 0; k < length; ++k)
            total *= alphabet.size();
        for (std::size_t code = 0; code < total; ++code) {
            text.clear();
            for (std::size_t k = 0, rest = code; k < length; ++k, rest /= alphabet.size())
                text += alphabet[rest % alphabet.size()];
            int32_t expected[3];
            int32_t actual[3];
            SplitBySteps(text, expected[0], expected[1], expected[2]);
            Work.SplitDate(text, actual[0], actual[1], actual[2]);
            ASSERT_TRUE(std::equal(actual, actual + 3, expected)) << "text " << Shown(text);
        }
    }
}

TEST(SplitDate, LeavesTheInstanceUntouched)
{
    TWork work;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    work.SplitDate("05.03.1987", day, month, year);
    // SplitDate hands its result over through the arguments alone; the fields are filled by DayOf,
    // MonthOf, YearOf and IsLeapYear.
    EXPECT_EQ(work.Day, 0);
    EXPECT_EQ(work.Month, 0);
    EXPECT_EQ(work.Year, 0);
}

TEST(SplitDate, EachQuestionOverwritesTheWholeDate)
{
    TWork work;
    EXPECT_EQ(work.MonthOf("05.03.1987"), 3);
    EXPECT_EQ(work.Day, 5);
    EXPECT_EQ(work.Month, 3);
    EXPECT_EQ(work.Year, 1987);

    // A failed split clears what an earlier one left.
    EXPECT_TRUE(work.IsLeapYear("05..1987"));
    // The refused text left year 0, which divides by 400, and that is why the call above answers
    // true.
    EXPECT_EQ(work.Day, 0);
    EXPECT_EQ(work.Month, 0);
    EXPECT_EQ(work.Year, 0);

    EXPECT_EQ(work.DayOf("07.08.2001"), 7);
    EXPECT_EQ(work.Year, 2001);
}

struct IsLeapYearCase
{
    std::string_view text;
    bool expected;
};
// The rule applies to the year after the two-digit step: "96" is tested as 1996 and "00" as 2000,
// while 200 stays 200 and fails as a century not divisible by 400. $FFFFFFFC reads as -4 and
// becomes 1996. The refused "x" counts as year 0, a leap year.
constexpr IsLeapYearCase IsLeapYearCases[] = {
    {"01.01.2000", true},  {"01.01.2024", true},  {"01.01.1600", true}, {"01.01.1900", false},
    {"01.01.2023", false}, {"01.01.2100", false}, {"x", true},          {"01.01.96", true},
    {"01.01.00", true},    {"01.01.200", false},  {"01.01.400", true},  {"01.01.$FFFFFFFC", true},
};

TEST(IsLeapYear, FollowsTheGregorianRule)
{
    for (const auto& c : IsLeapYearCases) {
        SCOPED_TRACE(testing::Message() << "text " << Shown(c.text));
        TWork work;
        EXPECT_EQ(work.IsLeapYear(c.text), c.expected);
    }
}

struct TodayTextCase
{
    CalendarDate date;
    std::string_view expected;
};
constexpr TodayTextCase TodayTextCases[] = {
    {{5, 3, 2024}, "05.03.2024"},
    {{31, 12, 1999}, "31.12.1999"},
    {{1, 1, 900}, "01.01.0900"},
};

TEST(TodayText, WritesTheFixedDate)
{
    // One instance serves all cases, so a date kept from an earlier source would show up as a
    // mismatch.
    TWork work;
    for (const auto& c : TodayTextCases) {
        SCOPED_TRACE(testing::Message() << "expected " << c.expected);
        // Each source is seen at once: nothing of the previous one may stick.
        work.SetTodaySource([&c] { return c.date; });
        EXPECT_EQ(work.TodayText(), c.expected);
    }
}

TEST(TodayText, ReadsTheLocalDateWithoutASource)
{
    TWork work;
    // A fixed source goes in first, so the test proves that an empty one brings the clock back.
    work.SetTodaySource([] { return CalendarDate{5, 3, 2024}; });
    ASSERT_EQ(work.TodayText(), "05.03.2024");
    work.SetTodaySource({});

    // The date may change between the two readings of the clock; either side is right.
    auto localText = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The date takes ten characters and a terminating null, so 16 bytes leave room for it.
        char text[16];
        std::strftime(text, sizeof text, "%d.%m.%Y", &local);
        return std::string(text);
    };
    const std::string before = localText();
    const std::string today = work.TodayText();
    const std::string after = localText();
    EXPECT_TRUE(today == before || today == after) << today << " is neither " << before << " nor " << after;
}

} // namespace
