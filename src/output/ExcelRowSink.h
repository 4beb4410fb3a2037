#pragma once
// The row sink that writes into a live Microsoft Excel workbook through COM automation (Windows only).

#include "output/RowSink.h"

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A failing automation call. what() is the text the user sees, code page 1250; Status() the COM status behind it.
class AutomationError : public std::runtime_error
{
public:
    AutomationError(const std::string& message, HRESULT status);
    HRESULT Status() const { return m_status; }

private:
    HRESULT m_status;
};

// COM for the calling thread as a single-threaded apartment, for the lifetime of the object. The window's
// start-up makes one before the window exists; a failed initialisation is not undone, and not reported, since
// only a run needs COM and its first call reports the failure then.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Initialized() const { return m_initialized; }

private:
    bool m_initialized;
};

// The reference to the Excel application of the latest run (the window's `ExcelApp`). It outlives the run, so
// the user keeps the shown workbook; a new run drops the old reference without closing that application.
class ExcelApplicationSlot
{
public:
    ExcelApplicationSlot() = default;
    ~ExcelApplicationSlot();
    ExcelApplicationSlot(const ExcelApplicationSlot&) = delete;
    ExcelApplicationSlot& operator=(const ExcelApplicationSlot&) = delete;

    // Takes over one reference to application and releases the one held before, if any.
    void Replace(IDispatch* application);
    IDispatch* Get() const { return m_application; }

private:
    IDispatch* m_application = nullptr;
};

// Makes a new application object and returns one reference to it; throws AutomationError.
using ApplicationFactory = std::function<IDispatch*()>;

// "Excel.Application" through CLSIDFromProgID and CoCreateInstance (in-process or local server, IDispatch).
IDispatch* CreateExcelApplication();

// Every cell is one late-bound property put on worksheet 1 of a new workbook in a new, hidden application;
// ShowSheet makes that application visible. Every failing call throws AutomationError. The sink lives for one run:
// the references it takes are released when it ends, except the application's, which goes into the slot.
class ExcelRowSink final : public RowSink
{
public:
    explicit ExcelRowSink(ExcelApplicationSlot& excelApp,
                          ApplicationFactory createApplication = CreateExcelApplication);
    ~ExcelRowSink() override;
    ExcelRowSink(const ExcelRowSink&) = delete;
    ExcelRowSink& operator=(const ExcelRowSink&) = delete;

    void OpenSheet() override;
    void PutCell(int32_t row, int32_t column, const CellValue& value) override;
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override;
    void ShowSheet() override;

private:
    ExcelApplicationSlot& m_excelApp;
    ApplicationFactory m_createApplication;
    IDispatch* m_targetSheet = nullptr;
};
