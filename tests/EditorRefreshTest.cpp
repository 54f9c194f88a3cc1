/*
 * Drives the editor through a rig and checks what its controls show. A test puts state into the
 * processor (model fields, atomics or parameters) or calls a control's callback, then reads child
 * components looked up by name. Two paths lead from state to screen: a model notice or callback
 * updates the controls at once, so those checks read without a tick, while plainly stored values
 * are seen only when the tick polls them. Timed behaviour depends on a clock that moves only by
 * the rig's advance, so the order is change, advance, tick, read. Rigs are built per test or per
 * case, so nothing carries over between them.
 */
#include "tests/EditorHarness.h"
#include "tests/EditorRig.h"
#include "tests/LookTestHelpers.h"
#include "tests/X11Display.h"

#include "ui/editor/Deadlines.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/AlignedImageCache.h"
#include "ui/widgets/BusPanel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace editor_harness;

namespace
{
// The separator between the parts of the LCD line, spelled once so that the expected texts below
// cannot differ in their spacing.
const juce::String dot = " " + middleDot + " ";

juce::String infoLine (EditorRig& rig)
{
    return rig.get<PatternDisplay> ("patternDisplay").getInfoLine();
}

juce::String statusLine (EditorRig& rig)
{
    return rig.get<juce::Label> ("statusLabel").getText();
}

// The LED's brightness is not a member but a component property. A property that was never set
// converts to 0.0, which matches none of the levels expected below, so a missing one fails the
// test.
double ledLevel (EditorRig& rig)
{
    return (double) rig.get<juce::TextButton> ("playButton").getProperties()["ledLevel"];
}
} // namespace

//==============================================================================
TEST (EditorRefresh, DeadlinesHoldAcrossTheCounterWrap)
{
    // The counter is 32 bits wide, so order has to come from the wrapped distance, not from a
    // plain comparison. From 0xffffff00 to 0x100 that distance is 0x200, or 512 ms ahead, hence
    // pending. Equal values count as passed, and a distance of exactly half the range, 0x80000000,
    // counts as passed too.
    const struct
    {
        juce::uint32 now, deadline;
        bool before;
    } cases[] = {
        { 1000, 1001, true },           { 1000, 1000, false },
        { 1000, 999, false },           { 0xffffff00u, 0x100u, true }, // the deadline is past the wrap
        { 0x100u, 0xffffff00u, false },                                // long passed, before the wrap
        { 0x80000000u, 0u, false },                                    // half the range on: a deadline of 0 is not pending
    };
    for (const auto& c : cases)
        EXPECT_EQ (pn::isBefore (c.now, c.deadline), c.before) << c.now << " " << c.deadline;

    // A passed deadline moves to the present, so polled now and then it stays passed however far
    // the counter runs; a deadline left alone would read as pending after half the range.
    juce::uint32 deadline = 1000;
    // The deadline goes in by reference: the call answers false and also writes the present time
    // into it, which the next line checks.
    EXPECT_FALSE (pn::stillBefore (2000, deadline));
    EXPECT_EQ (deadline, 2000u);
    // Runs through the whole counter twice, in 32 steps of 0x10000000. The loop variable has 64
    // bits so that the loop can end; the cast makes the value wrap as the real counter does. Each
    // step is well under half the range, so the deadline is moved on before it could seem to lie
    // ahead.
    for (juce::uint64 t = 2000; t < 2000 + 0x200000000ull; t += 0x10000000u)
        EXPECT_FALSE (pn::stillBefore ((juce::uint32) t, deadline)) << t;
    // The contrast: with the deadline left at 2000 and the clock 0x90000000 further on, the
    // wrapped distance is 0x70000000, under half the range, so a long passed deadline reads as
    // pending again.
    EXPECT_TRUE (pn::isBefore (2000u + 0x90000000u, 2000u));
}

// What waits or expires reads the instance's clock, which the test moves: the status line, the
// FILL light and a replaced sample each last their time to the millisecond, however slow the run.
TEST (EditorRefresh, ExpiriesFollowTheInstanceClock)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;

    rig.get<PerfBar> ("perfBar").onStatus ("Hello");
    // The message lasts 6000 ms: still there at 5999, gone at exactly 6000. The tick after each
    // advance is needed, as moving the clock alone refreshes nothing.
    rig.advance (5999);
    rig.tick();
    EXPECT_EQ (statusLine (rig), "Hello");
    rig.advance (1);
    rig.tick();
    EXPECT_NE (statusLine (rig), "Hello");

    auto& fill = rig.get<juce::TextButton> ("fillButton");
    fill.onClick(); // a simulated click would hold the button down for the framework's own 100 ms
    rig.tick();
    EXPECT_TRUE (fill.getToggleState());
    // The light lasts 180 ms from the click: on at 179, off at 180.
    rig.advance (179);
    rig.tick();
    EXPECT_TRUE (fill.getToggleState());
    rig.advance (1);
    rig.tick();
    EXPECT_FALSE (fill.getToggleState());

    // A sample replaced while the audio thread may hold it is released 2000 ms later, not before.
    p.setBuiltInKit (1);
    // An assertion that stops the test, since without a retired sample the checks on its release
    // would prove nothing.
    ASSERT_FALSE (p.sampler.retired.empty());
    // Unlike the two expiries above, this limit is exclusive: at exactly 2000 ms the sample is
    // still kept, and it goes at 2001. The processor's own timer callback does the release, so it
    // is called by hand here in place of the editor's tick.
    rig.advance (2000);
    p.timerCallback();
    EXPECT_FALSE (p.sampler.retired.empty());
    rig.advance (1);
    p.timerCallback();
    EXPECT_TRUE (p.sampler.retired.empty());
}

