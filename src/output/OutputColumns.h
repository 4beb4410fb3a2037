#pragma once
// The 22 output columns in their fixed order, and the two row writers.

#include "generator/Person.h"
#include "output/RowSink.h"
#include "work/Encoding.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

enum class ValueKind
{
    Integer,
    Text,
};

// Six zero-filled digits, " / ", four zero-filled digits.
inline constexpr std::string_view BirthNumberFormat = "000000\" / \"0000";
// The nine-digit birth numbers of persons born before 1954 (only the valid profile makes them): three at the end.
inline constexpr std::string_view NineDigitBirthNumberFormat = "000000\" / \"000";
// Three zero-filled digits, a space, two zero-filled digits.
inline constexpr std::string_view PostalCodeFormat = "000\" \"00";

struct TOutputColumn
{
    std::string_view CheckBox;    // the window's check box that switches the column
    std::string_view Caption;     // that box's caption, code page 1250
    std::string_view HeaderText;  // row 1, code page 1250
    std::string_view Key;         // the command line's name of the column
    ValueKind Kind;
    std::string_view CellFormat;  // empty for none
    bool FormatFirst;             // the format is set before the value
};

inline constexpr std::size_t ColumnCount = 22;

// Which catalogue entries are ticked, in catalogue order.
using ColumnTicks = std::bitset<ColumnCount>;

// The catalogue in its fixed order; defined with the row writers.
extern const std::array<TOutputColumn, ColumnCount> OutputColumns;

// The value that column (0-based catalogue index) shows for person; texts view into person.
CellValue ColumnValue(std::size_t column, const TPerson& person);

// Row 1: the header text of every ticked column, packed from column 1.
void WriteHeaderRow(RowSink& sink, const ColumnTicks& ticks);
// The number format of column (0-based catalogue index) for person: the catalogue's, except that a nine-digit birth
// number takes NineDigitBirthNumberFormat.
std::string_view ColumnFormat(std::size_t column, const TPerson& person);
// The ticked values of person into row, formats before or after the value as the catalogue says.
void WritePersonRow(RowSink& sink, int32_t row, const TPerson& person, const ColumnTicks& ticks);
