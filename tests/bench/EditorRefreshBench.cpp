#include "tests/bench/BenchEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

// A full software repaint of the whole window, children included, with the background cache
// valid (as every paint after the first finds it). Goal: 8 ms.
static void BM_EditorFullRepaint (benchmark::State& state)
{
    BenchEditor rig;
    auto& editor = *rig.editor;
    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    rig.processor->playheadBeats.store (1.5);
    editor.refreshTickNow();
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, true); // builds the background cache
    }

    for (auto _ : state)
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_EditorFullRepaint)->Unit (benchmark::kMillisecond);

// One refresh tick while playing with nothing changed since the last one: every gate holds.
// Goal: 1 ms (3 % of a core at one tick every 33 ms).
static void BM_EditorIdleTick (benchmark::State& state)
{
    BenchEditor rig;
    auto& editor = *rig.editor;
    rig.processor->previewPlaying.store (true);
    rig.processor->playheadBeats.store (1.01);
    editor.refreshTickNow();

    for (auto _ : state)
        editor.refreshTickNow();
}
BENCHMARK (BM_EditorIdleTick)->Unit (benchmark::kMicrosecond);
