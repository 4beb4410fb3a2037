#include "form/DrawnBar.h"

int BarLength(int32_t minimum, int32_t maximum, int32_t value, int groove)
{
    // At the minimum the styles draw no filled part; one step above it they draw its edge, zero pixels long.
    if (maximum <= minimum || value <= minimum)
        return NothingDrawn;
    if (value >= maximum)
        return groove;
    return static_cast<int>((int64_t{value} - minimum) * groove / (int64_t{maximum} - minimum));
}

void DrawnBar::Start(int groove)
{
    m_groove = groove;
    m_drawn = NotPainted;
}

std::optional<DrawnBar::Change> DrawnBar::Move(int32_t minimum, int32_t maximum, int32_t value)
{
    const int length = BarLength(minimum, maximum, value, m_groove);
    if (length == m_drawn)
        return std::nullopt;
    const Change change{m_drawn, length};
    m_drawn = length;
    return change;
}
