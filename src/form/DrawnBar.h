#pragma once
// Which positions of a progress bar change its picture: a run may set tens of thousands of positions on a bar a
// few hundred pixels long, and repainting at once only when the drawn length changes keeps the bar's cost small.

#include <cstdint>
#include <optional>

// The length in pixels of the filled part of a bar whose groove is groove pixels long, as the styles draw it:
// the share of the range below value, rounded down; NothingDrawn at or below the minimum and for an empty range.
inline constexpr int NothingDrawn = -1;
int BarLength(int32_t minimum, int32_t maximum, int32_t value, int groove);

// Follows one bar through a run and tells when its picture changes.
class DrawnBar
{
public:
    // Nothing painted yet: the length before the first paint of a range.
    static constexpr int NotPainted = -2;

    struct Change
    {
        int From; // the length painted last, NotPainted before the first paint
        int To;   // the length to paint now
    };

    // A new range on a groove of groove pixels: the next position is painted whatever it is.
    void Start(int groove);
    // The change of drawn length that value brings, remembered as painted; empty when the picture stays.
    std::optional<Change> Move(int32_t minimum, int32_t maximum, int32_t value);

private:
    int m_groove = 0;
    int m_drawn = NotPainted;
};
