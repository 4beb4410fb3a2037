#pragma once
// What every fuzz target shares: a failed check is a crash, so that libFuzzer keeps the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

// Prints what went wrong and aborts when condition is false.
inline void FuzzCheck(bool condition, std::string_view what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}
