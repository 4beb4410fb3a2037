// The automation writer driven through the real COM activation: "Excel.Application" resolves, in this test's
// wine prefix, to the stand-in server fake-excel.dll, whose record of the workbook is read back here.
// FakeExcel.* run with the stand-in registered, WithoutFakeExcel.* with it unregistered.

#include "generator/Run.h"
#include "output/ExcelRowSink.h"
#include "output/OutputColumns.h"
#include "support/RecordingSink.h"
#include "support/Ticks.h"
#include "work/Encoding.h"
#include "work/Work.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {
using cp1250::Literal;
using testing::AnyOf;
using testing::ElementsAre;
using testing::Eq;

using Fields = std::vector<std::string>;

Fields Split(const std::string& line)
{
    Fields fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The record file of the applications made while it lives: a fresh temporary file, named to the server through
// its environment variable, removed at the end.
class Record
{
public:
    Record()
    {
        std::array<wchar_t, MAX_PATH> folder{};
        std::array<wchar_t, MAX_PATH> file{};
        if (GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()) == 0 ||
            GetTempFileNameW(folder.data(), L"gdx", 0, file.data()) == 0)
            throw std::runtime_error("cannot make a record file");
        m_path = file.data();
        SetEnvironmentVariableW(L"GD_FAKE_EXCEL_RECORD", m_path.c_str());
    }
    ~Record()
    {
        SetEnvironmentVariableW(L"GD_FAKE_EXCEL_RECORD", nullptr);
        DeleteFileW(m_path.c_str());
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // Every line so far, split into its fields.
    std::vector<Fields> Lines() const
    {
        std::ifstream in(std::filesystem::path(m_path), std::ios::binary);
        std::vector<Fields> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(Split(line));
        return lines;
    }
    // The lines whose first field is one of kinds, each joined back with spaces for readable expectations.
    std::vector<std::string> Only(std::initializer_list<std::string_view> kinds) const
    {
        std::vector<std::string> out;
        for (const Fields& fields : Lines()) {
            bool wanted = false;
            for (std::string_view kind : kinds)
                wanted = wanted || fields.front() == kind;
            if (!wanted)
                continue;
            std::string joined;
            for (const std::string& field : fields)
                joined += (joined.empty() ? "" : " ") + field;
            out.push_back(joined);
        }
        return out;
    }

private:
    std::wstring m_path;
};

std::string Utf8(std::string_view cp1250Text)
{
    return cp1250::ToUtf8(cp1250Text);
}

// Tables whose every person is a woman named Jitka Dvořáková, so Czech letters reach every text column.
void FillLists(Generator& generator)
{
    TRefLists& lists = generator.Lists;
    lists.FemaleFirstNames[1].Assign("Jitka");
    lists.FemaleFirstNameCount = 1;
    lists.FemaleSurnames[1].Assign(Literal<"Dvořáková">().View());
    lists.FemaleSurnameCount = 1;
    lists.MaleFirstNames[1].Assign("Jan");
    lists.MaleFirstNameCount = 1;
    lists.MaleSurnames[1].Assign(Literal<"Dvořák">().View());
    lists.MaleSurnameCount = 1;
    lists.PostalCodes[1] = 11000;
    lists.Municipalities[1].Assign("Praha 1");
    lists.PostalCodes[2] = 60200;
    lists.Municipalities[2].Assign("Brno");
    lists.PostalCount = 2;
    lists.Streets[1].Assign(Literal<"Šafaříkova">().View());
    lists.StreetCount = 1;
    generator.Settings = DefaultSettings();
    generator.Settings.PersonCount = 2;
    generator.Settings.MaleShare = 0;
    generator.Settings.CentreCount = 3;
    generator.Seed(20261215);
}

// What the record must say a run did to the workbook, made from the same run into a recording sink.
std::vector<std::string> ExpectedEffects(const std::vector<SinkCall>& calls)
{
    const std::string sheet = "app1/book1/sheet1 ";
    std::vector<std::string> effects;
    for (const SinkCall& call : calls) {
        const std::string where = std::to_string(call.Row) + " " + std::to_string(call.Column) + " ";
        if (call.Operation == "OpenSheet")
            effects.push_back("visible app1 false");
        else if (call.Operation == "ShowSheet")
            effects.push_back("visible app1 true");
        else if (call.Operation == "SetCellFormat")
            effects.push_back("format " + sheet + where + Utf8(std::get<std::string>(call.Value)));
        else if (const auto* number = std::get_if<int32_t>(&call.Value))
            effects.push_back("cell " + sheet + where + "I4 " + std::to_string(*number));
        else
            effects.push_back("cell " + sheet + where + "BSTR " + Utf8(std::get<std::string>(call.Value)));
    }
    return effects;
}

DISPID Lookup(IDispatch* object, const wchar_t* member)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, GetThreadLocale(), &id), S_OK) << "member " << member;
    return id;
}

