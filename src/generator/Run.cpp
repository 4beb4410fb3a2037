#include "generator/Run.h"

#include <limits>
#include <stdexcept>
#include <string>

void DrawPools(Generator& generator)
{
    TGenSettings& settings = generator.Settings;
    const TRefLists& lists = generator.Lists;
    for (int32_t size : {settings.PostalPoolSize, settings.StreetPoolSize})
        if (size > Generator::PoolCapacity)
            throw std::invalid_argument("pool size " + std::to_string(size) + " is above the pool capacity " +
                                        std::to_string(Generator::PoolCapacity));
    // The lowered sizes stay in the settings for later runs, until the spin field sets them again.
    if (lists.PostalCount < settings.PostalPoolSize)
        settings.PostalPoolSize = lists.PostalCount;
    for (int32_t j = 1; j <= settings.PostalPoolSize; ++j)
        generator.PostalPool[j] = generator.Random(lists.PostalCount) + 1;
    if (lists.StreetCount < settings.StreetPoolSize)
        settings.StreetPoolSize = lists.StreetCount;
    for (int32_t j = 1; j <= settings.StreetPoolSize; ++j)
        generator.StreetPool[j] = generator.Random(lists.StreetCount) + 1;
}

void RunGeneration(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress)
{
    // Row numbers are 32-bit: the last row is PersonCount + 2.
    if (generator.Settings.PersonCount > std::numeric_limits<int32_t>::max() - 3)
        throw std::invalid_argument("too many persons: " + std::to_string(generator.Settings.PersonCount));
    sink.OpenSheet();
    WriteHeaderRow(sink, ticks);
    DrawPools(generator);

    const int32_t last = generator.Settings.PersonCount + 3;
    if (progress.SetRange)
        progress.SetRange(3, last, 3);
    for (int32_t i = 3; i <= last; ++i) {
        // The position moves before the person is made, so the bar is full when the last one is begun.
        if (progress.SetPosition)
            progress.SetPosition(i);
        generator.GeneratePerson(i - 2);
        WritePersonRow(sink, i - 1, generator.Person, ticks);
    }
    sink.ShowSheet();
}
