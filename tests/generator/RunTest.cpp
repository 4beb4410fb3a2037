#include "generator/Run.h"
#include "output/CsvRowSink.h"
#include "support/RecordingSink.h"
#include "support/ScriptedRandom.h"
#include "work/Work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// FNV-1a, the same on every build, so that a whole run's bytes are pinned in one number.
uint64_t Digest(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037u;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return hash;
}

// A few settings that every draw of a person feels: pools of several entries, unit numbers, a wider age range.
void SpreadSettings(TGenSettings& s)
{
    s.PostalPoolSize = 3;
    s.StreetPoolSize = 2;
    s.CentreCount = 7;
    s.PlantCount = 3;
    s.CompanyCount = 2;
    s.AgeFrom = 20;
    s.AgeTo = 90;
    s.MaleShare = 3;
}

// A generator on tiny tables: three postal entries, two streets, one name of each kind.
class RunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Work.SetTodaySource([] { return CalendarDate{15, 12, 2026}; });
        m_generator.Settings = DefaultSettings();
        TRefLists& lists = m_generator.Lists;
        lists.MaleFirstNames[1].Assign("Jan");
        lists.MaleFirstNameCount = 1;
        lists.FemaleFirstNames[1].Assign("Eva");
        lists.FemaleFirstNameCount = 1;
        lists.MaleSurnames[1].Assign("Nov\xE1k");
        lists.MaleSurnameCount = 1;
        lists.FemaleSurnames[1].Assign("Nov\xE1kov\xE1");
        lists.FemaleSurnameCount = 1;
        const std::pair<int32_t, const char*> postal[] = {{11000, "Praha 1"}, {60200, "Brno"}, {70200, "Ostrava"}};
        for (const auto& [code, name] : postal) {
            ++lists.PostalCount;
            lists.PostalCodes[lists.PostalCount] = code;
            lists.Municipalities[lists.PostalCount].Assign(name);
        }
        lists.Streets[1].Assign("Husova");
        lists.Streets[2].Assign("N\xE1\x64ra\x9En\xED");
        lists.StreetCount = 2;
        m_generator.Seed(20261215);
    }
    void TearDown() override { Work.SetTodaySource({}); }

    // Runs with a progress receiver that writes down every value it is given.
    void Run(RowSink& sink, const ColumnTicks& ticks, const RunOptions& options = {})
    {
        ProgressReceiver progress{
            [this](int32_t minimum, int32_t maximum, int32_t position) {
                m_progress.push_back("range " + std::to_string(minimum) + "-" + std::to_string(maximum) + " at " +
                                     std::to_string(position));
            },
            [this](int32_t position) { m_progress.push_back(std::to_string(position)); },
        };
        RunGeneration(m_generator, sink, ticks, progress, options);
    }

    // The CSV of a seeded run of the given persons with every column, the spread settings and the options given.
    std::string CsvRun(int32_t persons, const RunOptions& options)
    {
        m_generator.Seed(14);
        m_generator.Settings = DefaultSettings();
        SpreadSettings(m_generator.Settings);
        m_generator.Settings.PersonCount = persons - 1;
        std::ostringstream out;
        CsvRowSink sink(out);
        RunGeneration(m_generator, sink, ColumnTicks().set(), {}, options);
        return out.str();
    }

    // The parts of a run joined as a user joins them: the first whole, the others without their header.
    std::string JoinedParts(int32_t persons, int32_t parts, RunOptions options)
    {
        std::string joined;
        for (int32_t index = 1; index <= parts; ++index) {
            options.Shard = {index, parts};
            const std::string part = CsvRun(persons, options);
            joined += index == 1 ? part : part.substr(part.find("\r\n") + 2);
        }
        return joined;
    }

    Generator m_generator;
    std::vector<std::string> m_progress;
};

RunOptions Threads(int32_t jobs, RunShard shard = {})
{
    RunOptions options;
    options.Jobs = jobs;
    options.Shard = shard;
    return options;
}

ColumnTicks OnlyPersonalNumber()
{
    return ColumnTicks().set(0);
}

}  // namespace

