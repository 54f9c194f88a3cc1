// The sound strip's screen on a real editor and processor: geometry, handle drags with the
// gestures a host sees, the wheel, the menu, both pages' drawing and the caches.

#include "tests/EditorRig.h"
#include "tests/TestHelpers.h"
#include "tests/WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace testing_helpers;
using pn::RowParam;

namespace
{
// Counts gestures per parameter index and notes any that begins while one is open on the
// same parameter, or ends without one.
struct GestureLog : juce::AudioProcessorListener
{
    std::map<int, int> begins, ends, open;
    bool misnested = false;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[index];
        misnested |= open[index]++ > 0;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        misnested |= --open[index] < 0;
    }
    void clear()
    {
        begins.clear();
        ends.clear();
        open.clear();
        misnested = false;
    }
};

// A two-channel sample of `frames` frames at `rate`, each value from the function (frame index).
SampleDataPtr makeSample (int frames, double rate, const std::function<float (int)>& value)
{
    auto s = makeSampleData();
    s->audio.setSize (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (c, i, value (i));
    s->sourceRate = rate;
    s->name = "Test";
    s->prepareReversed();
    return s;
}

struct SoundViewTest : ::testing::Test
{
    EditorRig rig { juce::AudioProcessor::wrapperType_VST3 };
    PindrelProcessor& p = *rig.processor;
    PindrelEditor& editor = *rig.editor;
    SoundView& view = rig.get<SoundView> ("soundView");
    GestureLog gestures;

    SoundViewTest()
    {
        p.addListener (&gestures);
        view.setSize (400, 100);
    }
    ~SoundViewTest() override { p.removeListener (&gestures); }

    // A one-second ramp down at 48 kHz on the row, or any other sample.
    void load (int row, SampleDataPtr sample = makeSample (48000, 48000.0, [] (int i) { return 1.0f - (float) i / 48000.0f; }))
    {
        p.sampler.setRowSample (row, std::move (sample));
        editor.refresh();
        view.setSize (400, 100);
    }
    // The window lays the view out again when the expanded row changes; tests measure it at 400 x 100.
    void select (int row)
    {
        editor.selectRow (row);
        view.setSize (400, 100);
    }

    juce::RangedAudioParameter& param (RowParam which, int row = 0)
    {
        return rig.parameter (juce::String (pn::rowKeyIds[row]) + "_" + pn::suffix (which));
    }
    float get (RowParam which, int row = 0)
    {
        auto& q = param (which, row);
        return q.convertFrom0to1 (q.getValue());
    }
    // As host automation sets it.
    void set (RowParam which, float plain, int row = 0)
    {
        auto& q = param (which, row);
        q.setValueNotifyingHost (q.convertTo0to1 (plain));
    }
    int index (RowParam which, int row = 0) { return param (which, row).getParameterIndex(); }

    void showPage (int page)
    {
        click (rig.get<juce::Button> (page == 1 ? "filterButton" : "envButton"));
        ASSERT_EQ (view.getViewMode(), page);
    }

    void press (juce::Point<float> at, int clicks = 1) { view.mouseDown (mouseEvent (view, at, at, clicks)); }
    void drag (juce::Point<float> from, juce::Point<float> to) { view.mouseDrag (mouseEvent (view, to, from, 1)); }
    void release (juce::Point<float> from, juce::Point<float> to) { view.mouseUp (mouseEvent (view, to, from, 1)); }
    void dragHandle (int handle, juce::Point<float> to)
    {
        const auto from = view.handlePosition (handle);
        ASSERT_FALSE (from.isOrigin()) << handle;
        ASSERT_EQ (view.handleAt (from), handle);
        press (from);
        drag (from, to);
        release (from, to);
    }

    void paintView() { view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }
};
} // namespace

