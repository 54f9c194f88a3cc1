#include "engine/PindrelProcessor.h"
#include "ui/editor/PindrelEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

// The real editor on a real processor (plug-in form) at 1280 x 800. Editors need a display:
// run the benchmarks under xvfb-run.
namespace
{
struct BenchEditor
{
    BenchEditor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<PindrelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editor.reset (dynamic_cast<PindrelEditor*> (processor->createEditorIfNeeded()));
    }
    ~BenchEditor()
    {
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<PindrelProcessor> processor;
    std::unique_ptr<PindrelEditor> editor;
};
} // namespace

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
