/*
 * Checks the rules of the step data: how long a row is, how its hits move between step divisions,
 * and what happens when one hit is placed over another. The early tests work on a bare Pattern or
 * RowSteps, while the later ones build a PindrelProcessor and set its fields directly before
 * asking about silence, names and copies. Rows are numbered 0 to 11 throughout, and the row
 * numbers -1 and 12 probe both ends of that range.
 */
#include "engine/PindrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Fields not set here keep the Step defaults, such as chance 100. Both values are narrowed to 8
// bits, so they must lie in 0 to 255.
Step hit (int velocity, int length = 1)
{
    Step s;
    s.velocity = (uint8_t) velocity;
    s.length = (uint8_t) length;
    return s;
}
} // namespace

TEST (PatternModel, Defaults)
{
    Pattern p;
    EXPECT_EQ (p.bars, 2);
    for (int r = 0; r < 12; ++r)
    {
        EXPECT_EQ (p.division[(size_t) r], 1);
        EXPECT_EQ (p.inUse[(size_t) r], r < 8);
        EXPECT_EQ (p.kind[(size_t) r], 0);
        EXPECT_EQ (p.getRowLength (r), 32);
    }
    const Step empty;
    EXPECT_EQ (empty.velocity, 0);
    EXPECT_EQ (empty.rolls, 1);
    EXPECT_EQ (empty.length, 1);
    EXPECT_EQ (empty.chance, 100);
}

// Bars outside {1, 2, 4} never give a row longer than 128 steps.
TEST (PatternModel, RowLengthSnapsBars)
{
    struct Case
    {
        int bars, division, length;
    };
    // A bar has 8, 16, 24 or 32 steps for division 0 to 3, so 2 bars at division 2 give 2 x 24 =
    // 48. Bars of 0 and -5 count as 1, and 3, 9 and 1000 count as 4. The unknown division 7 is
    // read as 16 steps: 4 x 16 = 64.
    const Case cases[] = { { 1, 0, 8 },   { 2, 2, 48 },  { 4, 3, 128 },   { 0, 1, 16 }, { -5, 1, 16 },
                           { 3, 3, 128 }, { 9, 3, 128 }, { 1000, 2, 96 }, { 4, 7, 64 } };
    for (const auto& c : cases)
    {
        Pattern p;
        p.bars = c.bars;
        p.division[0] = (uint8_t) c.division;
        EXPECT_EQ (p.getRowLength (0), c.length) << c.bars << " bars, division " << c.division;
    }
}

TEST (PatternModel, ConvertRowDivision)
{
    // 1/16 -> 1/8: steps 0-3 land on 0, 1, 1, 2; the louder of a collision stays, an equal later one does not.
    {
        RowSteps s {};
        s[1] = hit (80);
        s[2] = hit (100);
        auto out = convertRowDivision (s, 1, 0);
        EXPECT_EQ (out[1].velocity, 100);

        // Now both hits have velocity 80, so the differing chances show which one stayed: 40
        // belongs to the earlier step.
        s[2] = hit (80);
        s[1].humanise = 0.25f;
        s[1].chance = 40;
        s[2].chance = 70;
        out = convertRowDivision (s, 1, 0);
        EXPECT_EQ (out[1].velocity, 80);
        EXPECT_EQ (out[1].chance, 40);
    }
    // 1/8 -> 1/32 quadruples positions and lengths.
    {
        RowSteps s {};
        s[3] = hit (90, 2);
        const auto out = convertRowDivision (s, 0, 3);
        // Position 3 x 4 = 12 and length 2 x 4 = 8; the old position 3 is empty in the result.
        EXPECT_EQ (out[12].velocity, 90);
        EXPECT_EQ (out[12].length, 8);
        EXPECT_EQ (out[3].velocity, 0);
    }
    // Lengths round: 1 -> 1, 3 -> 2 going from 1/16 to 1/8; lengths never run past the row.
    {
        RowSteps s {};
        s[0] = hit (90, 1);
        s[4] = hit (90, 3);
        s[63] = hit (90, 9);
        const auto out = convertRowDivision (s, 1, 0);
        EXPECT_EQ (out[0].length, 1);
        EXPECT_EQ (out[2].length, 2);
        EXPECT_EQ (out[32].velocity, 0); // step 63 -> floor(31.5 + 0.5) = 32, beyond the 32 steps of 1/8
    }
    // Humanise values are resampled onto the new grid; hits keep the new step's value.
    {
        RowSteps s {};
        // The ramp gives each source step its own value, so a resampled value tells which step it
        // came from.
        for (int i = 0; i < 64; ++i)
            s[(size_t) i].humanise = (float) i / 100.0f;
        s[5] = hit (70);
        // hit() returned a whole new Step, so the ramp's value for step 5 has to be put back.
        s[5].humanise = 0.05f;
        const auto out = convertRowDivision (s, 1, 3);
        // Going to 1/32, new step j reads old step j / 2 rounded down: 11 reads 5, and 127 reads
        // 63.
        EXPECT_FLOAT_EQ (out[11].humanise, 0.05f);
        EXPECT_FLOAT_EQ (out[10].humanise, 0.05f);
        EXPECT_EQ (out[10].velocity, 70);
        EXPECT_EQ (out[127].humanise, s[63].humanise);
    }
    // Equal codes return the steps unchanged.
    {
        RowSteps s {};
        s[7] = hit (33, 4);
        EXPECT_EQ (convertRowDivision (s, 2, 2), s);
    }
}