//==============================================================================
TEST_F (SoundViewTest, FrequencyAndTimeAxesAtWidth400)
{
    EXPECT_NEAR (view.frequencyToX (20.0f), 0.0f, 1.0e-3f);
    EXPECT_NEAR (view.frequencyToX (632.5f), 200.0f, 0.01f);
    EXPECT_NEAR (view.frequencyToX (20000.0f), 400.0f, 1.0e-3f);
    EXPECT_NEAR (view.frequencyToX (5.0f), 0.0f, 1.0e-3f); // clamped to the axis
    EXPECT_NEAR (view.xToFrequency (200.0f), 632.46f, 0.01f);
    EXPECT_NEAR (view.xToFrequency (900.0f), 20000.0f, 0.1f);

    load (0);
    struct Case
    {
        float start, tune, attack;
        int handle;
        float x;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 100.0f, 1, 40.0f },   // 100 ms of a 1 s sample
        { 0.0f, 12.0f, 100.0f, 1, 80.0f },  // an octave up plays it in half the time
        { 90.0f, 0.0f, 0.0f, 0, 360.0f },   // start at 90 %
        { 90.0f, 0.0f, 100.0f, 1, 395.0f }, // the last 10 % last 0.1 s; the handle keeps 5 px off the edge
        { 0.0f, 0.0f, 0.0f, 1, 5.0f },      // no attack still sits 5 px right of the start
    };
    for (const auto& c : cases)
    {
        set (RowParam::start, c.start);
        set (RowParam::tune, c.tune);
        set (RowParam::attack, c.attack);
        EXPECT_NEAR (view.handlePosition (c.handle).x, c.x, 0.01f) << c.start << " " << c.tune << " " << c.attack;
    }
}

TEST_F (SoundViewTest, CutDragsSetFrequencyAndResonanceAndTheReadout)
{
    load (0);
    showPage (1);
    set (RowParam::lowCut, 200.0f);
    const auto low = view.handlePosition (4);
    EXPECT_NEAR (low.x, 400.0f / 3.0f, 0.01f);
    EXPECT_NEAR (low.y, 38.5f, 0.01f); // the 0 dB line

    // Up by 0.32 x height from a resonance of 0 gives 100 %.
    dragHandle (4, low.translated (0.0f, -32.0f));
    EXPECT_NEAR (get (RowParam::lowCut), 200.0f, 1.0f);
    EXPECT_EQ (get (RowParam::lowCutRes), 100.0f);
    EXPECT_EQ (view.handleLabel (4), "LOW CUT 200 Hz  12 dB  RES 100%");

    // Into the first 4 px: off, and the read-out drops slope and resonance.
    dragHandle (4, { 3.0f, view.handlePosition (4).y });
    EXPECT_EQ (get (RowParam::lowCut), 20.0f);
    EXPECT_EQ (view.handleLabel (4), "LOW CUT Off");

    // The high cut likewise at the right edge; the tone follows x and y.
    set (RowParam::highCut, 2000.0f);
    dragHandle (5, { 398.0f, view.handlePosition (5).y });
    EXPECT_EQ (get (RowParam::highCut), 20000.0f);
    dragHandle (6, { 200.0f, 4.0f + 92.0f * 12.0f / 48.0f }); // 6 dB above the 0 dB line
    EXPECT_NEAR (get (RowParam::toneFreq), 632.0f, 1.0f);
    EXPECT_NEAR (get (RowParam::toneGain), 6.0f, 0.051f);
    EXPECT_FALSE (gestures.misnested);
}

TEST_F (SoundViewTest, HoldDraggedIntoTheLastPixelsIsFullAndTakesTheDecayHandle)
{
    load (0);
    set (RowParam::hold, 100.0f);
    EXPECT_NEAR (view.handlePosition (2).x, 40.0f, 0.01f);
    EXPECT_NEAR (view.handlePosition (3).x, 160.0f, 0.01f); // 100 ms hold + 300 ms decay

    dragHandle (2, { 80.0f, 6.0f });
    EXPECT_NEAR (get (RowParam::hold), 200.0f, 1.0f);
    dragHandle (2, { 395.0f, 6.0f });
    EXPECT_EQ (get (RowParam::hold), 1000.0f);
    EXPECT_EQ (view.handleLabel (2), "HOLD Full");
    EXPECT_TRUE (view.handlePosition (3).isOrigin());
}