TEST_F(RunTest, OnePersonCountMakesTwoPersonsAndMovesTheBarThroughThreeAndFour)
{
    m_generator.Settings.PersonCount = 1;
    RecordingSink sink;
    Run(sink, OnlyPersonalNumber());
    const std::vector<SinkCall> expected = {
        {"OpenSheet", 0, 0, {}},       {"PutCell", 1, 1, std::string("Os.\xE8.")},
        {"PutCell", 2, 1, 1},          {"PutCell", 3, 1, 2},
        {"ShowSheet", 0, 0, {}},
    };
    EXPECT_EQ(sink.Calls, expected);
    EXPECT_EQ(m_progress, (std::vector<std::string>{"range 3-4 at 3", "3", "4"}));
    EXPECT_EQ(m_generator.Person.PersonalNumber, 2);
}

TEST_F(RunTest, DefaultCountWritesOneHundredAndOnePersonsInRowsTwoToOneHundredTwo)
{
    RecordingSink sink;
    Run(sink, OnlyPersonalNumber());
    ASSERT_EQ(sink.Calls.size(), 1u + 1u + 101u + 1u);
    for (int32_t k = 1; k <= 101; ++k)
        EXPECT_EQ(sink.Calls[static_cast<std::size_t>(k) + 1], (SinkCall{"PutCell", k + 1, 1, k}));
    EXPECT_EQ(m_progress.size(), 102u);
    EXPECT_EQ(m_progress.back(), "103");
}

TEST_F(RunTest, NothingTickedStillMakesEveryPersonWithAllDraws)
{
    RecordingSink empty;
    Run(empty, ColumnTicks());
    EXPECT_EQ(empty.Calls, (std::vector<SinkCall>{{"OpenSheet", 0, 0, {}}, {"ShowSheet", 0, 0, {}}}));
    const TPerson lastUnticked = m_generator.Person;
    const int32_t nextUnticked = m_generator.Random(1000000);

    m_generator.Seed(20261215);
    m_generator.Settings = DefaultSettings();
    RecordingSink full;
    Run(full, ColumnTicks().set());
    EXPECT_EQ(m_generator.Person.BirthNumber, lastUnticked.BirthNumber);
    EXPECT_EQ(m_generator.Person.MobileNumber, lastUnticked.MobileNumber);
    EXPECT_EQ(m_generator.Random(1000000), nextUnticked);
}

TEST_F(RunTest, PoolsAreDrawnPostalFirstThenStreetsBeforeAnyPerson)
{
    m_generator.Settings.PersonCount = 0;
    m_generator.Settings.PostalPoolSize = 2;
    m_generator.Settings.StreetPoolSize = 3;  // above the two streets: lowered to 2
    auto source = std::make_unique<ScriptedRandom>(std::vector<int32_t>{2, 0, 1, 1}, [](int32_t) { return 0; });
    ScriptedRandom& script = *source;
    m_generator.SetRandomSource(std::move(source));
    RecordingSink sink;
    Run(sink, ColumnTicks());
    const std::vector<int32_t> firstBounds(script.Bounds().begin(), script.Bounds().begin() + 5);
    // Two postal draws from three entries, two street draws from two, then the person's birth year.
    EXPECT_EQ(firstBounds, (std::vector<int32_t>{3, 3, 2, 2, 70}));
    EXPECT_EQ(m_generator.PostalPool[1], 3);
    EXPECT_EQ(m_generator.PostalPool[2], 1);
    EXPECT_EQ(m_generator.StreetPool[1], 2);
    EXPECT_EQ(m_generator.StreetPool[2], 2);
    EXPECT_EQ(m_generator.Settings.StreetPoolSize, 2);
}

TEST_F(RunTest, LoweredPoolSizesStayLoweredAndKeepEveryPersonWithinThePool)
{
    m_generator.Settings.PostalPoolSize = 100;
    m_generator.Settings.StreetPoolSize = 1;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        RecordingSink sink;
        Run(sink, ColumnTicks());
        EXPECT_EQ(m_generator.Settings.PostalPoolSize, 3);
        EXPECT_EQ(m_generator.Settings.StreetPoolSize, 1);
        for (int32_t j = 1; j <= 3; ++j) {
            EXPECT_GE(m_generator.PostalPool[j], 1);
            EXPECT_LE(m_generator.PostalPool[j], 3);
        }
    }
}

TEST_F(RunTest, PoolSizeOneGivesEveryPersonTheSameAddress)
{
    RecordingSink sink;
    Run(sink, ColumnTicks().set(10).set(12).set(13));  // street, postal code, municipality
    std::map<int32_t, std::vector<SinkCall::Cell>> rows;
    for (const auto& call : sink.Calls)
        if (call.Operation == "PutCell" && call.Row >= 2)
            rows[call.Row].push_back(call.Value);
    ASSERT_EQ(rows.size(), 101u);
    for (const auto& [row, cells] : rows)
        EXPECT_EQ(cells, rows.begin()->second) << "row " << row;
}

