#include "ui/editor/EditorPainting.h"

#include <benchmark/benchmark.h>

// The whole rack background rendered in software, as a cache rebuild does it.
// Argument: the pixel scale (1 or 2).
static void BM_EditorBackground (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto layout = computeEditorLayout ({});
    const BackgroundContent content;
    benchmark::DoNotOptimize (renderBackground (layout, content, scale)); // textures and logo built once

    for (auto _ : state)
        benchmark::DoNotOptimize (renderBackground (layout, content, scale));
}
BENCHMARK (BM_EditorBackground)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// One paint with a valid cache: the blit and the beat counter.
static void BM_EditorPaintCached (benchmark::State& state)
{
    const auto layout = computeEditorLayout ({});
    const BackgroundContent content;
    juce::Image target (juce::Image::ARGB, layout.width, layout.height, true);
    juce::Image cache;
    juce::String key;
    double beat = 0.0;

    for (auto _ : state)
    {
        juce::Graphics g (target);
        paintBackground (g, cache, key, layout, content);
        drawLcd (g, layout.headerStrip, beat);
        beat += 0.1;
    }
}
BENCHMARK (BM_EditorPaintCached)->Unit (benchmark::kMillisecond);

// A paint after the selected row changed: only the LED's corner is drawn again.
// Argument: the pixel scale.
static void BM_EditorRowChange (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto layout = computeEditorLayout ({});
    BackgroundContent content;
    juce::Image target (juce::Image::ARGB, juce::roundToInt (1280 * scale), juce::roundToInt (800 * scale), true);
    juce::Image cache;
    juce::String key;

    for (auto _ : state)
    {
        content.selectedRow = (content.selectedRow + 1) % 12;
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (g, cache, key, layout, content);
    }
}
BENCHMARK (BM_EditorRowChange)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
