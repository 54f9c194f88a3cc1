// The row headers, the sound strip and the velocity lane on a real editor and
// processor, driven through the widgets' own handlers and menu items.

#include "sounds/BuiltInKits.h"
#include "tests/EditorRig.h"
#include "tests/TestHelpers.h"
#include "tests/WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// Each test changes the program through a widget's handler or a menu item's action, or writes
// processor state directly, then checks the processor and what the window shows of it. The fixture
// builds a fresh rig per test, so rows, locks and selection never carry over from one test to the
// next. After a direct write to the processor, a test calls editor.refresh() before it relies on
// the window, because the headers, grid and lane show copies of their own. Both timers are held,
// so timer work happens only where a test calls for it.
struct EditorRowsTest : ::testing::Test
{
    EditorRig rig { juce::AudioProcessor::wrapperType_VST3 };
    // Both references point into rig, so rig has to stay declared above them: members are
    // initialised in declaration order.
    PindrelProcessor& p = *rig.processor;
    PindrelEditor& editor = *rig.editor;

    // Rows and knobs are looked up by component ID, counted from 0. A missing ID or a wrong type
    // throws with the ID in the message, so a test never goes on with a null component.
    LaneRow& header (int row) { return rig.get<LaneRow> ("laneRows[" + juce::String (row) + "]"); }
    VelocityLane& lane() { return rig.get<VelocityLane> ("velocityLane"); }
    juce::Slider& knob (int i) { return rig.get<juce::Slider> ("soundKnobs[" + juce::String (i) + "]"); }

    // The search goes by the text the button shows at this moment, so a name button is found under
    // the row's current name and a renamed row needs the new one.
    juce::TextButton& headerButton (int row, const juce::String& text)
    {
        auto* b = widgettest::findChild<juce::TextButton> (header (row),
                                                           [text] (juce::TextButton& t) { return t.getButtonText() == text; });
        if (b == nullptr)
            throw std::runtime_error (("no header button " + text).toStdString());
        return *b;
    }

    // Runs the item's action without opening the menu, so a disabled item would run too if
    // isEnabled were not checked first. The menu is often a temporary made in the call; it lives
    // until the call returns, which keeps the item pointer valid while the action runs. A failed
    // ASSERT leaves only this function, and the test carries on.
    static void runItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        auto* item = widgettest::findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        ASSERT_TRUE (item->isEnabled) << text;
        item->action();
        testing_helpers::drainMessages();
    }

    // Track 9 as a bass track, tracks 10-12 as drum tracks.
    void useAllTracks()
    {
        // The argument is the track's kind, 1 for bass and 0 for drum, and the result is the row
        // it got. Rows 0 to 7 are taken already, so the four calls return 8 to 11.
        ASSERT_EQ (p.addTrack (1), 8);
        for (int r = 9; r < 12; ++r)
            ASSERT_EQ (p.addTrack (0), r);
        editor.refresh();
    }

    // Reads the pending audition velocity and clears it in one step. Called before an action it
    // throws away an older request; called after, it returns what the action asked for, with 0
    // meaning nothing was asked.
    float audition (int row) { return p.auditionVelocity[(size_t) row].exchange (0.0f); }
};

// Compares whole steps with a default one instead of looking at velocity alone, so a silent step
// with leftover data is not taken for an empty one.
bool rowEmpty (const RowSteps& steps)
{
    for (const auto& s : steps)
        if (! (s == Step {}))
            return false;
    return true;
}
} // namespace

//==============================================================================
TEST_F (EditorRowsTest, NameClickSelectsAndAuditionsOnlyWhileStopped)
{
    // A playhead of 0 or more stands for a playing transport and -1 for a stopped one; the second
    // half of the test sets -1.
    p.playheadBeats.store (2.5);
    audition (1);
    click (headerButton (1, "SNARE"));
    EXPECT_EQ (editor.getSelectedRow(), 1);
    EXPECT_EQ (audition (1), 0.0f);
    EXPECT_TRUE (header (1).isSelected());
    EXPECT_EQ (rig.get<juce::Label> ("rowNameLabel").getText(), "SNARE");

    p.playheadBeats.store (-1.0);
    click (headerButton (3, "RIM"));
    EXPECT_EQ (editor.getSelectedRow(), 3);
    EXPECT_EQ (audition (3), 0.85f);
    EXPECT_EQ (p.auditionPitch[3].load(), 0);
    EXPECT_FALSE (header (1).isSelected());
}

