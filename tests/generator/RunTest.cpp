#include "generator/Run.h"
#include "output/CsvRowSink.h"
#include "support/RecordingSink.h"
#include "support/ScriptedRandom.h"
#include "work/Work.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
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
    void Run(RowSink& sink, const ColumnTicks& ticks)
    {
        ProgressReceiver progress{
            [this](int32_t minimum, int32_t maximum, int32_t position) {
                m_progress.push_back("range " + std::to_string(minimum) + "-" + std::to_string(maximum) + " at " +
                                     std::to_string(position));
            },
            [this](int32_t position) { m_progress.push_back(std::to_string(position)); },
        };
        RunGeneration(m_generator, sink, ticks, progress);
    }

    Generator m_generator;
    std::vector<std::string> m_progress;
};

ColumnTicks OnlyPersonalNumber()
{
    return ColumnTicks().set(0);
}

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

TEST_F(RunTest, FailureEndsTheRunWhereItHappens)
{
    struct FailureCase
    {
        const char* name;
        std::size_t failAt;
        std::size_t callsKept;
        std::vector<std::string> progress;
        int32_t postalPoolSize;
    };
    const FailureCase cases[] = {
        {"opening the sheet", 0, 0, {}, 100},
        {"header", 1, 1, {}, 100},
        {"second person's row", 3, 3, {"range 3-4 at 3", "3", "4"}, 3},
        {"showing the sheet", 4, 4, {"range 3-4 at 3", "3", "4"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_progress.clear();
        m_generator.Settings = DefaultSettings();
        m_generator.Settings.PersonCount = 1;
        m_generator.Settings.PostalPoolSize = 100;
        RecordingSink sink;
        sink.FailAt = c.failAt;
        EXPECT_THROW(Run(sink, OnlyPersonalNumber()), std::runtime_error);
        EXPECT_EQ(sink.Calls.size(), c.callsKept);
        EXPECT_EQ(m_progress, c.progress);
        EXPECT_EQ(m_generator.Settings.PostalPoolSize, c.postalPoolSize);
    }
}

// At each move of the bar, the person before it is the last one made and written: the bar moves first.
TEST_F(RunTest, TheBarMovesBeforeItsPersonIsMade)
{
    m_generator.Settings.PersonCount = 2;
    RecordingSink sink;
    std::vector<std::string> seen;
    ProgressReceiver progress{{}, [&](int32_t position) {
                                  seen.push_back(std::to_string(position) + ": person " +
                                                 std::to_string(m_generator.Person.PersonalNumber) + ", last row " +
                                                 std::to_string(sink.Calls.back().Row));
                              }};
    RunGeneration(m_generator, sink, OnlyPersonalNumber(), progress);
    EXPECT_EQ(seen, (std::vector<std::string>{"3: person 0, last row 1", "4: person 1, last row 2",
                                              "5: person 2, last row 3"}));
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

TEST_F(RunTest, CountsBeyondTheLargestRunAreRefusedBeforeAnythingIsWritten)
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        EXPECT_THROW(c.run(sink), std::invalid_argument);
        EXPECT_TRUE(sink.Calls.empty());
    }
}

// Seeded CSV runs of up to 65,536 persons, pinned as the generator wrote them before a run's persons were made in
// blocks: the first block continues the run's own stream, so not one byte of these may change.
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
        SCOPED_TRACE(testing::Message() << c.persons << " persons" << (c.shape ? ", spread settings" : ""));
        m_generator.Seed(14);
        m_generator.Settings = DefaultSettings();
        if (c.shape)
            c.shape(m_generator.Settings);
        m_generator.Settings.PersonCount = c.persons - 1;
        std::ostringstream out;
        CsvRowSink sink(out);
        RunGeneration(m_generator, sink, ColumnTicks().set());
        EXPECT_EQ(Digest(out.str()), c.digest) << std::hex << "0x" << Digest(out.str());
    }
}