TEST (EditorRefresh, LcdInformationLine)
{
    const auto tempDir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pindrel-lcd-test");
    // Clears what an interrupted earlier run may have left, so that the folder holds just the file
    // made below.
    tempDir.deleteRecursively();
    tempDir.createDirectory();
    const auto presetFile = tempDir.getChildFile ("2-Step - Sunday Skip.pindrel");
    // The preset is never loaded here. The cases turn on whether a file exists at the stored path,
    // so any content will do.
    presetFile.replaceWithText ("<x/>");

    struct Case
    {
        const char* what;
        int bars;
        bool song;
        const char* presetName;
        bool presetFileExists;
        double bpm;
        juce::String expected;
    };
    // A feel is shown as the part of the preset name after " - ", in capitals, and it pushes out
    // one other part: the bar count in pattern mode, the EDIT part in song mode. It appears only
    // when the preset has no existing file and the name is a known feel, so "My Groove" changes
    // nothing. The tempo keeps one decimal.
    const Case cases[] = {
        { "one bar, slot A", 1, false, "", false, 130.0, "SLOT A" + dot + "1 BAR" + dot + "130.0 BPM" },
        { "two bars", 2, false, "", false, 132.0, "SLOT A" + dot + "2 BARS" + dot + "132.0 BPM" },
        { "a feel without a preset file", 1, false, "2-Step - Sunday Skip", false, 130.0,
          "SUNDAY SKIP" + dot + "SLOT A" + dot + "130.0 BPM" },
        { "a preset that has its file shows no feel", 1, false, "2-Step - Sunday Skip", true, 130.0,
          "SLOT A" + dot + "1 BAR" + dot + "130.0 BPM" },
        { "a name that is no feel", 1, false, "My Groove", false, 130.0, "SLOT A" + dot + "1 BAR" + dot + "130.0 BPM" },
        { "song of 6 bars editing B", 2, true, "", false, 128.0, "SONG 6 BARS" + dot + "EDIT B" + dot + "128.0 BPM" },
        { "song with a feel", 2, true, "2-Step - Sunday Skip", false, 128.0,
          "SUNDAY SKIP" + dot + "SONG 6 BARS" + dot + "128.0 BPM" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new rig for each case, so that the slots, chain and song mode set by one song case
        // cannot leak into the next.
        EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
        auto& p = *rig.processor;
        p.pattern.bars = c.bars;
        p.currentBpm.store (c.bpm);
        p.presetName = c.presetName;
        p.presetFile = c.presetFileExists ? presetFile.getFullPathName() : juce::String();
        if (c.song)
        {
            // Slot A holds 4 bars, slot B (being edited) the live 2 bars: A B is 6 bars.
            p.slots[0].used = true;
            p.slots[0].pattern.bars = 4;
            // Makes the live pattern the content of slot B. Its length then comes from the bars
            // set above, 2 in both song cases, which with the 4 of slot A gives the 6 in the
            // expected text.
            p.modelSlot = 1;
            p.songChain = { { 0, false }, { 1, false } };
            p.songMode.store (true);
        }
        // The fields above were written directly, which tells nobody. This notice makes the editor
        // rebuild the line, and it must do so at once, as no tick runs before the text is read.
        p.notifyModelChanged (pn::allChanged);
        EXPECT_EQ (infoLine (rig), c.expected);
    }
    tempDir.deleteRecursively();
}

TEST (EditorRefresh, LcdStyleNameAndLengthButtons)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& style = *rig.processor->parameters.getParameter ("style");
    // The host-facing setter takes a value from 0 to 1, so the plain style index 4 has to be
    // converted first. The display's style name is read without a tick.
    style.setValueNotifyingHost (style.convertTo0to1 (4.0f));
    EXPECT_EQ (rig.get<PatternDisplay> ("patternDisplay").getStyleName(), "BROKEN / BREAKBEAT");

    auto& bars = *rig.processor->parameters.getParameter ("bars");
    bars.setValueNotifyingHost (bars.convertTo0to1 (2.0f));
    rig.tick();
    // Checks all three buttons, not just the lit one: plain value 2 must light index 2 and leave 0
    // and 1 dark.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.get<juce::TextButton> ("lengthButtons[" + juce::String (i) + "]").getToggleState(), i == 2) << i;
}

