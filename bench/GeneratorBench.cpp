// How many persons one core makes per second from the default lists, every field filled: by the designed rules, by
// the valid profile, and by the valid profile together with the run's uniqueness stage, as a valid run makes them.

#include "generator/BirthNumbers.h"
#include "generator/Generator.h"
#include "generator/ValidRegistry.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <optional>
#include <string>

namespace {

// A generator on the default lists with pools spread over the whole tables, as a run with these sizes would draw
// them; false (and the benchmark skipped) when the lists do not load.
bool PrepareGenerator(benchmark::State& state, Generator& generator)
{
    try {
        generator.Lists.LoadRefLists(GD_BUILD_LISTS_DIR);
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
    for (int32_t j = 1; j <= generator.Settings.PostalPoolSize; ++j)
        generator.PostalPool[j] = generator.Random(generator.Lists.PostalCount) + 1;
    for (int32_t j = 1; j <= generator.Settings.StreetPoolSize; ++j)
        generator.StreetPool[j] = generator.Random(generator.Lists.StreetCount) + 1;
    return true;
}

void GeneratePersonOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    if (!PrepareGenerator(state, generator))
        return;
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
    if (!PrepareGenerator(state, generator))
        return;
    generator.ValidPersons = true;
    int32_t k = 0;
    for (auto _ : state) {
        generator.GeneratePerson(++k);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

// The valid profile as a run makes its persons: each also through the run's registry, which starts empty with every
// run of the argument's size. Its tables outgrow the caches as a run grows, so the cost per person does too.
void GenerateValidRunOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    if (!PrepareGenerator(state, generator))
        return;
    generator.ValidPersons = true;
    const auto runSize = static_cast<int32_t>(state.range(0));
    generator.Settings.PersonCount = runSize - 1;
    const CalendarDate today = TodayDate();
    std::optional<ValidRegistry> registry(std::in_place, generator.Settings, today);
    int32_t k = 0;
    for (auto _ : state) {
        if (k == runSize) {
            state.PauseTiming();
            registry.emplace(generator.Settings, today);
            k = 0;
            state.ResumeTiming();
        }
        generator.GeneratePerson(++k);
        registry->Apply(generator.Person);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(GeneratePersonOnDefaultLists);
BENCHMARK(GenerateValidPersonOnDefaultLists);
BENCHMARK(GenerateValidRunOnDefaultLists)->Arg(65531)->Arg(1000000);
