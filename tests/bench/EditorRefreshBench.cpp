#include "tests/RepaintRecorder.h"
#include "tests/bench/BenchEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// A full software repaint of the whole window, children included, with the background cache
// valid (as every paint after the first finds it), a generated groove on the grid and the
// playhead on it. Arguments: the pixel scale (1: 1280 x 800, 2: 2560 x 1600); 1 when every
// control repainted itself first (their cached images all drawn again, as after a change of
// size or look), 0 when none did (an expose, a window brought to the front). Goals (warm):
// 5 ms and 12 ms.
static void BM_EditorFullRepaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const bool controlsRepainted = state.range (1) != 0;
    BenchEditor rig;
    auto& editor = *rig.editor;
    rig.processor->generate();
    juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                        juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());
    rig.processor->playheadBeats.store (1.5);
    editor.refreshTickNow();
    const auto paintAll = [&] {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    };
    paintAll(); // builds the background cache

    for (auto _ : state)
    {
        if (controlsRepainted)
            for (auto* child : editor.getChildren())
                child->repaint();
        paintAll();
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_EditorFullRepaint)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

// One sixteenth of play: the playhead moves on, the refresh tick runs, and what it invalidated is
// painted in software as the window's peer would paint it, at 1280 x 800 with a generated groove.
// Goal: 0.15 ms.
static void BM_EditorPlayheadTick (benchmark::State& state)
{
    BenchEditor rig;
    auto& editor = *rig.editor;
    rig.processor->generate();
    rig.processor->previewPlaying.store (true);

    juce::Component frame;
    frame.setSize (editor.getWidth(), editor.getHeight());
    frame.addAndMakeVisible (editor);
    frame.setVisible (true);
    auto* recorder = new RepaintRecorder();
    recorder->owner = &frame;
    frame.setCachedComponentImage (recorder); // owned by the frame

    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    double beat = 0.0;
    const auto step = [&] {
        beat = std::fmod (beat + 0.25, 8.0);
        rig.processor->playheadBeats.store (beat + 0.01);
        recorder->areas.clear();
        editor.refreshTickNow();
        juce::Graphics g (target);
        if (g.reduceClipRegion (recorder->areas))
            editor.paintEntireComponent (g, true);
    };
    for (int i = 0; i < 64; ++i) // a whole round, so that every cache is built
        step();

    double pixels = 0.0;
    for (auto _ : state)
    {
        step();
        for (const auto& r : recorder->areas)
            pixels += (double) r.getWidth() * (double) r.getHeight();
        benchmark::DoNotOptimize (target.getPixelData());
    }
    state.counters["repainted_px"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    frame.setCachedComponentImage (nullptr);
    frame.removeChildComponent (&editor);
}
BENCHMARK (BM_EditorPlayheadTick)->Unit (benchmark::kMillisecond);

// The step grid alone, painted whole at its size in the 1280 x 800 window with a generated groove
// and the playhead on it. Argument: the pixel scale.
static void BM_StepGridPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BenchEditor rig;
    rig.processor->generate();
    rig.processor->playheadBeats.store (1.5);
    rig.editor->refreshTickNow();
    auto* grid = dynamic_cast<StepGrid*> ([&] {
        for (auto* c : rig.editor->getChildren())
            if (c->getComponentID() == "stepGrid")
                return c;
        return (juce::Component*) nullptr;
    }());
    if (grid == nullptr)
    {
        state.SkipWithError ("no step grid");
        return;
    }
    juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) grid->getWidth() * scale),
                        juce::roundToInt ((float) grid->getHeight() * scale), true, juce::SoftwareImageType());
    const auto paintGrid = [&] {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        grid->paintEntireComponent (g, true);
    };
    paintGrid();

    for (auto _ : state)
    {
        paintGrid();
        benchmark::DoNotOptimize (target.getPixelData());
    }
}
BENCHMARK (BM_StepGridPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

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
