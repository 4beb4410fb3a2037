#pragma once
// The parts of an xlsx workbook with the one sheet "List1", byte for byte as libxlsxwriter writes them when it streams
// a sheet (constant memory: strings inline, no shared string table). Excel reads libxlsxwriter's workbooks, so it
// reads these. The sheet's rows are the xlsx writer's own; here is the rest of the sheet and every other part.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct XlsxPart
{
    std::string_view Name;
    std::string_view Text;
};

// The parts that are the same in every workbook.
extern const XlsxPart ContentTypes;
extern const XlsxPart PackageRelations;
extern const XlsxPart WorkbookRelations;
extern const XlsxPart Workbook;
extern const XlsxPart AppProperties;
extern const XlsxPart Theme;

inline constexpr std::string_view SheetPartName = "xl/worksheets/sheet1.xml";
inline constexpr std::string_view StylesPartName = "xl/styles.xml";
inline constexpr std::string_view CorePropertiesPartName = "docProps/core.xml";

// The block of cells a sheet holds, by first and last row and column (from 1); all 0 while it holds none.
struct SheetRange
{
    int32_t FirstRow = 0;
    int32_t LastRow = 0;
    int32_t FirstColumn = 0;
    int32_t LastColumn = 0;

    bool Empty() const { return FirstRow == 0; }
    void Add(int32_t row, int32_t column);
};

// The letters of a column (1 is A, 16384 is XFD), written at out; returns the end.
char* WriteColumnName(char* out, int32_t column);

// The sheet's XML before its first row: the declaration, the range its cells take and its view; for an empty sheet
// it goes on to the empty sheetData element.
std::string SheetHead(const SheetRange& range);
// The sheet's XML after its last row.
std::string_view SheetTail(bool empty);

// styles.xml with one cell format for each number format text (code page 1250): the first is style 1 of the
// cells, the next style 2, and so on.
std::string StylesPart(const std::vector<std::string>& numberFormats);

// core.xml, made and last changed at time (UTC, to the second).
std::string CorePropertiesPart(std::time_t time);
