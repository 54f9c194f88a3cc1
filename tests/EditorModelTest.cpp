#include "engine/PindrelProcessor.h"
#include "ui/editor/EditorModel.h"

#include <gtest/gtest.h>

// The processor's timer looks for undo snapshots only after an announced change: every write the
// window makes through its model must be announced, or the edit never reaches UNDO.
TEST (EditorModel, WindowWritesReachTheUndoHistory)
{
    PindrelProcessor p;
    EditorModel model (p);
    auto timerTicks = [&p] (int n) {
        for (int i = 0; i < n; ++i)
            p.timerCallback();
    };
    timerTicks (60);
    ASSERT_TRUE (p.undoStack.empty());

    const std::pair<const char*, std::function<void()>> writes[] = {
        { "level", [&] { model.setRowGain (3, 0.5f); } },       { "lock", [&] { model.setRowLocked (2, true); } },
        { "mute", [&] { model.setRowMuted (4, true); } },       { "solo", [&] { model.setRowSolo (5, true); } },
        { "ghosts", [&] { model.setGhostAmount (0, 80.0f); } },
    };
    size_t expected = 0;
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE (name);
        write();
        timerTicks (40);
        EXPECT_EQ (p.undoStack.size(), ++expected);
    }
}

// A rename keeps what can be seen: controls, separators and direction marks go, then blanks at
// the ends, then all past 24 characters.
TEST (EditorModel, RenameKeepsVisibleCharacters)
{
    PindrelProcessor p;
    EditorModel model (p);
    const int row = p.addTrack (0);
    ASSERT_GE (row, 8);
    juce::String typed = " ";
    for (const juce::juce_wchar c : { 0x1b, 0x07, 0x09, 0x85, 0x2028, 0x202e, 0x2067, 0x200f })
        typed << "ab" << juce::String::charToString (c);
    typed << "cdefghijklmnopqrstuvwxyz";
    model.setTrackName (row, typed);
    EXPECT_EQ (p.rowNames[(size_t) row], "ababababababababcdefghij");
    model.setTrackName (row, "  Sub  Bass \t");
    EXPECT_EQ (p.rowNames[(size_t) row], "Sub  Bass");
}