// The application's Visible as a property get gives it; VARIANT_BOOL, so that only -1 counts as true.
VARIANT_BOOL Visible(IDispatch* application)
{
    DISPPARAMS none{};
    VARIANT shown;
    VariantInit(&shown);
    EXPECT_EQ(application->Invoke(Lookup(application, L"Visible"), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &shown,
                                  nullptr, nullptr),
              S_OK);
    EXPECT_EQ(shown.vt, VT_BOOL);
    return shown.boolVal;
}

class FakeExcel : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_com.Initialized());
        Work.SetTodaySource([] { return CalendarDate{15, 12, 2026}; });
    }
    void TearDown() override { Work.SetTodaySource({}); }

    ComApartment m_com;
    Record m_record;
    ExcelApplicationSlot m_excelApp;
};

TEST_F(FakeExcel, RunWritesEveryCellWithItsTypeFormatsInOrderAndShowsTheSheetLast)
{
    ColumnTicks all;
    all.set();
    RecordingSink recorded;
    {
        Generator twin;
        FillLists(twin);
        RunGeneration(twin, recorded, all);
    }
    Generator generator;
    FillLists(generator);
    {
        ExcelRowSink sink(m_excelApp);
        RunGeneration(generator, sink, all);
    }

    // Every cell, format and change of visibility arrives as the run made it.
    const std::vector<std::string> effects = m_record.Only({"visible", "cell", "format"});
    EXPECT_EQ(effects, ExpectedEffects(recorded.Calls));

    // And, independently of the recording sink, the workbook is what a user would see.
    const int32_t personCount = generator.Settings.PersonCount;
    std::vector<std::string> header;
    std::vector<std::string> formats;
    int32_t lastRow = 0;
    for (const Fields& line : m_record.Lines()) {
        if (line[0] == "format")
            formats.push_back(line[2] + "," + line[3] + " " + line[4]);
        if (line[0] != "cell")
            continue;
        const int32_t row = std::stoi(line[2]);
        const std::size_t column = std::stoul(line[3]);
        const std::string& type = line[4];
        const std::string& value = line[5];
        SCOPED_TRACE("row " + line[2] + ", column " + line[3]);
        lastRow = std::max(lastRow, row);
        ASSERT_TRUE(column >= 1 && column <= ColumnCount);
        if (row == 1) {
            EXPECT_EQ(type, "BSTR");
            header.push_back(value);
            continue;
        }
        const bool integer = OutputColumns[column - 1].Kind == ValueKind::Integer;
        EXPECT_EQ(type, integer ? "I4" : "BSTR");
        if (column == 1) {
            EXPECT_EQ(value, std::to_string(row - 1));
        } else if (column == 4) {
            EXPECT_EQ(value, "Dvořáková");
        } else if (column == 11) {
            EXPECT_EQ(value, "Šafaříkova");
        }
    }
    EXPECT_EQ(lastRow, personCount + 2);
    EXPECT_THAT(header, ElementsAre("Os.č.", "RČ", "Jméno", "Příjmení", "Titul", "Pohl.", "Dat.nar.", "Věk", "Výška",
                                    "Hmotnost", "Ulice", "Čís.pop.", "PSČ", "Obec", "Střed.", "Závod", "Podnik",
                                    "Mobil", "Telefon", "Fax", "Email", "Web"));
    EXPECT_THAT(formats, ElementsAre("2,2 000000\" / \"0000", "2,13 000\" \"00", "3,2 000000\" / \"0000",
                                     "3,13 000\" \"00", "4,2 000000\" / \"0000", "4,13 000\" \"00"));

    // The window's slot keeps the shown application alive, and visible; letting go of it is the last reference.
    ASSERT_NE(m_excelApp.Get(), nullptr);
    EXPECT_EQ(Visible(m_excelApp.Get()), VARIANT_TRUE);
    EXPECT_NE(m_record.Lines().back(), Fields({"quit", "app1"}));
    m_excelApp.Replace(nullptr);
    EXPECT_EQ(m_record.Lines().back(), Fields({"quit", "app1"}));
}

