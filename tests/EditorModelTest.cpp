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
