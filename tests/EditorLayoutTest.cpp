/*
 * Pins down the editor's geometry as plain numbers, without opening an editor. Except in the last
 * test, inputs() supplies a width and height, the test changes the visibility flags or rows it
 * cares about, and computeEditorLayout turns them into one EditorLayout whose rectangles are
 * compared with worked figures. The figures are tied together: a changed margin or row height in
 * the layout moves several expectations in more than one test. allRects flattens a layout into
 * named rectangles for the check on tiny windows, while the last test calls placeFillAndVary
 * directly.
 */
#include <gtest/gtest.h>

#include "ui/editor/EditorLayout.h"

#include <numeric>
#include <utility>

namespace
{
using Rect = juce::Rectangle<int>;

EditorLayoutInputs inputs (int w, int h)
{
    // Whatever is not set here keeps the defaults of EditorLayoutInputs, and the tests lean on
    // them: the worked figures for 1280 x 800 expect eight rows with the gap under the first,
    // though no test sets those values for them.
    EditorLayoutInputs in;
    in.width = w;
    in.height = h;
    return in;
}

// The count itself is not included: 8 gives rows 0 to 7. It must not be negative, since the cast
// to size_t would turn it into a huge size.
std::vector<int> rowsUpTo (int count)
{
    std::vector<int> rows ((size_t) count);
    std::iota (rows.begin(), rows.end(), 0);
    return rows;
}

// Every rectangle of the layout, by name, for the checks that hold for all.
std::vector<std::pair<std::string, Rect>> allRects (const EditorLayout& l)
{
    // The list is kept by hand, so a rectangle added to EditorLayout is checked only once it is
    // entered here. The name serves the failure message, as the numbers alone would not tell which
    // control is wrong.
    std::vector<std::pair<std::string, Rect>> r { { "patternDisplay", l.patternDisplay },
                                                  { "grooveBack", l.grooveBackButton },
                                                  { "generate", l.generateButton },
                                                  { "grooveForward", l.grooveForwardButton },
                                                  { "play", l.playButton },
                                                  { "headerStrip", l.headerStrip },
                                                  { "kit", l.kitButton },
                                                  { "heart", l.heartButton },
                                                  { "macroArea", l.macroArea },
                                                  { "perfBar", l.perfBar },
                                                  { "update", l.updateButton },
                                                  { "version", l.versionLabel },
                                                  { "tooltips", l.tooltipsToggle },
                                                  { "tempo", l.tempoSlider },
                                                  { "help", l.helpButton },
                                                  { "status", l.statusLabel },
                                                  { "bus", l.busButton },
                                                  { "exportAll", l.exportAllButton },
                                                  { "split", l.splitOutputsToggle },
                                                  { "midiTrigger", l.midiTriggerToggle },
                                                  { "bakeSwing", l.bakeSwingToggle },
                                                  { "soundArea", l.soundArea },
                                                  { "rowHeaderArea", l.rowHeaderArea },
                                                  { "gridArea", l.gridArea },
                                                  { "footerArea", l.footerArea },
                                                  { "presetArea", l.presetArea },
                                                  { "reroll", l.rerollButton },
                                                  { "lock", l.lockButton },
                                                  { "rowName", l.rowNameLabel },
                                                  { "sample", l.sampleButton },
                                                  { "soundView", l.soundView },
                                                  { "env", l.envButton },
                                                  { "filter", l.filterButton },
                                                  { "reverse", l.reverseButton },
                                                  { "reset", l.resetButton },
                                                  { "tabConnector", l.tabConnectorArea },
                                                  { "levelLabel", l.levelKnob.label },
                                                  { "levelSlider", l.levelKnob.slider },
                                                  { "ghostsLabel", l.ghostsKnob.label },
                                                  { "ghostsSlider", l.ghostsKnob.slider },
                                                  { "stepGrid", l.stepGrid },
                                                  { "velocityLane", l.velocityLane },
                                                  { "addTrack", l.addDrumTrackButton },
                                                  { "undo", l.undoButton },
                                                  { "redo", l.redoButton },
                                                  { "clear", l.clearButton },
                                                  { "double", l.doubleButton },
                                                  { "presetBack", l.presetBackButton },
                                                  { "presets", l.presetsButton },
                                                  { "presetForward", l.presetForwardButton },
                                                  { "tips", l.tipsOverlay } };

    for (size_t i = 0; i < 3; ++i)
        r.push_back ({ "length" + std::to_string (i), l.lengthButtons[i] });
    for (size_t i = 0; i < 7; ++i)
        r.push_back ({ "macro" + std::to_string (i), l.macroFaders[i] });
    for (size_t i = 0; i < 4; ++i)
        r.push_back ({ "tile" + std::to_string (i), l.exportTiles[i] });
    for (size_t i = 0; i < 4; ++i)
        r.push_back ({ "caption" + std::to_string (i), l.knobCaptionAreas[i] });
    for (size_t i = 0; i < 2; ++i)
        r.push_back ({ "barsPage" + std::to_string (i), l.barsPageButtons[i] });
    // Sound knobs and lane rows share this loop only because there are twelve of both; if one
    // count changes, they need separate loops.
    for (size_t i = 0; i < 12; ++i)
    {
        r.push_back ({ "knobLabel" + std::to_string (i), l.soundKnobs[i].label });
        r.push_back ({ "knobSlider" + std::to_string (i), l.soundKnobs[i].slider });
        r.push_back ({ "lane" + std::to_string (i), l.laneRows[i] });
    }
    return r;
}
} // namespace

