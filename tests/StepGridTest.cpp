#include <gtest/gtest.h>

#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/StepGrid.h"

#include "tests/RepaintRecorder.h"

#include <string>
#include <vector>

namespace
{
using Mods = juce::ModifierKeys;

constexpr int left = Mods::leftButtonModifier;
constexpr int right = Mods::rightButtonModifier;
constexpr int shift = Mods::shiftModifier;
constexpr int alt = Mods::altModifier;
constexpr int ctrl = Mods::ctrlModifier;

// A grid of 640 px: 2 bars of 1/16 give 20 px columns; rows are 30 px high.
struct StepGridTest : ::testing::Test
{
    FontBankHolder fonts = acquireFontBank();
    StepGrid grid;
    Pattern live;                 // the model the callbacks write into
    std::vector<std::string> log; // the callbacks, in the order they came

    StepGridTest()
    {
        grid.setSize (640, 16 + 8 * 30);
        grid.onStepsEdited = [this] (int row, const RowSteps& steps) {
            live.steps[(size_t) row] = steps;
            log.push_back ("steps " + std::to_string (row));
        };
        grid.onAudition = [this] (int row, float level, int pitch) {
            log.push_back ("audition " + std::to_string (row) + " " + juce::String (level, 3).toStdString() + " "
                           + std::to_string (pitch));
        };
        grid.onEdit = [this] (int row) { log.push_back ("edit " + std::to_string (row)); };
    }

    ~StepGridTest() override { releaseFontBank (fonts); }

    void show (const Pattern& p)
    {
        live = p;
        grid.setPattern (p);
    }

    juce::MouseEvent event (juce::Point<float> pos, int mods, juce::Point<float> downPos)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, Mods (mods), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &grid, &grid, now, downPos, now, 1, pos != downPos);
    }

    // Centre of a cell of a 1/16 row at display index i.
    static juce::Point<float> cell (int index, int step)
    {
        return { (float) step * 20.0f + 10.0f, 16.0f + (float) index * 30.0f + 15.0f };
    }

    juce::Point<float> downAt;

    void down (juce::Point<float> pos, int mods = left)
    {
        downAt = pos;
        grid.mouseDown (event (pos, mods, pos));
    }

    void drag (juce::Point<float> pos, int mods = left) { grid.mouseDrag (event (pos, mods, downAt)); }
    void up (juce::Point<float> pos, int mods = left) { grid.mouseUp (event (pos, mods, downAt)); }

    void click (juce::Point<float> pos, int mods = left)
    {
        down (pos, mods);
        up (pos, mods);
    }

    void wheel (juce::Point<float> pos, float dy, float dx = 0.0f, int mods = 0)
    {
        juce::MouseWheelDetails w {};
        w.deltaX = dx;
        w.deltaY = dy;
        grid.mouseWheelMove (event (pos, mods, pos), w);
    }

    std::string joinedLog() const
    {
        std::string s;
        for (const auto& l : log)
            s += (s.empty() ? "" : " | ") + l;
        return s;
    }

    juce::Image snapshot (float scale = 1.0f) { return grid.createComponentSnapshot (grid.getLocalBounds(), true, scale); }
};

Step step (int velocity, int rolls = 1, int chance = 100, int offset = 0, int pitch = 0)
{
    Step s;
    s.velocity = (uint8_t) velocity;
    s.rolls = (uint8_t) rolls;
    s.chance = (uint8_t) chance;
    s.offset = (int8_t) offset;
    s.pitch = (int8_t) pitch;
    s.humanise = 0.25f; // an edit never touches it
    s.length = 2;       // nor the length of a drum hit
    return s;
}

Pattern withBass (int row)
{
    Pattern p;
    p.inUse[(size_t) row] = true;
    p.kind[(size_t) row] = 1;
    return p;
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}
} // namespace

