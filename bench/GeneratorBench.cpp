// How fast one core makes persons from the default lists and writes them as CSV rows, and how fast a whole run to
// CSV goes on one thread or several; each by the designed rules and by the valid profile, whose runs also pass every
// person through the run's uniqueness stage.

#include "generator/BirthNumbers.h"
#include "generator/Generator.h"
#include "generator/PersonBatch.h"
#include "generator/Run.h"
#include "generator/ValidRegistry.h"
#include "output/CsvRowSink.h"
#include "output/OutputColumns.h"
#include "lists/ValidTables.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Takes the bytes and keeps none, so that only making and writing the rows is measured.
class Discard : public std::streambuf
{
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// A generator on the default lists with settings that use every table, or false after telling the state why not.
bool Prepare(Generator& generator, benchmark::State& state)
{
    try {
        generator.Lists.LoadRefLists(GD_BUILD_LISTS_DIR);
        generator.ValidFacts = ValidTables::Load(GD_BUILD_LISTS_DIR);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("default lists not loaded from " GD_BUILD_LISTS_DIR ": ") + e.what()).c_str());
        return false;
    }
    generator.Seed(20240615);
    generator.Settings = DefaultSettings();
    generator.Settings.PostalPoolSize = 100;
    generator.Settings.StreetPoolSize = 100;
    generator.Settings.CentreCount = 100;
    generator.Settings.PlantCount = 50;
    generator.Settings.CompanyCount = 10;
    return true;
}

// Reading the seven lists, and the valid profile's two tables, as a run does before its first person.
void LoadDefaultLists(benchmark::State& state)
{
    for (auto _ : state) {
        TRefLists lists;
        lists.LoadRefLists(GD_BUILD_LISTS_DIR);
        benchmark::DoNotOptimize(lists.PostalCount);
    }
}

void LoadValidTables(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidTables::Load(GD_BUILD_LISTS_DIR));
}

void GeneratePersonOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    DrawPools(generator);
    int32_t k = 0;
    for (auto _ : state) {
        generator.GeneratePerson(++k);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

void GenerateValidPersonOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    DrawPools(generator);
    generator.ValidPersons = true;
    int32_t k = 0;
    for (auto _ : state) {
        generator.GeneratePerson(++k);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

// The valid profile as a run makes its persons on one thread: each also through the run's registry, which is told of
// each person's birth number and e-mail address as they are drawn and starts empty with every run of the argument's
// size. Its tables outgrow the caches as a run grows, so the cost per person does too.
void GenerateValidRunOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    DrawPools(generator);
    generator.ValidPersons = true;
    const auto runSize = static_cast<int32_t>(state.range(0));
    generator.Settings.PersonCount = runSize - 1;
    const CalendarDate today = TodayDate();
    std::optional<ValidRegistry> registry(std::in_place, generator.Settings, today);
    generator.Registry = &*registry;
    int32_t k = 0;
    for (auto _ : state) {
        if (k == runSize) {
            state.PauseTiming();
            registry.emplace(generator.Settings, today);
            k = 0;
            state.ResumeTiming();
        }
        generator.GeneratePerson(++k);
        // As a run on one thread applies it: with the key the generator worked out.
        registry->Apply(generator.Person, *generator.MadeKey);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

// The registry's share of a valid run: a million persons made beforehand and packed in batches, with the keys the
// threads of a run work out, each through a new registry in person order. Argument 0: one by one, told eight
// persons ahead, as on one thread; 1: in groups of two batches, the changed persons unpacked and changed; 2: the
// groups' verdicts alone, as the writing thread of a run on several threads works them out.
void ApplyRegistryToBatches(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    DrawPools(generator);
    generator.ValidPersons = true;
    constexpr int32_t runSize = 1000000;
    constexpr int32_t batchSize = 2048;
    constexpr std::size_t ahead = 8;
    // Two batches a group, as a run's writing thread checks them.
    constexpr std::size_t groupBatches = 2;
    generator.Settings.PersonCount = runSize - 1;
    std::vector<PersonBatch> batches(runSize / batchSize + 1);
    // The keys as the threads work them out, beside the batches.
    std::vector<std::vector<ValidRegistry::Key>> keys(batches.size());
    for (int32_t k = 1; k <= runSize; ++k) {
        generator.GeneratePerson(k);
        const auto b = static_cast<std::size_t>((k - 1) / batchSize);
        batches[b].Add(generator.Person);
        keys[b].push_back(ValidRegistry::KeyOf(generator.Person.BirthNumber, generator.Person.EmailAddress));
    }
    const CalendarDate today = TodayDate();
    TPerson person;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<ValidRegistry> registry(std::in_place, generator.Settings, today);
        state.ResumeTiming();
        if (state.range(0) != 0) {
            std::vector<ValidRegistry::Key> groupKeys;
            std::vector<ValidRegistry::Verdict> verdicts;
            for (std::size_t from = 0; from < batches.size(); from += groupBatches) {
                const std::size_t to = std::min(batches.size(), from + groupBatches);
                groupKeys.clear();
                for (std::size_t b = from; b < to; ++b)
                    groupKeys.insert(groupKeys.end(), keys[b].begin(), keys[b].end());
                if (!registry->ApplyGroup(groupKeys, verdicts))
                    state.SkipWithError("a group needed persons one by one");
                if (state.range(0) == 2)
                    continue;
                std::size_t v = 0;
                for (std::size_t b = from; b < to; ++b)
                    for (std::size_t i = 0; i < batches[b].Size(); ++i, ++v) {
                        if (verdicts[v].Serial < 0 && verdicts[v].Bearer < 2)
                            continue;
                        batches[b].Unpack(i, person);
                        ValidRegistry::Impose(person, verdicts[v]);
                        benchmark::DoNotOptimize(person);
                    }
            }
            continue;
        }
        for (const PersonBatch& batch : batches) {
            for (std::size_t i = 0; i < std::min(ahead, batch.Size()); ++i)
                registry->Expect(batch.BirthNumberOf(i), batch.EmailAddressOf(i));
            for (std::size_t i = 0; i < batch.Size(); ++i) {
                if (i + ahead < batch.Size())
                    registry->Expect(batch.BirthNumberOf(i + ahead), batch.EmailAddressOf(i + ahead));
                batch.Unpack(i, person);
                registry->Apply(person);
                benchmark::DoNotOptimize(person);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * runSize);
}

// One person's row with every column, as the writing thread of a run turns it into CSV.
void WritePersonRowToCsv(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    DrawPools(generator);
    PersonBatch batch;
    for (int32_t k = 1; k <= 1024; ++k) {
        generator.GeneratePerson(k);
        batch.Add(generator.Person);
    }
    Discard discard;
    std::ostream out(&discard);
    CsvRowSink sink(out);
    sink.OpenSheet();
    const ColumnTicks all = ColumnTicks().set();
    TPerson person;
    int32_t row = 1;
    for (auto _ : state) {
        batch.Unpack(static_cast<std::size_t>(row % 1024), person);
        WritePersonRow(sink, ++row, person, all);
    }
    state.SetItemsProcessed(state.iterations());
}

// A whole run of a million persons to CSV on the given number of threads.
void RunToCsv(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    generator.ValidPersons = state.range(1) != 0;
    generator.Settings.PersonCount = 999999;
    RunOptions options;
    options.Jobs = static_cast<int32_t>(state.range(0));
    Discard discard;
    std::ostream out(&discard);
    for (auto _ : state) {
        CsvRowSink sink(out);
        RunGeneration(generator, sink, ColumnTicks().set(), {}, options);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

} // namespace

BENCHMARK(LoadDefaultLists)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadValidTables)->Unit(benchmark::kMillisecond);
BENCHMARK(GeneratePersonOnDefaultLists);
BENCHMARK(GenerateValidPersonOnDefaultLists);
BENCHMARK(GenerateValidRunOnDefaultLists)->Arg(65531)->Arg(1000000);
BENCHMARK(WritePersonRowToCsv);
BENCHMARK(ApplyRegistryToBatches)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// Threads, and 1 for the valid profile.
BENCHMARK(RunToCsv)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