TEST (EditorLayout, DefaultSizeMatchesTheWorkedFigures)
{
    auto in = inputs (1280, 800);
    in.tempoSliderVisible = true;
    const auto l = computeEditorLayout (in);

    // Holds copies of the rectangles next to a name, so one loop can compare them all and say
    // which one is off.
    struct Case
    {
        const char* name;
        Rect actual, expected;
    };
    // Rectangles read x, y, width, height, and some are left as sums to show where they come from:
    // the step grid is 8 rows of 36 plus 86, and the macro area runs from the first fader's left
    // edge, 94, to the last one's right edge, 1034 + 112. The index of a sound knob is not its
    // place on screen: knob 1 stands in the first band of the strip and knob 0 in the second, 67
    // units lower.
    const Case cases[] = {
        { "gridArea", l.gridArea, { 278, 276, 688, 398 } },
        { "stepGrid", l.stepGrid, { 291, 288, 662, 36 * 8 + 86 } },
        { "soundArea", l.soundArea, { 974, 276, 246, 438 } },
        { "rowHeaderArea", l.rowHeaderArea, { 56, 276, 216, 438 } },
        { "footerArea", l.footerArea, { 278, 682, 688, 32 } },
        { "macroArea", l.macroArea, { 94, 74, 1034 + 112 - 94, 130 } },
        { "perfBar", l.perfBar, { 60, 212, 1160, 60 } },
        { "headerStrip", l.headerStrip, { 634, 52, 298, 12 } },
        { "generate", l.generateButton, { 670, 18, 118, 30 } },
        { "grooveForward", l.grooveForwardButton, { 792, 18, 32, 30 } },
        { "update", l.updateButton, { 1094, 776, 120, 20 } },
        { "version", l.versionLabel, { 1034, 772, 52, 28 } },
        { "tooltips", l.tooltipsToggle, { 936, 776, 84, 20 } },
        { "tempo", l.tempoSlider, { 812, 777, 110, 18 } },
        { "help", l.helpButton, { 66, 776, 44, 20 } },
        { "status", l.statusLabel, { 118, 772, 800 - 118, 28 } },
        { "exportAll", l.exportAllButton, { 1114, 731, 100, 32 } },
        { "rowName", l.rowNameLabel, { 1004, 286, 148, 24 } },
        { "soundView", l.soundView, { 986, 346, 222, 52 } },
        { "env", l.envButton, { 986, 404, 50, 24 } },
        { "tabConnector", l.tabConnectorArea, { 983, 396, 112, 35 } },
        { "caption0", l.knobCaptionAreas[0], { 986, 436, 222, 13 } },
        { "caption3", l.knobCaptionAreas[3], { 986, 436 + 3 * 67, 222, 13 } },
        { "start", l.soundKnobs[1].slider, { 986, 460, 55, 43 } },
        { "tune", l.soundKnobs[0].label, { 1096, 516, 55, 11 } },
        { "ghosts", l.ghostsKnob.slider, { 1096, 661, 55, 43 } },
        { "addTrack", l.addDrumTrackButton, { 284, 686, 108, 24 } },
        { "double", l.doubleButton, { 624, 686, 84, 24 } },
        { "presetArea", l.presetArea, { 718, 685, 242, 26 } },
        { "presets", l.presetsButton, { 740, 688, 198, 20 } },
        { "presetForward", l.presetForwardButton, { 940, 686, 20, 24 } },
        { "velocityLane", l.velocityLane, { 62, 276 + 30 + 36, 953 - 62, 64 } },
    };

    // EXPECT_EQ carries on after a mismatch, so a single run lists every rectangle that moved.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name << ": " << c.actual.toString();

    // These agree with the rectangles above: the grid area less 12 units at top and bottom is 374
    // high, 86 of that is set aside, the 70-unit gap included, and the remaining 288 shared by 8
    // rows gives 36.
    EXPECT_EQ (l.gridRowHeight, 36);
    EXPECT_EQ (l.expandedGap, 70);
    EXPECT_EQ (l.velocityLanePanelWidth, 204);

    // The first six faders are 150 units apart, but the seventh stands 190 after the sixth, so its
    // x cannot be had by continuing the series. It also allows a larger knob, 94 instead of 76, in
    // the same 112-unit width.
    const int macroX[] = { 94, 244, 394, 544, 694, 844, 1034 };
    for (size_t j = 0; j < 7; ++j)
    {
        EXPECT_EQ (l.macroFaders[j], Rect (macroX[j], 74, 112, 130)) << j;
        EXPECT_EQ (l.macroFaderMaxKnobSize[j], j == 6 ? 94 : 76) << j;
    }

    // Fader 0 sits at (W - 104) / 12 - 4: halves round to the even neighbour.
    for (const auto& [width, x] : { std::pair { 1286, 94 }, std::pair { 1298, 96 } })
        EXPECT_EQ (computeEditorLayout (inputs (width, 800)).macroFaders[0].getX(), x) << width;

    // Without the tempo slider the status label takes its room.
    in.tempoSliderVisible = false;
    // A second layout is computed because l keeps the result for the visible slider. The label's
    // right edge moves from 800, 12 units short of the slider, to 922, which was the slider's own
    // right edge (812 + 110).
    const auto noTempo = computeEditorLayout (in);
    EXPECT_TRUE (noTempo.tempoSlider.isEmpty());
    EXPECT_EQ (noTempo.statusLabel.getRight(), 922);
}