//==============================================================================
TEST (EditorRefresh, StatusLineAndTempoSliderFollowTheForm)
{
    // The host tempo decides, not the form: a plug-in whose host gives no tempo shows the same
    // text and slider as the standalone form.
    const struct
    {
        Wrapper form;
        bool hostTempo;
        const char* text;
        bool slider;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, false, "Standalone preview", true },
        { juce::AudioProcessor::wrapperType_VST3, false, "Standalone preview", true },
        { juce::AudioProcessor::wrapperType_VST3, true, "Following your DAW", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.form) + " " + juce::String ((int) c.hostTempo));
        EditorRig rig (c.form);
        rig.processor->hostTempoKnown.store (c.hostTempo);
        rig.tick();
        EXPECT_EQ (statusLine (rig), c.text);
        EXPECT_EQ (rig.get<juce::Label> ("statusLabel").findColour (juce::Label::textColourId), Palette::textDim);
        // The slider is shown only while the tempo is the editor's to set. With a known host tempo
        // it is hidden and the status line grows from a right edge of 800 to 922.
        auto& slider = rig.get<juce::Slider> ("tempoSlider");
        EXPECT_EQ (slider.isVisible(), c.slider);
        // The layout makes room for the slider, or gives it to the status line.
        EXPECT_EQ (rig.get<juce::Label> ("statusLabel").getRight(), c.slider ? 800 : 922);

        // A message shows in lime at once and takes the place of the mode text.
        rig.get<PerfBar> ("perfBar").onStatus ("Hello");
        EXPECT_EQ (statusLine (rig), "Hello");
        EXPECT_EQ (rig.get<juce::Label> ("statusLabel").findColour (juce::Label::textColourId), Palette::lime);
    }
}

TEST (EditorRefresh, PlayLedAndHeaderFollowThePlayhead)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_Standalone);
    auto& p = *rig.processor;
    // A negative beat means stopped and gives 0.4. Otherwise the fraction of the beat decides:
    // under 0.2 the LED is at full level, from 0.2 on it drops to 0.3. So 5.05, with a fraction of
    // 0.05, is bright, while 0.2 itself is already dim.
    const struct
    {
        double beats;
        double led;
    } cases[] = {
        { -1.0, 0.4 }, { 0.0, 1.0 }, { 0.19, 1.0 }, { 0.2, 0.3 }, { 3.5, 0.3 }, { 5.05, 1.0 }, { 7.99, 0.3 },
    };
    for (const auto& c : cases)
    {
        p.playheadBeats.store (c.beats);
        rig.tick();
        EXPECT_DOUBLE_EQ (ledLevel (rig), c.led) << c.beats;
        EXPECT_DOUBLE_EQ (rig.get<StepGrid> ("stepGrid").getPlayheadBeat(), c.beats);
    }

    // A song entry of another slot playing: the grid shows no playhead and the LED the stopped level.
    p.playheadBeats.store (2.0);
    // Beat 2.0 falls exactly on a beat and would light the LED fully if the pattern on screen were
    // the one playing. The 0.4 below therefore shows that the slot of the current song entry is
    // taken into account.
    p.songChain = { { 3, false } };
    p.songPosition.store (0);
    rig.tick();
    EXPECT_DOUBLE_EQ (ledLevel (rig), 0.4);
    EXPECT_LT (rig.get<StepGrid> ("stepGrid").getPlayheadBeat(), 0.0);
}

TEST (EditorRefresh, TheTickFollowsTheAudioThreadWithPlayOn)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_Standalone);
    auto& p = *rig.processor;
    // The processor has to be prepared before blocks are rendered; the rate and block size given
    // here are those behind the 0.64 s below.
    p.prepareToPlay (48000.0, 512);
    rig.tick();
    auto& play = rig.get<juce::TextButton> ("playButton");
    EXPECT_FALSE (play.getToggleState());
    EXPECT_DOUBLE_EQ (ledLevel (rig), 0.4);

    // PLAY from the processor's side (a key or the host) shows on the button at the next tick.
    p.previewPlaying.store (true);
    renderBlocks (p, 60); // about 0.64 s: past the first beat at the default tempo
    rig.tick();
    EXPECT_TRUE (play.getToggleState());
    // The position after the rendering depends on the tempo, so it is read back and the expected
    // grid beat and LED level are worked out from it. In 0.64 s any tempo above 93.75 BPM gets
    // past the first beat, which the next line makes sure of.
    const double beat = p.getGridPlayhead();
    ASSERT_GT (beat, 1.0);
    EXPECT_DOUBLE_EQ (rig.get<StepGrid> ("stepGrid").getPlayheadBeat(), beat);
    EXPECT_DOUBLE_EQ (ledLevel (rig), beat - std::floor (beat) < 0.2 ? 1.0 : 0.3);

    p.previewPlaying.store (false);
    // Clearing the flag is only a request; rendering a little more lets the audio side act on it
    // before the tick reads the playhead.
    renderBlocks (p, 2);
    rig.tick();
    EXPECT_FALSE (play.getToggleState());
    EXPECT_DOUBLE_EQ (ledLevel (rig), 0.4);
}

