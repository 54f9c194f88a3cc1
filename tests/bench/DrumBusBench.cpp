#include "engine/DrumBus.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The drum bus over one second of a stereo drum-like signal (decaying noise bursts) at 48 kHz,
// with the amounts of the export benchmark's dense groove. Argument 0: low cut, glue and drive;
// 1: glue alone; 2: drive alone.
static void BM_DrumBus (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr int frames = 48000;
    std::vector<float> sourceL (frames), sourceR (frames);
    juce::Random random (3);
    for (int i = 0; i < frames; ++i)
    {
        const float burst = std::exp (-(float) (i % 5538) / 900.0f);
        sourceL[(size_t) i] = (random.nextFloat() - 0.5f) * 1.6f * burst;
        sourceR[(size_t) i] = (random.nextFloat() - 0.5f) * 1.6f * burst;
    }
    std::vector<float> left (frames), right (frames);

    DrumBus bus;
    bus.prepare (48000.0);
    const int mode = (int) state.range (0);
    bus.lowCutHz = mode == 0 ? 40.0f : 0.0f;
    bus.glue = mode != 2 ? 0.6f : 0.0f;
    bus.drive = mode != 1 ? 0.3f : 0.0f;

    for (auto _ : state)
    {
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
        bus.process (left.data(), right.data(), frames);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["x_realtime"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_DrumBus)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
