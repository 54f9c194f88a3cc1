#include "tests/TestHelpers.h"

#include "engine/PindrelProcessor.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
// A processor whose first ticks have taken the undo baseline and let its first change settle.
void settle (PindrelProcessor& p)
{
    for (int i = 0; i < 200; ++i)
        p.timerCallback();
}

double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}
} // namespace

// One tick of the processor timer with the transport stopped and nothing changing (the average
// over many ticks, so the rarer checks count by their share). core_fraction: the share of a core
// that ticking every 33 ms costs; goal under 0.001.
static void BM_IdleTimerTick (benchmark::State& state)
{
    PindrelProcessor p;
    settle (p);
    for (auto _ : state)
        p.timerCallback();
    // Seconds per tick over 33 ms.
    state.counters["core_fraction"] =
        benchmark::Counter (0.033, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_IdleTimerTick)->Unit (benchmark::kMicrosecond);

// The whole process for two seconds of wall time with one idle processor (no editor) and the
// message loop running its timer: core_fraction is the process's CPU time per wall second, the
// framework's timer thread and the message loop's waking included. Goal under 0.001.
static void BM_IdleInstance (benchmark::State& state)
{
    PindrelProcessor p;
    settle (p);
    // Long enough for the timer to settle into its idle rate.
    const auto settleStart = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - settleStart < 1500.0)
        juce::dispatchNextMessageOnSystemQueue (false);
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = processCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - wallStart < 2000.0)
            juce::dispatchNextMessageOnSystemQueue (false);
        cpu += processCpuSeconds() - cpuStart;
        wall += (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    }
    state.counters["core_fraction"] = cpu / wall;
}
BENCHMARK (BM_IdleInstance)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
