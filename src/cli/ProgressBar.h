#pragma once
// A one-line progress display on standard error: persons done, rate, time left.

#include <chrono>
#include <cstdint>
#include <cstdio>

class ProgressBar
{
public:
    explicit ProgressBar(std::FILE* terminal) : m_terminal(terminal) {}
    void Start(int64_t total);
    // Cheap enough to call for every person: it redraws a few times a second.
    void Update(int64_t done);
    // Ends the line, so that what follows starts on its own.
    void Finish();

private:
    void Draw(int64_t done);

    std::FILE* m_terminal;
    int64_t m_total = 0;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_drawn;
    bool m_shown = false;
};