TEST_F(RunTest, EmptyStreetTableDrawsNoStreetPoolAndLeavesStreetsEmpty)
{
    m_generator.Lists.StreetCount = 0;
    m_generator.Lists.Streets[1].Assign("");
    m_generator.Lists.Streets[2].Assign("");
    RecordingSink sink;
    Run(sink, ColumnTicks().set(10));
    EXPECT_EQ(m_generator.Settings.StreetPoolSize, 0);
    EXPECT_EQ(m_generator.Person.Street, "");
    EXPECT_EQ(sink.Calls[3], (SinkCall{"PutCell", 3, 1, std::string()}));
}

// On one thread or several, a failure ends the run at the same point: the bar, the rows and the pools show it.
TEST_F(RunTest, FailureEndsTheRunWhereItHappens)
{
    struct FailureCase
    {
        const char* name;
        std::optional<std::size_t> failAt; // the sink call that fails
        int32_t centreCount;               // -1 makes every person fail
        const char* message;
        std::size_t callsKept;
        std::vector<std::string> progress;
        int32_t postalPoolSize;
    };
    const FailureCase cases[] = {
        {"opening the sheet", 0, 0, "sink failed", 0, {}, 100},
        {"header", 1, 0, "sink failed", 1, {}, 100},
        {"making the first person", std::nullopt, -1, "random bound is negative", 2, {"range 3-4 at 3", "3"}, 3},
        {"second person's row", 3, 0, "sink failed", 3, {"range 3-4 at 3", "3", "4"}, 3},
        {"showing the sheet", 4, 0, "sink failed", 4, {"range 3-4 at 3", "3", "4"}, 3},
    };
    for (int32_t jobs : {1, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << jobs << " threads");
            m_progress.clear();
            m_generator.Settings = DefaultSettings();
            m_generator.Settings.PersonCount = 1;
            m_generator.Settings.PostalPoolSize = 100;
            m_generator.Settings.CentreCount = c.centreCount;
            const RunOptions options = Threads(jobs);
            RecordingSink sink;
            sink.FailAt = c.failAt;
            try {
                Run(sink, OnlyPersonalNumber(), options);
                ADD_FAILURE() << "the run ended normally";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(sink.Calls.size(), c.callsKept);
            EXPECT_EQ(m_progress, c.progress);
            EXPECT_EQ(m_generator.Settings.PostalPoolSize, c.postalPoolSize);
        }
    }
}

// A valid person that cannot be made ends the run after the rows of every person before it, with the bar on its own
// position.
TEST_F(RunTest, AValidPersonThatCannotBeMadeEndsTheRunAfterThoseBeforeIt)
{
    m_generator.ValidPersons = true;
    // Each value comes from how many draws came before it, so that two runs draw alike as far as both go.
    int64_t draws = 0;
    std::optional<int64_t> failAt;
    const auto counted = [&] {
        draws = 0;
        return std::make_unique<ScriptedRandom>(std::vector<int32_t>{}, [&](int32_t bound) {
            if (draws == failAt)
                throw std::runtime_error("draw failed");
            ++draws;
            return bound == 0 ? 0 : static_cast<int32_t>(draws * 7919 % bound);
        });
    };
    // Where person 4's draws begin: the bar moves to its position before it is made.
    m_generator.SetRandomSource(counted());
    m_generator.Settings.PersonCount = 9;
    std::optional<int64_t> fourth;
    const ProgressReceiver count{{}, [&](int32_t position) {
                                     if (position == 6)
                                         fourth = draws;
                                 }};
    RecordingSink whole;
    RunGeneration(m_generator, whole, OnlyPersonalNumber(), count);
    ASSERT_TRUE(fourth.has_value());

    // The first draw of person 4 fails.
    failAt = fourth;
    m_generator.SetRandomSource(counted());
    m_generator.Settings.PersonCount = 9;
    m_progress.clear();
    RecordingSink sink;
    try {
        Run(sink, OnlyPersonalNumber());
        ADD_FAILURE() << "the run ended normally";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "draw failed");
    }
    ASSERT_EQ(sink.Calls.size(), 2u + 3);
    EXPECT_EQ(sink.Calls.back(), (SinkCall{"PutCell", 4, 1, 3}));
    EXPECT_EQ(m_progress, (std::vector<std::string>{"range 3-12 at 3", "3", "4", "5", "6"}));
}

