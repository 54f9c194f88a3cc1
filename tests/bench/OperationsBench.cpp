#include "engine/PindrelProcessor.h"

#include <benchmark/benchmark.h>

// GENERATE from the call to the published events: all eight slots in use, and a song chain that
// asks for the fill variant of every slot. Goal: under 1 ms.
static void BM_ProcessorGenerate (benchmark::State& state)
{
    PindrelProcessor p;
    for (int s = 1; s < 8; ++s)
    {
        p.switchSlot (s);
        p.generate();
    }
    p.switchSlot (0);
    p.songChain.clear();
    for (int s = 0; s < 8; ++s)
        p.songChain.push_back ({ s, true });
    p.setSongMode (true);

    for (auto _ : state)
    {
        p.generate();
        benchmark::DoNotOptimize (p.pendingEvents[0].data());
    }
}
BENCHMARK (BM_ProcessorGenerate)->Unit (benchmark::kMicrosecond);