TEST (EditorLayout, VisibilityChoices)
{
    auto in = inputs (1280, 800);
    in.playVisible = false;
    in.barsPagesVisible = true;
    in.splitOutputsVisible = in.midiTriggerVisible = false;
    const auto l = computeEditorLayout (in);

    // With PLAY hidden, GENERATE widens from 118 to 226. It then ends at 896, and the forward
    // button follows 4 units later at 900, its right edge in line with the header strip's at 932.
    EXPECT_EQ (l.generateButton, Rect (670, 18, 226, 30));
    EXPECT_EQ (l.grooveForwardButton.getX(), 1280 - 380);

    // BARS pages sit after DOUBLE and push the preset area right; the edit buttons before them
    // narrow so that the presets pill keeps room for "MY PRESETS".
    EXPECT_EQ (l.undoButton, Rect (402, 686, 66, 24));
    // From UNDO at 402, three steps of 66 + 4 lead to 612. DOUBLE narrows from 84 to 80 and ends
    // at 692, which puts the first page button at 696 after another 4 units.
    EXPECT_EQ (l.doubleButton, Rect (612, 686, 80, 24));
    EXPECT_EQ (l.barsPageButtons[0], Rect (696, 686, 64, 24));
    EXPECT_EQ (l.barsPageButtons[1], Rect (764, 686, 64, 24));
    // Only the left edge gives way: 832 + 128 is 960, the same right edge as without the pages
    // (718 + 242).
    EXPECT_EQ (l.presetArea, Rect (832, 685, 128, 26));
    // The pill is 44 units narrower than its area in both cases: 128 - 44 = 84 here, 242 - 44 =
    // 198 without the pages.
    EXPECT_EQ (l.presetsButton.getWidth(), 84);

    // Only BAKE SWING is left of EXPORT ALL, 18 units from it.
    EXPECT_TRUE (l.splitOutputsToggle.isEmpty());
    EXPECT_TRUE (l.midiTriggerToggle.isEmpty());
    EXPECT_EQ (l.bakeSwingToggle.getRight(), l.exportAllButton.getX() - 18);
    // The expected width comes from the helper, not from a fixed number, so this checks which text
    // is measured and that nothing is added to it, unlike BUS below with its 6 extra units.
    EXPECT_EQ (l.bakeSwingToggle.getWidth(), buttonWidthForText ("BAKE SWING"));

    // Tiles run left to right from x 110 with 6-unit gaps; BUS follows.
    EXPECT_EQ (l.exportTiles[0].getX(), 110);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ (l.exportTiles[i].getX(), l.exportTiles[i - 1].getRight() + 6) << i;
    EXPECT_EQ (l.busButton.getX(), l.exportTiles[3].getRight() + 6);
    EXPECT_EQ (l.busButton.getWidth(), buttonWidthForText ("BUS") + 6);
}