// A row that fails while other threads are still making later blocks stops them: the run ends with the row's
// failure, and the generator is ready for the next run.
TEST_F(RunTest, AFailedRowStopsTheThreadsThatMakePersons)
{
    m_generator.Settings.PersonCount = 2 * BlockPersons + 1; // three blocks, all being made at once
    const RunOptions options = Threads(4);
    RecordingSink failing;
    failing.FailAt = 1 + BlockPersons + 5;
    EXPECT_THROW(RunGeneration(m_generator, failing, OnlyPersonalNumber(), {}, options), std::runtime_error);
    EXPECT_EQ(failing.Calls.size(), *failing.FailAt);

    m_generator.Settings.PersonCount = 9;
    RecordingSink next;
    RunGeneration(m_generator, next, OnlyPersonalNumber(), {}, options);
    ASSERT_EQ(next.Calls.size(), 10u + 3);
    EXPECT_EQ(next.Calls[next.Calls.size() - 2], (SinkCall{"PutCell", 11, 1, 10}));
}

// At each move of the bar, the person before it is the last one made and written: the bar moves first, also when
// other threads make the persons.
TEST_F(RunTest, TheBarMovesBeforeItsPersonIsMade)
{
    for (int32_t jobs : {1, 3}) {
        SCOPED_TRACE(testing::Message() << jobs << " threads");
        m_generator.Settings.PersonCount = 2;
        m_generator.Person = TPerson();
        RecordingSink sink;
        std::vector<std::string> seen;
        ProgressReceiver progress{{}, [&](int32_t position) {
                                      seen.push_back(std::to_string(position) + ": person " +
                                                     std::to_string(m_generator.Person.PersonalNumber) +
                                                     ", last row " + std::to_string(sink.Calls.back().Row));
                                  }};
        RunGeneration(m_generator, sink, OnlyPersonalNumber(), progress, Threads(jobs));
        EXPECT_EQ(seen, (std::vector<std::string>{"3: person 0, last row 1", "4: person 1, last row 2",
                                                  "5: person 2, last row 3"}));
    }
}

// The largest run ends on the largest 32-bit bar position. Its last persons are driven directly, so the test
// does not make two billion persons before them; a counter that steps past the last position would overflow.
TEST_F(RunTest, TheLargestRunEndsOnTheLastPosition)
{
    constexpr int32_t Top = std::numeric_limits<int32_t>::max();
    static_assert(MaxPersonCount + 3 == Top);
    RecordingSink sink;
    std::vector<int32_t> positions;
    ProgressReceiver progress{{}, [&](int32_t position) {
                                  // A loop that runs past its end would go on for ever: stop it visibly.
                                  if (positions.size() == 3)
                                      throw std::logic_error("bar moved to " + std::to_string(position) +
                                                             " after its last position");
                                  positions.push_back(position);
                              }};
    WritePersons(m_generator, sink, OnlyPersonalNumber(), progress, MaxPersonCount - 1, MaxPersonCount + 1);
    EXPECT_EQ(positions, (std::vector<int32_t>{Top - 2, Top - 1, Top}));
    const std::vector<SinkCall> expected = {
        {"PutCell", Top - 3, 1, Top - 4},
        {"PutCell", Top - 2, 1, Top - 3},
        {"PutCell", Top - 1, 1, Top - 2},
    };
    EXPECT_EQ(sink.Calls, expected);
    EXPECT_EQ(m_generator.Person.PersonalNumber, Top - 2);
}

