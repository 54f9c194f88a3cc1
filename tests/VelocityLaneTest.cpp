/*
 * Drives a VelocityLane with synthetic mouse and key events and checks its getters and what it
 * reports through its callbacks. The fixture gives the lane a known geometry, so tests can turn
 * steps and velocities into pixels; its callbacks copy edited steps into `live` and append lines
 * to `log`. A typical test shows some steps in velocity, nudge or pitch mode, presses, drags or
 * types, then compares `live` and `log` with worked values. `log` keeps growing within a test, so
 * it is cleared just before the action whose reports matter. Keys typed into the value box take
 * effect through the message queue, which has to be drained before checking.
 */
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "WidgetTestHelpers.h"
#include "ui/look/FontBank.h"
#include "ui/look/PindrelLookAndFeel.h"
#include "ui/widgets/VelocityLane.h"

#include <optional>
#include <string>
#include <vector>

using namespace widgettest;

namespace
{
// A 64 px lane: panel 222 px, then a 512 px grid from x 226. Two bars of
// 1/16 give 16 px columns with 13 px cells (1.5 px insets).
constexpr float gridLeft = 226.0f, column = 16.0f;

// The callbacks capture `this`, so the lane must not outlive `live`, `log` and `tuneWritten`.
// Those are declared after it and would be destroyed first, which is why the destructor resets the
// lane by hand.
struct VelocityLaneTest : ::testing::Test
{
    // Declared before the lane so that the fonts are loaded when the lane is constructed.
    FontBankHolder fonts = acquireFontBank();
    std::unique_ptr<VelocityLane> lane = std::make_unique<VelocityLane>();
    RowSteps live {}; // the model the callbacks write into
    std::vector<std::string> log;
    std::optional<float> tuneWritten;

    VelocityLaneTest()
    {
        // 742 px is the 226 px before the grid, the 512 px grid and 4 px to its right. The 64 px
        // height puts the base line of the bars at y 52.
        lane->setSize (742, 64);
        lane->setGridColumns ((int) gridLeft, 512, 0, 2);
        // Edits arrive as a whole row of steps, so `live` is replaced rather than patched. The
        // order of the log lines matters: tests expect "steps" before the "change" that follows
        // it.
        lane->onStepsEdited = [this] (int, const RowSteps& steps) {
            live = steps;
            log.push_back ("steps");
        };
        lane->onChange = [this] (int row) { log.push_back ("change " + std::to_string (row)); };
        // Two decimals keep the level comparable as text: a hit of velocity 90 gives 90 / 127 =
        // 0.7087, logged as "0.71".
        lane->onAudition = [this] (int, float level, int pitch) {
            log.push_back ("audition " + juce::String (level, 2).toStdString() + " " + std::to_string (pitch));
        };
        // Returning true tells the lane that the tune was written, and onTuneChanged follows.
        // TuneToKeyGivesTheRootTheKeysPitchClass swaps in a version returning false to check that
        // the notice then stays away.
        lane->onTuneToKey = [this] (int, float tune) {
            tuneWritten = tune;
            return true;
        };
        lane->onTuneChanged = [this] (int) { log.push_back ("tuned"); };
    }

    ~VelocityLaneTest() override
    {
        // The order matters: the lane goes first, then messages still queued run while the
        // fixture's members exist, and the fonts are released last, when no widget uses them.
        lane.reset();
        testing_helpers::drainMessages();
        releaseFontBank (fonts);
    }

    // Shows steps without logging anything. `live` is set as well, so a test can read it even when
    // the action under test reports no edit. The log is not cleared here.
    void show (const RowSteps& steps, int mode = VelocityLane::velocityMode)
    {
        live = steps;
        lane->setRowSteps (2, 1, steps);
        lane->setMode (mode);
    }

