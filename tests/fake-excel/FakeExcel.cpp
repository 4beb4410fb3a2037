// A stand-in for Microsoft Excel for the Windows tests: an in-process COM server registered under the ProgID
// "Excel.Application" that answers, late-bound through IDispatch, the part of Excel's object model the automation
// writer uses, and writes down every call and what it did to the workbook.
//
// The record is UTF-8 text, one line per event, fields separated by tabs (texts escape \, tab, CR and LF as \\, \t,
// \r, \n, other control characters as \xNN). The file is named by the environment variable GD_FAKE_EXCEL_RECORD
// when an application is created, else fake-excel-record.txt beside this DLL. Lines are appended as they happen,
// so the record is whole even while the application is still held. The lines:
//   create   app1                                      a new application (numbered per process)
//   call     app1  Visible  put  BOOL false            a call: object, member, flags, arguments in the member's
//   call     app1  Workbooks  get  I4 1  => app1/book1 order (a put's value last; "&" marks by reference), then
//   call     app1  Visible  get  => BOOL true          "=> object" or "=> value" when a result was asked for,
//   call     …  !! 8002000B                            or "!! status" when the call was refused
//   visible  app1  false                               what a call did: the visible flag,
//   cell     app1/book1/sheet1  2  13  I4  11000       a cell's value with its type (I4, BSTR, …),
//   format   app1/book1/sheet1  2  13  000" "00        a cell's number format
//   fault    app1  Foo  unknown name                   a name nobody knows
//   quit     app1                                      the last reference to anything of app1 was released

// windows.h first: the COM headers after it rely on its definitions.
#include <windows.h>

#include <oaidl.h>
#include <objbase.h>
#include <olectl.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Our own class identifier; only the ProgID is Excel's.
// {6B1E6F3A-2C1D-4B8E-9A57-3F0D2E41C7B5}
constexpr CLSID FakeExcelClsid = {0x6b1e6f3a, 0x2c1d, 0x4b8e, {0x9a, 0x57, 0x3f, 0x0d, 0x2e, 0x41, 0xc7, 0xb5}};
constexpr wchar_t FakeExcelClsidText[] = L"{6B1E6F3A-2C1D-4B8E-9A57-3F0D2E41C7B5}";
constexpr wchar_t ProgId[] = L"Excel.Application";
constexpr wchar_t RecordVariable[] = L"GD_FAKE_EXCEL_RECORD";

HMODULE ThisModule = nullptr;
// Live objects and class-factory locks; the DLL may be unloaded only when both are zero.
std::atomic<long> LiveObjects{0};
std::atomic<long> ServerLocks{0};
// Applications are numbered per process in the order they are made.
std::atomic<int> ApplicationsMade{0};

std::string Utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// A text field of a record line: it may not break the line or the fields.
std::string Escaped(std::wstring_view text)
{
    std::string out;
    for (char c : Utf8(text)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string HexStatus(HRESULT status)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(status));
    return text;
}

