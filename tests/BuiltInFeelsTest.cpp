/*
 * Checks the table of built-in feels and what applying one does to a processor. The expected
 * values are written out here a second time, so an accidental change to the table fails a test.
 * The other tests cover what applyFeel resets or keeps, how it gets on with the timer that runs
 * afterwards, and indexes outside the table.
 */
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInFeels.h"

#include <gtest/gtest.h>

namespace
{
// Numbers are plain parameter values as getParameterValue returns them, not normalised to 0-1.
struct ExpectedFeel
{
    const char* name;
    int style, bars;
    float swing, density, ghosts, skip, variation, humanize, accent, tempo;
};

// The order counts: a row's position is the index given to applyFeel, so a feel inserted in the
// table needs its row at the same place here. Feels of one style share one tempo, for example 138
// for style 3.
const ExpectedFeel expectedFeels[] = {
    { "2-Step - Classic Shuffle", 0, 2, 58, 50, 50, 50, 35, 20, 60, 132 },
    { "2-Step - Sunday Skip", 0, 2, 60, 40, 65, 75, 40, 25, 65, 132 },
    { "2-Step - Late Night Ghosts", 0, 4, 61, 35, 85, 55, 55, 30, 70, 132 },
    { "2-Step - Sparse Rollers", 0, 2, 57, 20, 30, 35, 25, 15, 55, 132 },
    { "4x4 - Warehouse Garage", 1, 2, 56, 55, 40, 40, 35, 15, 60, 128 },
    { "4x4 - Swung House Garage", 1, 2, 59, 65, 55, 50, 45, 25, 62, 128 },
    { "4x4 - Straight and Tight", 1, 2, 52, 45, 20, 20, 20, 5, 40, 128 },
    { "Speed Garage - Dubplate", 2, 2, 57, 60, 45, 55, 40, 20, 70, 132 },
    { "Speed Garage - Big Room", 2, 4, 56, 75, 40, 45, 60, 15, 75, 132 },
    { "Bassline - Niche Stomp", 3, 2, 58, 55, 35, 40, 35, 15, 68, 138 },
    { "Bassline - Wobble Night", 3, 4, 60, 70, 50, 60, 55, 20, 72, 138 },
    { "Broken - Bruk Groove", 4, 2, 60, 55, 60, 50, 45, 30, 58, 134 },
    { "Broken - Breakbeat Garage", 4, 4, 62, 70, 70, 65, 60, 30, 45, 134 },
};
} // namespace

TEST (BuiltInFeels, EachFeelSetsItsValues)
{
    // Must stop the test on a mismatch, since the loop indexes both tables with the same i.
    ASSERT_EQ (builtInFeels().size(), std::size (expectedFeels));
    // One processor takes all the feels in turn, so a value that a feel fails to set shows up as a
    // leftover of the one before.
    PindrelProcessor p;
    for (size_t i = 0; i < std::size (expectedFeels); ++i)
    {
        const auto& e = expectedFeels[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (builtInFeels()[i].name, juce::String (e.name));

        // A path is set before each feel to show that applying it clears the link to a preset
        // file.
        p.presetFile = "/somewhere/else.pindrel";
        p.applyFeel ((int) i);
        EXPECT_EQ (p.getStyle(), e.style);
        EXPECT_EQ (p.getBars(), e.bars);
        EXPECT_EQ (p.pattern.bars, e.bars);
        EXPECT_FLOAT_EQ (p.getParameterValue ("swing"), e.swing);
        EXPECT_FLOAT_EQ (p.getParameterValue ("density"), e.density);
        EXPECT_FLOAT_EQ (p.getParameterValue ("ghosts"), e.ghosts);
        EXPECT_FLOAT_EQ (p.getParameterValue ("skip"), e.skip);
        EXPECT_FLOAT_EQ (p.getParameterValue ("variation"), e.variation);
        EXPECT_FLOAT_EQ (p.getParameterValue ("humanize"), e.humanize);
        EXPECT_FLOAT_EQ (p.getParameterValue ("accent"), e.accent);
        EXPECT_FLOAT_EQ (p.getParameterValue ("tempo"), e.tempo);
        // The ghosts amount goes to rows 1 and 3 alone; the other rows must be set to 0.
        for (int r = 0; r < pn::numRows; ++r)
            EXPECT_FLOAT_EQ (p.rowGhostAmounts[(size_t) r].load(), r == 1 || r == 3 ? e.ghosts : 0.0f) << "row " << r;
        EXPECT_EQ (p.presetName, juce::String (e.name));
        EXPECT_TRUE (p.presetFile.isEmpty());
    }
}

TEST (BuiltInFeels, ClearsDrumRowFlagsAndSurvivesTheTimer)
{
    PindrelProcessor p;
    // Lets the timer run once while the style is still 0, so that the later change to style 4 is
    // one it could react to.
    p.timerCallback();
    const int track = p.addTrack (0);
    ASSERT_GE (track, 8);
    // Takes the first, a middle and the last drum row, plus the added track, whose flags must
    // outlive the feel.
    for (int r : { 0, 3, 7, track })
    {
        const auto ri = (size_t) r;
        p.rowLocked[ri] = p.rowMuted[ri] = p.rowSolo[ri] = p.rowHeld[ri] = true;
    }
    const auto seedsBefore = p.rowSeeds;
    const auto historyBefore = p.history.size();

    p.applyFeel (12); // style 0 -> 4: the timer's style reset would set swing 60
    for (int r = 0; r < pn::numDrumRows; ++r)
    {
        const auto ri = (size_t) r;
        EXPECT_FALSE (p.rowLocked[ri] || p.rowMuted[ri] || p.rowSolo[ri] || p.rowHeld[ri]) << "row " << r;
        // Rows that were locked get a new seed as well, since the feel replaces the whole drum
        // groove.
        EXPECT_NE (p.rowSeeds[ri], seedsBefore[ri]) << "row " << r;
    }
    const auto ti = (size_t) track;
    EXPECT_TRUE (p.rowLocked[ti] && p.rowMuted[ti] && p.rowSolo[ti]);
    // However many values a feel sets, it adds a single history entry.
    EXPECT_EQ (p.history.size(), historyBefore + 1);

    const auto groove = p.pattern;
    // Several runs give a delayed reaction to the changed style or knobs time to show.
    for (int i = 0; i < 3; ++i)
        p.timerCallback();
    EXPECT_FLOAT_EQ (p.getParameterValue ("swing"), 62.0f);
    EXPECT_FLOAT_EQ (p.getParameterValue ("tempo"), 134.0f);
    EXPECT_TRUE (p.pattern.hitsEqual (groove)); // no regeneration for the feel's knobs
}

TEST (BuiltInFeels, IndexOutsideTheTableChangesNothing)
{
    PindrelProcessor p;
    p.presetName = "Mine";
    const auto before = p.stateAsXmlText();
    const auto historyBefore = p.history.size();
    // The table has 13 entries, 0 to 12, so these are the nearest invalid indexes on either side.
    for (int index : { -1, 13 })
    {
        p.applyFeel (index);
        EXPECT_EQ (p.stateAsXmlText(), before) << index;
        EXPECT_EQ (p.history.size(), historyBefore);
    }
}
