#include "sounds/DroppedPaths.h"
#include "ui/editor/DroppedText.h"

#include <benchmark/benchmark.h>

// A text drop of the most lines read, each a line of 12,288 "/" that names nothing: the interest
// check runs on it each time the pointer enters a child during a drag. Goal: under 5 ms.
static void BM_DropsTextInterest (benchmark::State& state)
{
    const auto text = juce::String::repeatedString (juce::String::repeatedString ("/", 12288) + "\n", pn::maxDroppedTextLines);
    for (auto _ : state)
        benchmark::DoNotOptimize (pn::droppedTextNamesAFile (text));
}
BENCHMARK (BM_DropsTextInterest)->Unit (benchmark::kMillisecond);

// One dropped path of 200,000 characters of "/." and one of "/." just within the path bound.
// Goal: under 1 ms each.
static void BM_DropsLongPath (benchmark::State& state)
{
    const auto path = juce::String::repeatedString ("/.", (int) state.range (0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize (pn::droppedPaths ({ path }));
}
BENCHMARK (BM_DropsLongPath)->Arg (4094)->Arg (200000)->Unit (benchmark::kMicrosecond);