TEST_F(FakeExcel, CallsArriveWithTheirFlagsAndArgumentKinds)
{
    {
        ExcelRowSink sink(m_excelApp);
        sink.OpenSheet();
        const ColumnTicks ticks = TicksOf({"CB4", "CB5", "CB9"});
        WriteHeaderRow(sink, ticks);
        TPerson person;
        person.Surname = Literal<"Dvořáková">().View();
        person.Sex = 'Z';
        person.PostalCode = 11000;
        WritePersonRow(sink, 2, person, ticks);
        sink.ShowSheet();
    }
    // Kinds are written "I4& 2" for a 32-bit integer passed by reference, "I4 1" for one passed by value.
    EXPECT_THAT(m_record.Only({"create", "call"}),
                ElementsAre("create app1", "call app1 Visible put BOOL false", "call app1 DisplayAlerts put BOOL true",
                            "call app1 Workbooks method|get => app1/workbooks",
                            "call app1/workbooks Add method I2 -4167", "call app1 Workbooks get I4 1 => app1/book1",
                            "call app1/book1 Worksheets get I4 1 => app1/book1/sheet1",
                            "call app1/book1/sheet1 Cells put I4 1 I4& 1 BSTR Příjmení",
                            "call app1/book1/sheet1 Cells put I4 1 I4& 2 BSTR Pohl.",
                            "call app1/book1/sheet1 Cells put I4 1 I4& 3 BSTR PSČ",
                            "call app1/book1/sheet1 Cells put I4& 2 I4& 1 BSTR& Dvořáková",
                            "call app1/book1/sheet1 Cells put I4& 2 I4& 2 BSTR Z",
                            "call app1/book1/sheet1 Cells put I4& 2 I4& 3 I4& 11000",
                            "call app1/book1/sheet1 Cells get I4& 2 I4& 3 => app1/book1/sheet1/R2C3",
                            "call app1/book1/sheet1/R2C3 NumberFormat put BSTR 000\" \"00",
                            "call app1 Visible put BOOL true"));
}

TEST_F(FakeExcel, EachRunMakesItsOwnApplicationAndDropsTheEarlierOne)
{
    for (int run = 1; run <= 2; ++run) {
        ExcelRowSink sink(m_excelApp);
        sink.OpenSheet();
        sink.PutCell(1, 1, std::string_view("Run"));
        sink.ShowSheet();
    }
    // The first application is neither shown again nor closed: its last reference goes when the second arrives.
    EXPECT_THAT(m_record.Only({"create", "visible", "quit"}),
                ElementsAre("create app1", "visible app1 false", "visible app1 true", "create app2", "quit app1",
                            "visible app2 false", "visible app2 true"));
}

// Calls that Excel, too, refuses: the server answers them with a status and records nothing as done.
struct RefusedCase
{
    const char* name;
    const wchar_t* member;
    WORD flags;
    std::vector<VARIANT> args; // in the member's order; a put's value last, passed without its name
    HRESULT status;
};

VARIANT I4(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

TEST_F(FakeExcel, RefusesWhatExcelRefuses)
{
    IDispatch* application = CreateExcelApplication();
    m_excelApp.Replace(application);

    DISPID id = 0;
    LPOLESTR unknown = const_cast<LPOLESTR>(L"Quit");
    EXPECT_EQ(application->GetIDsOfNames(IID_NULL, &unknown, 1, GetThreadLocale(), &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    const RefusedCase cases[] = {
        {"no workbook yet", L"Workbooks", DISPATCH_PROPERTYGET, {I4(1)}, DISP_E_BADINDEX},
        {"put without its named argument", L"Visible", DISPATCH_PROPERTYPUT, {I4(1)}, DISP_E_PARAMNOTOPTIONAL},
        {"too many arguments", L"Workbooks", DISPATCH_PROPERTYGET, {I4(1), I4(1)}, DISP_E_BADPARAMCOUNT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(application->Invoke(Lookup(application, c.member), IID_NULL, 0, c.flags, &params, &result, nullptr,
                                      nullptr),
                  c.status);
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    EXPECT_THAT(m_record.Only({"fault", "call", "visible"}),
                ElementsAre("fault app1 Quit unknown name", "call app1 Workbooks get I4 1 !! 8002000B",
                            "call app1 Visible put I4 1 !! 8002000F", "call app1 Workbooks get I4 1 I4 1 !! 8002000E"));
    // The refused put left the application as it was made: hidden.
    EXPECT_EQ(Visible(application), VARIANT_FALSE);
}

// Run after the stand-in is unregistered: the prefix is then a Windows without Excel.
TEST(WithoutFakeExcel, OpenSheetGivesTheSystemsTextForTheUnregisteredClass)
{
    ComApartment com;
    ASSERT_TRUE(com.Initialized());
    ExcelApplicationSlot excelApp;
    ExcelRowSink sink(excelApp);
    try {
        sink.OpenSheet();
        ADD_FAILURE() << "Excel.Application is still registered";
    } catch (const AutomationError& e) {
        EXPECT_THAT(std::string(e.what()), AnyOf(Eq("Invalid class string"), Eq("OLE error 800401F3")));
        EXPECT_EQ(e.Status(), CO_E_CLASSSTRING);
    }
    EXPECT_EQ(excelApp.Get(), nullptr);
}

}  // namespace
