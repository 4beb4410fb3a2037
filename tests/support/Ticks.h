#pragma once
// Column switches named by their check boxes, as a window's user ticks them.

#include "output/OutputColumns.h"

#include <initializer_list>
#include <string_view>

inline ColumnTicks TicksOf(std::initializer_list<std::string_view> checkBoxes)
{
    ColumnTicks ticks;
    for (std::string_view box : checkBoxes)
        for (std::size_t i = 0; i < OutputColumns.size(); ++i)
            if (OutputColumns[i].CheckBox == box)
                ticks.set(i);
    return ticks;
}