TEST_F (EditorRowsTest, MutingAFocusedRowEndsTheFocusOnce)
{
    p.rowLocked[4] = true; // the user's own lock comes back when the focus ends
    click (headerButton (2, "F"));
    ASSERT_TRUE (p.rowFocused[2]);
    // Nobody locked row 0, so its lock can only come from the focus on row 2.
    ASSERT_TRUE (p.rowLocked[0]);

    click (headerButton (2, "M"));
    EXPECT_TRUE (p.rowMuted[2]);
    EXPECT_FALSE (p.isAnyRowFocused());
    // Rows 4 and 0 have to be checked together: row 4 alone would pass if the focus left its locks
    // behind, and row 0 alone would pass if every lock were cleared.
    EXPECT_TRUE (p.rowLocked[4]);
    EXPECT_FALSE (p.rowLocked[0]);
    EXPECT_FALSE (headerButton (2, "S").isEnabled());
    EXPECT_FALSE (headerButton (2, "F").isEnabled());
    EXPECT_TRUE (header (2).getView().silent);
}

TEST_F (EditorRowsTest, DivisionBoxAndRepeatItemsEditTheLiveRow)
{
    auto& steps = p.pattern.steps[5];
    steps = {};
    steps[2].velocity = 90;
    editor.refresh();

    auto* box = widgettest::findChild<juce::ComboBox> (header (5));
    ASSERT_NE (box, nullptr);
    // Combo box ids start at 1, since 0 means nothing is selected, so id 1 is division 0. The hit
    // keeps its time: step 2 at four steps a beat is half a beat in, which is step 1 at two steps
    // a beat.
    box->setSelectedId (1, juce::sendNotificationSync); // 1/8: step 2 becomes step 1
    EXPECT_EQ (p.pattern.division[5], 0);
    EXPECT_EQ (p.pattern.steps[5][1].velocity, 90);
    EXPECT_EQ (rig.get<StepGrid> ("stepGrid").getPattern().division[5], 0);

    // One beat of 1/8 (2 steps) across two bars.
    runItem (header (5).buildRowMenu(), "Beat 1 Across The Row");
    // Beat 1 is steps 0 and 1 with its hit on step 1, so the copies fall on 1, 3, 5 and so on up
    // to 15, the last of the 16 steps in two bars.
    for (int i = 1; i < 16; i += 2)
        EXPECT_EQ (p.pattern.steps[5][(size_t) i].velocity, 90) << i;
    EXPECT_EQ (rig.get<StepGrid> ("stepGrid").getPattern().steps[5][15].velocity, 90);

    runItem (header (5).buildRowMenu(), "Move Row One Step Later (Right Arrow)");
    // The move wraps round: the hit on step 15 comes back in at step 0, and the one on step 1 goes
    // to step 2 and leaves step 1 empty.
    EXPECT_EQ (p.pattern.steps[5][0].velocity, 90);
    EXPECT_EQ (p.pattern.steps[5][1].velocity, 0);
}

TEST_F (EditorRowsTest, UnreadableDropSaysSo)
{
    // The name ends like a sound file's and only the content is wrong, so the drop has to fail in
    // the reading.
    const auto file = juce::File::createTempFile (".wav");
    file.replaceWithText ("not a sound");
    const auto before = p.sampler.getRowSample (2);
    header (2).filesDropped ({ file.getFullPathName() }, 5, 5);
    EXPECT_EQ (p.sampler.getRowSample (2), before);
    EXPECT_EQ (rig.get<juce::Label> ("statusLabel").getText(), "Couldn't read " + file.getFileName());
    file.deleteFile();
}

