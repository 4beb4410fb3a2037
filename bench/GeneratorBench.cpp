// How many persons one core makes per second from the default lists, every field filled.

#include "generator/Generator.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <string>

namespace {

void GeneratePersonOnDefaultLists(benchmark::State& state)
{
    Generator generator;
    try {
        generator.Lists.LoadRefLists(GD_BUILD_LISTS_DIR);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("default lists not loaded from " GD_BUILD_LISTS_DIR ": ") + e.what()).c_str());
        return;
    }
    generator.Seed(20240615);
    generator.Settings = DefaultSettings();
    generator.Settings.PostalPoolSize = 100;
    generator.Settings.StreetPoolSize = 100;
    generator.Settings.CentreCount = 100;
    generator.Settings.PlantCount = 50;
    generator.Settings.CompanyCount = 10;
    // Pools spread over the whole tables, as a run with these sizes would draw them.
    for (int32_t j = 1; j <= generator.Settings.PostalPoolSize; ++j)
        generator.PostalPool[j] = generator.Random(generator.Lists.PostalCount) + 1;
    for (int32_t j = 1; j <= generator.Settings.StreetPoolSize; ++j)
        generator.StreetPool[j] = generator.Random(generator.Lists.StreetCount) + 1;

    int32_t k = 0;
    for (auto _ : state) {
        generator.GeneratePerson(++k);
        benchmark::DoNotOptimize(generator.Person);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(GeneratePersonOnDefaultLists);