std::wstring ModuleFolder()
{
    std::array<wchar_t, MAX_PATH> path{};
    DWORD length = GetModuleFileNameW(ThisModule, path.data(), static_cast<DWORD>(path.size()));
    std::wstring folder(path.data(), length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring RecordPath()
{
    std::array<wchar_t, 32768> value{};
    DWORD length = GetEnvironmentVariableW(RecordVariable, value.data(), static_cast<DWORD>(value.size()));
    if (length > 0 && length < value.size())
        return std::wstring(value.data(), length);
    return ModuleFolder() + L"fake-excel-record.txt";
}

// The state of one application: what the record needs to name objects and what gets give back.
struct Instance
{
    std::string Name;     // "app1"
    std::wstring Record;  // the record file
    bool Visible = false; // Excel started by automation starts hidden
    bool DisplayAlerts = true;
    std::vector<int> SheetsPerBook; // the workbooks in the order they were added

    // Appends lines to the record; a record that cannot be written fails the call rather than losing it.
    HRESULT Write(const std::string& lines) const
    {
        HANDLE file = CreateFileW(Record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return HRESULT_FROM_WIN32(GetLastError());
        DWORD written = 0;
        BOOL ok = WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        HRESULT status = ok && written == lines.size() ? S_OK : HRESULT_FROM_WIN32(GetLastError());
        CloseHandle(file);
        return status;
    }

    ~Instance() { Write("quit\t" + Name + "\n"); }
};

enum class Kind
{
    Application,
    Workbooks,
    Workbook,
    Sheet,
    Cell,
};

enum class MemberId : DISPID
{
    Visible = 1,
    DisplayAlerts,
    Workbooks,
    Add,
    WorkSheets,
    Cells,
    NumberFormat,
};

struct Member
{
    const wchar_t* Name;
    MemberId Id;
    Kind On;
};

// Excel's names are not case-sensitive ("WorkSheets" and "Worksheets" are one member).
constexpr Member Members[] = {
    {L"Visible", MemberId::Visible, Kind::Application},
    {L"DisplayAlerts", MemberId::DisplayAlerts, Kind::Application},
    {L"Workbooks", MemberId::Workbooks, Kind::Application},
    {L"Add", MemberId::Add, Kind::Workbooks},
    {L"Worksheets", MemberId::WorkSheets, Kind::Workbook},
    {L"Cells", MemberId::Cells, Kind::Sheet},
    {L"NumberFormat", MemberId::NumberFormat, Kind::Cell},
};

const Member* FindMember(Kind kind, DISPID id)
{
    for (const Member& m : Members)
        if (m.On == kind && static_cast<DISPID>(m.Id) == id)
            return &m;
    return nullptr;
}

const Member* FindMember(Kind kind, const wchar_t* name)
{
    for (const Member& m : Members)
        if (m.On == kind && CompareStringOrdinal(m.Name, -1, name, -1, TRUE) == CSTR_EQUAL)
            return &m;
    return nullptr;
}

std::string FlagsText(WORD flags)
{
    std::string text;
    const std::pair<WORD, const char*> names[] = {{DISPATCH_METHOD, "method"},
                                                  {DISPATCH_PROPERTYGET, "get"},
                                                  {DISPATCH_PROPERTYPUT, "put"},
                                                  {DISPATCH_PROPERTYPUTREF, "putref"}};
    for (const auto& [flag, name] : names)
        if (flags & flag)
            text += (text.empty() ? "" : "|") + std::string(name);
    return text.empty() ? "none" : text;
}

std::string TypeName(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_BOOL:
        return "BOOL";
    case VT_I2:
        return "I2";
    case VT_I4:
        return "I4";
    case VT_R8:
        return "R8";
    case VT_BSTR:
        return "BSTR";
    case VT_DISPATCH:
        return "DISPATCH";
    }
    return "VT" + std::to_string(type);
}

// A variant's value as record text; by-reference values are followed.
std::string ValueText(const VARIANT& v)
{
    VARIANT value;
    VariantInit(&value);
    if (FAILED(VariantCopyInd(&value, const_cast<VARIANT*>(&v))))
        return "?";
    std::string text;
    switch (value.vt) {
    case VT_BOOL:
        text = value.boolVal == VARIANT_TRUE ? "true" : value.boolVal == VARIANT_FALSE ? "false" : "odd";
        break;
    case VT_BSTR:
        text = Escaped(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
        break;
    case VT_EMPTY:
        break;
    default:
        if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)))
            text = Escaped(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
        else
            text = "?";
    }
    VariantClear(&value);
    return text;
}

// "I4& 2": the type as passed, "&" for by reference, and the value.
std::string ArgumentText(const VARIANT& v)
{
    if ((v.vt & VT_BYREF) && !v.byref)
        return TypeName(v.vt & ~VT_BYREF) + "& null";
    return TypeName(v.vt & ~VT_BYREF) + ((v.vt & VT_BYREF) ? "& " : " ") + ValueText(v);
}

HRESULT ToInt(const VARIANT& v, LONG& out)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT status = VariantCopyInd(&value, const_cast<VARIANT*>(&v));
    if (SUCCEEDED(status))
        status = VariantChangeType(&value, &value, 0, VT_I4);
    if (SUCCEEDED(status))
        out = value.lVal;
    VariantClear(&value);
    return FAILED(status) ? DISP_E_TYPEMISMATCH : S_OK;
}

HRESULT ToBool(const VARIANT& v, bool& out)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT status = VariantCopyInd(&value, const_cast<VARIANT*>(&v));
    if (SUCCEEDED(status))
        status = VariantChangeType(&value, &value, 0, VT_BOOL);
    if (SUCCEEDED(status))
        out = value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return FAILED(status) ? DISP_E_TYPEMISMATCH : S_OK;
}

// The arguments of one Invoke in the member's order (they arrive last first), and a put's value apart.
struct Arguments
{
    std::vector<const VARIANT*> Positional;
    const VARIANT* PutValue = nullptr;
    UINT PutIndex = 0;

