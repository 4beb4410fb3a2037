// How fast one core makes persons from the default lists and writes them as CSV rows, and how fast a whole run to
// CSV goes on one thread or several; each by the designed rules and by the valid profile, whose persons each take
// their identity from the run's shuffles.

#include "generator/BirthNumbers.h"
#include "generator/Generator.h"
#include "generator/PersonBatch.h"
#include "generator/Run.h"
#include "generator/ValidIdentities.h"
#include "output/CsvRowSink.h"
#include "output/OutputColumns.h"
#include "lists/ValidTables.h"

#include <benchmark/benchmark.h>

#include <exception>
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

// Persons of a valid run of ten million, made in turn from the first one again after the last.
void GenerateValidPersonOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    if (!Prepare(generator, state))
        return;
    generator.Settings.PersonCount = 9999999;
    DrawPools(generator);
    generator.ValidPersons = true;
    int32_t k = 0;
    for (auto _ : state) {
        k = k % 10000000 + 1;
        generator.GeneratePerson(k);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

// A valid person's identity alone — its place among the sexes, its birth number and its address number — in a run
// of ten million of the ages 1 to 70, for persons in turn.
void ValidIdentityOf(benchmark::State& state)
{
    TGenSettings settings = DefaultSettings();
    settings.PersonCount = 9999999;
    ValidIdentities identities(settings, TodayDate());
    identities.Shuffle(20240615);
    int64_t k = 0;
    for (auto _ : state) {
        k = k % 10000000 + 1;
        benchmark::DoNotOptimize(identities.Of(k));
    }
    state.SetItemsProcessed(state.iterations());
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
BENCHMARK(ValidIdentityOf);
BENCHMARK(WritePersonRowToCsv);
// Threads, and 1 for the valid profile.
BENCHMARK(RunToCsv)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