TEST (EditorRefresh, BusLightDimAndTooltip)
{
    // The button lights when a bus setting is in effect. In the plug-in, split outputs turn the
    // same glue of 30 from lit to dim; the standalone form ignores the split and stays lit. Lit
    // and dim never occur together.
    const struct
    {
        Wrapper form;
        bool split;
        float glue;
        bool lit, dim;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, false, 0.0f, false, false },
        { juce::AudioProcessor::wrapperType_VST3, false, 30.0f, true, false },
        { juce::AudioProcessor::wrapperType_VST3, true, 30.0f, false, true },
        { juce::AudioProcessor::wrapperType_Standalone, true, 30.0f, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.form) + " split " + juce::String ((int) c.split) + " glue " + juce::String (c.glue));
        EditorRig rig (c.form);
        rig.processor->splitOutputs.store (c.split);
        // Low cut and drive are set to zero so that glue alone decides whether the light is on,
        // whatever their defaults are.
        rig.processor->setParameterPlain ("bus_lowcut", 0.0f);
        rig.processor->setParameterPlain ("bus_drive", 0.0f);
        rig.processor->setParameterPlain ("bus_glue", c.glue);
        rig.tick();
        auto& bus = rig.get<juce::ToggleButton> ("busButton");
        EXPECT_EQ (bus.getToggleState(), c.lit);
        EXPECT_EQ ((bool) bus.getProperties()["dim"], c.dim);
        EXPECT_EQ (bus.getTooltip(), busTooltipText (c.dim));
    }
}

TEST (EditorRefresh, PolledModelStateReachesTheControls)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& p = *rig.processor;

    // Locks and focus written straight into the model show on the lane rows and the lock button.
    p.rowLocked[0] = true;
    p.rowFocused[3] = true;
    // No notice was sent for the two writes above, so this tick is the only thing that can carry
    // them to the controls.
    rig.tick();
    EXPECT_TRUE (rig.get<LaneRow> ("laneRows[0]").getView().locked);
    EXPECT_TRUE (rig.get<LaneRow> ("laneRows[3]").getView().focused);
    EXPECT_TRUE (rig.get<juce::TextButton> ("lockButton").getToggleState()); // row 0 is selected

    // GHOSTS follows the selected row's amount while nobody holds it.
    rig.editor->selectRow (1);
    // Row 1 was selected just before, so the knob must read that row's amount and not the one of
    // row 0.
    p.rowGhostAmounts[1].store (77.0f);
    rig.tick();
    EXPECT_DOUBLE_EQ (rig.get<juce::Slider> ("ghostsKnob").getValue(), 77.0);

    // The heart follows the name of the groove at the history index.
    ASSERT_GE (p.historyIndex, 0);
    // The index was checked first because a negative one, cast to an unsigned size, would point
    // far outside the history. A name that isn't empty fills the heart; an empty one clears it.
    p.history[(size_t) p.historyIndex].name = "Kept";
    rig.tick();
    EXPECT_EQ (rig.get<juce::TextButton> ("heartButton").getProperties()["icon"].toString(), "heartOn");
    p.history[(size_t) p.historyIndex].name.clear();
    rig.tick();
    EXPECT_EQ (rig.get<juce::TextButton> ("heartButton").getProperties()["icon"].toString(), "heart");

    // Groove history arrows, UNDO from a pending snapshot, DOUBLE up to two bars.
    EXPECT_FALSE (rig.get<juce::TextButton> ("grooveForwardButton").isEnabled());
    // Emptying the stack leaves the pending snapshot as the only reason for UNDO to be enabled.
    // Clearing that snapshot too, further down, must then disable the button.
    p.undoStack.clear();
    p.undoPending = "<pending/>";
    // Four bars is too long to double, so DOUBLE goes off here and comes back at 2.
    p.pattern.bars = 4;
    rig.tick();
    EXPECT_TRUE (rig.get<juce::TextButton> ("undoButton").isEnabled());
    EXPECT_FALSE (rig.get<juce::TextButton> ("doubleButton").isEnabled());
    p.undoPending.clear();
    p.pattern.bars = 2;
    rig.tick();
    EXPECT_FALSE (rig.get<juce::TextButton> ("undoButton").isEnabled());
    EXPECT_TRUE (rig.get<juce::TextButton> ("doubleButton").isEnabled());

    // A slot queued by the audio thread reaches the pattern bar.
    p.pendingSlot.store (4);
    rig.tick();
    EXPECT_EQ (rig.get<PerfBar> ("perfBar").getView().pendingSlot, 4);
    EXPECT_TRUE (rig.get<PerfBar> ("perfBar").getView().used[0]); // the model slot counts as used
}

