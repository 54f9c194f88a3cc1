#include "tests/GrooveFixtures.h"
#include "tests/bench/BenchEditor.h"

#include "ui/widgets/ExportTile.h"

#include <benchmark/benchmark.h>

// From the press on the AUDIO STEMS tile to the start of the system drag, on the dense twelve-row
// groove: the tile's own handlers write the twelve stems before the drag begins (the system drag
// itself is stubbed; it returns at once). Goal: 50 ms, so the drag never feels stuck.
static void BM_EditorDragStartAudioStems (benchmark::State& state)
{
    BenchEditor rig;
    denseTwelveRowGroove (*rig.processor);
    rig.processor->rebuildPlayback();

    ExportTile* tile = nullptr;
    for (auto* c : rig.editor->getChildren())
        if (c->getComponentID() == "exportTiles[2]")
            tile = dynamic_cast<ExportTile*> (c);
    if (tile == nullptr)
    {
        state.SkipWithError ("no AUDIO STEMS tile");
        return;
    }
    int files = 0;
    tile->startDrag = [&files] (const juce::StringArray& paths, juce::Component&, std::function<void()>) {
        files = paths.size();
        return true;
    };

    const auto event = [tile] (juce::Point<float> at) {
        const juce::Point<float> down { 20.0f, 10.0f };
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, tile, tile, now, down, now, 1, at != down);
    };
    for (auto _ : state)
    {
        tile->mouseDown (event ({ 20.0f, 10.0f }));
        tile->mouseDrag (event ({ 30.0f, 10.0f }));
        state.PauseTiming();
        tile->mouseUp (event ({ 30.0f, 10.0f }));
        if (files != pn::numRows)
            state.SkipWithError ("the stems were not all written");
        files = 0;
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorDragStartAudioStems)->Unit (benchmark::kMillisecond)->UseRealTime();
