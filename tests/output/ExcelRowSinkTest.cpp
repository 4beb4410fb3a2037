/*
 * Checks ExcelRowSink against an in-process imitation of the automation objects it drives, so that
 * the exact sequence of COM calls can be compared as text. Automation supplies the factory and the
 * application slot. Each FakeObject reports to the shared AutomationLog, which records calls and
 * protocol faults, owns the objects and holds the one scripted Failure. A test opens the sheet
 * before writing cells, then compares the recorded calls and the references still held. Since
 * objects are never freed during a test, their counts stay readable after the sink is destroyed,
 * and the fixture's destructor repeats the reference and fault checks at the end.
 */
#include "output/ExcelRowSink.h"
#include "output/OutputColumns.h"
#include "support/Ticks.h"
#include "work/Encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
using cp1250::Literal;
using testing::AnyOf;
using testing::ElementsAre;
using testing::Eq;

// Recorded texts are UTF-8, so that expectations read like the source; the writer's texts stay within the BMP.
std::string Utf8(std::wstring_view text)
{
    // The length of the encoding follows from the code unit: one byte below 0x80, two below 0x800,
    // otherwise three. Surrogate pairs are not joined, which is why the text has to stay within
    // the BMP.
    std::string out;
    for (wchar_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The top five bits go into the lead byte and the low six into the continuation byte:
            // ř is U+0159, so 0x159 >> 6 gives 5 and the lead 0xC5, and 0x159 & 0x3F gives 0x19
            // and the second byte 0x99.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Hex(unsigned long value)
{
    // Eight digits and the terminator fit with room to spare, as unsigned long has 32 bits on
    // Windows.
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", value);
    return text;
}

// A scripted failure: the n-th call (from 1) of member, at its look-up or at its Invoke.
struct Failure
{
    // Compared with the member's name as text, both at look-up and at Invoke; an empty name
    // matches no member the fakes know.
    std::string Member{};
    // Counted over all objects in the log, not per object: the second "Workbooks" is the one that
    // fetches the workbook by index.
    int Occurrence = 1;
    bool AtLookup = false;
    HRESULT Status = S_OK;
    std::wstring Description{};  // handed back with DISP_E_EXCEPTION
    HRESULT Code = 0;            // the application's error code with DISP_E_EXCEPTION
    // When set, Description and Code of this Failure are not used; the fill-in takes both from
    // DeferredFailure instead.
    bool Deferred = false;       // the description is filled in only when the caller asks for it
    bool NoObject = false;       // the call succeeds but gives no object
};

class FakeObject;

// What a deferred fill-in hands back; a plain function pointer cannot carry it.
Failure DeferredFailure;

// What every fake object saw, in order, and the objects themselves, kept for counting references.
struct AutomationLog
{
    std::vector<std::string> Invokes;  // "object.Member kind(arguments) -> result"
    // Collected instead of asserted on the spot, so that the COM methods return normally and the
    // fixture reports every breach at the end.
    std::vector<std::string> Faults;   // breaches of the automation protocol
    std::deque<std::unique_ptr<FakeObject>> Objects;
    // Names that look-up refuses although Members lists them, to act as an object lacking that
    // member.
    std::set<std::string> UnknownNames;
    std::optional<Failure> Fail;
    // Only Invoke raises these counts; a look-up reads them without changing them.
    std::map<std::string, int> Seen;  // calls per member, for Failure::Occurrence

    FakeObject* Make(std::string name);
};

// The ids are private to the fake. They only have to be distinct, since the caller obtains them by
// look-up and MemberName turns them back into names for the record.
constexpr std::pair<const wchar_t*, DISPID> Members[] = {
    {L"Visible", 1},    {L"DisplayAlerts", 2}, {L"Workbooks", 3},    {L"Add", 4},
    {L"WorkSheets", 5}, {L"Cells", 6},         {L"NumberFormat", 7},
};

std::string MemberName(DISPID id)
{
    for (const auto& [name, memberId] : Members)
        if (memberId == id)
            return Utf8(name);
    // An id outside the table still gives a readable record, such as "#99", so a wrong id shows up
    // in the comparison instead of ending the test.
    return "#" + std::to_string(id);
}

std::string FlagsText(WORD flags)
{
    switch (flags) {
    case DISPATCH_METHOD: return "method";
    // Both bits together are a separate case from either alone, because the record and Result
    // distinguish "Workbooks" asked for as a collection from "Workbooks" asked for with an index.
    case DISPATCH_METHOD | DISPATCH_PROPERTYGET: return "method|get";
    case DISPATCH_PROPERTYGET: return "get";
    case DISPATCH_PROPERTYPUT: return "put";
    }
    return "flags " + std::to_string(flags);
}

std::string ArgumentText(const VARIANT& v, std::vector<std::string>& faults)
{
    // The record marks a reference with "&", so "I4& 2" and "I4 2" differ even though the value is
    // the same. That difference is what the by-value and by-reference expectations rest on.
    const bool byRef = (v.vt & VT_BYREF) != 0;
    const std::string ref = byRef ? "& " : " ";
    // The pointer is checked before the switch because every by-reference branch below
    // dereferences it.
    if (byRef && !v.byref) {
        faults.push_back("null reference argument");
        return "null";
    }
    switch (v.vt & ~VT_BYREF) {
    case VT_BOOL: {
        VARIANT_BOOL b = byRef ? *v.pboolVal : v.boolVal;
        // VARIANT_TRUE is -1, so a plain C++ true stored as 1 is recorded as "bad" and fails the
        // comparison.
        return "BOOL" + ref + (b == VARIANT_TRUE ? "true" : b == VARIANT_FALSE ? "false" : "bad");
    }
    case VT_I2: return "I2" + ref + std::to_string(byRef ? *v.piVal : v.iVal);
    case VT_I4: return "I4" + ref + std::to_string(byRef ? *v.plVal : v.lVal);
    case VT_BSTR: {
        // The length comes from the BSTR itself, so embedded nulls are kept, and a null BSTR
        // counts as empty text because SysStringLen gives 0 for it.
        BSTR text = byRef ? *v.pbstrVal : v.bstrVal;
        return "BSTR" + ref + "\"" + Utf8(std::wstring_view(text, SysStringLen(text))) + "\"";
    }
    }
    // The number includes the by-reference bit, so an unexpected type passed by reference is
    // distinguishable from the same type passed by value.
    return "VT " + std::to_string(v.vt);
}

// An in-process automation object answering like the part of Excel the writer uses. References are only
// counted, never freed, so a test can read every count after the writer is gone.
class FakeObject final : public IDispatch
{
public:
    FakeObject(AutomationLog& log, std::string name) : Name(std::move(name)), m_log(log) {}

    const std::string Name;
    // The first reference belongs to whoever receives the object, as with any COM object handed
    // out by a call; the receiver releases it without a preceding AddRef.
    ULONG Refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        // The pointer handed out carries its own reference, which the caller must release
        // separately.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Without this check the unsigned count would wrap from 0 to its largest value, and
        // HeldReferences would report a leak where there was a surplus release.
        if (Refs == 0) {
            m_log.Faults.push_back(Name + " released once too often");
            return 0;
        }
        return --Refs;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        // Look-up is expected with the thread's locale, whereas Invoke below expects locale 0; the
        // two checks differ on purpose and must be changed separately.
        if (!IsEqualIID(riid, IID_NULL) || count != 1 || locale != GetThreadLocale())
            m_log.Faults.push_back("look-up with a wrong interface, name count or locale");
        // Look-up and call must alternate on each object. A look-up that fails leaves nothing
        // pending, so it can be followed by another look-up without a fault.
        if (m_lookedUp)
            m_log.Faults.push_back(Name + ": look-up without a call");
        std::string name = Utf8(names[0]);
        // The script comes before the table, so a scripted status wins even for a name that would
        // be found.
        if (HRESULT status = Scripted(name, true); status != S_OK)
            return status;
        if (m_log.UnknownNames.count(name) == 0)
            for (const auto& [member, id] : Members)
                if (name == Utf8(member)) {
                    ids[0] = id;
                    m_lookedUp = id;
                    return S_OK;
                }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override
    {
        if (!IsEqualIID(riid, IID_NULL) || locale != 0)
            m_log.Faults.push_back("call with a wrong interface or locale");
        // An empty m_lookedUp also differs from id, so this catches a call with no look-up at all
        // as well as one using another member's id, for example an id cached from an earlier call.
        if (m_lookedUp != id)
            m_log.Faults.push_back(Name + "." + MemberName(id) + " called without its own look-up");
        // Using up the pending look-up here is what forces the next call to make its own.
        m_lookedUp.reset();
        const bool put = flags == DISPATCH_PROPERTYPUT;
        // Automation requires the new value of a property put to be named DISPID_PROPERTYPUT; a
        // get or method call here must name no argument.
        if (params->cNamedArgs != (put ? 1u : 0u) || (put && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            m_log.Faults.push_back(Name + "." + MemberName(id) + ": named arguments wrong");

        // Arguments stand last first; the record lists them in the member's order.
        std::string call = Name + "." + MemberName(id) + " " + FlagsText(flags) + "(";
        // For a put to Cells, rgvarg holds the value at 0, the column at 1 and the row at 2;
        // counting down from 2 gives "row, column, value", with no comma after index 0.
        for (UINT i = params->cArgs; i-- > 0;)
            call += ArgumentText(params->rgvarg[i], m_log.Faults) + (i ? ", " : "");
        call += ")";

        std::string member = MemberName(id);
        // This counts the call, so it must run exactly once for each Invoke; a second use would
        // shift every later Occurrence.
        HRESULT status = Scripted(member, false);
        std::string made = status == S_OK ? Result(member, flags) : "";
        // A caller that passes no result gets no arrow in the record and no object is made, which
        // is why "Add" appears without one although Result names a workbook for it.
        if (result) {
            if (!made.empty() && !(m_log.Fail && m_log.Fail->NoObject && m_log.Fail->Member == member)) {
                // With NoObject the variant is left as the caller prepared it while the status
                // stays S_OK, giving a successful call without an object.
                result->vt = VT_DISPATCH;
                result->pdispVal = m_log.Make(made);
                call += " -> " + made;
            } else {
                call += " -> nothing";
            }
        }
        // Recorded before the status is returned, so a call that fails in Invoke is still in the
        // list; a failure at look-up never reaches this line.
        m_log.Invokes.push_back(call);
        // This status can only come from Scripted, so m_log.Fail is certain to hold a value here.
        if (status == DISP_E_EXCEPTION) {
            if (m_log.Fail->Deferred)
                exception->pfnDeferredFillIn = FillInLater;
            else
                FillIn(*exception, *m_log.Fail);
        }
        return status;
    }

private:
    static void FillIn(EXCEPINFO& exception, const Failure& failure)
    {
        exception.scode = failure.Code;
        // The string passes to the caller, who has to free it. An empty description leaves the
        // field untouched, so the caller sees none.
        if (!failure.Description.empty())
            exception.bstrDescription = SysAllocString(failure.Description.c_str());
    }
    static HRESULT STDMETHODCALLTYPE FillInLater(EXCEPINFO* exception)
    {
        FillIn(*exception, DeferredFailure);
        return S_OK;
    }

    // The object a member gives, by the member and the call's flags; empty for none.
    std::string Result(const std::string& member, WORD flags) const
    {
        // The flags decide: method|get without an index gives the collection, while a plain get
        // with an index gives one workbook.
        if (member == "Workbooks")
            return flags == DISPATCH_PROPERTYGET ? "workbook" : "workbooks";
        if (member == "Add")
            return "workbook";
        if (member == "WorkSheets")
            return "sheet";
        // A put to Cells writes a value and gives nothing; only a get hands out a cell, used for
        // its NumberFormat.
        if (member == "Cells" && flags == DISPATCH_PROPERTYGET)
            return "cell";
        return "";
    }

    HRESULT Scripted(const std::string& member, bool lookup)
    {
        if (!lookup)
            ++m_log.Seen[member];
        const std::optional<Failure>& fail = m_log.Fail;
        if (!fail || fail->Member != member || fail->AtLookup != lookup)
            return S_OK;
        // At look-up the coming call is not yet counted, hence the added 1. With one Cells call
        // made, the next look-up gives 1 + 1 = 2 and matches Occurrence 2, just as the call itself
        // would after being counted.
        int seen = m_log.Seen[member] + (lookup ? 1 : 0);
        return seen == fail->Occurrence ? fail->Status : S_OK;
    }

    AutomationLog& m_log;
    // Kept per object, so interleaved calls on different objects do not disturb each other.
    std::optional<DISPID> m_lookedUp;
};

FakeObject* AutomationLog::Make(std::string name)
{
    // The log keeps the memory and the caller gets only a reference count to look after, so the
    // pointer stays valid as long as the log does, even at count 0.
    Objects.push_back(std::make_unique<FakeObject>(*this, std::move(name)));
    return Objects.back().get();
}

TPerson SamplePerson()
{
    // These values are repeated in the expected rows below, so a change here has to be made there
    // too. The one-letter sex and the numeric postal code matter most, as they take their own
    // paths through the sink.
    TPerson p;
    p.PersonalNumber = 1;
    p.BirthNumber = "8753051234";
    p.FirstName = "Jitka";
    p.Surname = Literal<"Dvořáková">();
    p.Title = "Ing.";
    p.Sex = 'Z';
    p.BirthDate = "05.03.1987";
    p.Age = 39;
    p.Height = 170;
    p.Weight = 64;
    p.Street = Literal<"Šafaříkova">();
    p.HouseNumber = 12;
    p.PostalCode = 11000;
    p.Municipality = Literal<"Praha 1">();
    p.CentreNumber = 101;
    p.PlantNumber = 20;
    p.CompanyNumber = 3;
    p.MobileNumber = "601 745 112";
    p.PhoneNumber = "201 005 331";
    p.FaxNumber = "699 998 041";
    p.EmailAddress = "dvorakova.jitka@example.com";
    p.WebAddress = "www.dvorakova-jitka.cz";
    return p;
}

// Six calls, a number the failure cases count from. "Add" has no result here: the workbook is
// fetched afterwards by index 1.
const std::vector<std::string> OpenSheetCalls = {
    "application.Visible put(BOOL false)",
    "application.DisplayAlerts put(BOOL true)",
    "application.Workbooks method|get() -> workbooks",
    "workbooks.Add method(I2 -4167)",
    "application.Workbooks get(I4 1) -> workbook",
    "workbook.WorkSheets get(I4 1) -> sheet",
};

std::vector<std::string> Concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The fake side of one or more runs: the objects handed out, and the slot that holds the latest application.
struct Automation
{
    AutomationLog log;
    // Declared after the log so that it is destroyed first, while the objects it may release still
    // exist.
    ExcelApplicationSlot excelApp;

    ~Automation()
    {
        // Once the slot lets go, no object may hold a reference, and none may have lost one too many.
        excelApp.Replace(nullptr);
        EXPECT_THAT(HeldReferences(), testing::IsEmpty());
        EXPECT_THAT(log.Faults, testing::IsEmpty());
    }

    ApplicationFactory Factory()
    {
        // The function refers to this fixture, so the fixture must outlive any sink using it. Each
        // use makes a new application object.
        return [this]() -> IDispatch* { return log.Make("application"); };
    }

    // The objects whose references are still held, with their counts.
    std::vector<std::string> HeldReferences() const
    {
        std::vector<std::string> held;
        for (const auto& object : log.Objects)
            if (object->Refs != 0)
                held.push_back(object->Name + " " + std::to_string(object->Refs));
        return held;
    }
};

TEST(ExcelRowSink, NoColumnTickedMakesOnlyTheSheetCallsAndShowsTheApplication)
{
    Automation fake;
    {
        ExcelRowSink sink(fake.excelApp, fake.Factory());
        sink.OpenSheet();
        WriteHeaderRow(sink, ColumnTicks{});
        // Row 1 belongs to the header, so data starts at row 2.
        WritePersonRow(sink, 2, SamplePerson(), ColumnTicks{});
        WritePersonRow(sink, 3, SamplePerson(), ColumnTicks{});
        sink.ShowSheet();
    }
    EXPECT_EQ(fake.log.Invokes, Concat(OpenSheetCalls, {"application.Visible put(BOOL true)"}));
    // The inner scope has ended the sink, so the single remaining reference is the slot's.
    EXPECT_THAT(fake.HeldReferences(), ElementsAre("application 1"));
    EXPECT_EQ(fake.excelApp.Get(), fake.log.Objects.front().get());
}

TEST(ExcelRowSink, HeaderPassesTheRowByValueAndCzechTextsIntact)
{
    Automation fake;
    ExcelRowSink sink(fake.excelApp, fake.Factory());
    sink.OpenSheet();
    // Dropping the opening calls leaves only those under test to be compared.
    fake.log.Invokes.clear();
    // Columns are numbered by what is ticked, not by their place among all columns: these four
    // land in columns 1 to 4 without gaps.
    WriteHeaderRow(sink, TicksOf({"CB4", "CB5", "CB9", "web"}));
    EXPECT_THAT(fake.log.Invokes, ElementsAre("sheet.Cells put(I4 1, I4& 1, BSTR \"Příjmení\")",
                                              "sheet.Cells put(I4 1, I4& 2, BSTR \"Pohl.\")",
                                              "sheet.Cells put(I4 1, I4& 3, BSTR \"PSČ\")",
                                              "sheet.Cells put(I4 1, I4& 4, BSTR \"Web\")"));
}

struct PutCase
{
    const char* name;
    int32_t row;
    int32_t column;
    CellValue value;
    const char* expected;
};

// A text of one letter goes by value, while an empty or longer text goes by reference; row and
// column are references here, unlike the header's row.
TEST(ExcelRowSink, DataCellsGoByReferenceExceptTheOneLetterText)
{
    Automation fake;
    static constexpr auto Surname = Literal<"Dvořáková">();
    const PutCase cases[] = {
        {"integer", 2, 1, int32_t{1}, "sheet.Cells put(I4& 2, I4& 1, I4& 1)"},
        {"negative integer", 40000, 22, int32_t{-7}, "sheet.Cells put(I4& 40000, I4& 22, I4& -7)"},
        {"Czech text", 3, 4, Surname.View(), "sheet.Cells put(I4& 3, I4& 4, BSTR& \"Dvořáková\")"},
        {"empty title", 2, 5, std::string_view(), "sheet.Cells put(I4& 2, I4& 5, BSTR& \"\")"},
        {"sex letter", 2, 6, std::string_view("Z"), "sheet.Cells put(I4& 2, I4& 6, BSTR \"Z\")"},
    };
    ExcelRowSink sink(fake.excelApp, fake.Factory());
    sink.OpenSheet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.Invokes.clear();
        sink.PutCell(c.row, c.column, c.value);
        EXPECT_THAT(fake.log.Invokes, ElementsAre(c.expected));
    }
}

struct RowCase
{
    const char* name;
    // An initializer_list only refers to its elements, so a row is to be built in place as below;
    // a copy must not outlive the original.
    std::initializer_list<std::string_view> ticked;
    std::vector<std::string> expected;
};

// The outer quotes in the expected formats are added by ArgumentText. The birth number's format is
// 000000" / "0000, set before the value, and splits 8753051234 into 875305 / 1234; the postal
// code's is 000" "00, set after the value, and shows 11000 as 110 00.
TEST(ExcelRowSink, FormattedCellsTakeTheirFormatBeforeOrAfterTheValue)
{
    const RowCase cases[] = {
        {"birth number",
         {"CB2"},
         {"sheet.Cells get(I4& 2, I4& 1) -> cell", R"(cell.NumberFormat put(BSTR "000000" / "0000"))",
          "sheet.Cells put(I4& 2, I4& 1, BSTR& \"8753051234\")"}},
        {"postal code and municipality",
         {"CB9", "CB10"},
         {"sheet.Cells put(I4& 2, I4& 1, I4& 11000)", "sheet.Cells get(I4& 2, I4& 1) -> cell",
          R"(cell.NumberFormat put(BSTR "000" "00"))", "sheet.Cells put(I4& 2, I4& 2, BSTR& \"Praha 1\")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the count of held objects free of the previous case's
        // application.
        Automation fake;
        {
            ExcelRowSink sink(fake.excelApp, fake.Factory());
            sink.OpenSheet();
            fake.log.Invokes.clear();
            WritePersonRow(sink, 2, SamplePerson(), TicksOf(c.ticked));
            EXPECT_EQ(fake.log.Invokes, c.expected);
        }
        // The cell objects fetched for formatting are released with the rest of the run.
        EXPECT_THAT(fake.HeldReferences(), ElementsAre("application 1"));
    }
}

TEST(ExcelRowSink, FullPersonRowMakesTwentySixCalls)
{
    Automation fake;
    ColumnTicks all;
    // All 22 columns give 22 puts; the birth number and the postal code each add a get of the cell
    // and a put of its format, which makes 26.
    all.set();
    ExcelRowSink sink(fake.excelApp, fake.Factory());
    sink.OpenSheet();
    fake.log.Invokes.clear();
    WritePersonRow(sink, 2, SamplePerson(), all);
    EXPECT_THAT(
        fake.log.Invokes,
        ElementsAre(
            "sheet.Cells put(I4& 2, I4& 1, I4& 1)", "sheet.Cells get(I4& 2, I4& 2) -> cell",
            R"(cell.NumberFormat put(BSTR "000000" / "0000"))", "sheet.Cells put(I4& 2, I4& 2, BSTR& \"8753051234\")",
            "sheet.Cells put(I4& 2, I4& 3, BSTR& \"Jitka\")", "sheet.Cells put(I4& 2, I4& 4, BSTR& \"Dvořáková\")",
            "sheet.Cells put(I4& 2, I4& 5, BSTR& \"Ing.\")", "sheet.Cells put(I4& 2, I4& 6, BSTR \"Z\")",
            "sheet.Cells put(I4& 2, I4& 7, BSTR& \"05.03.1987\")", "sheet.Cells put(I4& 2, I4& 8, I4& 39)",
            "sheet.Cells put(I4& 2, I4& 9, I4& 170)", "sheet.Cells put(I4& 2, I4& 10, I4& 64)",
            "sheet.Cells put(I4& 2, I4& 11, BSTR& \"Šafaříkova\")", "sheet.Cells put(I4& 2, I4& 12, I4& 12)",
            "sheet.Cells put(I4& 2, I4& 13, I4& 11000)", "sheet.Cells get(I4& 2, I4& 13) -> cell",
            R"(cell.NumberFormat put(BSTR "000" "00"))", "sheet.Cells put(I4& 2, I4& 14, BSTR& \"Praha 1\")",
            "sheet.Cells put(I4& 2, I4& 15, I4& 101)", "sheet.Cells put(I4& 2, I4& 16, I4& 20)",
            "sheet.Cells put(I4& 2, I4& 17, I4& 3)", "sheet.Cells put(I4& 2, I4& 18, BSTR& \"601 745 112\")",
            "sheet.Cells put(I4& 2, I4& 19, BSTR& \"201 005 331\")",
            "sheet.Cells put(I4& 2, I4& 20, BSTR& \"699 998 041\")",
            "sheet.Cells put(I4& 2, I4& 21, BSTR& \"dvorakova.jitka@example.com\")",
            "sheet.Cells put(I4& 2, I4& 22, BSTR& \"www.dvorakova-jitka.cz\")"));
}

TEST(ExcelRowSink, EachRunMakesItsOwnApplicationAndTheSlotKeepsTheLatest)
{
    Automation fake;
    for (int run = 1; run <= 2; ++run) {
        ExcelRowSink sink(fake.excelApp, fake.Factory());
        sink.OpenSheet();
        WriteHeaderRow(sink, TicksOf({"CB3"}));
        sink.ShowSheet();
    }
    // The first application is only dropped: neither closed nor shown again by the second run.
    const std::vector<std::string> run =
        Concat(OpenSheetCalls, {"sheet.Cells put(I4 1, I4& 1, BSTR \"Jméno\")", "application.Visible put(BOOL true)"});
    EXPECT_EQ(fake.log.Invokes, Concat(run, run));
    // Each run makes four objects: application, workbooks, workbook and sheet. The second
    // application is therefore at index 4.
    ASSERT_EQ(fake.log.Objects.size(), 8u);
    EXPECT_EQ(fake.excelApp.Get(), fake.log.Objects[4].get());
    EXPECT_THAT(fake.HeldReferences(), ElementsAre("application 1"));

    fake.excelApp.Replace(nullptr);
    EXPECT_THAT(fake.HeldReferences(), testing::IsEmpty());
}

struct FailureCase
{
    const char* name;
    Failure failure;
    // A matcher instead of a string, because texts supplied by the system differ between systems.
    testing::Matcher<std::string> message;
    HRESULT status;
    // Counts recorded calls. When a look-up fails, the failing member adds none, so the number is
    // that of the calls before it.
    std::size_t callsMade;  // the failing call included
};

// A status the system has no text for: a customer code.
constexpr HRESULT Unknown = static_cast<HRESULT>(0xA0041234);

TEST(ExcelRowSink, FailuresCarryTheUsersTextAndReleaseEveryReferenceButTheApplication)
{
    static constexpr auto Czech = Literal<"Hodnota není platná">();
    const HRESULT fileNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const HRESULT serverGone = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    const HRESULT excelCode = static_cast<HRESULT>(0x800A03EC);
    // Where the system has a text, the rows accept wine's and English Windows' wording.
    const FailureCase cases[] = {
        {"status without text", {.Member = "Visible", .Status = Unknown}, Eq("OLE error A0041234"), Unknown, 1},
        {"status with the system's text, trimmed",
         {.Member = "Workbooks", .Occurrence = 2, .Status = fileNotFound},
         AnyOf(Eq("File not found"), Eq("The system cannot find the file specified")),
         fileNotFound,
         5},
        {"Excel's description, trimmed and in code page 1250",
         {.Member = "Cells",
          .Status = DISP_E_EXCEPTION,
          .Description = L"Hodnota není platná. \r\n",
          .Code = excelCode},
         Eq(std::string(Czech.View())),
         excelCode,
         7},
        {"Excel's error code without description",
         {.Member = "NumberFormat", .Status = DISP_E_EXCEPTION, .Description = L" . ", .Code = Unknown},
         Eq("OLE error A0041234"),
         Unknown,
         12},
        {"Excel's description filled in on request",
         {.Member = "Add", .Status = DISP_E_EXCEPTION, .Deferred = true},
         Eq("Workbook template missing"),
         excelCode,
         4},
        {"exception without code or description",
         {.Member = "WorkSheets", .Status = DISP_E_EXCEPTION},
         AnyOf(Eq("OLE error 80020009"), Eq("Exception occurred")),
         DISP_E_EXCEPTION,
         6},
        {"look-up failing after the application went away",
         {.Member = "Cells", .Occurrence = 2, .AtLookup = true, .Status = serverGone},
         AnyOf(Eq("RPC server unavailable"), Eq("The RPC server is unavailable")),
         serverGone,
         7},
        {"get without an object",
         {.Member = "WorkSheets", .NoObject = true},
         Eq("'WorkSheets' gave no automation object"),
         E_UNEXPECTED,
         6},
    };
    // These ticks fix the counts above: calls 7 and 8 are the two headers, 9 the first name, 10
    // the postal code, 11 the get of its cell and 12 its NumberFormat, where the formatting case
    // fails.
    const auto ticks = TicksOf({"CB3", "CB9"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Automation fake;
        fake.log.Fail = c.failure;
        // Set for every case, but read only by the one with Deferred. Its closing full stop is
        // missing from the expected message because descriptions are trimmed.
        DeferredFailure = {.Description = L"Workbook template missing.", .Code = excelCode};
        try {
            ExcelRowSink sink(fake.excelApp, fake.Factory());
            sink.OpenSheet();
            WriteHeaderRow(sink, ticks);
            WritePersonRow(sink, 2, SamplePerson(), ticks);
            sink.ShowSheet();
            // Reached only if nothing was thrown; otherwise a scripted failure that never happened
            // would be noticed only through the later counts.
            ADD_FAILURE() << "no failure";
        } catch (const AutomationError& e) {
            EXPECT_THAT(std::string(e.what()), c.message);
            // Compared as hex text so that a mismatch prints codes such as 80020009 instead of
            // negative decimals.
            EXPECT_EQ(Hex(static_cast<unsigned long>(e.Status())), Hex(static_cast<unsigned long>(c.status)));
        }
        // The run stopped at the failing call; the application stays hidden, held only by the slot.
        EXPECT_EQ(fake.log.Invokes.size(), c.callsMade);
        // Leaving the try block has already destroyed the sink, so anything it failed to release
        // would appear here by name.
        EXPECT_THAT(fake.HeldReferences(), ElementsAre("application 1"));
    }
}

TEST(ExcelRowSink, FailedReopeningLeavesNoSheetToWriteInto)
{
    Automation fake;
    // Opening sets "Visible" once, so the second occurrence is the first call of the second
    // OpenSheet.
    fake.log.Fail = Failure{.Member = "Visible", .Occurrence = 2, .Status = Unknown};
    ExcelRowSink sink(fake.excelApp, fake.Factory());
    sink.OpenSheet();
    EXPECT_THROW(sink.OpenSheet(), AutomationError);
    // The sheet from the first opening must not be used any more: writing and showing throw
    // without an automation call, so the count below stays at 6 + 1 = 7.
    EXPECT_THROW(sink.PutCell(2, 1, int32_t{5}), std::logic_error);
    EXPECT_THROW(sink.ShowSheet(), std::logic_error);
    EXPECT_EQ(fake.log.Invokes.size(), OpenSheetCalls.size() + 1);
    // The sink is still alive here, so this also shows that it gave up the first run's workbook
    // and sheet on reopening.
    EXPECT_THAT(fake.HeldReferences(), ElementsAre("application 1"));
}

TEST(ExcelRowSink, UnknownMemberNamesTheMember)
{
    Automation fake;
    fake.log.UnknownNames = {"DisplayAlerts"};
    ExcelRowSink sink(fake.excelApp, fake.Factory());
    try {
        sink.OpenSheet();
        ADD_FAILURE() << "no failure";
    } catch (const AutomationError& e) {
        EXPECT_STREQ(e.what(), "Method 'DisplayAlerts' not supported by automation object");
        EXPECT_EQ(e.Status(), DISP_E_UNKNOWNNAME);
    }
    // The refused name fails at look-up, so "DisplayAlerts" itself leaves no call in the record.
    EXPECT_THAT(fake.log.Invokes, ElementsAre("application.Visible put(BOOL false)"));
}

// The real creation: wine, like a Windows without Excel, has no "Excel.Application".
TEST(ExcelRowSink, WithoutExcelOpenSheetFailsBeforeAnythingElse)
{
    Automation fake;
    ComApartment com;
    ASSERT_TRUE(com.Initialized());
    // Its initial reference goes to the slot, which takes it over without adding one; the count of
    // 1 below depends on that.
    IDispatch* earlier = fake.log.Make("earlier application");
    fake.excelApp.Replace(earlier);

    // Without a factory argument the sink creates the application through COM itself, which is why
    // the apartment has to be initialized first.
    ExcelRowSink sink(fake.excelApp);
    try {
        sink.OpenSheet();
        ADD_FAILURE() << "Excel.Application exists here";
    } catch (const AutomationError& e) {
        EXPECT_THAT(std::string(e.what()), AnyOf(Eq("Invalid class string"), Eq("OLE error 800401F3")));
        EXPECT_EQ(e.Status(), CO_E_CLASSSTRING);
    }
    // Creation fails before the slot is touched, so a failed run does not cost the user the
    // earlier application.
    EXPECT_EQ(fake.excelApp.Get(), earlier);
    EXPECT_THAT(fake.HeldReferences(), ElementsAre("earlier application 1"));
    EXPECT_THAT(fake.log.Invokes, testing::IsEmpty());
}

}  // namespace