// Nothing of a removed track reaches the track that takes its place.
TEST_F (EditorRowsTest, RemoveTrackResetsEverythingItHad)
{
    ASSERT_EQ (p.addTrack (1), 8);
    editor.refresh();
    p.pattern.steps[8][0].velocity = 100;
    p.pattern.steps[8][0].length = 4;
    // Each slot holds its own pattern, locks and holds, so clearing the live pattern alone would
    // leave the old track's data in the slots.
    for (auto& slot : p.slots)
    {
        slot.pattern.steps[8][3].velocity = 70;
        slot.pattern.division[8] = 3;
        slot.locked[8] = slot.held[8] = true;
    }
    p.pattern.division[8] = 2;
    p.rowNames[8] = "Sub";
    p.rowHeld[8] = p.rowSolo[8] = true;
    p.sampler.rowGain[8].store (0.4f);
    p.setManualRootNote (8, 5);
    ASSERT_EQ (p.manualRootNote (8), 5);
    // Parameter IDs count tracks from 1, so row 8 is t9.
    auto& tune = rig.parameter ("t9_tune");
    tune.setValueNotifyingHost (0.9f);
    // Set before focusRow, so that it counts as the user's own lock, to be given back when the
    // focus ends.
    p.rowLocked[3] = true;
    p.focusRow (8);
    editor.refresh();
    editor.selectRow (8);
    ASSERT_EQ (editor.getSelectedRow(), 8);

    runItem (header (8).buildRowMenu(), "Remove Track");

    EXPECT_FALSE (p.pattern.inUse[8]);
    EXPECT_TRUE (rowEmpty (p.pattern.steps[8]));
    EXPECT_EQ (p.pattern.kind[8], 0);
    // The default division is 1, so a row merely filled with zeros would fail here and in the
    // slots below.
    EXPECT_EQ (p.pattern.division[8], 1);
    for (int s = 0; s < pn::numSlots; ++s)
    {
        EXPECT_TRUE (rowEmpty (p.slots[(size_t) s].pattern.steps[8])) << s;
        EXPECT_EQ (p.slots[(size_t) s].pattern.division[8], 1) << s;
        EXPECT_FALSE (p.slots[(size_t) s].locked[8] || p.slots[(size_t) s].held[8]) << s;
    }
    EXPECT_FALSE (p.rowHeld[8] || p.rowLocked[8] || p.rowSolo[8] || p.rowMuted[8]);
    EXPECT_TRUE (p.rowNames[8].isEmpty());
    EXPECT_EQ (p.sampler.rowGain[8].load(), 1.0f);
    ASSERT_NE (p.sampler.getRowSample (8), nullptr);
    // The track was a bass, but the emptied row is of kind 0 again and so gets the built-in drum
    // sound. The sources are compared because the two sample objects need not be the same one.
    EXPECT_EQ (p.sampler.getRowSample (8)->source, builtInDrumSound (8, p.builtInKit)->source);
    EXPECT_EQ (p.manualRoot[8], -1);
    EXPECT_EQ (tune.getValue(), tune.getDefaultValue());

    // The focus ended with the track and gave the user's locks back.
    EXPECT_FALSE (p.isAnyRowFocused());
    EXPECT_TRUE (p.rowLocked[3]);
    EXPECT_FALSE (p.rowLocked[0]);

    // The window follows: the header goes, row 0 is selected, a new track starts clean.
    EXPECT_FALSE (header (8).isVisible());
    EXPECT_EQ (editor.getSelectedRow(), 0);
    EXPECT_EQ (
        std::count (rig.get<StepGrid> ("stepGrid").displayRows.begin(), rig.get<StepGrid> ("stepGrid").displayRows.end(), 8), 0);
    // Row 8 is handed out again, so the name "Sub" or the root note 5 would show up here if the
    // removal had left them.
    ASSERT_EQ (p.addTrack (0), 8);
    EXPECT_EQ (p.getRowName (8), "Drum");
    EXPECT_EQ (p.manualRootNote (8), -1);
}