TEST (EditorRefresh, PresetsCaptionNeedsAnExistingFile)
{
    // A real file is used because the caption depends on whether the preset's file is there on the
    // disk.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pindrel-caption-test");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Late Night.pindrel");
    file.replaceWithText ("<x/>");

    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& presets = rig.get<juce::TextButton> ("presetsButton");
    rig.tick();
    EXPECT_EQ (presets.getButtonText(), "MY PRESETS");

    p.presetName = "Late Night";
    p.presetFile = file.getFullPathName();
    p.notifyModelChanged (pn::presetChanged); // a preset notice asks for the file again at once
    rig.tick();
    EXPECT_EQ (presets.getButtonText(), "Late Night");

    // The file goes: the caption follows at the next look, a second of the clock later.
    file.moveFileTo (folder.getChildFile ("Moved.pindrel"));
    // Nothing tells the editor that the file has moved, and it looks again only once per second of
    // the clock. At 999 ms the old caption therefore still stands, and one more millisecond brings
    // the new look.
    rig.advance (999);
    rig.tick();
    EXPECT_EQ (presets.getButtonText(), "Late Night");
    rig.advance (1);
    rig.tick();
    EXPECT_EQ (presets.getButtonText(), "MY PRESETS");
    // Puts the file back, so that the default caption expected next comes from the cleared path
    // and not from a missing file.
    file.replaceWithText ("<x/>");

    // A feel's name has no file.
    p.presetName = "2-Step - Sunday Skip";
    p.presetFile.clear();
    p.notifyModelChanged (pn::presetChanged);
    rig.tick();
    EXPECT_EQ (presets.getButtonText(), "MY PRESETS");
    folder.deleteRecursively();
}

//==============================================================================
TEST (EditorRefresh, FourBarsShowTheBarPagesAndMakeRoom)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& grid = rig.get<StepGrid> ("stepGrid");
    auto& pages = rig.get<juce::TextButton> ("barsPageButtons[0]");
    auto& presets = rig.get<juce::TextButton> ("presetsButton");
    // The position without page buttons, kept so that the test can show the layout giving the room
    // back later.
    const int presetsX = presets.getX();
    EXPECT_FALSE (pages.isVisible());

    p.pattern.bars = 4;
    p.notifyModelChanged (pn::patternChanged);
    EXPECT_TRUE (pages.isVisible());
    EXPECT_TRUE (rig.get<juce::TextButton> ("barsPageButtons[1]").isVisible());
    EXPECT_GT (presets.getX(), presetsX);
    // The grid shows at most two bars at a time here, so a pattern of 4 needs two pages: bars 1-2
    // and bars 3-4.
    EXPECT_EQ (grid.visibleBars, 2);

    // A triggered click is delivered through the message queue, so the queue has to be drained
    // before its effect can be read. Bars count from 0, hence 2 for the first bar of the second
    // page.
    rig.get<juce::TextButton> ("barsPageButtons[1]").triggerClick();
    testing_helpers::drainMessages();
    EXPECT_EQ (grid.firstVisibleBar, 2);

    p.pattern.bars = 2;
    p.notifyModelChanged (pn::patternChanged);
    EXPECT_FALSE (pages.isVisible());
    EXPECT_EQ (presets.getX(), presetsX);
    // The second page no longer exists in a pattern of 2 bars, so the view must return to the
    // start or it would lie past the end.
    EXPECT_EQ (grid.firstVisibleBar, 0);
    EXPECT_TRUE (pages.getToggleState()); // back on bars 1-2 for the next time

    p.pattern.bars = 1;
    p.notifyModelChanged (pn::patternChanged);
    EXPECT_EQ (grid.visibleBars, 1);
}

