#include "generator/Run.h"

#include "generator/BlockMakers.h"
#include "generator/RunBlocks.h"
#include "generator/ValidIdentities.h"
#include "output/PreparedRows.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {
// Gives the generator the run's day and identities for as long as the run lasts, and its own back however the run
// ends.
class ValidRun
{
public:
    ValidRun(Generator& generator, const CalendarDate& day, std::shared_ptr<const ValidIdentities> identities)
        : m_generator(generator), m_ownDay(generator.ValidToday), m_ownIdentities(generator.Identities)
    {
        m_generator.ValidToday = day;
        m_generator.Identities = std::move(identities);
    }
    ValidRun(const ValidRun&) = delete;
    ValidRun& operator=(const ValidRun&) = delete;
    ~ValidRun()
    {
        m_generator.ValidToday = m_ownDay;
        m_generator.Identities = std::move(m_ownIdentities);
    }

private:
    Generator& m_generator;
    std::optional<CalendarDate> m_ownDay;
    std::shared_ptr<const ValidIdentities> m_ownIdentities;
};

// The stream whose draws key a valid run's identities: one no block of persons draws from, taken where the pools
// left the run's stream.
constexpr int64_t IdentityStream = int64_t{1} << 40;

uint64_t IdentityKey(const RandomSource* origin)
{
    if (!origin)
        return 0;
    const std::unique_ptr<RandomSource> keys = origin->Split(IdentityStream);
    if (!keys)
        return 0;
    uint64_t key = 0;
    for (int i = 0; i < 3; ++i)
        key = key << 31 ^ static_cast<uint64_t>(keys->Random(0x7FFFFFFF));
    return key;
}
} // namespace

PersonRange ShardPersons(int64_t persons, RunShard shard)
{
    if (shard.Count < 1 || shard.Index < 1 || shard.Index > shard.Count)
        throw std::invalid_argument("part " + std::to_string(shard.Index) + " of " + std::to_string(shard.Count) +
                                    " does not exist");
    persons = std::max<int64_t>(persons, 0);
    return {(shard.Index - 1) * persons / shard.Count + 1, shard.Index * persons / shard.Count};
}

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
    // The valid profile's homes of the pool's entries, which the lists may hold anew since they were last looked up.
    generator.BindValidFacts();
}

void WritePersons(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                  int32_t first, int32_t last)
{
    if (first < 1 || last > MaxPersonCount + 1)
        throw std::invalid_argument("persons " + std::to_string(first) + " to " + std::to_string(last) +
                                    " lie outside 1 to " + std::to_string(MaxPersonCount + 1));
    if (first > last)
        return;
    MakeInTurn(generator, PersonWriter(sink, ticks, progress, first, 1), nullptr, first, last);
}

void RunGeneration(Generator& generator, RowSink& sink, const ColumnTicks& ticks, const ProgressReceiver& progress,
                   const RunOptions& options)
{
    // Row numbers and bar positions are 32-bit: the last row is PersonCount + 2, the last position PersonCount + 3.
    if (generator.Settings.PersonCount > MaxPersonCount)
        throw std::invalid_argument("too many persons: " + std::to_string(generator.Settings.PersonCount));
    if (options.Jobs < 1)
        throw std::invalid_argument("a run needs at least one thread, not " + std::to_string(options.Jobs));
    const PersonRange part = ShardPersons(int64_t{generator.Settings.PersonCount} + 1, options.Shard);
    // A run its birth numbers cannot hold is refused before anything is written. Every person counts to one day,
    // even where the run goes on past midnight.
    std::shared_ptr<ValidIdentities> identities;
    std::optional<ValidRun> valid;
    if (generator.ValidPersons) {
        const CalendarDate today = generator.ValidToday ? *generator.ValidToday : TodayDate();
        identities = std::make_shared<ValidIdentities>(generator.Settings, today);
        valid.emplace(generator, today, identities);
    }
    sink.OpenSheet();
    WriteHeaderRow(sink, ticks);
    DrawPools(generator);

    if (part.First <= part.Last) {
        const auto first = static_cast<int32_t>(part.First);
        const auto last = static_cast<int32_t>(part.Last);
        // Taken before the first person, so that every block's stream is fixed by the seed and the pools alone.
        const std::unique_ptr<RandomSource> origin = generator.SplitRandom(0);
        if (identities)
            identities->Shuffle(IdentityKey(origin.get()));
        // A part begins at the start of its first block, which has a stream of its own; one stream for all has to
        // be drawn from the start.
        const auto firstMade = origin ? static_cast<int32_t>(BlockStart(BlockOf(first))) : 1;
        if (progress.SetRange)
            progress.SetRange(firstMade + 2, last + 2, firstMade + 2);
        // A part's rows follow its header, whatever the number of its first person.
        const PersonWriter writer(sink, ticks, progress, first, 2 - first);
        if (options.Jobs > 1 && origin)
            MakeOnThreads(generator, writer, dynamic_cast<PreparedRows*>(&sink), *origin, options.Jobs, firstMade,
                          last);
        else
            MakeInTurn(generator, writer, origin.get(), firstMade, last);
    }
    sink.ShowSheet();
}