    // The middle of a step's column: step 3 is at 226 + 3.5 * 16 = 282.
    static float x (int step) { return gridLeft + ((float) step + 0.5f) * column; }
    // y of a velocity (bars 40 px high above the base line at 52).
    static float yOfVelocity (int v) { return 52.0f - (float) v * 40.0f / 127.0f; }

    // Where the last press landed. drag() and up() pass it on as the event's mouse-down position,
    // so a press has to come before them.
    juce::Point<float> downAt;
    void down (juce::Point<float> p, int mods = left, int clicks = 1)
    {
        downAt = p;
        lane->mouseDown (mouse (*lane, p, mods, clicks, p));
    }
    void drag (juce::Point<float> p) { lane->mouseDrag (mouse (*lane, p, left, 1, downAt)); }
    void up (juce::Point<float> p) { lane->mouseUp (mouse (*lane, p, left, 1, downAt)); }

    // A double click on a step, as the framework delivers it.
    void doubleClick (juce::Point<float> p)
    {
        down (p);
        up (p);
        // The second press carries a click count of 2 and comes before mouseDoubleClick, so the
        // lane has already handled two ordinary presses, which may have changed the value, when
        // the double click arrives.
        down (p, left, 2);
        lane->mouseDoubleClick (mouse (*lane, p, left, 2, p));
        up (p);
    }

    // The open value box, or null when there is none. Fetch it again after anything that may close
    // it.
    juce::TextEditor* box() { return findChild<juce::TextEditor> (*lane); }

    // A key in the value box; the box answers through the message queue.
    void press (juce::TextEditor& editor, int key)
    {
        // Return and Escape close the box while the queue drains, so `editor` must not be used
        // after this call.
        editor.keyPressed (juce::KeyPress (key));
        testing_helpers::drainMessages();
    }
};

// Steps not listed keep velocity 0, which means an empty step. Positions are not range checked.
RowSteps hitsAt (std::initializer_list<int> positions, int velocity = 100)
{
    RowSteps steps {};
    for (int p : positions)
        steps[(size_t) p].velocity = (uint8_t) velocity;
    return steps;
}
} // namespace

TEST_F (VelocityLaneTest, ButtonsScaleWithThePanelAndNeverTurnNegative)
{
    struct Case
    {
        int panel, index;
        juce::Rectangle<int> expected;
    };
    // Widths scale but the 12 px start and the 4 px gaps do not. At 128 px the last button starts
    // at 12 + 26 + 21 + 19 + 3 * 4 = 90; at 30 px the widths are 0 and just the gaps remain: 12 +
    // 3 * 4 = 24.
    const Case cases[] = {
        { 222, 0, { 12, 26, 52, 17 } },  { 222, 1, { 68, 26, 42, 17 } }, { 222, 2, { 114, 26, 38, 17 } },
        { 222, 3, { 156, 26, 52, 17 } }, { 128, 0, { 12, 26, 26, 17 } }, { 128, 3, { 90, 26, 26, 17 } }, // s = 0.5
        { 30, 0, { 12, 26, 0, 17 } },    { 30, 3, { 24, 26, 0, 17 } },                                   // s clamps to 0
    };
    for (const auto& c : cases)
    {
        lane->panelWidth = c.panel;
        EXPECT_EQ (lane->layoutButtons (c.index), c.expected) << c.panel << " " << c.index;
    }
}

