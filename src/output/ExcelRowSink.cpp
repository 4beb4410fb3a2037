#include "output/ExcelRowSink.h"

#include "work/Encoding.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <variant>

namespace {

// The template value of Add for a workbook made of one worksheet.
constexpr SHORT OneWorksheetTemplate = -4167;

// What the user reads is code page 1250 like every other text of the program; a character the code page lacks
// becomes "?" rather than failing the report of a failure.
std::string ToCp1250(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out += static_cast<char>(cp1250::FromUnicode(static_cast<char32_t>(c)).value_or('?'));
    return out;
}

// Windows ends its texts with ".\r\n" and Excel its descriptions with "."; the message box adds its own period.
std::wstring_view TrimMessage(std::wstring_view text)
{
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.'))
        text.remove_suffix(1);
    return text;
}

std::string SystemMessage(HRESULT status)
{
    std::array<wchar_t, 1024> buffer{};
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(status),
                       0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    std::wstring_view text = TrimMessage(std::wstring_view(buffer.data(), length));
    if (!text.empty())
        return ToCp1250(text);
    std::array<char, 32> code{};
    std::snprintf(code.data(), code.size(), "OLE error %.8lX", static_cast<unsigned long>(status));
    return code.data();
}

[[noreturn]] void ThrowStatus(HRESULT status)
{
    throw AutomationError(SystemMessage(status), status);
}

// One owned reference to an automation object.
class DispatchRef
{
public:
    DispatchRef() = default;
    explicit DispatchRef(IDispatch* owned) : m_object(owned) {}
    ~DispatchRef()
    {
        if (m_object)
            m_object->Release();
    }
    DispatchRef(DispatchRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    DispatchRef& operator=(DispatchRef&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    IDispatch* Get() const { return m_object; }
    IDispatch* Detach() { return std::exchange(m_object, nullptr); }

private:
    IDispatch* m_object = nullptr;
};

// A string argument; it lives only for its call.
class Bstr
{
public:
    explicit Bstr(std::string_view cp1250Text)
    {
        std::u16string wide = cp1250::ToUtf16(cp1250Text);
        static_assert(sizeof(OLECHAR) == sizeof(char16_t));
        m_text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()), static_cast<UINT>(wide.size()));
        if (!m_text)
            throw std::bad_alloc();
    }
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR& Get() { return m_text; }

private:
    BSTR m_text;
};

// The strings an Invoke may hand back in its exception information belong to the caller.
struct ExceptionInfo : EXCEPINFO
{
    ExceptionInfo() : EXCEPINFO{} {}
    ~ExceptionInfo()
    {
        SysFreeString(bstrSource);
        SysFreeString(bstrDescription);
        SysFreeString(bstrHelpFile);
    }
    ExceptionInfo(const ExceptionInfo&) = delete;
    ExceptionInfo& operator=(const ExceptionInfo&) = delete;
};

VARIANT Bool(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT Int16(SHORT value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

VARIANT Int32(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Int32Ref(LONG& value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = &value;
    return v;
}

VARIANT Text(Bstr& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text.Get();
    return v;
}

VARIANT TextRef(Bstr& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &text.Get();
    return v;
}

enum class CallKind
{
    Method,
    MethodGet,  // a method without arguments whose result is used
    Get,
    Put,
};

WORD Flags(CallKind kind)
{
    switch (kind) {
    case CallKind::Method: return DISPATCH_METHOD;
    case CallKind::MethodGet: return DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    case CallKind::Get: return DISPATCH_PROPERTYGET;
    case CallKind::Put: return DISPATCH_PROPERTYPUT;
    }
    return 0;
}

std::string Narrow(const wchar_t* asciiName)
{
    std::string out;
    for (; *asciiName; ++asciiName)
        out += static_cast<char>(*asciiName);
    return out;
}

[[noreturn]] void ThrowException(const ExceptionInfo& info)
{
    HRESULT code = info.scode != 0 ? info.scode : DISP_E_EXCEPTION;
    std::wstring_view description =
        info.bstrDescription ? TrimMessage(std::wstring_view(info.bstrDescription, SysStringLen(info.bstrDescription)))
                             : std::wstring_view();
    if (!description.empty())
        throw AutomationError(ToCp1250(description), code);
    ThrowStatus(code);
}

// One late-bound call: the name is looked up every time, the arguments (given in the member's order) go in
// reverse, and a put passes its value as the named property-put argument. Returns the object the call gives
// when wantObject, else nothing.
DispatchRef Call(IDispatch* object, const wchar_t* member, CallKind kind, std::initializer_list<VARIANT> args,
                 bool wantObject = false)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    if (HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, GetThreadLocale(), &id); hr != S_OK) {
        if (hr == DISP_E_UNKNOWNNAME)
            throw AutomationError("Method '" + Narrow(member) + "' not supported by automation object", hr);
        ThrowStatus(hr);
    }

    std::array<VARIANT, 3> reversed{};
    UINT count = 0;
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        reversed.at(count++) = *it;
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = count ? reversed.data() : nullptr;
    params.cArgs = count;
    if (kind == CallKind::Put) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }

    VARIANT result;
    VariantInit(&result);
    ExceptionInfo exception;
    UINT argumentError = 0;
    HRESULT hr = object->Invoke(id, IID_NULL, 0, Flags(kind), &params, wantObject ? &result : nullptr, &exception,
                                &argumentError);
    if (hr == DISP_E_EXCEPTION) {
        VariantClear(&result);
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        ThrowException(exception);
    }
    if (hr != S_OK) {
        VariantClear(&result);
        ThrowStatus(hr);
    }
    if (!wantObject)
        return {};
    if (result.vt != VT_DISPATCH || !result.pdispVal) {
        VariantClear(&result);
        throw AutomationError("'" + Narrow(member) + "' gave no automation object", E_UNEXPECTED);
    }
    return DispatchRef(result.pdispVal);  // the variant's reference becomes ours
}

}  // namespace

