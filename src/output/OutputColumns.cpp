/*
 * Turns one person into a row of cells on any RowSink, and writes the header row that goes above
 * such rows. Everything hangs on one fixed catalogue: a column's index in it selects its tick, its
 * header text, its value in ColumnValue and its format in ColumnFormat. Both row writers walk the
 * catalogue from the start and skip unticked entries, so headers and values line up only when both
 * get the same ticks. Nothing here keeps state between calls.
 */
#include "output/OutputColumns.h"

namespace {
using cp1250::Literal;

// Captions and headers in code page 1250, converted from readable source text when compiling.
constexpr auto CaptionPersonalNumber = Literal<"Osobní číslo">();
constexpr auto CaptionBirthNumber = Literal<"RČ">();
constexpr auto CaptionFirstName = Literal<"Jméno">();
constexpr auto CaptionSurname = Literal<"Příjmení">();
constexpr auto CaptionBirthDate = Literal<"Dat. nar.">();
constexpr auto CaptionAge = Literal<"Věk:">();
constexpr auto CaptionHeight = Literal<"Výška:">();
constexpr auto CaptionHouseNumber = Literal<"Číslo popisné">();
constexpr auto CaptionPostalCode = Literal<"PSČ">();
constexpr auto CaptionCentre = Literal<"Středisko">();
constexpr auto CaptionPlant = Literal<"Závod">();

// Header texts that differ from the check box caption, as "Věk" does from "Věk:". Where the two
// agree, the catalogue uses the caption constant for both.
constexpr auto HeaderPersonalNumber = Literal<"Os.č.">();
constexpr auto HeaderAge = Literal<"Věk">();
constexpr auto HeaderHeight = Literal<"Výška">();
constexpr auto HeaderHouseNumber = Literal<"Čís.pop.">();
constexpr auto HeaderCentre = Literal<"Střed.">();

// An empty view, which WritePersonRow takes to mean that no SetCellFormat call is made.
constexpr std::string_view NoFormat;
}  // namespace

// Catalogue order is the walk order of both row writers and the on-screen order of the check boxes.
const std::array<TOutputColumn, ColumnCount> OutputColumns = {{
    {"CB1", CaptionPersonalNumber, HeaderPersonalNumber, "personal-number", ValueKind::Integer, NoFormat, false},
    {"CB2", CaptionBirthNumber, CaptionBirthNumber, "birth-number", ValueKind::Text, BirthNumberFormat, true},
    {"CB3", CaptionFirstName, CaptionFirstName, "first-name", ValueKind::Text, NoFormat, false},
    {"CB4", CaptionSurname, CaptionSurname, "surname", ValueKind::Text, NoFormat, false},
    {"CB17", "Titul", "Titul", "title", ValueKind::Text, NoFormat, false},
    {"CB5", "Pohlav\xED", "Pohl.", "sex", ValueKind::Text, NoFormat, false},
    {"CB6", CaptionBirthDate, "Dat.nar.", "birth-date", ValueKind::Text, NoFormat, false},
    {"CB14", CaptionAge, HeaderAge, "age", ValueKind::Integer, NoFormat, false},
    {"CB15", CaptionHeight, HeaderHeight, "height", ValueKind::Integer, NoFormat, false},
    {"CB16", "Hmotnost:", "Hmotnost", "weight", ValueKind::Integer, NoFormat, false},
    {"CB7", "Ulice", "Ulice", "street", ValueKind::Text, NoFormat, false},
    {"CB8", CaptionHouseNumber, HeaderHouseNumber, "house-number", ValueKind::Integer, NoFormat, false},
    {"CB9", CaptionPostalCode, CaptionPostalCode, "postal-code", ValueKind::Integer, PostalCodeFormat, false},
    {"CB10", "Obec", "Obec", "municipality", ValueKind::Text, NoFormat, false},
    {"CB11", CaptionCentre, HeaderCentre, "centre", ValueKind::Integer, NoFormat, false},
    {"CB12", CaptionPlant, CaptionPlant, "plant", ValueKind::Integer, NoFormat, false},
    {"CB13", "Podnik", "Podnik", "company", ValueKind::Integer, NoFormat, false},
    {"mobil", "Mobil", "Mobil", "mobile", ValueKind::Text, NoFormat, false},
    {"telefon", "Telefon", "Telefon", "phone", ValueKind::Text, NoFormat, false},
    {"fax", "Fax", "Fax", "fax", ValueKind::Text, NoFormat, false},
    {"email", "email", "Email", "email", ValueKind::Text, NoFormat, false},
    {"web", "web", "Web", "web", ValueKind::Text, NoFormat, false},
}};

