#pragma once
// The cells of one row, held until the next row starts. The xlsx writer needs this: a cell's XML carries its style
// together with its value, while a format may arrive before or after the value, and a text must be copied because
// it views into the person that the next one overwrites.

#include "output/RowSink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RowBuffer
{
public:
    struct Cell
    {
        bool Present = false;
        bool IsText = false;
        int32_t Number = 0;
        std::size_t TextBegin = 0;
        std::size_t TextLength = 0;
        int Format = -1; // the writer's own index of a format; -1 for none
    };

    RowBuffer(int64_t maxRows, int32_t maxColumns) : m_maxRows(maxRows), m_maxColumns(maxColumns) {}

    // Null when the cell can still be written; otherwise the user's text of why not (outside the sheet, or in a
    // row that has been written out already).
    const char* Refuse(int32_t row, int32_t column) const;
    // True when row is not the row being gathered, so that row must be written out before StartRow(row).
    bool Leaves(int32_t row) const { return row != m_row; }
    void StartRow(int32_t row);

    void Put(int32_t column, const CellValue& value);
    void SetFormat(int32_t column, int format);

    // 0 before the first cell.
    int32_t Row() const { return m_row; }
    // Columns 1 … Width() hold the present cells; those between may be absent.
    int32_t Width() const { return static_cast<int32_t>(m_width); }
    const Cell& At(int32_t column) const { return m_cells[static_cast<std::size_t>(column) - 1]; }
    std::string_view Text(const Cell& cell) const
    {
        return std::string_view(m_text).substr(cell.TextBegin, cell.TextLength);
    }

private:
    Cell& Touch(int32_t column);

    int64_t m_maxRows;
    int32_t m_maxColumns;
    int32_t m_row = 0;
    std::size_t m_width = 0;
    std::vector<Cell> m_cells;
    std::string m_text; // the row's texts back to back; its capacity is reused row after row
};