TEST (EditorRefresh, AddingTracksUntilAllTwelveAreInUse)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& add = rig.get<juce::TextButton> ("addDrumTrackButton");
    const char* names[] = { "Drum", "Drum 2", "Drum 3", "Drum 4" };
    // Rows 0 to 7 are in use at the start, so the added tracks fill rows 8 to 11 in order. After
    // the first one the grid lists 9 rows, after the fourth all 12, and the button goes off.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (add.isEnabled()) << i;
        add.onClick();
        const int row = 8 + i;
        EXPECT_EQ (statusLine (rig), juce::String (names[i]) + " added. Click its steps to add hits, and drop a sample on it.");
        EXPECT_TRUE (rig.get<LaneRow> ("laneRows[" + juce::String (row) + "]").isVisible()) << row;
        EXPECT_EQ (rig.editor->getSelectedRow(), row);
        EXPECT_EQ (rig.get<StepGrid> ("stepGrid").displayRows.size(), (size_t) (9 + i));
    }
    EXPECT_FALSE (add.isEnabled());

    const juce::String full = "All 12 tracks are in use. Right-click a track's name to remove one.";
    // A copy, not a reference, so that the comparison at the end can show that both refused
    // requests left the pattern untouched.
    const auto before = rig.processor->pattern;
    rig.editor->addTrack();
    EXPECT_EQ (statusLine (rig), full);
    EXPECT_EQ (rig.get<juce::Label> ("statusLabel").findColour (juce::Label::textColourId), Palette::lime);
    // Duplicating needs a free row just as adding does, so it meets the same limit and gives the
    // same message.
    rig.get<LaneRow> ("laneRows[2]").onDuplicate (2);
    EXPECT_EQ (statusLine (rig), full);
    EXPECT_TRUE (rig.processor->pattern == before);
}

TEST (EditorRefresh, DuplicatingATrack)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& p = *rig.processor;
    // The copy goes to the first free row, 8, becomes the selected row and takes its number from
    // the name already present: Kick gives "Kick 2".
    rig.get<LaneRow> ("laneRows[0]").onDuplicate (0);
    EXPECT_EQ (statusLine (rig), "Kick 2 added: a copy of Kick with the same hits and sound. Change either one on its own.");
    EXPECT_EQ (rig.editor->getSelectedRow(), 8);
    EXPECT_TRUE (rig.get<LaneRow> ("laneRows[8]").isVisible());
    EXPECT_TRUE (p.pattern.steps[8] == p.pattern.steps[0]);

    // A named track is copied under its own name; a row out of use or out of range adds nothing.
    rig.editor->duplicateTrack (8);
    EXPECT_TRUE (statusLine (rig).startsWith ("Kick 2 2 added: a copy of Kick 2 "));
    rig.editor->duplicateTrack (11);
    EXPECT_EQ (statusLine (rig), "All 12 tracks are in use. Right-click a track's name to remove one.");
    rig.editor->duplicateTrack (-3);
    // The two copies took rows 8 and 9, so row 10 is the next one a further copy would fill. It
    // being unused shows that neither of the last two calls added a track.
    EXPECT_FALSE (p.pattern.inUse[10]);
}

TEST (EditorRefresh, NothingChangedMessage)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& p = *rig.processor;
    // The argument is the name of the action and is put into the text. In a new rig there is no
    // groove yet, so the advice is to make one.
    EXPECT_EQ (rig.editor->nothingChangedMessage ("Fill"),
               "Press GENERATE first to make a groove, or click steps to draw your own. Then Fill can change it.");
    // Locks only the eight rows in use; the four spare ones stay unlocked and must not count. Only
    // the locks have changed since the first message, so the locked rows are reported ahead of the
    // missing groove.
    for (int r = 0; r < 8; ++r)
        p.rowLocked[(size_t) r] = true;
    EXPECT_EQ (rig.editor->nothingChangedMessage ("Generate"),
               "Every row is locked, so Generate can't change them. Click the lock at the left of a row, or right-click "
               "GENERATE to unlock all.");
    // An unlocked row out of use does not count.
    p.rowLocked[5] = false;
    p.pattern.inUse[5] = false;
    EXPECT_TRUE (rig.editor->nothingChangedMessage ("Vary").startsWith ("Every row is locked, so Vary can't"));
}

TEST (EditorRefresh, SelectedRowOutOfUseFallsBackToKick)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    rig.editor->addTrack();
    ASSERT_EQ (rig.editor->getSelectedRow(), 8);
    // Takes the selected row away directly in the model, as a loaded or undone state might. The
    // notice that follows must move the selection to row 0 without a tick, or the editor would
    // keep pointing at a hidden row.
    rig.processor->pattern.inUse[8] = false;
    rig.processor->notifyModelChanged (pn::rowsChanged);
    EXPECT_EQ (rig.editor->getSelectedRow(), 0);
    EXPECT_FALSE (rig.get<LaneRow> ("laneRows[8]").isVisible());
}

