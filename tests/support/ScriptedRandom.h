#pragma once
// A random source for tests: hands out the values it is given, in order, and records every bound asked for,
// so that a test pins both the draws a piece of code makes and what it does with their results.

#include "generator/Random.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

class ScriptedRandom final : public RandomSource
{
public:
    // What to answer once the scripted values are used up; without one, running out is an error.
    using Fallback = std::function<int32_t(int32_t bound)>;

    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int32_t> values) : m_values(values) {}
    explicit ScriptedRandom(std::vector<int32_t> values, Fallback fallback = {})
        : m_values(std::move(values)), m_fallback(std::move(fallback))
    {
    }

    // A value outside 0 … bound − 1 (0 for bound 0) throws: it could never come from a real source, so either the
    // script or the bound asked for is wrong.
    int32_t Random(int32_t bound) override
    {
        if (bound < 0)
            throw std::invalid_argument("random bound is negative");
        m_bounds.push_back(bound);
        int32_t value = 0;
        if (m_next < m_values.size())
            value = m_values[m_next++];
        else if (m_fallback)
            value = m_fallback(bound);
        else
            throw std::logic_error("scripted random source ran out at draw " + std::to_string(m_bounds.size()));
        const int32_t limit = bound == 0 ? 1 : bound;
        if (value < 0 || value >= limit)
            throw std::logic_error("scripted value " + std::to_string(value) + " does not fit random(" +
                                   std::to_string(bound) + ") at draw " + std::to_string(m_bounds.size()));
        return value;
    }

    // Appends values to the script.
    void Add(std::initializer_list<int32_t> values) { m_values.insert(m_values.end(), values); }
    // Every bound asked for so far, in order.
    const std::vector<int32_t>& Bounds() const { return m_bounds; }
    // How many scripted values are still waiting.
    std::size_t Remaining() const { return m_values.size() - m_next; }

private:
    std::vector<int32_t> m_values;
    std::size_t m_next = 0;
    Fallback m_fallback;
    std::vector<int32_t> m_bounds;
};