// With other rows still focused, the focus goes on without the removed track.
TEST_F (EditorRowsTest, RemoveTrackLeavesTheRestOfTheFocus)
{
    ASSERT_EQ (p.addTrack (0), 8);
    p.focusRow (2);
    p.toggleRowFocus (8);
    editor.refresh();

    runItem (header (8).buildRowMenu(), "Remove Track");
    p.dropFocusIfLocksChanged(); // what the processor's timer does next
    EXPECT_TRUE (p.rowFocused[2]);
    EXPECT_FALSE (p.rowFocused[8]);
    EXPECT_TRUE (headerButton (2, "F").getToggleState());

    // Row 2 is still focused at this point, and the new track must come in unlocked all the same.
    ASSERT_EQ (p.addTrack (0), 8);
    EXPECT_FALSE (p.rowLocked[8]);
}

//==============================================================================
// The strip over all twelve rows: which controls show, what GHOSTS returns to
// and the parameters knobs 0, 3 and 4 are bound to.
TEST_F (EditorRowsTest, StripFollowsEachOfTheTwelveRows)
{
    useAllTracks();
    auto& ghosts = rig.get<juce::Slider> ("ghostsKnob");
    const char* keys[] = { "kick", "snare", "clap", "rim", "chh", "ohh", "shaker", "perc", "t9", "t10", "t11", "t12" };

    for (int r = 0; r < 12; ++r)
    {
        SCOPED_TRACE (r);
        editor.selectRow (r);
        ASSERT_EQ (editor.getSelectedRow(), r);
        // 203 is 128 + 64 + 8 + 2 + 1, so bits 0, 1, 3, 6 and 7 are set: the kick, snare, rim,
        // shaker and perc rows show GHOSTS. For row 2, 203 >> 2 is 50, whose lowest bit is 0.
        const bool ghostRow = ((203 >> r) & 1) != 0;
        const bool bass = r == 8;
        const juce::String key (keys[r]);

        EXPECT_EQ (ghosts.isVisible(), ghostRow);
        EXPECT_EQ (rig.find ("lockButton")->isVisible(), r < 8);
        EXPECT_EQ (rig.find ("rerollButton")->isVisible(), r < 8);
        EXPECT_EQ (rig.get<juce::Label> ("soundKnobs[3].label").getText(), bass ? "GLIDE" : "HOLD");
        EXPECT_EQ (rig.get<juce::Label> ("soundKnobs[4].label").getText(), bass ? "RELEASE" : "DECAY");
        EXPECT_TRUE (rig.follows (knob (0), key + "_tune"));
        // On the bass row knob 3 changes its parameter along with its label. Knob 4 changes the
        // label only and stays on the decay parameter, also when it reads RELEASE.
        EXPECT_TRUE (rig.follows (knob (3), key + (bass ? "_glide" : "_hold")));
        EXPECT_TRUE (rig.follows (knob (4), key + "_decay"));
        for (int k : { 8, 10, 11 })
            EXPECT_EQ (knob (k).getDoubleClickReturnValue(), 0.0) << k;
        EXPECT_EQ (lane().getRow(), r);

        if (ghostRow)
        {
            EXPECT_EQ (ghosts.getDoubleClickReturnValue(), r == 1 || r == 3 ? 50.0 : 0.0);
            p.rowRegenerateMask.store (0);
            // A slider notifies only when its value changes. If selecting the row has already put
            // that row's amount on the knob, this call does nothing; a bit in the mask means the
            // knob still showed another value.
            ghosts.setValue (p.rowGhostAmounts[(size_t) r].load(), juce::sendNotificationSync);
            EXPECT_EQ (p.rowRegenerateMask.load(), 0);
        }
    }
}

