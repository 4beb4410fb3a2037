#pragma once
// A whole generation run: header, pools, PersonCount + 1 persons, each written in its turn. The persons can be made
// on several threads, and a run can be cut into parts for several machines; every way gives the same bytes.

#include "generator/Generator.h"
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

// Persons per block. The first block goes on with the run's own random stream after the pools; every later block
// draws from a stream of its own, derived from where the pools left the run's stream and the block's number, so
// that blocks can be made apart, on any thread or machine, with the same persons.
inline constexpr int32_t BlockPersons = 65536;

// Part Index of Count equal parts of a run's persons, both from 1.
struct RunShard
{
    int32_t Index = 1;
    int32_t Count = 1;
};

// Persons First … Last, numbered as in the whole run; empty when First > Last.
struct PersonRange
{
    int64_t First = 1;
    int64_t Last = 0;
};

// The persons of shard among the run's persons 1 … persons: the parts follow each other without gap or overlap and
// differ in size by one person at most. A shard that does not exist throws std::invalid_argument.
PersonRange ShardPersons(int64_t persons, RunShard shard);

struct RunOptions
{
    // Threads that make persons. With 1 the calling thread makes each person just before its row; with more they
    // make whole blocks while the calling thread writes the rows, in order, as they come. For a receiver whose rows
    // stand alone as bytes (PreparedRows, as CSV's), they make the rows too.
    int32_t Jobs = 1;
    // The part of the run to write. The header, the pools and the persons are those of the whole run, personal
    // numbers included; the part's rows follow its header, so that the parts of a CSV run joined without their
    // repeated headers are the whole run. The persons of the part's first block before it are made and dropped.
    RunShard Shard;
};

// Lowers the pool sizes to the loaded counts where larger (they stay lowered) and draws both pools,
// all postal draws before all street draws; then binds the valid profile's homes to the postal pool.
void DrawPools(Generator& generator);

// The largest PersonCount a run takes: its last person's bar position, PersonCount + 3, is the largest 32-bit value.
inline constexpr int32_t MaxPersonCount = std::numeric_limits<int32_t>::max() - 3;

// Persons first … last from the generator's current stream, each in its turn: the bar moves to k + 2, person k is
// made, its row k + 1 is written. Nothing when first > last; first below 1 or last above MaxPersonCount + 1 throws
// std::invalid_argument.
void WritePersons(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                  int32_t first, int32_t last);

// OpenSheet, header, pools, persons 1 … PersonCount + 1 (or the part's) in rows 2 …, ShowSheet. The bar runs over
// the persons made, from the first one's position to the last one's. Afterwards Person holds the last person made.
// With ValidPersons the run's ValidIdentities, shuffled by the run's stream after the pools, give every person its
// own birth number and address number, and a run whose men or women are more than the birth numbers of their ages
// throws BirthNumberRoomError before OpenSheet. Options that make no sense throw std::invalid_argument before
// anything is written; any other exception ends the run where it happens and travels up.
void RunGeneration(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress = {},
                   const RunOptions& options = {});
