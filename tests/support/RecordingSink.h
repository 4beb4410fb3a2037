#pragma once
// A RowSink that writes down every call, so a test can compare the exact sequence; it can be told to fail.

#include "output/RowSink.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct SinkCall
{
    std::string Operation;  // "OpenSheet", "PutCell", "SetCellFormat", "ShowSheet"
    int32_t Row = 0;
    int32_t Column = 0;
    using Cell = std::variant<std::monostate, int32_t, std::string>;
    Cell Value;  // the cell value or the format text

    bool operator==(const SinkCall&) const = default;
};

class RecordingSink : public RowSink
{
public:
    std::vector<SinkCall> Calls;
    // When set, the call with this index (0-based, counting every operation) throws "sink failed".
    std::optional<std::size_t> FailAt;

    void OpenSheet() override { Record({"OpenSheet", 0, 0, {}}); }
    void PutCell(int32_t row, int32_t column, const CellValue& value) override
    {
        SinkCall call{"PutCell", row, column, {}};
        if (auto* number = std::get_if<int32_t>(&value))
            call.Value = *number;
        else
            call.Value = std::string(std::get<std::string_view>(value));
        Record(call);
    }
    void SetCellFormat(int32_t row, int32_t column, std::string_view format) override
    {
        Record({"SetCellFormat", row, column, std::string(format)});
    }
    void ShowSheet() override { Record({"ShowSheet", 0, 0, {}}); }

private:
    void Record(SinkCall call)
    {
        if (FailAt && *FailAt == Calls.size())
            throw std::runtime_error("sink failed");
        Calls.push_back(std::move(call));
    }
};