TEST_F (EditorRowsTest, RerollRewritesOnlyItsRowAndKeepsItsLock)
{
    p.generate();
    editor.refresh();
    auto& reroll = rig.get<juce::TextButton> ("rerollButton");

    // The first pass re-rolls row 2 unlocked and the second row 5 locked, so a lock must neither
    // stop the button nor be lost by it.
    for (const bool locked : { false, true })
    {
        const int row = locked ? 5 : 2;
        SCOPED_TRACE (row);
        p.rowLocked[(size_t) row] = locked;
        p.rowHeld[(size_t) row] = true;
        editor.selectRow (row);
        const auto before = p.pattern;
        const auto seedBefore = p.rowSeeds[(size_t) row];

        click (reroll);

        // The seed is compared and not the steps, because two seeds may give the same steps.
        EXPECT_NE (p.rowSeeds[(size_t) row], seedBefore);
        for (int r = 0; r < pn::numRows; ++r)
        {
            if (r != row)
            {
                EXPECT_TRUE (p.pattern.steps[(size_t) r] == before.steps[(size_t) r]) << r;
            }
        }
        EXPECT_EQ (p.rowLocked[(size_t) row], locked);
        EXPECT_FALSE (p.rowHeld[(size_t) row]);
    }
}

TEST_F (EditorRowsTest, BuiltInSoundOnEveryTrack)
{
    useAllTracks();
    const auto foreign = builtInKitSample (0, 0);
    ASSERT_NE (foreign, nullptr);

    for (int r = 8; r < 12; ++r)
    {
        SCOPED_TRACE (r);
        p.sampler.setRowSample (r, foreign);
        editor.selectRow (r);
        // Throws away any request that selecting the row may have left, so that the check below
        // sees only the menu item's own.
        audition (r);
        runItem (editor.buildSampleMenu(), "Use The Built-In Sound");

        const auto now = p.sampler.getRowSample (r);
        ASSERT_NE (now, nullptr);
        ASSERT_NE (now, foreign);
        if (r == 8)
            EXPECT_TRUE (now->source.isEmpty()); // the synthesised bass
        else
            EXPECT_EQ (now->source, builtInDrumSound (r, p.builtInKit)->source);
        EXPECT_EQ (audition (r), 0.85f);
        EXPECT_EQ (rig.get<juce::TextButton> ("sampleButton").getButtonText(), now->name.toUpperCase());
    }
}

// Undo, a preset or a state can turn the selected track from drum to bass and back.
TEST_F (EditorRowsTest, AKindChangedByUndoRebindsKnobThree)
{
    ASSERT_EQ (p.addTrack (0), 8);
    // The order matters: the history restarts while the track is still a drum, and only then does
    // the kind change. With the kind changed first, the baseline would already be a bass and undo
    // could not bring the drum back.
    p.undoResetRequested.store (true);
    p.updateUndoHistory(); // the drum track is the baseline
    p.pattern.kind[8] = 1;
    editor.refresh();
    editor.selectRow (8);
    ASSERT_EQ (rig.get<juce::Label> ("soundKnobs[3].label").getText(), "GLIDE");

    editor.getModel().undo();
    EXPECT_EQ (p.pattern.kind[8], 0);
    EXPECT_EQ (editor.getSelectedRow(), 8);
    EXPECT_EQ (rig.get<juce::Label> ("soundKnobs[3].label").getText(), "HOLD");
    // The label could change while the knob stayed on the glide parameter, so the binding is
    // tested by moving the hold parameter.
    EXPECT_TRUE (rig.follows (knob (3), "t9_hold"));
}

