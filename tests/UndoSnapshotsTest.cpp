#include "engine/PindrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
void ticks (PindrelProcessor& p, int n)
{
    for (int i = 0; i < n; ++i)
        p.updateUndoHistory();
}

// Writes JUCE's process-wide modifier state, so this object's scope decides how long the button
// counts as down. The destructor clears all modifiers rather than restoring earlier ones, so
// instances must not be nested.
struct MouseButtonHeld
{
    MouseButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    ~MouseButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};
} // namespace

TEST (UndoSnapshots, RecordsSettledChanges)
{
    PindrelProcessor p;
    ticks (p, 1); // the reset request takes the baseline
    EXPECT_TRUE (p.undoStack.empty());
    const auto start = p.undoBaseline;

    p.setParameterPlain ("density", 20.0f);
    ticks (p, 3);
    ASSERT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.undoStack.back(), start);

    // Changed and changed back before the next check: nothing recorded.
    p.setParameterPlain ("density", 30.0f);
    p.setParameterPlain ("density", 20.0f);
    ticks (p, 60);
    EXPECT_EQ (p.undoStack.size(), 1u);

    // The built-in kit is outside the hash; the periodic text check finds it within 90 ticks.
    p.builtInKit = 2;
    ticks (p, 90);
    EXPECT_EQ (p.undoStack.size(), 2u);
}

TEST (UndoSnapshots, DragIsOneStep)
{
    PindrelProcessor p;
    ticks (p, 1);
    const auto before = p.undoBaseline;
    {
        // The hold ends with the enclosing braces, before the ticks that record the step; until
        // then 120 checks leave only a pending snapshot.
        MouseButtonHeld held;
        for (int i = 0; i < 40; ++i)
        {
            p.setParameterPlain ("swing", 50.0f + (float) i * 0.5f);
            ticks (p, 3);
        }
        EXPECT_TRUE (p.undoStack.empty());
        EXPECT_FALSE (p.undoPending.isEmpty());
    }
    ticks (p, 3);
    ASSERT_EQ (p.undoStack.size(), 1u);
    EXPECT_EQ (p.undoStack.back(), before);
    EXPECT_TRUE (p.undoPending.isEmpty());

    p.undo();
    // 58 is the value from before the drag, so one undo passes over all 40 intermediate values, 50
    // to 69.5.
    EXPECT_FLOAT_EQ (p.getParameterValue ("swing"), 58.0f);
    EXPECT_EQ (p.redoStack.size(), 1u);
}

TEST (UndoSnapshots, UndoRedoRules)
{
    PindrelProcessor p;
    ticks (p, 1);
    p.setParameterPlain ("accent", 80.0f);
    ticks (p, 3);
    p.setParameterPlain ("accent", 90.0f); // not recorded yet

    // UNDO first records the pending edit, so REDO can bring it back.
    p.undo();
    EXPECT_FLOAT_EQ (p.getParameterValue ("accent"), 80.0f);
    p.redo();
    EXPECT_FLOAT_EQ (p.getParameterValue ("accent"), 90.0f);

    // REDO with an unrecorded change does nothing; a new recorded change clears the redo stack.
    p.undo();
    p.setParameterPlain ("skip", 5.0f);
    p.redo();
    EXPECT_FLOAT_EQ (p.getParameterValue ("accent"), 80.0f);
    ticks (p, 3);
    EXPECT_TRUE (p.redoStack.empty());
}

TEST (UndoSnapshots, StackLimitAndWhatUndoLeavesAlone)
{
    PindrelProcessor p;
    ticks (p, 1);
    for (int i = 0; i < 101; ++i)
    {
        // A step is reused after 32 edits with a value 32 higher (step 0 gets 1, 33, 65, 97), so
        // each edit changes the state and 101 edits exceed the limit by one.
        p.pattern.steps[0][(size_t) (i % 32)].velocity = (uint8_t) (1 + i);
        ticks (p, 3);
    }
    EXPECT_EQ (p.undoStack.size(), 100u);

    p.slots[5].used = true;
    p.songChain = { { 5, true } };
    p.grooveKey = 3;
    p.splitOutputs.store (true);
    p.undo();
    EXPECT_TRUE (p.slots[5].used);
    ASSERT_EQ (p.songChain.size(), 1u);
    EXPECT_EQ (p.grooveKey, 3);
    EXPECT_TRUE (p.splitOutputs.load());
}

TEST (UndoSnapshots, FocusSurvivesAMatchingUndo)
{
    PindrelProcessor p;
    ticks (p, 1);
    // Recorded before the humanize edit, so the snapshot that undo restores holds the same locks.
    p.focusRow (2);
    ticks (p, 3);
    p.setParameterPlain ("humanize", 60.0f);
    ticks (p, 3);
    p.undo();
    EXPECT_TRUE (p.rowFocused[2]);

    PindrelProcessor q;
    ticks (q, 1);
    q.setParameterPlain ("humanize", 60.0f);
    ticks (q, 3);
    q.focusRow (2); // the restored locks will not match this focus
    q.undo();
    EXPECT_FALSE (q.isAnyRowFocused());
}

TEST (UndoSnapshots, ResetRequestsClearTheStacks)
{
    PindrelProcessor p;
    ticks (p, 1);
    p.setParameterPlain ("density", 5.0f);
    ticks (p, 3);
    ASSERT_FALSE (p.undoStack.empty());
    p.switchSlot (1);
    ticks (p, 1);
    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_EQ (p.undoBaseline, p.stateAsXmlText());

    const auto h = p.stateHash();
    EXPECT_EQ (h, p.stateHash());
    // A step far into the last row, to show that the hash reaches that deep into the pattern.
    p.pattern.steps[11][127].offset = 3;
    EXPECT_NE (h, p.stateHash());
}

// The timer looks for snapshots only after a notice, a rebuild or a parameter change: each kind
// is still recorded, and ticks with nothing announced leave the stacks and the flag alone.
TEST (UndoSnapshots, TimerRecordsWhatIsAnnounced)
{
    PindrelProcessor p;
    auto timerTicks = [&p] (int n) {
        for (int i = 0; i < n; ++i)
            p.timerCallback();
    };
    timerTicks (60);
    ASSERT_TRUE (p.undoStack.empty());
    EXPECT_FALSE (p.modelEdited.load());

    p.setParameterPlain ("density", 20.0f); // a host or a knob
    timerTicks (3);
    EXPECT_EQ (p.undoStack.size(), 1u);

    p.setBuiltInKit (2); // a notice the hash does not see
    timerTicks (3);
    EXPECT_EQ (p.undoStack.size(), 2u);

    p.pattern.steps[3][5].velocity = 77; // a hand edit, heard once the playback is rebuilt
    p.rebuildPlayback();
    timerTicks (3);
    EXPECT_EQ (p.undoStack.size(), 3u);

    timerTicks (120);
    EXPECT_EQ (p.undoStack.size(), 3u);
    EXPECT_FALSE (p.modelEdited.load());
}