AutomationError::AutomationError(const std::string& message, HRESULT status)
    : std::runtime_error(message), m_status(status)
{
}

ComApartment::ComApartment() : m_initialized(SUCCEEDED(CoInitialize(nullptr))) {}

ComApartment::~ComApartment()
{
    if (m_initialized)
        CoUninitialize();
}

ExcelApplicationSlot::~ExcelApplicationSlot()
{
    if (m_application)
        m_application->Release();
}

void ExcelApplicationSlot::Replace(IDispatch* application)
{
    IDispatch* previous = std::exchange(m_application, application);
    if (previous)
        previous->Release();
}

IDispatch* CreateExcelApplication()
{
    CLSID excel{};
    if (HRESULT hr = CLSIDFromProgID(L"Excel.Application", &excel); FAILED(hr))
        ThrowStatus(hr);
    IDispatch* application = nullptr;
    if (HRESULT hr = CoCreateInstance(excel, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                      reinterpret_cast<void**>(&application));
        FAILED(hr))
        ThrowStatus(hr);
    return application;
}

ExcelRowSink::ExcelRowSink(ExcelApplicationSlot& excelApp, ApplicationFactory createApplication)
    : m_excelApp(excelApp), m_createApplication(std::move(createApplication))
{
}

ExcelRowSink::~ExcelRowSink()
{
    if (m_targetSheet)
        m_targetSheet->Release();
}

void ExcelRowSink::OpenSheet()
{
    // A sheet of an earlier opening must not receive cells when this one fails half-way.
    if (m_targetSheet)
        std::exchange(m_targetSheet, nullptr)->Release();
    IDispatch* created = m_createApplication();
    if (!created)
        ThrowStatus(E_POINTER);
    m_excelApp.Replace(created);
    IDispatch* application = m_excelApp.Get();

    Call(application, L"Visible", CallKind::Put, {Bool(false)});
    Call(application, L"DisplayAlerts", CallKind::Put, {Bool(true)});
    DispatchRef workbooks = Call(application, L"Workbooks", CallKind::MethodGet, {}, true);
    Call(workbooks.Get(), L"Add", CallKind::Method, {Int16(OneWorksheetTemplate)});
    // The target is taken by position, not from what Add returns.
    DispatchRef workbook = Call(application, L"Workbooks", CallKind::Get, {Int32(1)}, true);
    DispatchRef sheet = Call(workbook.Get(), L"WorkSheets", CallKind::Get, {Int32(1)}, true);

    m_targetSheet = sheet.Detach();
}

void ExcelRowSink::PutCell(int32_t row, int32_t column, const CellValue& value)
{
    if (!m_targetSheet)
        throw std::logic_error("PutCell before OpenSheet");
    LONG rowArg = row;
    LONG columnArg = column;
    // Header cells pass the row by value; data cells pass row, column and value by reference, except a
    // one-character text (the sex letter), which goes by value. Excel receives the same values either way.
    bool header = row == 1;
    VARIANT rowVariant = header ? Int32(1) : Int32Ref(rowArg);
    if (const auto* number = std::get_if<int32_t>(&value)) {
        LONG valueArg = *number;
        VARIANT valueVariant = header ? Int32(valueArg) : Int32Ref(valueArg);
        Call(m_targetSheet, L"Cells", CallKind::Put, {rowVariant, Int32Ref(columnArg), valueVariant});
        return;
    }
    std::string_view text = std::get<std::string_view>(value);
    Bstr textArg(text);
    VARIANT valueVariant = header || text.size() == 1 ? Text(textArg) : TextRef(textArg);
    Call(m_targetSheet, L"Cells", CallKind::Put, {rowVariant, Int32Ref(columnArg), valueVariant});
}

void ExcelRowSink::SetCellFormat(int32_t row, int32_t column, std::string_view format)
{
    if (!m_targetSheet)
        throw std::logic_error("SetCellFormat before OpenSheet");
    LONG rowArg = row;
    LONG columnArg = column;
    DispatchRef cell = Call(m_targetSheet, L"Cells", CallKind::Get, {Int32Ref(rowArg), Int32Ref(columnArg)}, true);
    Bstr formatArg(format);
    Call(cell.Get(), L"NumberFormat", CallKind::Put, {Text(formatArg)});
}

void ExcelRowSink::ShowSheet()
{
    if (!m_targetSheet)
        throw std::logic_error("ShowSheet before OpenSheet");
    Call(m_excelApp.Get(), L"Visible", CallKind::Put, {Bool(true)});
}