TEST (EditorLayout, LaneRowsFollowTheShownRows)
{
    // selected is a row number, whereas expanded is a position within rows; the two differ as soon
    // as a row in between is left out.
    struct Case
    {
        std::vector<int> rows;
        int selected;
        int rowHeight;
        int expanded;
    };
    // The rows always share 288 units here, so 8, 9 and 12 of them give heights of 36, 32 and 24.
    // In the third case row 10 is ninth in the list, hence position 8.
    const Case cases[] = {
        { rowsUpTo (8), 0, 36, 0 },
        { rowsUpTo (12), 5, 24, 5 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 10 }, 10, 32, 8 }, // row 10 in use, rows 8 and 9 not
        { { 0, 1, 2, 3, 4, 5, 6, 7, 9 }, 8, 32, 0 },   // a selected row that is not shown opens the gap under the first
    };

    for (const auto& c : cases)
    {
        auto in = inputs (1280, 800);
        in.displayRows = c.rows;
        in.selectedRow = c.selected;
        const auto l = computeEditorLayout (in);
        const auto n = (int) c.rows.size();

        EXPECT_EQ (l.gridRowHeight, c.rowHeight) << n;
        EXPECT_EQ (l.expandedIndex, c.expanded) << n;
        EXPECT_EQ (l.stepGrid.getHeight(), c.rowHeight * n + 86) << n;

        // laneRows is indexed by row number, not by position, so all twelve entries are visited
        // and those of hidden rows must be empty.
        for (int row = 0; row < 12; ++row)
        {
            const auto at = std::find (c.rows.begin(), c.rows.end(), row);
            if (at == c.rows.end())
            {
                EXPECT_TRUE (l.laneRows[(size_t) row].isEmpty()) << "row " << row << " is not shown";
                continue;
            }

            // Rows below the expanded one move down by the 70-unit gap.
            const auto pos = (int) (at - c.rows.begin());
            // With twelve rows and row 5 expanded, row 5 lies at 276 + 5 * 24 + 29 = 425 and row 6
            // at 276 + 6 * 24 + 99 = 519. The comparison is strict because the gap opens below the
            // expanded row, which itself stays put.
            const auto y = 276 + pos * c.rowHeight + (pos > c.expanded ? 99 : 29);
            EXPECT_EQ (l.laneRows[(size_t) row], Rect (62, y, 204, c.rowHeight - 2)) << "row " << row;
        }

        // The lane starts just under the expanded row: in the same case at 276 + 30 + 24 * 6 =
        // 450, where the row's own rectangle ends at 447.
        EXPECT_EQ (l.velocityLane.getY(), 276 + 30 + c.rowHeight * (c.expanded + 1)) << n;
    }
}

