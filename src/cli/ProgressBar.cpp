/*
 * Redraws one terminal line in place by starting each drawing with a carriage return. Start sets
 * the total and the clock, Update lets through few of its calls, and Finish ends the line only if
 * something was drawn. The call with done equal to the total passes both filters, so the last
 * drawing shows a full bar.
 */
#include "cli/ProgressBar.h"

namespace {
constexpr auto RedrawEvery = std::chrono::milliseconds(200);
constexpr int BarWidth = 30;
} // namespace

void ProgressBar::Start(int64_t total)
{
    m_total = total;
    m_start = std::chrono::steady_clock::now();
    m_drawn = m_start;
}

void ProgressBar::Update(int64_t done)
{
    // Reading the clock for every person would cost more than the person.
    if ((done & 1023) != 0 && done != m_total)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_drawn < RedrawEvery && done != m_total)
        return;
    m_drawn = now;
    Draw(done);
}

void ProgressBar::Draw(int64_t done)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    // Rounded down: 50 of 200 persons fill 7 of the 30 places.
    const int filled = m_total > 0 ? static_cast<int>(BarWidth * done / m_total) : BarWidth;
    char bar[BarWidth + 1];
    for (int i = 0; i < BarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[BarWidth] = '\0';
    // Rounded to whole seconds: 6500 persons left at 100/s show as 1:05.
    const long left = rate > 0 ? static_cast<long>(static_cast<double>(m_total - done) / rate + 0.5) : 0;
    std::fprintf(m_terminal, "\r[%s] %lld/%lld persons  %.0f/s  %ld:%02ld left ", bar, static_cast<long long>(done),
                 static_cast<long long>(m_total), rate, left / 60, left % 60);
    std::fflush(m_terminal);
    m_shown = true;
}

void ProgressBar::Finish()
{
    if (m_shown)
        std::fputc('\n', m_terminal);
    m_shown = false;
}