// Selecting another row (what Down does) during a knob drag waits for the
// drag's end, so each parameter sees exactly one begin and one end.
TEST_F (EditorRowsTest, RowChangeDuringAKnobDragWaitsForItsEnd)
{
    GestureCounter counter;
    // The counter is a local and the processor outlives it, so it has to be removed before the
    // test ends.
    p.addListener (&counter);
    auto& attack = knob (2);
    const int kickAttack = rig.parameter ("kick_attack").getParameterIndex();
    const auto centre = attack.getLocalBounds().getCentre().toFloat();

    attack.mouseDown (mouseEvent (attack, centre, centre, 1));
    attack.mouseDrag (mouseEvent (attack, centre.translated (0, -20), centre, 1));
    editor.selectRow (1);
    EXPECT_EQ (editor.getSelectedRow(), 0);
    // The drag goes on after the row was asked for. A knob bound to the snare too early would move
    // the wrong parameter here.
    attack.mouseDrag (mouseEvent (attack, centre.translated (0, -40), centre, 1));
    attack.mouseUp (mouseEvent (attack, centre.translated (0, -40), centre, 1, {}));

    EXPECT_EQ (editor.getSelectedRow(), 1);
    EXPECT_EQ (counter.begins[kickAttack], 1);
    EXPECT_EQ (counter.ends[kickAttack], 1);
    // One begin and one end over all parameters: together with the two checks above, this shows
    // that no parameter but the kick's attack saw a gesture.
    EXPECT_EQ (counter.total(), 2);
    EXPECT_TRUE (rig.follows (attack, "snare_attack"));
    p.removeListener (&counter);
}

//==============================================================================
TEST_F (EditorRowsTest, LaneEditsReachTheModelAndTheGrid)
{
    auto& l = lane();
    p.pattern.steps[0] = {};
    for (int i = 0; i < 5; ++i)
        p.pattern.steps[0][(size_t) i].velocity = 100;
    editor.refresh();

    // The middle of a step's column in the lane's coordinates: the grid gives the column in its
    // own, and the difference of the two left edges shifts it over.
    const auto span = [&] (int step) {
        const auto& grid = rig.get<StepGrid> ("stepGrid");
        const auto x = grid.cellSpanX (0, step);
        return (float) (grid.getX() - l.getX()) + (x.getStart() + x.getEnd()) / 2.0f;
    };
    // The lane keeps 12 px free above and below its bars, so velocity 127 lies at y 12 and 0 at
    // height - 12. In a lane 151 px high the bars have 127 px, and velocity 40 lies at 139 - 40 =
    // 99.
    const float y40 = (float) (l.getHeight() - 24 + 12) - 40.0f * (float) (l.getHeight() - 24) / 127.0f;
    l.mouseDown (widgettest::mouse (l, { span (0), 12.0f }));
    l.mouseDrag (widgettest::mouse (l, { span (4), y40 }));
    l.mouseUp (widgettest::mouse (l, { span (4), y40 }, 0));

    EXPECT_EQ (p.pattern.steps[0][0].velocity, 127);
    // Turning a pixel position back into a velocity rounds, hence the margin of 1.
    EXPECT_NEAR (p.pattern.steps[0][4].velocity, 40, 1);
    EXPECT_TRUE (rig.get<StepGrid> ("stepGrid").getPattern().steps[0] == p.pattern.steps[0]);
    EXPECT_TRUE (header (0).getView().steps == p.pattern.steps[0]);
}

// The sample, row and lane menus open inside the window, as its children.
TEST_F (EditorRowsTest, MenusOpenInsideTheWindow)
{
    auto& l = lane();
    l.setMode (VelocityLane::pitchMode);
    const std::pair<const char*, std::function<void()>> openers[] = {
        { "sample", [&] { rig.get<juce::TextButton> ("sampleButton").onClick(); } },
        { "row", [&] { header (1).showRowMenu(); } },
        { "repeat", [&] { l.showRepeatMenu(); } },
        { "key", [&] { l.showKeyMenu(); } },
        { "sound note", [&] { l.showSoundNoteMenu(); } },
        { "division box", [&] { widgettest::findChild<juce::ComboBox> (header (1))->showPopup(); } },
    };
    const int children = editor.getNumChildComponents();
    for (const auto& [name, open] : openers)
    {
        open();
        EXPECT_EQ (editor.getNumChildComponents(), children + 1) << name;
        // The call returns whether a menu was open, so this also shows that the added child was an
        // active menu.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << name;
        // A dismissed menu goes only once messages have run. Without the wait, the next opener
        // would start with one child too many.
        EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return editor.getNumChildComponents() == children; })) << name;
    }
}

