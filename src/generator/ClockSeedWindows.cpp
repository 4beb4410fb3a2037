#include "generator/Random.h"

#include <windows.h>

uint64_t ClockSeed()
{
    // The high-resolution counter where the machine has one, else the milliseconds since the system started.
    LARGE_INTEGER counter{};
    if (QueryPerformanceCounter(&counter))
        return static_cast<uint64_t>(counter.QuadPart) & 0xFFFFFFFFu;
    return GetTickCount();
}
