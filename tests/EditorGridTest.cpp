// The step grid inside a real editor on a real processor: what a pointer gesture writes into the
// model and when and where the grid's tooltip opens.

#include "tests/EditorRig.h"
#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
struct EditorGridTest : ::testing::Test
{
    EditorRig rig { juce::AudioProcessor::wrapperType_VST3 };
    PindrelEditor& editor = *rig.editor;
    StepGrid& grid = rig.get<StepGrid> ("stepGrid");

    // The centre of a Kick cell (display index 0, 2 bars of 1/16).
    juce::Point<float> kickCell (int step) const
    {
        return grid.cellBounds (0, step, grid.visibleSteps (0), 16).getCentre();
    }

    void setKickSteps (int velocity)
    {
        RowSteps steps {};
        for (int s = 0; s < 32; ++s)
            steps[(size_t) s].velocity = (uint8_t) velocity;
        editor.getModel().setRowSteps (0, steps);
        editor.refresh();
    }

    const RowSteps& liveKick() { return editor.getModel().pattern().steps[0]; }
};
} // namespace

// Four motion events across sixteen steps: every step the pointer passed is painted (or erased),
// not only the four under the events.
TEST_F (EditorGridTest, AFastDragSetsEveryStepItPassed)
{
    const struct
    {
        const char* what;
        int before, after;
    } cases[] = { { "paint from an empty cell", 0, StepGrid::defaultVelocityForRow (0) },
                  { "erase from a hit", 100, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setKickSteps (c.before);
        const auto start = kickCell (0);
        grid.mouseDown (mouseEvent (grid, start, start, 1));
        for (const int s : { 5, 10, 15 })
            grid.mouseDrag (mouseEvent (grid, kickCell (s), start, 1));
        grid.mouseUp (mouseEvent (grid, kickCell (15), start, 1));

        for (int s = 0; s < 16; ++s)
            EXPECT_EQ ((int) liveKick()[(size_t) s].velocity, c.after) << s;
        EXPECT_EQ ((int) liveKick()[16].velocity, c.before);
    }
}

// An edit keeps the tooltip shut for 2 s of the instance clock; when it opens over the grid it
// sits above or below the pointer's row, never over it, wherever that row is.
TEST_F (EditorGridTest, TooltipWaitsAfterAnEditAndKeepsOffThePointersRow)
{
    const auto text = grid.getTooltip();
    ASSERT_TRUE (text.startsWith ("Click to add or remove a hit."));

    const auto at = kickCell (3);
    grid.mouseDown (mouseEvent (grid, at, at, 1));
    grid.mouseUp (mouseEvent (grid, at, at, 1));
    EXPECT_EQ (grid.getTooltip(), "");
    rig.advance (StepGrid::tooltipPauseMs - 1);
    EXPECT_EQ (grid.getTooltip(), "");
    rig.advance (1);
    EXPECT_EQ (grid.getTooltip(), text);

    auto& tip = rig.get<juce::TooltipWindow> ("tooltipWindow");
    const int last = (int) grid.displayRows.size() - 1;
    for (const int index : { 0, last / 2, last })
    {
        SCOPED_TRACE (index);
        const auto pointer = juce::Point<float> (grid.getWidth() * 0.6f, grid.rowTop (index) + grid.rowHeight() * 0.5f);
        grid.mouseMove (mouseEvent (grid, pointer, pointer, 0, {}));
        tip.displayTip (grid.localPointToGlobal (pointer.roundToInt()), grid.getTooltip());

        const auto bounds = grid.getLocalArea (&editor, tip.getBounds());
        EXPECT_TRUE (tip.isVisible());
        EXPECT_TRUE (bounds.getBottom() <= (int) grid.rowTop (index)
                     || bounds.getY() >= (int) std::ceil (grid.rowTop (index) + grid.rowHeight()))
            << bounds.toString().toStdString();
        EXPECT_TRUE (editor.getLocalBounds().contains (tip.getBounds()));
        tip.hideTip();
    }
}
