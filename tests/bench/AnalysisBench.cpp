#include "../AnalysisFixtures.h"

#include "engine/GrooveExtraction.h"
#include "engine/PitchDetection.h"

#include <benchmark/benchmark.h>

using namespace analysis_fixtures;

namespace
{
// An 8-bar loop at 130 BPM (about 14.8 s): swung hats over a sub kick with a long tail.
void BM_ExtractGroove8Bars (benchmark::State& state)
{
    LoopSpec spec;
    spec.rate = (double) state.range (0);
    spec.bars = 8;
    spec.swing = 0.6;
    spec.subHz = 50.0;
    const auto loop = makeLoop (spec);
    for (auto _ : state)
        benchmark::DoNotOptimize (extractGroove (loop.data(), (int) loop.size(), spec.rate, 130.0));
}
BENCHMARK (BM_ExtractGroove8Bars)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);

// A 2 s sample: a decaying saw at 55 Hz, every window analysed.
void BM_DetectPitch2Seconds (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    auto tone = makeTone (Wave::saw, 55.0, rate, 2.0);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] *= (float) std::exp (-(double) i / rate / 0.8);
    for (auto _ : state)
        benchmark::DoNotOptimize (detectPitch (tone.data(), (int) tone.size(), rate));
}
BENCHMARK (BM_DetectPitch2Seconds)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
} // namespace
