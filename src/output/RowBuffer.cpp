/*
 * Gathers one row at a time, keeping its cells in a vector and its texts in one string. StartRow
 * empties both for the new row, and Put and SetFormat then fill the cells in either order through
 * Touch. Refuse only checks a position, so callers ask it first.
 */
#include "output/RowBuffer.h"

const char* RowBuffer::Refuse(int32_t row, int32_t column) const
{
    if (row < 1 || column < 1)
        return "Rows and columns count from 1";
    if (row > m_maxRows)
        return "The sheet holds no more rows";
    if (column > m_maxColumns)
        return "The sheet holds no more columns";
    if (row < m_row)
        return "Rows must be written in increasing order";
    return nullptr;
}

void RowBuffer::StartRow(int32_t row)
{
    // Only the first m_width cells can hold old data; the vector itself never shrinks.
    for (std::size_t i = 0; i < m_width; ++i)
        m_cells[i] = Cell{};
    m_width = 0;
    m_text.clear();
    m_row = row;
}

RowBuffer::Cell& RowBuffer::Touch(int32_t column)
{
    const auto index = static_cast<std::size_t>(column) - 1;
    if (index >= m_cells.size())
        m_cells.resize(index + 1);
    if (index >= m_width)
        m_width = index + 1;
    return m_cells[index];
}

void RowBuffer::Put(int32_t column, const CellValue& value)
{
    Cell& cell = Touch(column);
    cell.Present = true;
    if (const auto* number = std::get_if<int32_t>(&value)) {
        cell.IsText = false;
        cell.Number = *number;
    } else {
        const auto text = std::get<std::string_view>(value);
        cell.IsText = true;
        // An offset stays valid when a later append moves m_text.
        cell.TextBegin = m_text.size();
        cell.TextLength = text.size();
        m_text.append(text);
    }
}

void RowBuffer::SetFormat(int32_t column, int format)
{
    Touch(column).Format = format;
}
