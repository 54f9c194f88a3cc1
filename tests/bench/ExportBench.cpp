#include "tests/GrooveFixtures.h"

#include "engine/PindrelProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;

// A generated four-bar 2-Step groove on the eight drum rows, with tracks 9-12 playing copies of
// the kick, snare, closed hat and shaker rows: a busy but ordinary groove.
void setUpGeneratedGroove (PindrelProcessor& p)
{
    // Fixed seeds, so that every run measures the same groove.
    fixedSeedGroove (p);
    p.setParameterPlain (pn::ids::busGlue, 60.0f);
    p.setParameterPlain (pn::ids::busDrive, 30.0f);
    const int sources[] = { 0, 1, 4, 6 };
    for (int t = 0; t < 4; ++t)
    {
        const int row = pn::numDrumRows + t;
        p.pattern.inUse[(size_t) row] = true;
        p.pattern.kind[(size_t) row] = 0;
        p.pattern.steps[(size_t) row] = p.pattern.steps[(size_t) sources[t]];
        p.pattern.division[(size_t) row] = p.pattern.division[(size_t) sources[t]];
    }
}

void setUp (PindrelProcessor& p, int groove)
{
    if (groove == 0)
        denseTwelveRowGroove (p);
    else
        setUpGeneratedGroove (p);
}

double loopSeconds (const PindrelProcessor& p)
{
    return p.getBars() * 4.0 * 60.0 / p.currentBpm.load();
}
} // namespace

// Argument 0: the dense groove; 1: the generated one.
// The full loop mix: the loop through the sampler, the drum bus, volume and clip.
static void BM_RenderOfflineLoopMix (benchmark::State& state)
{
    PindrelProcessor p;
    setUp (p, (int) state.range (0));
    juce::AudioBuffer<float> out;
    for (auto _ : state)
    {
        p.renderOffline (out, -1, rate);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
    // Seconds of loop rendered per second of wall-clock time: 400 means 0.25 % of real time.
    state.counters["x_realtime"] = benchmark::Counter (loopSeconds (p), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_RenderOfflineLoopMix)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// All twelve stems of the same groove, rendered a few at a time as the export renders them.
static void BM_RenderOfflineTwelveStems (benchmark::State& state)
{
    PindrelProcessor p;
    setUp (p, (int) state.range (0));
    const std::vector<int> rows { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    std::vector<juce::AudioBuffer<float>> stems;
    for (auto _ : state)
    {
        p.renderOfflineMany (stems, rows, rate);
        benchmark::DoNotOptimize (stems.back().getReadPointer (0));
    }
    // Loop seconds of all twelve stems per second of time.
    state.counters["x_realtime"] = benchmark::Counter (loopSeconds (p), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_RenderOfflineTwelveStems)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// EXPORT ALL of the same groove into a fresh folder: the loop, twelve stems, the groove and twelve
// row MIDI files rendered, written and read back in their places. Wall-clock time; goal for the
// dense groove under 100 ms. The exported folder is removed between runs, outside the timing.
static void BM_ExportAll (benchmark::State& state)
{
    PindrelProcessor p;
    setUp (p, (int) state.range (0));
    const auto parent = juce::File::createTempFile ("pindrel-bench-export");
    parent.createDirectory();
    for (auto _ : state)
    {
        const auto folder = p.exportAll (parent, true);
        state.PauseTiming();
        if (folder == juce::File())
            state.SkipWithError ("EXPORT ALL failed");
        folder.deleteRecursively();
        state.ResumeTiming();
    }
    parent.deleteRecursively();
}
BENCHMARK (BM_ExportAll)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