TEST (EditorLayout, SoundStripScalesWithHeight)
{
    // The knob cell grows with the height, up to 80, and the sound view up to 150.
    struct Case
    {
        int h;
        int view;
        int cell;
    };
    // Between 800 and 1000 the height grows by 200: the view takes 98 of it and the four bands 25
    // each. At 780 the cell stays at 54 and only the view shrinks; at 1500 both have reached their
    // limits.
    const Case cases[] = { { 780, 40, 54 }, { 800, 52, 54 }, { 1000, 150, 79 }, { 1500, 150, 80 } };

    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (inputs (1280, c.h));
        EXPECT_EQ (l.soundView.getHeight(), c.view) << c.h;
        // One band is a 13-unit caption plus a knob cell, so the distance between two captions
        // reveals the cell height, which the layout is not asked for directly.
        EXPECT_EQ (l.knobCaptionAreas[1].getY() - l.knobCaptionAreas[0].getY(), 13 + c.cell) << c.h;
        // The ghosts knob sits in the last of the four bands, so its slider shows whether the
        // stacked strip still fits. At 800 it ends at 704, with the area's bottom at 714.
        EXPECT_LE (l.ghostsKnob.slider.getBottom(), l.soundArea.getBottom()) << c.h;
    }
}

TEST (EditorLayout, TinySizesGiveNoNegativeRectangles)
{
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (100, 100), juce::Point<int> (1279, 300) })
    {
        auto in = inputs (size.x, size.y);
        // Both are switched on so that their rectangles are really computed and squeezed too.
        in.tempoSliderVisible = in.barsPagesVisible = true;
        const auto l = computeEditorLayout (in);

        for (const auto& [name, r] : allRects (l))
        {
            // isEmpty would not do here, as JUCE also calls a rectangle with a negative side
            // empty.
            EXPECT_GE (r.getWidth(), 0) << name << " at " << size.toString();
            EXPECT_GE (r.getHeight(), 0) << name << " at " << size.toString();
        }

        // Even 1279 x 300, wide as it is, leaves the rows no height; the result must stop at 0 and
        // not go below.
        EXPECT_EQ (l.gridRowHeight, 0) << size.toString();
    }
}

TEST (EditorLayout, FillAndVaryBesideTheGrooveBox)
{
    // The second argument is where FILL ends: 856 + 44 = 900, with VARY 4 units after it. In the
    // 60-unit bar both are 40 high, with 10 units free above and below.
    const auto p = placeFillAndVary ({ 60, 212, 1160, 60 }, 900);
    EXPECT_EQ (p.fillButton, Rect (856, 222, 44, 40));
    EXPECT_EQ (p.varyButton, Rect (904, 222, 44, 40));

    // The same margins in a bar only 10 high would give 10 - 20 = -10, so the height has to be
    // held at 0.
    EXPECT_EQ (placeFillAndVary ({ 60, 212, 0, 10 }, 0).fillButton.getHeight(), 0);
}
