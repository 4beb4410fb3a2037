#pragma once
// A whole generation run: header, pools, PersonCount + 1 persons, each written as it is made.

#include "generator/Generator.h"
#include "generator/ValidRegistry.h"
#include "output/OutputColumns.h"
#include "output/RowSink.h"

#include <cstdint>
#include <functional>
#include <limits>

// The progress bar's range and each new position, in the order the run sets them.
struct ProgressReceiver
{
    std::function<void(int32_t minimum, int32_t maximum, int32_t position)> SetRange;
    std::function<void(int32_t position)> SetPosition;
};

// Lowers the pool sizes to the loaded counts where larger (they stay lowered) and draws both pools,
// all postal draws before all street draws.
void DrawPools(Generator& generator);

// The largest PersonCount a run takes: its last person's bar position, PersonCount + 3, is the largest 32-bit value.
inline constexpr int32_t MaxPersonCount = std::numeric_limits<int32_t>::max() - 3;

// Persons first … last, each in its turn: the bar moves to k + 2, person k is made, the registry (when given)
// makes it unique among those before, its row k + 1 is written.
// Nothing when first > last; first below 1 or last above MaxPersonCount + 1 throws std::invalid_argument.
void WritePersons(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                  int32_t first, int32_t last, ValidRegistry* registry = nullptr);

// OpenSheet, header, pools, persons 1 … PersonCount + 1 in rows 2 …, ShowSheet. Exceptions end the run and travel up.
// With ValidPersons every person passes through one ValidRegistry for the run, and a run larger than the birth
// numbers of its ages and sexes throws BirthNumberRoomError before OpenSheet.
void RunGeneration(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress = {});