TEST_F (VelocityLaneTest, ValuesFromHeight)
{
    struct Case
    {
        float y;
        int velocity, pitch;
    };
    // Pitch shares the zero line at y 32 but reaches past the velocity bars: y 12 and 52 give 10
    // and -10, while 12 and -12 come 3 px further out, at 9 and 55, and hold beyond that.
    const Case cases[] = {
        { 52.0f, 1, -10 },                    // base line: velocity 0 clamps to 1
        { 12.0f, 127, 10 }, { 32.0f, 64, 0 }, // 63.5 rounds away from zero; the pitch zero line
        { 0.0f, 127, 12 },  { 9.0f, 127, 12 }, { 55.0f, 1, -12 }, { 20.5f, 100, 6 }, { 64.0f, 1, -12 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (lane->velocityAtY (c.y), c.velocity) << c.y;
        EXPECT_EQ (lane->pitchAtY (c.y), c.pitch) << c.y;
    }

    // A lane with no room for bars still answers inside the ranges.
    lane->setSize (742, 10);
    // With a height of 10 the usual 12 px below the base line do not fit. Velocity then falls back
    // to its minimum and pitch to its neutral value, wherever the pointer is.
    EXPECT_EQ (lane->velocityAtY (12.0f), 1);
    EXPECT_EQ (lane->pitchAtY (9.0f), 0);
}

TEST_F (VelocityLaneTest, FastDragRampsHitsAndLeavesEmptyStepsEmpty)
{
    show (hitsAt ({ 0, 2, 4, 6, 8 }, 64));
    down ({ x (0), yOfVelocity (100) });
    drag ({ x (8), yOfVelocity (40) });
    up ({ x (8), yOfVelocity (40) });

    // A single drag event jumps eight columns, so the steps between are interpolated: 100 + (40 -
    // 100) * i / 8 gives 85 at step 2, 70 at 4 and 55 at 6. The odd steps had no hit and must not
    // gain one.
    const int expected[] = { 100, 0, 85, 0, 70, 0, 55, 0, 40 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (live[(size_t) i].velocity, expected[i]) << i;
    // One pair for the press and one for the drag; the release reports nothing.
    EXPECT_EQ (log, (std::vector<std::string> { "steps", "change 0", "steps", "change 0" }));
}

TEST_F (VelocityLaneTest, NudgeOfHalfACellPlusTwoPixelsIsTwentyMs)
{
    auto steps = hitsAt ({ 3 });
    steps[3].offset = 5;
    show (steps, VelocityLane::nudgeMode);

    // a is 8.5 px and stands for 20 ms, so a quarter of it adds 5 ms to the starting offset of 5.
    const float a = 13.0f / 2.0f + 2.0f; // half of a 13 px cell plus 2 px
    down ({ x (3), 30.0f });
    drag ({ x (3) + a / 4.0f, 30.0f });
    EXPECT_EQ (live[3].offset, 10);
    drag ({ x (3) + a, 30.0f });
    EXPECT_EQ (live[3].offset, 20);
    // 5 + 60 ms is clamped to 20. The next drag returns to the press position and must read 5
    // again, which shows that the offset is worked out from the press and not added up from event
    // to event.
    drag ({ x (3) + 3.0f * a, 30.0f });
    EXPECT_EQ (live[3].offset, 20);
    drag ({ x (3), 30.0f });
    EXPECT_EQ (live[3].offset, 5);
    drag ({ x (3) - a, 30.0f });
    EXPECT_EQ (live[3].offset, -15);
    EXPECT_EQ (live[3].velocity, 100); // the hit stays on its step
    EXPECT_EQ (live[4].velocity, 0);
}

TEST_F (VelocityLaneTest, RightClickResetsByMode)
{
    struct Case
    {
        int mode;
        int velocity, offset, pitch;
    };
    // Each row holds the values expected after the click on a hit with velocity 90, offset 7 and
    // pitch -4. Just the field of the current mode resets, and velocity goes to 1 rather than 0,
    // since 0 would delete the hit.
    const Case cases[] = {
        { VelocityLane::velocityMode, 1, 7, -4 },
        { VelocityLane::nudgeMode, 90, 0, -4 },
        { VelocityLane::pitchMode, 90, 7, 0 },
    };
    for (const auto& c : cases)
    {
        auto steps = hitsAt ({ 5 }, 90);
        steps[5].offset = 7;
        steps[5].pitch = -4;
        show (steps, c.mode);
        log.clear();
        down ({ x (5), 20.0f }, right);
        drag ({ x (6), 10.0f }); // no drag follows a right click
        EXPECT_EQ (live[5].velocity, c.velocity) << c.mode;
        EXPECT_EQ (live[5].offset, c.offset) << c.mode;
        EXPECT_EQ (live[5].pitch, c.pitch) << c.mode;
        // The drag ended over step 6, which was empty and has to stay so.
        EXPECT_EQ (live[6].velocity, 0);
    }
    // Resetting a pitch auditions the hit at pitch 0.
    EXPECT_EQ (log, (std::vector<std::string> { "audition 0.71 0", "steps", "change 0" }));

    // A right click on an empty step changes nothing but still reports the press.
    log.clear();
    down ({ x (9), 20.0f }, right);
    EXPECT_EQ (log, (std::vector<std::string> { "change 0" }));
}

TEST_F (VelocityLaneTest, DoubleClickRestoresThePressValueAndOpensTheBox)
{
    show (hitsAt ({ 2 }, 77));
    // The first press sets the hit to 120, the height clicked. The double click has to put back
    // 77, or opening the box would itself change the value.
    doubleClick ({ x (2), yOfVelocity (120) });
    EXPECT_EQ (live[2].velocity, 77);
    ASSERT_NE (box(), nullptr);
    EXPECT_EQ (box()->getText(), "77");

    // The box sits over the bar, inside the grid, clamped into the lane.
    EXPECT_EQ (box()->getBounds(), juce::Rectangle<int> (244, 20, 44, 24));

    // A double click on an empty step opens nothing.
    lane->finishValueEntry (false);
    doubleClick ({ x (3), 20.0f });
    EXPECT_EQ (box(), nullptr);

    // Below 33 px the box keeps its centred y: clamping it would need inverted bounds.
    lane->setSize (742, 30);
    doubleClick ({ x (2), 10.0f });
    ASSERT_NE (box(), nullptr);
    // (30 - 24) / 2 = 3.
    EXPECT_EQ (box()->getY(), 3);

    // Another row closes the box without writing it.
    box()->insertTextAtCaret ("5");
    log.clear();
    lane->setRow (2, false);
    EXPECT_EQ (box(), nullptr);
    EXPECT_TRUE (log.empty());
}

TEST_F (VelocityLaneTest, TypedValues)
{
    struct Case
    {
        int mode;
        const char* typed;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { VelocityLane::pitchMode, "+7", 7 },
        { VelocityLane::pitchMode, "-25", -12 },
        { VelocityLane::nudgeMode, "-8", -8 },
        { VelocityLane::velocityMode, "200", 127 },
        { VelocityLane::velocityMode, "0", 1 },
        { VelocityLane::velocityMode, "abc", std::nullopt }, // not typable: the box stays empty
        { VelocityLane::velocityMode, "", std::nullopt },
        { VelocityLane::pitchMode, "-", std::nullopt },
    };
    for (const auto& c : cases)
    {
        auto steps = hitsAt ({ 6 }, 90);
        steps[6].pitch = 3;
        steps[6].offset = 3;
        show (steps, c.mode);
        doubleClick ({ x (6), 40.0f });
        ASSERT_NE (box(), nullptr);
        // The presses of the double click have logged their own edits; dropping them leaves the
        // reports of the typed value.
        log.clear();
        box()->insertTextAtCaret (c.typed);
        press (*box(), juce::KeyPress::returnKey);
        EXPECT_EQ (box(), nullptr);
        // getValue answers in the current mode: the velocity, offset or pitch of the step.
        const int got = lane->getValue (6);
        if (c.expected)
        {
            EXPECT_EQ (got, *c.expected) << c.typed;
            std::vector<std::string> expectedLog { "steps", "change 0" };
            // The audition carries the clamped pitch, so typing "-25" logs -12, and it comes
            // before the edit is reported.
            if (c.mode == VelocityLane::pitchMode) // a new pitch is heard
                expectedLog.insert (expectedLog.begin(), "audition 0.71 " + std::to_string (*c.expected));
            EXPECT_EQ (log, expectedLog) << c.typed;
        }
        else
        {
            // 90 and 3 are the values from before the double click, so this also checks that the
            // presses were undone.
            EXPECT_EQ (got, c.mode == VelocityLane::velocityMode ? 90 : 3) << c.typed;
            EXPECT_TRUE (log.empty()) << c.typed;
        }
    }

    // Escape never changes the value.
    show (hitsAt ({ 6 }, 90));
    doubleClick ({ x (6), 40.0f });
    box()->insertTextAtCaret ("12");
    press (*box(), juce::KeyPress::escapeKey);
    EXPECT_EQ (lane->getValue (6), 90);
}

TEST_F (VelocityLaneTest, ReturnThenFocusLossAppliesOnce)
{
    show (hitsAt ({ 6 }, 90));
    doubleClick ({ x (6), 40.0f });
    auto* typed = box();
    ASSERT_NE (typed, nullptr);
    typed->insertTextAtCaret ("50");
    log.clear();
    // Sent directly because press() would drain the queue, closing the box before the focus loss
    // could reach it. Both events must be pending together; applying the value twice would log a
    // second pair of lines.
    typed->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    typed->focusLost (juce::Component::focusChangedDirectly); // still alive: deleted through the queue
    testing_helpers::drainMessages();
    EXPECT_EQ (live[6].velocity, 50);
    EXPECT_EQ (log, (std::vector<std::string> { "steps", "change 0" }));
    EXPECT_EQ (box(), nullptr);
}

TEST_F (VelocityLaneTest, TuneToKeyGivesTheRootTheKeysPitchClass)
{
    struct Case
    {
        int key;
        float root;
        std::optional<float> tune;
    };
    // The nearest way to the key's pitch class: never more than a tritone, and a tritone goes down.
    const Case cases[] = {
        { 9, 45.3f, -0.3f }, { 0, 50.0f, -2.0f }, { 0, 51.0f, -3.0f },         { 11, 48.0f, -1.0f },
        { 11, 46.0f, 1.0f }, { 6, 48.0f, -6.0f }, { 5, 48.0f, 5.0f },          { 0, 48.0f, 0.0f },
        { 7, 36.0f, -5.0f }, { 2, 45.9f, 4.1f },  { -1, 50.0f, std::nullopt }, { 4, -1.0f, std::nullopt },
    };
    lane->setMode (VelocityLane::pitchMode);
    for (const auto& c : cases)
    {
        tuneWritten.reset();
        log.clear();
        lane->setKey (c.key);
        lane->setRootNotes (c.root, false, -1, c.root);
        // This point is in the zone below the tabs that tunes the sound, not on a step.
        down ({ 100.0f, 50.0f });
        if (c.tune)
        {
            ASSERT_TRUE (tuneWritten.has_value()) << c.key << " " << c.root;
            EXPECT_FLOAT_EQ (*tuneWritten, *c.tune) << c.key << " " << c.root;
            EXPECT_EQ (log, (std::vector<std::string> { "tuned" }));
        }
        else
        {
            EXPECT_FALSE (tuneWritten.has_value()) << c.key << " " << c.root;
            EXPECT_TRUE (log.empty());
        }
    }

    // Another row's reading never tunes the newly shown row.
    lane->setKey (9);
    lane->setRootNotes (45.3f, false, -1, 45.3f);
    // Changing rows drops the root reading but keeps the key, so neither tuning nor the in-key
    // state may use the old 45.3.
    lane->setRow (1, false);
    tuneWritten.reset();
    log.clear();
    down ({ 100.0f, 50.0f });
    EXPECT_FALSE (tuneWritten.has_value());
    EXPECT_TRUE (log.empty());
    EXPECT_FALSE (lane->isInKey());

    // No parameter to write: no notice.
    lane->setKey (2);
    lane->setRootNotes (50.0f, false, -1, 50.0f);
    lane->onTuneToKey = [] (int, float) { return false; };
    log.clear();
    down ({ 100.0f, 50.0f });
    EXPECT_TRUE (log.empty());
}

TEST_F (VelocityLaneTest, InKeyWithinThreeTenthsOfASemitone)
{
    lane->setKey (9);
    // Any octave counts: 68.8 is 0.2 below 69, an A like 57 and 45. 57.29 and 57.31 sit on either
    // side of the 0.3 limit, and -1 means no reading.
    for (const auto& [played, inKey] :
         { std::pair { 57.29f, true }, { 57.31f, false }, { 68.8f, true }, { 45.0f, true }, { -1.0f, false } })
    {
        lane->setRootNotes (played, false, -1, played);
        EXPECT_EQ (lane->isInKey(), inKey) << played;
    }
    lane->setKey (-1);
    lane->setRootNotes (57.0f, false, -1, 57.0f);
    EXPECT_FALSE (lane->isInKey());
}

TEST_F (VelocityLaneTest, PitchedRowHasNoPitchTab)
{
    lane->setMode (VelocityLane::pitchMode);
    // Showing a pitched row must leave pitch mode at once, since the mode has no tab there to
    // switch back from.
    lane->setRow (8, true);
    EXPECT_EQ (lane->getMode(), VelocityLane::velocityMode);

    // The position is kept for later: the same click does nothing now and selects pitch mode once
    // an unpitched row is shown.
    const auto tab = lane->layoutButtons (VelocityLane::pitchMode).getCentre().toFloat();
    down (tab);
    EXPECT_EQ (lane->getMode(), VelocityLane::velocityMode);
    lane->setMode (VelocityLane::pitchMode);
    EXPECT_EQ (lane->getMode(), VelocityLane::velocityMode);

    down (lane->layoutButtons (VelocityLane::nudgeMode).getCentre().toFloat());
    EXPECT_EQ (lane->getMode(), VelocityLane::nudgeMode);
    lane->setRow (1, false);
    down (tab);
    EXPECT_EQ (lane->getMode(), VelocityLane::pitchMode);
}

TEST_F (VelocityLaneTest, MenusCarryTheirActions)
{
    int keyChosen = -2;
    std::vector<std::pair<int, int>> roots;
    lane->onKeyChosen = [&] (int key) { keyChosen = key; };
    lane->onSetManualRoot = [&] (int row, int pc) { roots.emplace_back (row, pc); };
    lane->setRow (3, false);
    lane->setRowName ("Rim");
    lane->setKey (2);
    lane->setRootNotes (50.0f, false, 7, 50.0f);

    const auto keys = lane->buildKeyMenu();
    EXPECT_TRUE (findItem (keys, "D")->isTicked);
    EXPECT_FALSE (findItem (keys, "No Key")->isTicked);
    findItem (keys, "A")->action();
    EXPECT_EQ (keyChosen, 9);
    // The test's callback just stores the key, so the tick can move to A only if the lane updates
    // its own key. The temporary menu lives until the end of the statement, long enough for the
    // item pointer into it.
    EXPECT_TRUE (findItem (lane->buildKeyMenu(), "A")->isTicked);

    const auto notes = lane->buildSoundNoteMenu();
    EXPECT_TRUE (findItem (notes, "G")->isTicked);
    findItem (notes, "Auto (Pindrel's Reading)")->action();
    // Choosing the automatic reading is sent as pitch class -1, together with the row.
    EXPECT_EQ (roots, (std::vector<std::pair<int, int>> { { 3, -1 } }));

    // REPEAT: the row's repeat items under a header naming the row.
    show (hitsAt ({ 1 }));
    const auto repeat = lane->buildRepeatMenu();
    EXPECT_EQ (items (repeat).front()->text, "Repeat Rim");
    findItem (repeat, "Beat 1 Across The Row")->action();
    // Beat 1 is steps 0 to 3 with its hit on step 1. Its copy in the eighth beat lands on 28 + 1 =
    // 29.
    EXPECT_EQ (live[29].velocity, 100);
    EXPECT_EQ (log, (std::vector<std::string> { "steps", "change 3" }));

    // A menu that answers after the lane moved to another row leaves both rows alone.
    const auto stale = lane->buildRepeatMenu();
    lane->setRow (4, false);
    log.clear();
    findItem (stale, "Bar 1 Across The Row")->action();
    EXPECT_TRUE (log.empty());
}

TEST_F (VelocityLaneTest, ZoneTooltips)
{
    lane->setMode (VelocityLane::pitchMode);
    // A root of -1 stands for no clear pitch, and the key has not been set, so the tune and sound
    // zones explain what is missing. The same point at x 180 changes its text once a faint reading
    // of 50 arrives.
    lane->setRootNotes (-1.0f, false, -1, -1.0f);
    auto tipAt = [this] (float px, float py) { return lane->getTooltipAt ({ px, py }); };
    EXPECT_TRUE (tipAt (160.0f, 30.0f).startsWith ("Program a beat or two"));
    EXPECT_TRUE (tipAt (20.0f, 50.0f).startsWith ("Set the musical key"));
    EXPECT_TRUE (tipAt (100.0f, 50.0f).startsWith ("Select a KEY first"));
    EXPECT_TRUE (tipAt (180.0f, 50.0f).startsWith ("This sound doesn't have a clear pitch"));
    lane->setRootNotes (50.0f, true, -1, 50.0f);
    EXPECT_TRUE (tipAt (180.0f, 50.0f).startsWith ("This sound has a faint or unclear pitch"));
    EXPECT_TRUE (tipAt (400.0f, 30.0f).startsWith ("Adjust the pitch of individual hits"));
}

TEST_F (VelocityLaneTest, Snapshots)
{
    PindrelLookAndFeel lnf;
    Backdrop holder;
    holder.setLookAndFeel (&lnf);
    holder.setSize (742, 64);
    holder.addAndMakeVisible (*lane);

    auto steps = hitsAt ({ 0, 2, 4, 6, 8, 10, 12, 14, 17, 20, 24, 28 }, 90);
    for (int i = 0; i < 32; ++i)
    {
        // Hits get 30 to 126, inside the velocity range, so none turns into an empty step: step 8
        // gets 30 + 56 = 86. Offsets run from -8 to 8 and pitches from -3 to 3, so bars appear on
        // both sides of the zero line.
        steps[(size_t) i].velocity = steps[(size_t) i].velocity > 0 ? (uint8_t) (30 + (i * 7) % 97) : 0;
        steps[(size_t) i].offset = (int8_t) ((i % 5) * 4 - 8);
        steps[(size_t) i].pitch = (int8_t) ((i % 7) - 3);
    }
    lane->setRowName ("Kick");
    lane->setKey (9);
    lane->setRootNotes (45.3f, true, -1, 57.0f);
    const char* names[] = { "lane-velocity", "lane-nudge", "lane-pitch" };
    for (int mode = 0; mode < 3; ++mode)
    {
        // The steps are shown afresh for each mode because the press in the previous pass may have
        // changed step 8.
        show (steps, mode);
        down ({ x (8), mode == VelocityLane::pitchMode ? 20.0f : yOfVelocity (110) }); // a dragged hit shows its bubble
        // Taken between press and release, while the bubble is up. The check is that the PNG could
        // be written; the pixels are not compared with anything.
        EXPECT_TRUE (writeSnapshot (holder, names[mode]));
        up ({ x (8), 20.0f });
    }
    // The lane belongs to the fixture and outlives `holder` and `lnf`, so it is detached, and the
    // look and feel cleared, before those two are destroyed.
    holder.removeChildComponent (lane.get());
    holder.setLookAndFeel (nullptr);
}
