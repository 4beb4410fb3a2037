#include "generator/Run.h"

#include "generator/BirthNumbers.h"

#include <optional>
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

void WritePersons(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                  int32_t first, int32_t last, ValidRegistry* registry)
{
    if (first < 1 || last > MaxPersonCount + 1)
        throw std::invalid_argument("persons " + std::to_string(first) + " to " + std::to_string(last) +
                                    " lie outside 1 to " + std::to_string(MaxPersonCount + 1));
    if (first > last)
        return;
    // Person k goes to position k + 2 and row k + 1. The loop stops on its last person instead of stepping past
    // it: the largest run's last position is the largest 32-bit value, and one step more would overflow.
    for (int32_t k = first;; ++k) {
        // The position moves before the person is made, so the bar is full when the last one is begun.
        if (progress.SetPosition)
            progress.SetPosition(k + 2);
        generator.GeneratePerson(k);
        if (registry)
            registry->Apply(generator.Person);
        WritePersonRow(sink, k + 1, generator.Person, ticks);
        if (k == last)
            break;
    }
}

void RunGeneration(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress)
{
    // Row numbers and bar positions are 32-bit: the last row is PersonCount + 2, the last position PersonCount + 3.
    if (generator.Settings.PersonCount > MaxPersonCount)
        throw std::invalid_argument("too many persons: " + std::to_string(generator.Settings.PersonCount));
    // The registry refuses a run its birth numbers cannot hold before anything is written.
    std::optional<ValidRegistry> registry;
    if (generator.ValidPersons)
        registry.emplace(generator.Settings, TodayDate());
    sink.OpenSheet();
    WriteHeaderRow(sink, ticks);
    DrawPools(generator);

    if (progress.SetRange)
        progress.SetRange(3, generator.Settings.PersonCount + 3, 3);
    WritePersons(generator, sink, ticks, progress, 1, generator.Settings.PersonCount + 1,
                 registry ? &*registry : nullptr);
    sink.ShowSheet();
}