// Every gesture a press opens ends once: at the release, when another row is selected or the
// page changes during the drag, when the window closes, and around a double-click's reset.
TEST_F (SoundViewTest, EachMovedParameterSeesOneGesture)
{
    load (0);
    load (1);
    set (RowParam::hold, 100.0f);
    const int hold = index (RowParam::hold);

    struct Case
    {
        const char* name;
        std::function<void (juce::Point<float>)> interrupt; // run mid-drag, before the release
    };
    const Case cases[] = {
        { "release", [] (juce::Point<float>) {} },
        { "row change", [this] (juce::Point<float>) { editor.selectRow (1); } },
        { "page change", [this] (juce::Point<float>) { showPage (1); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        select (0);
        showPage (0);
        gestures.clear();
        const auto from = view.handlePosition (2);
        press (from);
        drag (from, from.translated (30.0f, 0.0f));
        c.interrupt (from);
        drag (from, from.translated (60.0f, 0.0f));
        release (from, from.translated (60.0f, 0.0f));
        EXPECT_EQ (gestures.begins, (std::map<int, int> { { hold, 1 } }));
        EXPECT_EQ (gestures.ends, (std::map<int, int> { { hold, 1 } }));
        EXPECT_FALSE (gestures.misnested);
    }

    // A double-click ends the press's gestures, then resets inside one of its own, in the
    // framework's order (after the second release) and during the second press.
    for (bool duringPress : { false, true })
    {
        SCOPED_TRACE (duringPress ? "double-click during the press" : "double-click after the release");
        select (0);
        showPage (0);
        set (RowParam::hold, 100.0f);
        gestures.clear();
        const auto at = view.handlePosition (2);
        press (at, 2);
        if (! duringPress)
            release (at, at);
        view.mouseDoubleClick (mouseEvent (view, at, at, 2));
        if (duringPress)
            release (at, at);
        EXPECT_EQ (get (RowParam::hold), 1000.0f);
        EXPECT_EQ (gestures.begins, (std::map<int, int> { { hold, 2 } }));
        EXPECT_EQ (gestures.ends, (std::map<int, int> { { hold, 2 } }));
        EXPECT_FALSE (gestures.misnested);
    }

    // The tone's two parameters both open at the press; the window closes mid-drag.
    showPage (1);
    gestures.clear();
    const auto tone = view.handlePosition (6);
    press (tone);
    drag (tone, tone.translated (40.0f, -10.0f));
    rig.closeEditor();
    const std::map<int, int> both { { index (RowParam::toneFreq), 1 }, { index (RowParam::toneGain), 1 } };
    EXPECT_EQ (gestures.begins, both);
    EXPECT_EQ (gestures.ends, both);
}

TEST_F (SoundViewTest, WheelWidensTheToneAndRaisesResonance)
{
    load (0);
    showPage (1);
    struct Case
    {
        int handle;
        RowParam param;
        float before, delta;
        bool reversed;
        float after;
    };
    const Case cases[] = {
        { 6, RowParam::toneQ, 1.0f, 1.0f, false, 3.32f }, // e^1.2
        { 6, RowParam::toneQ, 3.0f, 1.0f, false, 6.0f },  // held at the widest
        { 6, RowParam::toneQ, 1.0f, 1.0f, true, 0.30f },  // a reversed wheel narrows, held at 0.3
        { 4, RowParam::lowCutRes, 10.0f, 0.5f, false, 30.0f },
        { 5, RowParam::highCutRes, 90.0f, 1.0f, false, 100.0f },
    };
    for (const auto& c : cases)
    {
        set (c.param, c.before);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.delta;
        wheel.isReversed = c.reversed;
        const auto at = view.handlePosition (c.handle);
        view.mouseWheelMove (mouseEvent (view, at, at, 0, {}), wheel);
        EXPECT_NEAR (get (c.param), c.after, 0.006f) << c.handle << " " << c.before;
    }

    // Not on the envelope page.
    showPage (0);
    set (RowParam::toneQ, 1.0f);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    view.mouseWheelMove (mouseEvent (view, { 200.0f, 50.0f }, { 200.0f, 50.0f }, 0, {}), wheel);
    EXPECT_EQ (get (RowParam::toneQ), 1.0f);
}

TEST_F (SoundViewTest, HandleMenusSwitchSlopesTurnCutsOffAndResetTheTone)
{
    load (0);
    showPage (1);
    auto run = [this] (int handle, const juce::String& text) {
        const auto menu = view.buildHandleMenu (handle);
        const auto* item = widgettest::findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        item->action();
    };

    EXPECT_TRUE (widgettest::findItem (view.buildHandleMenu (5), "12 dB/oct")->isTicked);
    run (5, "24 dB/oct");
    EXPECT_EQ (get (RowParam::highCutSlope), 1.0f);
    EXPECT_TRUE (widgettest::findItem (view.buildHandleMenu (5), "24 dB/oct")->isTicked);
    run (4, "24 dB/oct");
    run (4, "12 dB/oct");
    EXPECT_EQ (get (RowParam::lowCutSlope), 0.0f);

    set (RowParam::highCut, 3000.0f);
    set (RowParam::highCutRes, 50.0f);
    run (5, "Turn Off");
    EXPECT_EQ (get (RowParam::highCut), 20000.0f);
    EXPECT_EQ (get (RowParam::highCutRes), 0.0f);

    set (RowParam::toneFreq, 300.0f);
    set (RowParam::toneGain, -5.0f);
    set (RowParam::toneQ, 4.0f);
    run (6, "Reset Tone");
    EXPECT_EQ (get (RowParam::toneFreq), 1000.0f);
    EXPECT_EQ (get (RowParam::toneGain), 0.0f);
    EXPECT_EQ (get (RowParam::toneQ), 1.0f);
    EXPECT_FALSE (gestures.misnested);

    // A sample-view handle has no menu.
    EXPECT_EQ (view.buildHandleMenu (2).getNumItems(), 0);
}

//==============================================================================
TEST_F (SoundViewTest, PitchedRowsReversedSamplesAndShortSamples)
{
    // A bass row: start and attack only, the envelope along the top.
    const int bass = p.addTrack (1);
    ASSERT_GE (bass, 8);
    editor.refresh();
    select (bass);
    load (bass);
    EXPECT_TRUE (view.isPitched());
    EXPECT_FALSE (view.handlePosition (0).isOrigin());
    EXPECT_FALSE (view.handlePosition (1).isOrigin());
    EXPECT_TRUE (view.handlePosition (2).isOrigin());
    EXPECT_TRUE (view.handlePosition (3).isOrigin());
    EXPECT_TRUE (view.getInformationLine().startsWith ("ROOT C3  ")) << view.getInformationLine();

    // Reverse draws the reversed copy: the loud start of the ramp moves to the right.
    select (0);
    load (0);
    paintView();
    ASSERT_EQ (view.getPeaks().size(), 400u);
    EXPECT_GT (view.getPeaks().front(), 0.99f);
    EXPECT_LT (view.getPeaks().back(), 0.01f);
    set (RowParam::reverse, 1.0f);
    paintView();
    EXPECT_LT (view.getPeaks().front(), 0.01f);
    EXPECT_GT (view.getPeaks().back(), 0.99f);
    EXPECT_EQ (view.getInformationLine(), "1.00 S  REV");

    // One frame: no sample, no handles. 63 frames: no spectrum, but the curve's handles.
    load (0, makeSample (1, 48000.0, [] (int) { return 0.5f; }));
    EXPECT_EQ (view.getInformationLine(), "NO SAMPLE");
    EXPECT_FALSE (view.sampleGeometry().valid);
    EXPECT_EQ (view.handleAt (view.handlePosition (0)), -1);
    load (0, makeSample (63, 48000.0, [] (int i) { return (float) (i % 2); }));
    showPage (1);
    paintView();
    EXPECT_TRUE (view.getSpectrum().empty());
    EXPECT_FALSE (view.handlePosition (4).isOrigin());
    EXPECT_EQ (view.handleAt (view.handlePosition (6)), 6);
}

TEST_F (SoundViewTest, ASineOf1kHzPeaksInItsColumn)
{
    const double rate = 48000.0;
    const auto sine = makeSample (20000, rate, [rate] (int i) {
        return (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate);
    });
    const auto spectrum = SoundView::buildSpectrum (sine->audio, rate, 400);
    ASSERT_EQ (spectrum.size(), 400u);
    const auto peak = std::max_element (spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ (spectrum[(size_t) peak], 0.0f);
    EXPECT_NEAR ((float) peak, view.frequencyToX (1000.0f), 2.0f);
    EXPECT_LT (spectrum[50], -40.0f); // about 100 Hz
}

// Both would once read outside the buffer or write past the cache; a rate of 0 has no time
// axis, so a press there moves nothing.
TEST_F (SoundViewTest, HugeSamplesOddWidthsAndRateZeroPaintCleanly)
{
    const int frames = 20 * 384000;
    load (0, makeSample (frames, 384000.0, [frames] (int i) { return i == frames - 1 ? 1.0f : 0.25f; }));
    view.setSize (401, 53);
    for (int page : { 0, 1 })
    {
        showPage (page);
        paintView();
    }
    EXPECT_EQ (view.getSpectrum().size(), 401u);
    ASSERT_EQ (view.getPeaks().size(), 401u);
    EXPECT_EQ (view.getPeaks().back(), 1.0f); // the last frame is in the last column
    EXPECT_EQ (view.getPeaks().front(), 0.25f);

    load (0, makeSample (4800, 0.0, [] (int i) { return (float) (i % 7) / 7.0f; }));
    EXPECT_FALSE (view.sampleGeometry().valid);
    showPage (1);
    paintView();
    EXPECT_TRUE (view.getSpectrum().empty());
    showPage (0);
    paintView();
    const float start = get (RowParam::start);
    gestures.clear();
    press ({ 0.0f, 94.0f }); // where the start handle would be
    drag ({ 0.0f, 94.0f }, { 100.0f, 94.0f });
    release ({ 0.0f, 94.0f }, { 100.0f, 94.0f });
    EXPECT_EQ (get (RowParam::start), start);
    EXPECT_TRUE (gestures.begins.empty());
}

// The caches are built once per key: a row, a sample, the reverse switch (peaks only), a width.
TEST_F (SoundViewTest, CachesRebuildOnlyWhenTheirKeyChanges)
{
    load (0);
    load (1);
    auto paintBoth = [this] {
        showPage (0);
        paintView();
        showPage (1);
        paintView();
    };
    paintBoth();
    struct Change
    {
        const char* change;
        std::function<void()> apply;
        int peaks, spectrum; // builds it costs
    };
    const Change changes[] = {
        { "nothing", [] {}, 0, 0 },
        { "a knob", [this] { set (RowParam::decay, 900.0f); }, 0, 0 },
        { "reverse", [this] { set (RowParam::reverse, 1.0f); }, 1, 0 },
        { "width", [this] { view.setSize (300, 100); }, 1, 1 },
        { "a loaded sample", [this] { load (0); }, 1, 1 },
        { "another row", [this] { editor.selectRow (1); }, 1, 1 },
        { "the same row again", [this] { editor.selectRow (1); }, 1, 1 },
    };
    for (const auto& s : changes)
    {
        const int peaks = view.getPeakBuilds(), spectrum = view.getSpectrumBuilds();
        s.apply();
        paintBoth();
        EXPECT_EQ (view.getPeakBuilds() - peaks, s.peaks) << s.change;
        EXPECT_EQ (view.getSpectrumBuilds() - spectrum, s.spectrum) << s.change;
    }
}