// The lane's columns are the grid's, at every division and on the second page
// of four bars, also for pointer positions between pixels.
TEST_F (EditorRowsTest, LaneColumnsAreTheGridsAtEveryDivision)
{
    auto& l = lane();
    auto& grid = rig.get<StepGrid> ("stepGrid");
    for (const int bars : { 2, 4 })
        for (int division = 0; division < 4; ++division)
        {
            p.pattern.bars = bars;
            p.pattern.division[0] = (uint8_t) division;
            editor.refresh();
            grid.firstVisibleBar = bars == 4 ? 2 : 0;
            editor.refresh(); // the lane takes the grid's page
            const int offset = grid.getX() - l.getX();
            // The range runs 3 px past both edges, so the lane and the grid must also agree on
            // positions outside the columns.
            for (int px = -3; px < grid.getWidth() + 3; ++px)
                for (const float fraction : { 0.0f, 0.3f, 0.7f })
                    ASSERT_EQ (l.stepAtX ((float) (offset + px) + fraction),
                               grid.stepAtX (0, juce::roundToInt ((float) px + fraction)))
                        << "division " << division << ", bars " << bars << ", x " << px << " + " << fraction;
        }
}

TEST_F (EditorRowsTest, KeyRootAndTuneToKeyThroughThePitchPanel)
{
    GestureCounter counter;
    p.addListener (&counter);
    auto& l = lane();
    l.mouseDown (widgettest::mouse (l, l.layoutButtons (2).getCentre().toFloat()));
    ASSERT_EQ (l.getMode(), VelocityLane::pitchMode);
    rig.tick(); // the editor's timer hands the lane the root notes

    // Keys count semitones up from C at 0, which makes A 9 and D 2.
    runItem (l.buildKeyMenu(), "A");
    EXPECT_EQ (p.grooveKey, 9);
    runItem (l.buildSoundNoteMenu(), "D");
    EXPECT_EQ (p.manualRootNote (0), 2);
    // The manual root names only the note, and the detected one has an octave as well: 50 is 4 x
    // 12 + 2, a D.
    EXPECT_EQ (p.detectRootNote (0), 50.0f);

    p.playheadBeats.store (-1.0);
    audition (0);
    // The counts start again here, so that the checks below see only the gestures of the press.
    counter.begins.clear();
    counter.ends.clear();
    l.mouseDown (widgettest::mouse (l, { 100.0f, 50.0f }));

    auto& tune = rig.parameter ("kick_tune");
    // From 50 the nearest A below is 45, 5 semitones away, and the one above is 57, 7 away; the
    // shorter way wins.
    EXPECT_NEAR (tune.convertFrom0to1 (tune.getValue()), -5.0f, 1.0e-4); // D down to A, not up
    EXPECT_NEAR (p.playedRootNote (0), 45.0f, 1.0e-4);
    EXPECT_EQ (counter.begins[tune.getParameterIndex()], 1);
    EXPECT_EQ (counter.ends[tune.getParameterIndex()], 1);
    // Reading the request also clears it, so the check for the playing transport further down
    // starts from 0.
    EXPECT_EQ (audition (0), 0.85f);
    EXPECT_EQ (rig.get<juce::Label> ("statusLabel").getText(), "Kick tuned to A.");
    EXPECT_TRUE (l.isInKey());

    // While the transport plays, TUNE TO KEY tunes without sounding the row.
    tune.setValueNotifyingHost (tune.getDefaultValue());
    p.playheadBeats.store (1.0);
    editor.refresh();
    l.mouseDown (widgettest::mouse (l, { 100.0f, 50.0f }));
    EXPECT_NEAR (tune.convertFrom0to1 (tune.getValue()), -5.0f, 1.0e-4);
    EXPECT_EQ (audition (0), 0.0f);
    p.removeListener (&counter);
}
