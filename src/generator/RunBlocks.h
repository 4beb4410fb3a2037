#pragma once
// The blocks of a run's persons and the one way each person goes: the bar moves to k + 2, person k is made, its row
// is written.

#include "generator/Generator.h"
#include "generator/Run.h"
#include "output/OutputColumns.h"
#include "output/RowSink.h"

#include <cstdint>

// The block of person k, from 0, and its first person.
inline int64_t BlockOf(int64_t k)
{
    return (k - 1) / BlockPersons;
}

inline int64_t BlockStart(int64_t block)
{
    return block * BlockPersons + 1;
}

// Moves the bar and writes the rows of the persons from first on, each in row k + rowShift: a part's rows follow
// its header, whatever the number of its first person.
class PersonWriter
{
public:
    PersonWriter(RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress, int32_t first,
                 int32_t rowShift)
        : m_sink(sink), m_ticks(ticks), m_progress(progress), m_first(first), m_rowShift(rowShift)
    {
    }
    void Begin(int32_t k) const
    {
        if (m_progress.SetPosition)
            m_progress.SetPosition(k + 2);
    }
    void Finish(int32_t k, const TPerson& person) const
    {
        if (k >= m_first)
            WritePersonRow(m_sink, RowOf(k), person, m_ticks);
    }
    int32_t First() const { return m_first; }
    int32_t RowOf(int32_t k) const { return k + m_rowShift; }
    const ColumnTicks& Ticks() const { return m_ticks; }

private:
    RowSink& m_sink;
    const ColumnTicks& m_ticks;
    const ProgressReceiver& m_progress;
    int32_t m_first;
    int32_t m_rowShift;
};

// Persons firstMade … last on the calling thread, each just before its row. With an origin, each block after the
// first draws from its own stream; without one, every person comes from the generator's one stream.
void MakeInTurn(Generator& generator, const PersonWriter& writer, const RandomSource* origin, int32_t firstMade,
                int32_t last);