CellValue ColumnValue(std::size_t column, const TPerson& person)
{
    // The case numbers repeat the catalogue order by hand, so moving or inserting an entry there
    // means renumbering here. Entries of kind Integer return the member itself and entries of kind
    // Text return a view, which must be used before person changes or goes away.
    switch (column) {
    case 0: return person.PersonalNumber;
    case 1: return std::string_view(person.BirthNumber);
    case 2: return std::string_view(person.FirstName);
    case 3: return std::string_view(person.Surname);
    case 4: return std::string_view(person.Title);
    // One character made from the sex letter; the zero character of a person not yet made stays a character.
    case 5: return std::string_view(&person.Sex, 1);
    case 6: return std::string_view(person.BirthDate);
    case 7: return person.Age;
    case 8: return person.Height;
    case 9: return person.Weight;
    case 10: return std::string_view(person.Street);
    case 11: return person.HouseNumber;
    case 12: return person.PostalCode;
    case 13: return std::string_view(person.Municipality);
    case 14: return person.CentreNumber;
    case 15: return person.PlantNumber;
    case 16: return person.CompanyNumber;
    case 17: return std::string_view(person.MobileNumber);
    case 18: return std::string_view(person.PhoneNumber);
    case 19: return std::string_view(person.FaxNumber);
    case 20: return std::string_view(person.EmailAddress);
    case 21: return std::string_view(person.WebAddress);
    }
    // Reached for an index of 22 or more. The message counts from one, so index 22 is reported as
    // column 23.
    throw std::out_of_range("no output column " + std::to_string(column + 1));
}

std::string_view ColumnFormat(std::size_t column, const TPerson& person)
{
    // Index 1 is the birth number. A nine-character one is split six and three, so 530101123 shows
    // as 530101 / 123; any other length keeps the catalogue's six and four.
    if (column == 1 && person.BirthNumber.size() == 9)
        return NineDigitBirthNumberFormat;
    return OutputColumns.at(column).CellFormat;
}

void WriteHeaderRow(RowSink& sink, const ColumnTicks& ticks)
{
    // Sheet columns count from 1 while i counts from 0, and column moves on only for ticked
    // entries. With entries 0, 2 and 12 ticked, their headers land in columns 1, 2 and 3 with no
    // gaps.
    int32_t column = 1;
    for (std::size_t i = 0; i < OutputColumns.size(); ++i) {
        if (!ticks[i])
            continue;
        sink.PutCell(1, column, OutputColumns[i].HeaderText);
        ++column;
    }
}

void WritePersonRow(RowSink& sink, int32_t row, const TPerson& person, const ColumnTicks& ticks)
{
    int32_t column = 1;
    for (std::size_t i = 0; i < OutputColumns.size(); ++i) {
        if (!ticks[i])
            continue;
        const TOutputColumn& entry = OutputColumns[i];
        // Asked for each person rather than read from entry, because the birth number's format
        // depends on its length.
        const std::string_view format = ColumnFormat(i, person);
        const bool hasFormat = !format.empty();
        // At most one of the two SetCellFormat calls runs for a cell. The birth number has its
        // format set before the value, the postal code after it.
        if (hasFormat && entry.FormatFirst)
            sink.SetCellFormat(row, column, format);
        sink.PutCell(row, column, ColumnValue(i, person));
        if (hasFormat && !entry.FormatFirst)
            sink.SetCellFormat(row, column, format);
        ++column;
    }
}