TEST (PatternModel, FindHitCoveringStep)
{
    Pattern p;
    p.steps[0][4] = hit (100, 3);
    struct Case
    {
        int step, expected;
    };
    // A hit on step 4 with length 3 covers 4, 5 and 6, and each of them answers with the hit's own
    // step, 4.
    const Case cases[] = { { 3, -1 }, { 4, 4 }, { 5, 4 }, { 6, 4 }, { 7, -1 }, { -1, -1 }, { 500, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (findHitCoveringStep (p, 0, c.step), c.expected) << c.step;
    EXPECT_EQ (findHitCoveringStep (p, -1, 4), -1);
    EXPECT_EQ (findHitCoveringStep (p, 12, 4), -1);
}

TEST (PatternModel, InsertHit)
{
    Pattern p;
    p.steps[9][4] = hit (100, 5);
    for (int j = 0; j < 16; ++j)
        p.steps[9][(size_t) j].humanise = 0.5f;
    p.steps[9][8] = hit (60);
    p.steps[9][8].humanise = 0.5f;
    p.steps[9][6].chance = 30;

    // The arguments are row, step, length, pitch and velocity. Pitch 50 is limited to 36 and
    // velocity 200 to 127. The hit on step 4 reached to step 8, so it is cut to 6 - 4 = 2 steps.
    p.insertHit (9, 6, 4, 50, 200);
    const auto& row = p.steps[9];
    EXPECT_EQ (row[4].length, 2);
    EXPECT_EQ (row[6].velocity, 127);
    EXPECT_EQ (row[6].pitch, 36);
    EXPECT_EQ (row[6].length, 4);
    EXPECT_EQ (row[6].chance, 30);
    // The new hit covers 6 to 9, so the old hit on step 8 goes silent, but the humanise values
    // belong to the grid and stay.
    for (int j = 7; j <= 9; ++j)
    {
        EXPECT_EQ (row[(size_t) j].velocity, 0) << j;
        EXPECT_FLOAT_EQ (row[(size_t) j].humanise, 0.5f) << j;
    }

    // The length is clipped to the row's end; out-of-range steps and rows change nothing.
    p.insertHit (9, 30, 10, 0, 90);
    EXPECT_EQ (p.steps[9][30].length, 2);
    const Pattern before = p;
    p.insertHit (9, 32, 1, 0, 90);
    p.insertHit (9, -1, 1, 0, 90);
    p.insertHit (12, 0, 1, 0, 90);
    p.insertHit (-1, 0, 1, 0, 90);
    EXPECT_TRUE (p == before);
}

TEST (PatternModel, SilentRows)
{
    PindrelProcessor p;
    EXPECT_FALSE (p.isRowSilent (0));
    EXPECT_TRUE (p.isRowSilent (8)); // not in use
    EXPECT_TRUE (p.isRowSilent (-1));
    EXPECT_TRUE (p.isRowSilent (12));

    // Mute wins over solo: row 1 is silent because it is muted, and the others because row 1 is
    // soloed.
    p.rowSolo[1] = true;
    p.rowMuted[1] = true;
    for (int r = 0; r < 12; ++r)
        EXPECT_TRUE (p.isRowSilent (r)) << r;

    p.rowMuted[1] = false;
    EXPECT_FALSE (p.isRowSilent (1));
    EXPECT_TRUE (p.isRowSilent (0));
    EXPECT_EQ (p.getRowName (1), "Snare");
    EXPECT_EQ (p.getRowName (8), "Track 9");
    EXPECT_EQ (p.getRowName (12), "");
}

TEST (PatternModel, TrackNaming)
{
    PindrelProcessor p;
    EXPECT_EQ (p.addTrack (0), 8);
    EXPECT_EQ (p.rowNames[8], "Drum");
    EXPECT_EQ (p.addTrack (0), 9);
    EXPECT_EQ (p.rowNames[9], "Drum 2");
    EXPECT_EQ (p.addTrack (1), 10);
    EXPECT_EQ (p.rowNames[10], "Bass");
    EXPECT_EQ (p.pattern.kind[10], 1);
    EXPECT_EQ (p.addTrack (1), 11);
    EXPECT_EQ (p.rowNames[11], "Bass 2");
    // All twelve rows are taken now, so adding and duplicating both report -1.
    EXPECT_EQ (p.addTrack (0), -1);
    EXPECT_EQ (p.duplicateRow (0), -1);
}

TEST (PatternModel, DuplicateRow)
{
    PindrelProcessor p;
    p.pattern.steps[0][3] = hit (99, 1);
    p.pattern.division[0] = 3;
    p.slots[2].pattern.steps[0][5] = hit (77);
    // Row 0's parameters start with "kick_" and row 8's with "t9_", so the copy has to carry the
    // value from one id to the other.
    p.setParameterPlain ("kick_tune", 5.0f);
    p.sampler.rowGain[0].store (0.5f);

    EXPECT_EQ (p.duplicateRow (0), 8);
    EXPECT_EQ (p.rowNames[8], "Kick 2");
    EXPECT_EQ (p.pattern.steps[8][3].velocity, 99);
    EXPECT_EQ (p.pattern.division[8], 3);
    EXPECT_EQ (p.slots[2].pattern.steps[8][5].velocity, 77);
    EXPECT_FLOAT_EQ (p.getParameterValue ("t9_tune"), 5.0f);
    EXPECT_FLOAT_EQ (p.sampler.rowGain[8].load(), 0.5f);
    EXPECT_EQ (p.sampler.getRowSample (8), p.sampler.getRowSample (0));

    EXPECT_EQ (p.duplicateRow (0), 9);
    EXPECT_EQ (p.rowNames[9], "Kick 3");
    EXPECT_EQ (p.duplicateRow (8), 10);
    // The number is added to the source's full name, so a copy of "Kick 2" becomes "Kick 2 2", not
    // "Kick 4".
    EXPECT_EQ (p.rowNames[10], "Kick 2 2");
}
