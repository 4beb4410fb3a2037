/*
 * Takes the seed from the real-time clock: the low 32 bits of its nanoseconds.
 */
#include "generator/Random.h"

#include <time.h>

uint64_t ClockSeed()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return nanoseconds & 0xFFFFFFFFu;
}