TEST_F(RunTest, CountsAndOptionsBeyondWhatARunTakesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        std::function<void(RowSink&)> run;
    };
    const Case cases[] = {
        {"run of one person too many",
         [this](RowSink& sink) {
             m_generator.Settings.PersonCount = MaxPersonCount + 1;
             RunGeneration(m_generator, sink, OnlyPersonalNumber());
         }},
        {"persons past the last one",
         [this](RowSink& sink) {
             WritePersons(m_generator, sink, OnlyPersonalNumber(), {}, MaxPersonCount, MaxPersonCount + 2);
         }},
        {"person 0", [this](RowSink& sink) { WritePersons(m_generator, sink, OnlyPersonalNumber(), {}, 0, 1); }},
        {"no thread", [this](RowSink& sink) { RunGeneration(m_generator, sink, OnlyPersonalNumber(), {}, Threads(0)); }},
        {"part 4 of 3",
         [this](RowSink& sink) { RunGeneration(m_generator, sink, OnlyPersonalNumber(), {}, Threads(1, {4, 3})); }},
        {"part 0 of 3",
         [this](RowSink& sink) { RunGeneration(m_generator, sink, OnlyPersonalNumber(), {}, Threads(1, {0, 3})); }},
        {"part 1 of 0",
         [this](RowSink& sink) { RunGeneration(m_generator, sink, OnlyPersonalNumber(), {}, Threads(1, {1, 0})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        EXPECT_THROW(c.run(sink), std::invalid_argument);
        EXPECT_TRUE(sink.Calls.empty());
    }
}

// Seeded CSV runs of up to 65,536 persons, pinned as the generator wrote them before a run's persons were made in
// blocks: the first block continues the run's own stream, so not one byte of these may change, on one thread or
// several.
TEST_F(RunTest, SeededRunsOfOneBlockKeepTheirBytes)
{
    struct Case
    {
        int32_t persons;
        void (*shape)(TGenSettings&);
        uint64_t digest;
    };
    const Case cases[] = {
        {65531, nullptr, 0xdd379a5eccfbb53b},
        {65531, SpreadSettings, 0xb4779fbf90ef497d},
        {65536, nullptr, 0x8db560952b40370a},
        {65536, SpreadSettings, 0xb6026bfdf3ac1011},
    };
    for (const auto& c : cases) {
        for (int32_t jobs : {1, 4}) {
            SCOPED_TRACE(testing::Message() << c.persons << " persons" << (c.shape ? ", spread settings" : "") << ", "
                                            << jobs << " threads");
            m_generator.Seed(14);
            m_generator.Settings = DefaultSettings();
            if (c.shape)
                c.shape(m_generator.Settings);
            m_generator.Settings.PersonCount = c.persons - 1;
            std::ostringstream out;
            CsvRowSink sink(out);
            RunGeneration(m_generator, sink, ColumnTicks().set(), {}, Threads(jobs));
            EXPECT_EQ(Digest(out.str()), c.digest) << std::hex << "0x" << Digest(out.str());
        }
    }
}

// The bytes of a seeded run do not depend on how many threads make it or into how many parts it is cut. The
// persons span three blocks, and the parts' borders fall inside blocks; more parts than persons leave parts with a
// header only.
TEST_F(RunTest, ThreadsAndPartsGiveTheBytesOfTheWholeRun)
{
    struct Case
    {
        int32_t persons;
        int32_t jobs;
        int32_t parts;
    };
    const Case cases[] = {
        {150000, 2, 1}, {150000, 4, 1}, {150000, 1, 3}, {150000, 3, 3}, {5, 1, 7}, {5, 3, 2},
    };
    std::map<int32_t, std::string> whole;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.persons << " persons, " << c.jobs << " threads, " << c.parts << " parts");
        if (!whole.count(c.persons))
            whole[c.persons] = CsvRun(c.persons, {});
        const std::string joined = JoinedParts(c.persons, c.parts, Threads(c.jobs));
        EXPECT_EQ(joined.size(), whole[c.persons].size());
        EXPECT_TRUE(joined == whole[c.persons]) << "the bytes differ";
    }
}

// However many persons and parts, the parts follow each other from person 1 to the last without gap or overlap,
// and none is more than one person larger than another.
TEST(ShardPersons, PartsTileTheRunEvenly)
{
    struct Case
    {
        int64_t persons;
        int32_t parts;
    };
    const Case cases[] = {{1, 1}, {10, 3}, {2, 3}, {0, 2}, {150000, 7}, {2147483646, 9}, {65536, 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.persons << " persons, " << c.parts << " parts");
        int64_t next = 1;
        int64_t smallest = std::numeric_limits<int64_t>::max();
        int64_t largest = 0;
        for (int32_t index = 1; index <= c.parts; ++index) {
            const PersonRange range = ShardPersons(c.persons, {index, c.parts});
            ASSERT_EQ(range.First, next) << "part " << index;
            smallest = std::min(smallest, range.Last - range.First + 1);
            largest = std::max(largest, range.Last - range.First + 1);
            next = range.Last + 1;
        }
        EXPECT_EQ(next, c.persons + 1);
        EXPECT_LE(largest - smallest, 1);
    }
}