    // The index the caller's rgvarg uses for positional argument i, for the argument-error output.
    UINT RawIndex(std::size_t i) const { return static_cast<UINT>(Positional.size() - 1 - i) + (PutValue ? 1 : 0); }

    std::string Text() const
    {
        std::string text;
        for (const VARIANT* v : Positional)
            text += "\t" + ArgumentText(*v);
        if (PutValue)
            text += "\t" + ArgumentText(*PutValue);
        return text;
    }
};

HRESULT ReadArguments(const DISPPARAMS& params, bool put, Arguments& out)
{
    if (params.cArgs > 0 && !params.rgvarg)
        return E_INVALIDARG;
    if (params.cNamedArgs > params.cArgs || (params.cNamedArgs > 0 && !params.rgdispidNamedArgs))
        return E_INVALIDARG;
    for (UINT i = params.cArgs; i-- > params.cNamedArgs;)
        out.Positional.push_back(&params.rgvarg[i]);
    if (put) {
        // The value of a put is the named argument DISPID_PROPERTYPUT; it stands first, ahead of the positional ones.
        if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
        out.PutValue = &params.rgvarg[0];
    } else if (params.cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    return S_OK;
}

// What one call did: its status, the object it gives, and the record lines of its effect.
struct Outcome
{
    HRESULT Status = S_OK;
    IDispatch* Object = nullptr; // one reference, handed to the caller's result
    std::string ObjectName;
    VARIANT Value{}; // a get's plain value, when no object
    std::string Effects;
};

class ExcelObject final : public IDispatch
{
public:
    ExcelObject(std::shared_ptr<Instance> instance, Kind kind, std::string name, int book = 0, LONG row = 0,
                LONG column = 0)
        : m_instance(std::move(instance)), m_kind(kind), m_name(std::move(name)), m_book(book), m_row(row),
          m_column(column)
    {
        ++LiveObjects;
    }
    ~ExcelObject() { --LiveObjects; }
    ExcelObject(const ExcelObject&) = delete;
    ExcelObject& operator=(const ExcelObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    // Late-bound only: there is no type library.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        // Only the member's own name is known; names of arguments never are.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        const Member* member = names[0] ? FindMember(m_kind, names[0]) : nullptr;
        if (!member || count > 1) {
            std::wstring_view unknown = names[0] && !member ? std::wstring_view(names[0]) : L"(argument names)";
            m_instance->Write("fault\t" + m_name + "\t" + Escaped(unknown) + "\tunknown name\n");
            if (member)
                ids[0] = static_cast<DISPID>(member->Id);
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = static_cast<DISPID>(member->Id);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argumentError) override
    {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        const Member* member = FindMember(m_kind, id);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;
        if (!params)
            return E_INVALIDARG;
        if (result)
            VariantInit(result);

        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        Arguments args;
        Outcome outcome;
        outcome.Status = ReadArguments(*params, put, args);
        if (outcome.Status == S_OK) {
            UINT badArgument = 0;
            outcome = Dispatch(member->Id, flags, put, args, badArgument);
            if (outcome.Status == DISP_E_TYPEMISMATCH && argumentError)
                *argumentError = badArgument;
        }

        std::string line = "call\t" + m_name + "\t" + Utf8(member->Name) + "\t" + FlagsText(flags) + args.Text();
        if (outcome.Status != S_OK)
            line += "\t!! " + HexStatus(outcome.Status);
        else if (result && outcome.Object)
            line += "\t=> " + outcome.ObjectName;
        else if (result && outcome.Value.vt != VT_EMPTY)
            line += "\t=> " + ArgumentText(outcome.Value);
        if (HRESULT written = m_instance->Write(line + "\n" + (outcome.Status == S_OK ? outcome.Effects : ""));
            FAILED(written) && outcome.Status == S_OK) {
            outcome.Status = written;
        }

        if (outcome.Status != S_OK || !result) {
            if (outcome.Object)
                outcome.Object->Release();
            VariantClear(&outcome.Value);
            return outcome.Status;
        }
        if (outcome.Object) {
            result->vt = VT_DISPATCH;
            result->pdispVal = outcome.Object;
        } else {
            *result = outcome.Value;
        }
        return S_OK;
    }

private:
    Outcome Dispatch(MemberId member, WORD flags, bool put, const Arguments& args, UINT& badArgument)
    {
        Outcome out;
        const bool get = (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
        auto count = [&](std::size_t wanted) {
            if (args.Positional.size() != wanted)
                out.Status = DISP_E_BADPARAMCOUNT;
            return out.Status == S_OK;
        };
        auto integer = [&](std::size_t i, LONG& value) {
            if (out.Status == S_OK && FAILED(ToInt(*args.Positional[i], value))) {
                out.Status = DISP_E_TYPEMISMATCH;
                badArgument = args.RawIndex(i);
            }
            return out.Status == S_OK;
        };
        Instance& state = *m_instance;

        switch (member) {
        case MemberId::Visible:
        case MemberId::DisplayAlerts: {
            bool& flag = member == MemberId::Visible ? state.Visible : state.DisplayAlerts;
            if (!count(0))
                return out;
            if (put) {
                bool value = false;
                if (FAILED(ToBool(*args.PutValue, value))) {
                    out.Status = DISP_E_TYPEMISMATCH;
                    badArgument = args.PutIndex;
                    return out;
                }
                flag = value;
                if (member == MemberId::Visible)
                    out.Effects = "visible\t" + state.Name + "\t" + (value ? "true" : "false") + "\n";
            } else {
                out.Value.vt = VT_BOOL;
                out.Value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return out;
        }
        case MemberId::Workbooks: {
            if (put)
                return Rejected();
            // Without an argument the collection; with one the workbook at that place, counted from 1.
            if (args.Positional.empty())
                return Made(Kind::Workbooks, state.Name + "/workbooks");
            LONG index = 0;
            if (!count(1) || !integer(0, index))
                return out;
            if (index < 1 || index > static_cast<LONG>(state.SheetsPerBook.size()))
                return Failed(DISP_E_BADINDEX);
            return Made(Kind::Workbook, BookName(index), index);
        }
        case MemberId::Add: {
            if (put || args.Positional.size() > 1)
                return put ? Rejected() : Failed(DISP_E_BADPARAMCOUNT);
            LONG templateValue = 0;
            if (!args.Positional.empty() && !integer(0, templateValue))
                return out;
            // Every template gives a workbook of one worksheet here; the record shows which was asked for.
            state.SheetsPerBook.push_back(1);
            const int book = static_cast<int>(state.SheetsPerBook.size());
            return Made(Kind::Workbook, BookName(book), book);
        }
        case MemberId::WorkSheets: {
            LONG index = 0;
            if (put)
                return Rejected();
            if (!count(1) || !integer(0, index))
                return out;
            if (index < 1 || index > state.SheetsPerBook.at(static_cast<std::size_t>(m_book - 1)))
                return Failed(DISP_E_BADINDEX);
            return Made(Kind::Sheet, m_name + "/sheet" + std::to_string(index), m_book);
        }
        case MemberId::Cells: {
            LONG row = 0;
            LONG column = 0;
            if (!count(2) || !integer(0, row) || !integer(1, column))
                return out;
            if (row < 1 || row > 1048576 || column < 1 || column > 16384)
                return Failed(DISP_E_BADINDEX);
            const std::string where = "\t" + std::to_string(row) + "\t" + std::to_string(column) + "\t";
            if (put) {
                VARTYPE type = args.PutValue->vt & ~VT_BYREF;
                out.Effects = "cell\t" + m_name + where + TypeName(type) + "\t" + ValueText(*args.PutValue) + "\n";
                return out;
            }
            if (!get)
                return Rejected();
            return Made(Kind::Cell, m_name + "/R" + std::to_string(row) + "C" + std::to_string(column), m_book, row,
                        column);
        }
        case MemberId::NumberFormat: {
            if (!count(0))
                return out;
            if (!put)
                return Failed(DISP_E_MEMBERNOTFOUND); // the writer never reads a format back
            if ((args.PutValue->vt & ~VT_BYREF) != VT_BSTR) {
                out.Status = DISP_E_TYPEMISMATCH;
                badArgument = args.PutIndex;
                return out;
            }
            // The cell object's name is its sheet's name with "/R…C…" behind it.
            const std::string sheet = m_name.substr(0, m_name.rfind('/'));
            out.Effects = "format\t" + sheet + "\t" + std::to_string(m_row) + "\t" + std::to_string(m_column) + "\t" +
                          ValueText(*args.PutValue) + "\n";
            return out;
        }
        }
        return Failed(DISP_E_MEMBERNOTFOUND);
    }

    std::string BookName(LONG index) const { return m_instance->Name + "/book" + std::to_string(index); }

    static Outcome Failed(HRESULT status)
    {
        Outcome out;
        out.Status = status;
        return out;
    }
    static Outcome Rejected() { return Failed(DISP_E_MEMBERNOTFOUND); }

    Outcome Made(Kind kind, std::string name, int book = 0, LONG row = 0, LONG column = 0)
    {
        Outcome out;
        out.ObjectName = name;
        out.Object = new (std::nothrow) ExcelObject(m_instance, kind, std::move(name), book, row, column);
        if (!out.Object)
            out.Status = E_OUTOFMEMORY;
        return out;
    }

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<Instance> m_instance;
    const Kind m_kind;
    const std::string m_name;
    const int m_book; // counted from 1; 0 for objects above the workbooks
    const LONG m_row;
    const LONG m_column;
};

HRESULT CreateApplication(REFIID riid, void** out)
{
    auto instance = std::make_shared<Instance>();
    instance->Name = "app" + std::to_string(++ApplicationsMade);
    instance->Record = RecordPath();
    if (HRESULT written = instance->Write("create\t" + instance->Name + "\n"); FAILED(written))
        return written;
    auto* application = new (std::nothrow) ExcelObject(instance, Kind::Application, instance->Name);
    if (!application)
        return E_OUTOFMEMORY;
    HRESULT status = application->QueryInterface(riid, out);
    application->Release();
    return status;
}

class ClassFactory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is static: its references only keep the server loaded.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++ServerLocks); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--ServerLocks); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return CreateApplication(riid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            ++ServerLocks;
        else
            --ServerLocks;
        return S_OK;
    }
};

ClassFactory Factory;

LSTATUS SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Whether the ProgID is ours, so that registering never takes over, and unregistering never removes, a real Excel.
// Empty when the ProgID is not registered at all.
std::wstring RegisteredClsid()
{
    std::array<wchar_t, 64> value{};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, L"Excel.Application\\CLSID", nullptr, RRF_RT_REG_SZ, nullptr, value.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    return value.data();
}

bool IsOurs(const std::wstring& clsid)
{
    return CompareStringOrdinal(clsid.c_str(), -1, FakeExcelClsidText, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ThisModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, FakeExcelClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    HRESULT status = Factory.QueryInterface(riid, out);
    if (SUCCEEDED(status))
        Factory.AddRef();
    return status;
}

STDAPI DllCanUnloadNow()
{
    return LiveObjects == 0 && ServerLocks == 0 ? S_OK : S_FALSE;
}

// Registers this DLL's path as the in-process server of "Excel.Application" (machine-wide classes: wine's COM
// looks there). Refuses, with SELFREG_E_CLASS, when another class already holds the ProgID.
STDAPI DllRegisterServer()
{
    std::wstring current = RegisteredClsid();
    if (!current.empty() && !IsOurs(current))
        return SELFREG_E_CLASS;
    std::array<wchar_t, MAX_PATH> path{};
    DWORD length = GetModuleFileNameW(ThisModule, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length == path.size())
        return SELFREG_E_CLASS;
    const std::wstring classKey = std::wstring(L"CLSID\\") + FakeExcelClsidText;
    const std::wstring name = L"Stand-in for Microsoft Excel (tests)";
    for (LSTATUS status : {
             SetValue(HKEY_CLASSES_ROOT, classKey, nullptr, name),
             SetValue(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", nullptr, std::wstring(path.data(), length)),
             SetValue(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"),
             SetValue(HKEY_CLASSES_ROOT, classKey + L"\\ProgID", nullptr, ProgId),
             SetValue(HKEY_CLASSES_ROOT, ProgId, nullptr, name),
             SetValue(HKEY_CLASSES_ROOT, std::wstring(ProgId) + L"\\CLSID", nullptr, FakeExcelClsidText),
         })
        if (status != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    return S_OK;
}

// Removes what DllRegisterServer wrote; a ProgID held by another class stays.
STDAPI DllUnregisterServer()
{
    std::wstring current = RegisteredClsid();
    if (IsOurs(current)) {
        if (LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId); status != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        RegDeleteKeyW(HKEY_CLASSES_ROOT, ProgId);
    }
    const std::wstring classKey = std::wstring(L"CLSID\\") + FakeExcelClsidText;
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
    if (status == ERROR_SUCCESS)
        status = RegDeleteKeyW(HKEY_CLASSES_ROOT, classKey.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
