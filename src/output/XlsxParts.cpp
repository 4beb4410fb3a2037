/*
 * Supplies the XML of the workbook around the sheet's rows. Parts that never vary are constants,
 * and their names, relationship ids and style indexes refer to one another, so a change in one
 * must be carried through the rest. The sheet is written as SheetHead, the rows, then SheetTail,
 * and both calls must agree on whether it is empty. SheetRange has to be complete before SheetHead
 * is called, because the range stands ahead of the rows. StylesPart and CorePropertiesPart join
 * fixed fragments with the text that varies.
 */
#include "output/XlsxParts.h"

#include "work/Encoding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

// The parts that never change, as libxlsxwriter writes them; non-ASCII bytes (the theme's East Asian font names) in
// octal, which no following character can extend.
const XlsxPart ContentTypes = {
    "[Content_Types].xml",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/><Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/><Override "
    "PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override "
    "PartName=\"/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
    "PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"};

// A reader of the package starts here to find the workbook and the two property parts. The targets
// are relative to the package root and must match the names of those parts.
const XlsxPart PackageRelations = {
    "_rels/.rels",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/></Relationships>"};

// These targets are relative to the xl folder, so worksheets/sheet1.xml means the part named by
// SheetPartName and styles.xml the one named by StylesPartName. The id rId1 is the one that the
// sheet element in Workbook refers to.
const XlsxPart WorkbookRelations = {
    "xl/_rels/workbook.xml.rels",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" "
    "Target=\"theme/theme1.xml\"/><Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>"};

// The sheet element ties the visible name List1 to the relationship rId1, which leads to the
// sheet's part. The name is repeated in AppProperties, so the two have to change together.
const XlsxPart Workbook = {
    "xl/workbook.xml",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><fileVersion appName=\"xl\" "
    "lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/><workbookPr defaultThemeVersion=\"124226\"/><bookViews>"
    "<workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets>"
    "<sheet name=\"List1\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>"
    "</workbook>"};

// Repeats the number of worksheets and their titles: one sheet, List1. A second sheet would need a
// larger count and another title here, besides its entries in Workbook, WorkbookRelations and
// ContentTypes.
const XlsxPart AppProperties = {
    "docProps/app.xml",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>Microsoft "
    "Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector "
    "size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>"
    "1</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\">"
    "<vt:lpstr>List1</vt:lpstr></vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
    "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
    "</Properties>"};

// The font in StylesFixed takes its colour and its minor scheme from this part. The minor Latin
// typeface is Calibri here, the same name as that font gives for itself.
const XlsxPart Theme = {
    "xl/theme/theme1.xml",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
    "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2>"
    "<a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr "
    "val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr "
    "val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr "
    "val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr "
    "val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"Office\"><a:majorFont><a:latin "
    "typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" "
    "typeface=\"\357\274\255\357\274\263 \357\274\260\343\202\264\343\202\267\343\203\203\343\202\257\"/><a:font "
    "script=\"Hang\" typeface=\"\353\247\221\354\235\200 \352\263\240\353\224\225\"/><a:font script=\"Hans\" "
    "typeface=\"\345\256\213\344\275\223\"/><a:font script=\"Hant\" "
    "typeface=\"\346\226\260\347\264\260\346\230\216\351\253\224\"/><a:font script=\"Arab\" typeface=\"Times New "
    "Roman\"/><a:font script=\"Hebr\" typeface=\"Times New Roman\"/><a:font script=\"Thai\" typeface=\"Tahoma\"/>"
    "<a:font script=\"Ethi\" typeface=\"Nyala\"/><a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font "
    "script=\"Gujr\" typeface=\"Shruti\"/><a:font script=\"Khmr\" typeface=\"MoolBoran\"/><a:font script=\"Knda\" "
    "typeface=\"Tunga\"/><a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" "
    "typeface=\"Euphemia\"/><a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/><a:font script=\"Yiii\" "
    "typeface=\"Microsoft Yi Baiti\"/><a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/><a:font "
    "script=\"Thaa\" typeface=\"MV Boli\"/><a:font script=\"Deva\" typeface=\"Mangal\"/><a:font script=\"Telu\" "
    "typeface=\"Gautami\"/><a:font script=\"Taml\" typeface=\"Latha\"/><a:font script=\"Syrc\" "
    "typeface=\"Estrangelo Edessa\"/><a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" "
    "typeface=\"Kartika\"/><a:font script=\"Laoo\" typeface=\"DokChampa\"/><a:font script=\"Sinh\" "
    "typeface=\"Iskoola Pota\"/><a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/><a:font script=\"Viet\" "
    "typeface=\"Times New Roman\"/><a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" "
    "typeface=\"\357\274\255\357\274\263 \357\274\260\343\202\264\343\202\267\343\203\203\343\202\257\"/><a:font "
    "script=\"Hang\" typeface=\"\353\247\221\354\235\200 \352\263\240\353\224\225\"/><a:font script=\"Hans\" "
    "typeface=\"\345\256\213\344\275\223\"/><a:font script=\"Hant\" "
    "typeface=\"\346\226\260\347\264\260\346\230\216\351\253\224\"/><a:font script=\"Arab\" typeface=\"Arial\"/>"
    "<a:font script=\"Hebr\" typeface=\"Arial\"/><a:font script=\"Thai\" typeface=\"Tahoma\"/><a:font "
    "script=\"Ethi\" typeface=\"Nyala\"/><a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font script=\"Gujr\" "
    "typeface=\"Shruti\"/><a:font script=\"Khmr\" typeface=\"DaunPenh\"/><a:font script=\"Knda\" "
    "typeface=\"Tunga\"/><a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" "
    "typeface=\"Euphemia\"/><a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/><a:font script=\"Yiii\" "
    "typeface=\"Microsoft Yi Baiti\"/><a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/><a:font "
    "script=\"Thaa\" typeface=\"MV Boli\"/><a:font script=\"Deva\" typeface=\"Mangal\"/><a:font script=\"Telu\" "
    "typeface=\"Gautami\"/><a:font script=\"Taml\" typeface=\"Latha\"/><a:font script=\"Syrc\" "
    "typeface=\"Estrangelo Edessa\"/><a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" "
    "typeface=\"Kartika\"/><a:font script=\"Laoo\" typeface=\"DokChampa\"/><a:font script=\"Sinh\" "
    "typeface=\"Iskoola Pota\"/><a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/><a:font script=\"Viet\" "
    "typeface=\"Arial\"/><a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:minorFont></a:fontScheme>"
    "<a:fmtScheme name=\"Office\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/>"
    "<a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs pos=\"35000\"><a:schemeClr val=\"phClr\"><a:tint "
    "val=\"37000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"15000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs></a:gsLst><a:lin ang=\"16200000\" "
    "scaled=\"1\"/></a:gradFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:shade val=\"51000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs><a:gs pos=\"80000\"><a:schemeClr "
    "val=\"phClr\"><a:shade val=\"93000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\">"
    "<a:schemeClr val=\"phClr\"><a:shade val=\"94000\"/><a:satMod val=\"135000\"/></a:schemeClr></a:gs></a:gsLst>"
    "<a:lin ang=\"16200000\" scaled=\"0\"/></a:gradFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\" "
    "cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"95000\"/>"
    "<a:satMod val=\"105000\"/></a:schemeClr></a:solidFill><a:prstDash val=\"solid\"/></a:ln><a:ln w=\"25400\" "
    "cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash "
    "val=\"solid\"/></a:ln><a:ln w=\"38100\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln></a:lnStyleLst><a:effectStyleLst>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"20000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"38000\"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst><a:scene3d>"
    "<a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" lon=\"0\" rev=\"0\"/></a:camera><a:lightRig "
    "rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/></a:lightRig></a:scene3d><a:sp3d>"
    "<a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\">"
    "<a:schemeClr val=\"phClr\"><a:tint val=\"40000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs><a:gs "
    "pos=\"40000\"><a:schemeClr val=\"phClr\"><a:tint val=\"45000\"/><a:shade val=\"99000\"/><a:satMod "
    "val=\"350000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"20000\"/>"
    "<a:satMod val=\"255000\"/></a:schemeClr></a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" "
    "t=\"-80000\" r=\"50000\" b=\"180000\"/></a:path></a:gradFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs "
    "pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"80000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"30000\"/><a:satMod val=\"200000\"/>"
    "</a:schemeClr></a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" "
    "b=\"50000\"/></a:path></a:gradFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
    "<a:extraClrSchemeLst/></a:theme>\n"};

namespace {
// Stops inside the open ref attribute, so that SheetHead can append the range directly. The
// closing quote is the first character of SheetViews.
constexpr std::string_view SheetStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
// Leaves the sheetData tag without its closing bracket. SheetHead ends it either as an opening tag
// for rows to follow or as an empty element.
constexpr std::string_view SheetViews = "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                                        "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData";
// Begins with the closing tag of sheetData, which SheetTail cuts off for an empty sheet. That tag
// must stay at the very front, since the cut is made by length.
constexpr std::string_view SheetEnd =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

// Ends just after the root element opens, because the optional numFmts element has to come before
// the fonts.
constexpr std::string_view StylesStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
// Every cell format written by StylesPart points at font 0, fill 0, border 0 and base style 0 of
// these lists. The count attributes have to match the elements that follow them. The order of the
// lists is fixed by the format, with cellXfs next after cellStyleXfs.
constexpr std::string_view StylesFixed =
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
    "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
    "borderId=\"0\"/></cellStyleXfs>";
// Closes the cellXfs element that StylesPart opens. The Normal style refers to entry 0 of
// cellStyleXfs in StylesFixed.
constexpr std::string_view StylesEnd =
    "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
    "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
// Custom number formats are numbered from here on; the lower numbers are Excel's built-in ones.
constexpr int FirstCustomFormat = 164;

// Appends a reference in the A1 manner, the column's letters and then the row's number: row 12 and
// column 28 give AB12.
void AppendCell(std::string& out, int32_t row, int32_t column)
{
    char name[8];
    // WriteColumnName writes no terminating zero, so the letters are appended as the range from
    // name to the returned end.
    out.append(name, WriteColumnName(name, column));
    out += std::to_string(row);
}

// An attribute's value as XML takes it.
void AppendAttribute(std::string& out, std::string_view utf8)
{
    // Going byte by byte is enough for UTF-8, because every byte of a multi-byte character is 0x80
    // or above and can't be taken for one of these four signs. Each input byte is looked at once,
    // so the ampersands added here aren't escaped again.
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Needed because the values are put between double quotes; number formats often hold
        // quoted text, which would end the attribute early. An apostrophe can stay as it is for
        // the same reason.
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}
} // namespace

// Grows the block just enough to take in one more cell, in whatever order cells come. Adding row
// 5, column 3 and then row 2, column 7 gives rows 2 to 5 and columns 3 to 7, though only two cells
// were added.
void SheetRange::Add(int32_t row, int32_t column)
{
    // The first cell sets all four bounds. Without this, the minimum with the initial 0 would keep
    // FirstRow at 0, and the range would go on counting as empty.
    if (Empty()) {
        FirstRow = LastRow = row;
        FirstColumn = LastColumn = column;
        return;
    }
    FirstRow = std::min(FirstRow, row);
    LastRow = std::max(LastRow, row);
    FirstColumn = std::min(FirstColumn, column);
    LastColumn = std::max(LastColumn, column);
}

// Column names are numbers in base 26 with digits 1 to 26 and no zero, so 1 is taken off before
// both the remainder and the division. For column 28, 27 % 26 = 1 gives B and 27 / 26 = 1 goes on
// to give A, which reversed is AB. Column 26 gives Z and stops, as 25 / 26 is 0. A column of 0 or
// less writes nothing and returns out unchanged.
char* WriteColumnName(char* out, int32_t column)
{
    // Room for four letters, which reaches column 475254 (ZZZZ); a sheet's last column, 16384,
    // needs three. The caller's buffer needs room for as many letters.
    char reversed[4];
    int length = 0;
    for (int32_t n = column; n > 0; n = (n - 1) / 26)
        reversed[length++] = static_cast<char>('A' + (n - 1) % 26);
    // The loop above finds the last letter first, so the letters are copied out backwards.
    while (length > 0)
        *out++ = reversed[--length];
    return out;
}

// Puts the range between SheetStart and SheetViews and then settles how the sheetData tag ends.
// Cells in rows 1 to 10 and columns 1 to 3 give A1:C10.
std::string SheetHead(const SheetRange& range)
{
    std::string head(SheetStart);
    // An empty range has row and column 0, which no reference can express, so A1 stands for it.
    if (range.Empty()) {
        head += "A1";
    } else {
        AppendCell(head, range.FirstRow, range.FirstColumn);
        // A single cell is written as B5 rather than B5:B5. It is enough for either the rows or
        // the columns to differ for the second corner to be needed.
        if (range.FirstRow != range.LastRow || range.FirstColumn != range.LastColumn) {
            head += ':';
            AppendCell(head, range.LastRow, range.LastColumn);
        }
    }
    head += SheetViews;
    // With no cells the element closes itself, so the tail must then come from SheetTail(true);
    // otherwise sheetData would be closed twice.
    head += range.Empty() ? "/>" : ">";
    return head;
}

std::string_view SheetTail(bool empty)
{
    // Skips the 12 characters of the closing tag when SheetHead has closed the element already.
    // Either result views a constant, so it stays valid for the whole run.
    return empty ? SheetEnd.substr(std::string_view("</sheetData>").size()) : SheetEnd;
}

// Writes each format twice: as a numFmt with an id and its text, and as an xf that refers to that
// id. The position in cellXfs is the style number cells use. Two formats get the ids 164 and 165
// and become styles 1 and 2, behind the default style 0. Duplicates aren't merged, so the caller's
// indexes hold as they are.
std::string StylesPart(const std::vector<std::string>& numberFormats)
{
    std::string styles(StylesStart);
    const auto count = std::to_string(numberFormats.size());
    // Without custom formats the whole numFmts element is left out rather than written with a
    // count of 0.
    if (!numberFormats.empty()) {
        styles += "<numFmts count=\"" + count + "\">";
        for (std::size_t i = 0; i < numberFormats.size(); ++i) {
            styles += "<numFmt numFmtId=\"" + std::to_string(FirstCustomFormat + i) + "\" formatCode=\"";
            // The text is converted before it is escaped, because the part declares itself as
            // UTF-8 while the formats come in code page 1250.
            AppendAttribute(styles, cp1250::ToUtf8(numberFormats[i]));
            styles += "\"/>";
        }
        styles += "</numFmts>";
    }
    styles += StylesFixed;
    // One more than the number of formats, for the default entry that comes first.
    styles += "<cellXfs count=\"" + std::to_string(numberFormats.size() + 1) + "\">";
    // Style 0, which a cell has when it names no style of its own. It must stay first, or the
    // number of every other style would shift.
    styles += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // Runs in the same order as the numFmt loop, so entry i + 1 refers to the id given to format
    // i.
    for (std::size_t i = 0; i < numberFormats.size(); ++i)
        styles += "<xf numFmtId=\"" + std::to_string(FirstCustomFormat + i) +
                  "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    styles += StylesEnd;
    return styles;
}

// Turns the time into a UTC date and clock with chrono arithmetic alone, so the local time zone
// has no effect and no static buffer is shared, as it could be with gmtime. A time of 90061 is day
// 1 with 3661 seconds over, which gives 1970-01-02T01:01:01Z.
std::string CorePropertiesPart(std::time_t time)
{
    using namespace std::chrono;
    const sys_seconds at{seconds{time}};
    // floor rounds towards the earlier day, so the remainder is never negative, even before 1970:
    // -1 gives 31 December 1969 and 23:59:59.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss clock{at - day};
    char stamp[32];
    // The casts turn the chrono types into the plain int and unsigned that the format expects,
    // since a variadic call converts nothing to match it. A year of four digits makes 20
    // characters, well within the buffer.
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    std::string core = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<cp:coreProperties "
                       "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                       "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:creator></dc:creator>"
                       "<cp:lastModifiedBy></cp:lastModifiedBy><dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    core += stamp;
    core += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    // The same stamp serves as both the creation and the modification time.
    core += stamp;
    core += "</dcterms:modified></cp:coreProperties>";
    return core;
}