// Clicks and wheel notches on drum rows, one table. A change reports the row's
// steps, then an audition (new hits only), then the edit.
TEST_F (StepGridTest, DrumRowClicksAndWheel)
{
    enum Action
    {
        press,
        wheelUp,
        wheelDown,
        wheelRight
    };
    struct Case
    {
        const char* name;
        int row;
        Step before;
        Action action;
        int mods;
        Step after;
        const char* calls;
    };

    const auto stale = step (0, 3, 40, 5, 4); // an emptied step with leftovers
    const Case cases[] = {
        { "right on empty makes a ghost", 0, step (0), press, right, step (45), "e" },
        { "right ghost to normal", 0, step (45), press, right, step (95), "e" },
        { "right 59 to normal", 0, step (59), press, right, step (95), "e" },
        { "right normal to accent", 0, step (95), press, right, step (124), "e" },
        { "right 60 to accent", 0, step (60), press, right, step (124), "e" },
        { "right accent back to ghost", 0, step (124), press, right, step (45), "e" },
        { "right 110 to ghost", 0, step (110), press, right, step (45), "e" },
        { "right keeps rolls and chance", 0, step (95, 2, 50), press, right, step (124, 2, 50), "e" },
        { "right wins over alt", 0, step (95), press, right | alt, step (124), "e" },
        { "shift-right cycles, no selection", 0, step (95), press, right | shift, step (124), "e" },
        { "right on stale empty starts plain", 0, stale, press, right, step (45), "e" },
        { "ctrl on empty kick", 0, step (0), press, ctrl, step (115, 1, 75), "e" },
        { "ctrl 60 to 50", 0, step (90, 1, 60), press, ctrl, step (90, 1, 50), "e" },
        { "ctrl 50 to 25", 0, step (90, 1, 50), press, ctrl, step (90, 1, 25), "e" },
        { "ctrl 25 back to 100", 0, step (90, 1, 25), press, ctrl, step (90, 1, 100), "e" },
        { "ctrl on stale empty starts at 100", 4, stale, press, ctrl, step (88, 1, 75), "e" },
        { "alt 3 rolls back to 1", 0, step (90, 3), press, alt, step (90, 1), "e" },
        { "alt on empty shaker", 6, step (0), press, alt, step (60, 2), "e" },
        { "alt on stale empty starts at 1", 6, stale, press, alt, step (60, 2), "e" },
        { "plain click adds the default", 2, stale, press, left, step (110), "a" },
        { "plain click erases and resets", 3, step (90, 2, 50, -3, 2), press, left, step (0), "e" },
        { "wheel up clamps at 127", 0, step (124), wheelUp, 0, step (127), "e" },
        { "wheel down by 6", 0, step (100), wheelDown, 0, step (94), "e" },
        { "wheel down stops at 1", 0, step (3), wheelDown, 0, step (1), "e" },
        { "horizontal wheel when vertical 0", 0, step (100), wheelRight, 0, step (106), "e" },
        { "shift wheel up snaps to 5s", 0, step (90, 1, 37), wheelUp, shift, step (90, 1, 40), "e" },
        { "shift wheel down stays at 5", 0, step (90, 1, 5), wheelDown, shift, step (90, 1, 5), "" },
        { "shift wheel up stops at 100", 0, step (90, 1, 98), wheelUp, shift, step (90, 1, 100), "e" },
        { "wheel over empty does nothing", 0, step (0), wheelUp, 0, step (0), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pattern p;
        p.steps[(size_t) c.row][5] = c.before;
        show (p);
        log.clear();

        const auto at = cell (c.row, 5);
        switch (c.action)
        {
            case press:
                click (at, c.mods);
                break;
            case wheelUp:
                wheel (at, 0.5f, 0.0f, c.mods);
                break;
            case wheelDown:
                wheel (at, -0.5f, 0.0f, c.mods);
                break;
            case wheelRight:
                wheel (at, 0.0f, 0.25f, c.mods);
                break;
        }

        EXPECT_TRUE (grid.getPattern().steps[(size_t) c.row][5] == c.after);
        EXPECT_TRUE (live == grid.getPattern());

        const auto r = std::to_string (c.row);
        const std::string expected = c.calls[0] == 'e' ? "steps " + r + " | edit " + r
                                     : c.calls[0] == 'a'
                                         ? "steps " + r + " | audition " + r + " "
                                               + juce::String (c.after.velocity / 127.0f, 3).toStdString() + " 0 | edit " + r
                                         : "";
        EXPECT_EQ (joinedLog(), expected);
    }
}

TEST_F (StepGridTest, PaintDragFollowsThePointerAlongItsRow)
{
    show (Pattern());

    // From an empty cell: adds the row default on every step the pointer passed, the columns a
    // fast pointer skipped between two events included, also with the pointer over another row;
    // the last painted step again changes nothing.
    down (cell (6, 2));
    drag (cell (6, 3));
    drag (cell (0, 6)); // skips 4 and 5
    const auto before = log.size();
    drag (cell (1, 6));
    EXPECT_EQ (log.size(), before);
    up (cell (1, 6));

    const auto& shaker = grid.getPattern().steps[6];
    for (int s = 2; s <= 6; ++s)
        EXPECT_EQ (shaker[(size_t) s].velocity, 60) << s;
    EXPECT_EQ (shaker[7].velocity, 0);
    EXPECT_EQ (grid.getPattern().steps[0][6].velocity, 0);
    EXPECT_EQ (joinedLog(), "steps 6 | audition 6 0.472 0 | edit 6 | steps 6 | edit 6 | steps 6 | edit 6");
    EXPECT_EQ (grid.dragRow, -1);

    // From a filled cell: erases, leftwards as well, one change per event; a jump over only
    // empty steps reports nothing.
    log.clear();
    down (cell (6, 5));
    drag (cell (6, 2));
    drag (cell (6, 0));
    up (cell (6, 0));
    for (int s = 0; s <= 5; ++s)
        EXPECT_EQ (shaker[(size_t) s].velocity, 0) << s;
    EXPECT_EQ (shaker[6].velocity, 60);
    EXPECT_EQ (joinedLog(), "steps 6 | edit 6 | steps 6 | edit 6");
    EXPECT_TRUE (live == grid.getPattern());
}

TEST_F (StepGridTest, PitchedRowNotes)
{
    grid.displayRows = { 8 };
    grid.setSize (640, 16 + 30);
    show (withBass (8));
    const auto& bass = grid.getPattern().steps[8];

    // A click writes a note of length 1 at the last wheel pitch; a drag sets its length.
    down (cell (0, 4));
    EXPECT_EQ (joinedLog(), "steps 8 | audition 8 0.800 0 | edit 8");
    EXPECT_EQ (bass[4].velocity, 100);
    drag (cell (0, 7));
    EXPECT_EQ (bass[4].length, 4);
    drag (cell (0, 2));
    EXPECT_EQ (bass[4].length, 1);
    drag (cell (0, 6));
    up (cell (0, 6));
    EXPECT_EQ (bass[4].length, 3);

    // The wheel over any covered step moves the note's pitch and is heard.
    log.clear();
    wheel (cell (0, 6), 1.0f);
    wheel (cell (0, 5), 1.0f, 0.0f, shift);
    EXPECT_EQ (bass[4].pitch, 13);
    EXPECT_EQ (grid.lastNotePitch[8], 13);
    EXPECT_EQ (joinedLog(), "steps 8 | audition 8 0.800 1 | edit 8 | steps 8 | audition 8 0.800 13 | edit 8");
    for (int i = 0; i < 3; ++i)
        wheel (cell (0, 5), 1.0f, 0.0f, shift);
    EXPECT_EQ (bass[4].pitch, 36);

    // Shift-click is a plain click here: the next note takes the last pitch.
    click (cell (0, 10), left | shift);
    EXPECT_EQ (bass[10].velocity, 100);
    EXPECT_EQ (bass[10].pitch, 36);
    EXPECT_EQ (grid.selectionTop, -1);

    // Right-click cycles a note's weight; on an empty step it does nothing.
    click (cell (0, 10), right);
    EXPECT_EQ (bass[10].velocity, 124);
    log.clear();
    click (cell (0, 14), right);
    wheel (cell (0, 14), 1.0f);
    EXPECT_EQ (joinedLog(), "");

    // A click inside a note removes it.
    click (cell (0, 6));
    EXPECT_EQ (bass[4].velocity, 0);
    EXPECT_EQ (bass[10].velocity, 124);
    EXPECT_TRUE (live == grid.getPattern());
}

TEST_F (StepGridTest, NoteGoneUnderTheDragEndsTheGesture)
{
    grid.displayRows = { 8 };
    grid.setSize (640, 16 + 30);
    show (withBass (8));

    down (cell (0, 4));
    auto p = grid.getPattern();
    p.steps[8][4].velocity = 0; // undone while the button is still down
    show (p);
    log.clear();

    drag (cell (0, 8));
    EXPECT_EQ (grid.getPattern().steps[8][4].velocity, 0);
    EXPECT_EQ (grid.dragRow, -1);
    EXPECT_EQ (joinedLog(), "");

    // The same for a paint gesture whose row turned pitched.
    show (Pattern());
    down (cell (0, 1));
    show (withBass (8));
    log.clear();
    drag (cell (0, 3));
    EXPECT_EQ (grid.getPattern().steps[8][3].velocity, 0);
    EXPECT_EQ (grid.dragRow, -1);
    EXPECT_EQ (joinedLog(), "");
}

TEST_F (StepGridTest, ShiftDragSelectsTimeAcrossRows)
{
    // Lane gap of 70 px under display row 1; row 2 is 1/8 (40 px columns).
    Pattern p;
    p.division[2] = 0;
    grid.setSize (640, 16 + 8 * 30 + 70);
    grid.expandedIndex = 1;
    grid.expandedGap = 70;
    show (p);

    down (cell (0, 3), left | shift);
    EXPECT_TRUE (grid.selecting);
    EXPECT_EQ (grid.selectionAnchor, 0);
    EXPECT_DOUBLE_EQ (grid.selectionStartBeat, 0.75);
    EXPECT_DOUBLE_EQ (grid.selectionEndBeat, 1.0);
    EXPECT_EQ (joinedLog(), "");

    // Deep in the gap (further than a row's height): the row just below it,
    // whose 1/8 step 3 ends at beat 2.
    drag ({ 130.0f, 16.0f + 60.0f + 35.0f }, left | shift);
    EXPECT_EQ (grid.selectionTop, 0);
    EXPECT_EQ (grid.selectionBottom, 2);
    EXPECT_DOUBLE_EQ (grid.selectionStartBeat, 0.75);
    EXPECT_DOUBLE_EQ (grid.selectionEndBeat, 2.0);

    // Above the header: the top row, and the span keeps the anchor cell.
    drag ({ 30.0f, -40.0f }, left | shift);
    EXPECT_EQ (grid.selectionBottom, 0);
    EXPECT_DOUBLE_EQ (grid.selectionStartBeat, 0.25);
    EXPECT_DOUBLE_EQ (grid.selectionEndBeat, 1.0);

    // Beyond the bottom right: the last row, its last step.
    drag ({ 900.0f, 1000.0f }, left | shift);
    up ({ 900.0f, 1000.0f });
    EXPECT_FALSE (grid.selecting);
    EXPECT_EQ (grid.selectionBottom, 7);
    EXPECT_DOUBLE_EQ (grid.selectionEndBeat, 8.0);
    EXPECT_EQ (grid.getSelectedRows(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_TRUE (grid.getPattern() == p);

    // A press in the header drops it; so does a click that edits.
    click ({ 10.0f, 5.0f });
    EXPECT_EQ (grid.selectionTop, -1);
    EXPECT_TRUE (grid.getSelectedRows().empty());
    down (cell (0, 3), left | shift);
    click (cell (0, 0));
    EXPECT_EQ (grid.selectionTop, -1);
}

TEST_F (StepGridTest, Geometry)
{
    // Rows 30 px; a 70 px gap under display row 1.
    grid.setSize (640, 16 + 8 * 30 + 70);
    grid.expandedIndex = 1;
    grid.expandedGap = 70;
    EXPECT_FLOAT_EQ (grid.rowHeight(), 30.0f);
    EXPECT_FLOAT_EQ (grid.rowTop (1), 46.0f);
    EXPECT_FLOAT_EQ (grid.rowTop (2), 146.0f);
    EXPECT_EQ (grid.rowIndexAtY (16 + 59), 1);
    EXPECT_EQ (grid.rowIndexAtY (16 + 60), -1);
    EXPECT_EQ (grid.rowIndexAtY (16 + 129), -1);
    EXPECT_EQ (grid.rowIndexAtY (16 + 130), 2);
    EXPECT_EQ (grid.rowIndexAtY (5000), 7);

    // No room for rows, or no rows: nothing is under any y.
    for (const int h : { 16 + 70, 40 })
    {
        grid.setSize (640, h);
        EXPECT_LE (grid.rowHeight(), 0.0f);
        EXPECT_EQ (grid.rowIndexAtY (20), -1) << h;
        EXPECT_EQ (grid.rowIndexAtY (200), -1) << h;
    }
    grid.setSize (640, 256);
    grid.expandedIndex = -1;
    grid.displayRows.clear();
    EXPECT_EQ (grid.rowIndexAtY (100), -1);
    grid.displayRows = { 0, 1, 2, 3, 4, 5, 6, 7 };

    // Cells: 1.5 px inset up to 40 columns, 1 px beyond; wider gaps at beats and bars.
    Pattern p;
    p.division[1] = 3;
    show (p);
    EXPECT_EQ (grid.cellBounds (0, 1, 32, 16), juce::Rectangle<float> (21.5f, 18.5f, 17.0f, 25.0f));
    EXPECT_EQ (grid.cellBounds (0, 4, 32, 16), juce::Rectangle<float> (83.5f, 18.5f, 15.0f, 25.0f));
    EXPECT_EQ (grid.cellBounds (0, 16, 32, 16), juce::Rectangle<float> (325.5f, 18.5f, 13.0f, 25.0f));
    EXPECT_EQ (grid.cellBounds (1, 1, 64, 32), juce::Rectangle<float> (11.0f, 48.5f, 8.0f, 25.0f));
    EXPECT_EQ (grid.cellSpanX (1, 8), juce::Range<float> (83.0f, 89.0f));
    EXPECT_EQ (grid.cellSpanX (0, 16), juce::Range<float> (325.5f, 338.5f));

    // Bars 3-4 of a 4-bar pattern: the left edge is step 2 x steps per bar.
    p.bars = 4;
    show (p);
    grid.firstVisibleBar = 2;
    EXPECT_EQ (grid.stepAtX (1, 0), 64);
    click ({ 0.0f, cell (0, 0).y });
    EXPECT_EQ (grid.getPattern().steps[0][32].velocity, 115);
    EXPECT_EQ (grid.stepAtX (0, 5000), 63);

    // A 1-bar pattern shown over 2 bars: the second bar is beyond the row.
    p = Pattern();
    p.bars = 1;
    show (p);
    grid.firstVisibleBar = 0;
    log.clear();
    click (cell (0, 20));
    wheel (cell (0, 20), 1.0f);
    EXPECT_EQ (joinedLog(), "");
}

TEST (StepGridNames, NoteNamesAndDefaults)
{
    EXPECT_EQ (StepGrid::noteName (0, true), "C3");
    EXPECT_EQ (StepGrid::noteName (1, true), "C#3");
    EXPECT_EQ (StepGrid::noteName (-36, true), "C0");
    EXPECT_EQ (StepGrid::noteName (35, true), "B5");
    EXPECT_EQ (StepGrid::noteName (35, false), "B");
    EXPECT_EQ (StepGrid::noteName (-61, true), "B-3"); // below MIDI note 0
    EXPECT_EQ (StepGrid::noteName (-100, false), "G#");

    const int expected[] = { 115, 110, 110, 90, 88, 90, 60, 90, 90, 90, 90, 90 };
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ (StepGrid::defaultVelocityForRow (row), expected[row]) << row;
}

TEST_F (StepGridTest, PaintPlayheadAtEveryDivisionAndScale)
{
    Pattern p;
    p.division[1] = 0; // 1/8: 40 px columns
    show (p);
    grid.setPlayheadBeat (1.25);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = snapshot (scale);
        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

        EXPECT_EQ (at (110, 31).getARGB(), 0xff3a4044u); // 1/16 step 5
        EXPECT_EQ (at (130, 31).getARGB(), 0xff2a2e32u); // step 6, odd beat
        EXPECT_EQ (at (10, 31).getARGB(), Palette::menu.getARGB());
        EXPECT_EQ (at (100, 61).getARGB(), 0xff3a4044u); // 1/8 step 2
        EXPECT_EQ (at (140, 61).getARGB(), 0xff2a2e32u);

        // Header: the playhead tick is lime and 8 px high, a beat tick 6.
        EXPECT_EQ (at (110, 7).getARGB(), Palette::lime.getARGB());
        EXPECT_EQ (at (90, 10).getARGB(), 0xff5d656bu);
        EXPECT_EQ (at (90, 7).getARGB(), 0xff0b0d0eu);
    }

    grid.setPlayheadBeat (-1.0);
    EXPECT_EQ (snapshot().getPixelAt (110, 31).getARGB(), 0xff2a2e32u);
}

TEST_F (StepGridTest, PaintHitColourGlowAndDimming)
{
    Pattern p;
    p.steps[0][0] = step (127);
    p.steps[1][0] = step (127);
    show (p);
    std::array<bool, 12> silent {};
    silent[1] = true;
    grid.setSilentRows (silent);

    // At full velocity the gradient runs from the row colour lightened 22 %
    // to the row colour darkened to 0.87.
    const auto middle = [] (juce::Colour c) {
        return c.interpolatedWith (juce::Colours::white, 0.22f).interpolatedWith (c.withMultipliedBrightness (0.8696f), 0.5f);
    };

    const auto image = snapshot();
    EXPECT_LE (channelDistance (image.getPixelAt (10, 31), middle (rowColours[0])), 12);

    // Heard rows glow past the cell edge; silent ones are faint and do not glow.
    EXPECT_GT (image.getPixelAt (0, 31).getRed(), 0x30);
    EXPECT_EQ (image.getPixelAt (0, 61).getARGB(), 0xff0b0d0eu);
    const auto dim = image.getPixelAt (10, 61);
    EXPECT_LE (channelDistance (dim, Palette::menu.interpolatedWith (middle (rowColours[1]), 0.3f)), 8);
}

TEST_F (StepGridTest, PaintNoteBarSpansItsLength)
{
    grid.displayRows = { 8 };
    grid.setSize (640, 16 + 30);
    auto p = withBass (8);
    p.steps[8][1] = step (127);
    p.steps[8][1].length = 3;
    show (p);

    const auto image = snapshot();
    const auto fill = rowColours[8];
    for (const int x : { 30, 40, 60, 70 }) // inside, and across the cell gaps
        EXPECT_LE (channelDistance (image.getPixelAt (x, 38), fill), 12) << x;
    EXPECT_EQ (image.getPixelAt (90, 38).getARGB(), 0xff2a2e32u);
}

// The selection's columns round halves away from zero: a span starting half a
// 1/16 step in (from a 1/32 anchor) starts its box at column 1.
TEST_F (StepGridTest, PaintSelectionRoundsHalvesUp)
{
    Pattern p;
    p.division[1] = 3;
    show (p);

    down ({ 15.0f, cell (1, 0).y }, left | shift); // 1/32 step 1: beats 0.125 .. 0.25
    drag (cell (0, 1), left | shift);
    up (cell (0, 1));
    ASSERT_EQ (grid.selectionTop, 0);
    ASSERT_DOUBLE_EQ (grid.selectionStartBeat, 0.125);

    const auto image = snapshot();
    EXPECT_EQ (image.getPixelAt (10, 31).getARGB(), Palette::menu.getARGB());
    EXPECT_NE (image.getPixelAt (30, 31).getARGB(), Palette::menu.getARGB());
    EXPECT_GT (image.getPixelAt (21, 31).getGreen(), 0xb0); // the outline
}

// Out-of-range step values paint as their nearest legal values.
TEST_F (StepGridTest, PaintClampsOutOfRangeSteps)
{
    struct Case
    {
        const char* name;
        Step odd, legal;
    };
    const Case cases[] = {
        { "rolls", step (90, 200), step (90, 3) },
        { "chance", step (90, 1, 0), step (90, 1, 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pattern p;
        p.steps[0][30] = c.odd;
        show (p);
        const auto odd = snapshot();
        p.steps[0][30] = c.legal;
        show (p);
        const auto legal = snapshot();

        bool same = true;
        for (int y = 0; y < odd.getHeight() && same; ++y)
            for (int x = 0; x < odd.getWidth() && same; ++x)
                same = odd.getPixelAt (x, y) == legal.getPixelAt (x, y);
        EXPECT_TRUE (same);
    }
}

// What a change repaints, painted over the picture from before it, gives the picture a whole
// paint gives after it: the areas cover everything that moved and the clipped paint draws
// everything the clip touches (glows reaching across cell gaps included). Local changes stay
// local: a playhead step or an edit repaints a small part of the grid.
TEST_F (StepGridTest, RepaintedAreasPaintLikeTheWholeGrid)
{
    grid.displayRows = { 0, 1, 2, 8 };
    grid.setSize (640, 16 + 4 * 30);
    grid.setVisible (true);
    Pattern base;
    base.division[1] = 3; // 1/32
    base.inUse[8] = true;
    base.kind[8] = 1;
    for (const int s : { 0, 4, 5, 9, 10 })
        base.steps[0][(size_t) s] = step (127, 2, 60, 1, 3);
    for (const int s : { 8, 9, 10, 11, 20 })
        base.steps[1][(size_t) s] = step (70);
    base.steps[8][6] = step (100);
    base.steps[8][6].length = 4; // beats 1.5 to 2.5

    auto withHit = base;
    withHit.steps[2][6] = step (110);
    std::array<bool, 12> silentClap {};
    silentClap[2] = true;

    struct Case
    {
        const char* what;
        double fromBeat;
        std::function<void()> change;
        bool local;
    };
    const Case cases[] = {
        { "the playhead's next sixteenth", 1.0, [this] { grid.setPlayheadBeat (1.25); }, true },
        { "the playhead into a note", 1.25, [this] { grid.setPlayheadBeat (1.5); }, true },
        { "the playhead out of a note", 2.25, [this] { grid.setPlayheadBeat (2.5); }, true },
        { "stopping", 1.5, [this] { grid.setPlayheadBeat (-1.0); }, true },
        { "a hit drawn", 1.0, [&] { grid.setPattern (withHit); }, true },
        { "a row silenced", 1.0, [&] { grid.setSilentRows (silentClap); }, true },
        { "two bars become one", 1.0, [&] { auto one = base; one.bars = 1; grid.setPattern (one); }, false },
    };

    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at scale " + juce::String (scale));
            show (base);
            grid.setSilentRows ({});
            grid.setPlayheadBeat (c.fromBeat);
            auto picture = snapshot (scale);

            auto* recorder = new RepaintRecorder();
            recorder->owner = &grid;
            grid.setCachedComponentImage (recorder); // owned by the grid; installing it repaints
            recorder->areas.clear();
            c.change();
            const auto areas = recorder->areas;
            grid.setCachedComponentImage (nullptr);

            ASSERT_FALSE (areas.isEmpty());
            int repainted = 0; // the list's rectangles never overlap
            for (const auto& r : areas)
                repainted += r.getWidth() * r.getHeight();
            if (c.local)
            {
                EXPECT_LT (repainted, grid.getWidth() * grid.getHeight() / 3); // one row of four at most
            }
            for (const auto& area : areas) // one by one, so that each clip is tight
            {
                juce::Graphics g (picture);
                g.addTransform (juce::AffineTransform::scale (scale));
                if (g.reduceClipRegion (area))
                    grid.paintEntireComponent (g, true);
            }

            const auto whole = snapshot (scale);
            int differing = 0;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += whole.getPixelAt (x, y) != picture.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
}