//==============================================================================
TEST (EditorRefresh, BackgroundRebuildsOnARowChangeButNotOnAPlayheadMove)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_Standalone);
    auto& editor = *rig.editor;
    // Takes a snapshot of the whole editor, which makes it paint at once without waiting for the
    // system to ask.
    auto paint = [&] { (void) editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); };

    paint();
    // Compared as a difference from here on, because the first paint may build the background more
    // than once.
    const int built = editor.getBackgroundBuildCount();
    EXPECT_GE (built, 1);

    // Positions in different beats, so that the playhead and the LED really change while the
    // background must be reused.
    for (double beat : { 0.0, 1.3, 2.6, 5.0 })
    {
        rig.processor->playheadBeats.store (beat);
        rig.tick();
        paint();
    }
    EXPECT_EQ (editor.getBackgroundBuildCount(), built);

    // The selected row is part of the background, so this must cost exactly one rebuild, made at
    // the next paint.
    editor.selectRow (3);
    paint();
    EXPECT_EQ (editor.getBackgroundBuildCount(), built + 1);
}

TEST (EditorRefresh, ATickWithNothingChangedRepaintsNothing)
{
    for (auto form : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE ((int) form);
        EditorRig rig (form);
        auto& p = *rig.processor;
        // The spy counts the repaints asked for and gathers their areas. The first tick below may
        // still have things to bring up to date, so the count is reset after it.
        auto& spy = rig.spyOnRepaints();

        // Stopped.
        rig.tick();
        spy.reset();
        rig.tick();
        rig.tick();
        EXPECT_EQ (spy.count, 0);

        // Playing, within one 1/32 step and the first fifth of the beat.
        p.previewPlaying.store (true);
        p.playheadBeats.store (1.01);
        rig.tick();
        EXPECT_GT (spy.count, 0); // the beat, the LED, the grid and PLAY changed
        spy.reset();
        // A 1/32 step is 0.125 of a beat, so 1.01 and 1.06 lie in the same step, from 1.0 to
        // 1.125, and both fractions are under 0.2. Neither the grid's playhead nor the LED has
        // anything new to draw.
        p.playheadBeats.store (1.06);
        rig.tick();
        EXPECT_EQ (spy.count, 0);

        // The next beat repaints the header strip and the grid again.
        p.playheadBeats.store (2.0);
        rig.tick();
        EXPECT_GT (spy.count, 0);
        // The strip of the header that shows the beat: 12 pixels high, starting 52 below the top
        // of the editor.
        EXPECT_TRUE (spy.areas.intersects (rig.editor->getLocalBounds().withTrimmedTop (52).withHeight (12)));
    }
}

TEST (EditorRefresh, DialogsOfTheStandaloneFormGetABackdrop)
{
    if (! testing_helpers::windowManagerRunning())
        GTEST_SKIP() << "needs a window manager on the display";
    for (auto form : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE ((int) form);
        EditorRig rig (form);
        auto content = std::make_unique<juce::Component>();
        content->setSize (300, 200);
        juce::Component::SafePointer<juce::Component> contentPointer (content.get());
        auto dialog = std::make_unique<juce::DialogWindow> ("Name", juce::Colours::black, true, false);
        // The dialog does not own its content, so the test can keep looking at the content and
        // must destroy it itself. The second argument sizes the window to fit it.
        dialog->setContentNonOwned (content.get(), true);
        dialog->addToDesktop();
        dialog->setVisible (true);

        rig.tick();
        rig.tick(); // a second tick adds no second backdrop
        int backdrops = 0;
        for (auto* c : content->getChildren())
            if (auto* b = dynamic_cast<RackBackdrop*> (c))
            {
                ++backdrops;
                // Index 0 is the bottom of the stacking order, so the backdrop lies behind
                // whatever the dialog shows.
                EXPECT_EQ (content->getIndexOfChildComponent (b), 0);
                EXPECT_EQ (b->getBounds(), content->getLocalBounds());
                // Both start as true, the opposite of what is expected, so the checks pass only if
                // the call really writes them. With both false, clicks go through the backdrop to
                // the content.
                bool self = true, children = true;
                b->getInterceptsMouseClicks (self, children);
                EXPECT_FALSE (self);
                EXPECT_FALSE (children);
            }
        EXPECT_EQ (backdrops, form == juce::AudioProcessor::wrapperType_Standalone ? 1 : 0);

        // The backdrop must follow a new size by itself: no tick runs between this and the check.
        content->setSize (320, 240);
        for (auto* c : content->getChildren())
        {
            if (dynamic_cast<RackBackdrop*> (c) != nullptr)
            {
                EXPECT_EQ (c->getBounds(), content->getLocalBounds());
            }
        }

        // The dialog closes: the next tick lets its backdrop go.
        dialog.reset();
        // The content goes after the dialog, which still refers to it while it closes. The tick
        // and the drained messages then run with both gone.
        content.reset();
        rig.tick();
        testing_helpers::drainMessages();
    }
}

// After a second of the instance clock with the transport stopped and nothing changed, the tick
// slows to 250 ms; a model notice, a parameter change, the mouse or playing brings it back.
TEST (EditorRefresh, TheTickQuietensWhenNothingHappens)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& editor = *rig.editor;
    // Brings the editor from active to quiet and checks the edge on the way. The first tick takes
    // in whatever changed last, so that the wait starts from there; one millisecond short of the
    // limit the rate is still the active one, and at the limit it drops.
    const auto quieten = [&rig, &editor] {
        rig.tick();
        rig.advance (PindrelEditor::quietAfterMs - 1);
        rig.tick();
        EXPECT_EQ (editor.getRefreshInterval(), PindrelEditor::activeRefreshMs);
        rig.advance (1);
        rig.tick();
        EXPECT_EQ (editor.getRefreshInterval(), PindrelEditor::quietRefreshMs);
    };

    // Each way of waking is tried from the quiet state. The interval has to be back before any
    // further tick, otherwise the editor would react up to 250 ms late.
    const struct
    {
        const char* what;
        std::function<void()> wake;
    } cases[] = {
        { "a model notice", [&p] { p.generate(); } },
        { "a parameter change", [&p] { p.parameters.getParameter ("swing")->setValueNotifyingHost (0.7f); } },
        { "the mouse", [&editor] {
             const juce::Point<float> at (200.0f, 200.0f);
             editor.mouseMove (testing_helpers::mouseEvent (editor, at, at, 0, {}));
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        quieten();
        c.wake();
        // Some of these changes may reach the editor through the message queue, so it is emptied
        // before the interval is read.
        testing_helpers::drainMessages();
        EXPECT_EQ (editor.getRefreshInterval(), PindrelEditor::activeRefreshMs);
    }

    // Playing keeps it quick however long nothing else happens.
    quieten();
    p.previewPlaying.store (true);
    p.playheadBeats.store (0.5);
    rig.tick();
    // Five times the quiet period passes with the playhead standing still, so it is the playing
    // state itself that holds the rate, not the movement.
    rig.advance (5000);
    rig.tick();
    EXPECT_EQ (editor.getRefreshInterval(), PindrelEditor::activeRefreshMs);
}

// The controls keep their last paint as images: after changes from the model, a parameter, a
// click and the playhead, the window paints what it paints with every control's cache new, at
// pixel scales 1 and 2.
TEST (EditorRefresh, CachedControlsShowTheirPresentState)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& p = *rig.processor;
        auto& editor = *rig.editor;
        // Paints the editor with all its children into a new image. The scale is a transform on
        // the graphics context, so cached controls are asked for their images at that pixel scale
        // and not just enlarged afterwards.
        const auto render = [&] {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                               juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor.paintEntireComponent (g, true);
            return image;
        };
        // Every cached control with a new, empty cache.
        const auto afresh = [&] {
            // Only children that already have such a cache get a new one; the others paint
            // directly and are left alone.
            for (auto* child : editor.getChildren())
                if (dynamic_cast<AlignedImageCache*> (child->getCachedComponentImage()) != nullptr)
                    AlignedImageCache::attachTo (*child);
            return render();
        };

        // The changes build on one another in a single rig. For instance, row 3 is selected before
        // its lock is written, and playing comes last so that the earlier cases are compared with
        // the transport stopped.
        const struct
        {
            const char* what;
            std::function<void()> change;
        } cases[] = {
            { "a generated groove", [&p] { p.generate(); } },
            { "a macro parameter", [&p] { p.parameters.getParameter ("density")->setValueNotifyingHost (0.9f); } },
            { "another row", [&editor] { editor.selectRow (3); } },
            { "a toggle clicked", [&rig] { testing_helpers::click (rig.get<juce::ToggleButton> ("bakeSwingToggle")); } },
            { "a lock written into the model", [&p] { p.rowLocked[3] = true; } },
            { "the doubled groove", [&rig] { testing_helpers::click (rig.get<juce::TextButton> ("doubleButton")); } },
            { "playing", [&p] {
                 p.previewPlaying.store (true);
                 p.playheadBeats.store (2.3);
             } },
        };

        (void) afresh();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // This paint also fills the caches with the state before the change, which is what
            // makes a control that misses its update show up as stale.
            const auto before = render();
            c.change();
            testing_helpers::drainMessages();
            // Changes sent as notices or clicks arrive with the messages; the lock and the
            // playhead are only polled, so they need this tick.
            rig.tick();
            const auto after = render();
            // Guards the next check: a change that altered no pixel would let a stale cache pass
            // unnoticed.
            EXPECT_FALSE (looktest::identical (after, before));
            // The cached picture was taken before the caches are replaced here. The order matters,
            // since painting with new caches first would hide any control that had kept its old
            // image.
            EXPECT_TRUE (looktest::identical (after, afresh()));
        }
    }
}
