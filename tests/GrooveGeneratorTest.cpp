/*
 * Pins down which hits the drum pattern generator makes from a style, knob settings and seeds, and
 * which rows a call may write. Most tests go through generated(), which hands generatePattern a
 * starting Pattern that supplies the divisions and the content of kept rows. Others call a single
 * stage: buildStyleTemplate for probabilities, writeFillAndVariation on raw WorkRows, applyFill on
 * a finished pattern. Rows are plain numbers: 0 is the kick, 1 the snare, 2 the clap, 4 the closed
 * hat and 5 the open hat. Many expected values are exact, so a change in the order of random draws
 * makes them fail.
 */
#include "engine/GrooveGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The exact hits and fingerprints below depend on these values, so changing one here invalidates
// them.
GeneratorSettings referenceSettings()
{
    GeneratorSettings s;
    s.style = 0;
    s.density = 0.5f;
    s.ghosts = 0.5f;
    // Cleared first, so the rows not named in the loop have a ghost level of 0.
    s.rowGhosts = {};
    for (int r : { 0, 1, 3, 6, 7 })
        s.rowGhosts[(size_t) r] = 0.5f;
    s.skip = 0.5f;
    s.variation = 0.4f;
    s.bars = 2;
    s.varySeed = 0;
    s.fillSeed = 0;
    return s;
}

RowSeeds seedsOf (uint32_t base)
{
    // Unsigned arithmetic wraps, so any base works. The row term keeps the seeds of one set
    // distinct: base 0 gives 1, 40504, 81007 and so on. The stored fingerprints are built from
    // these seeds, so the formula can't change without them.
    RowSeeds seeds {};
    for (int r = 0; r < pn::numRows; ++r)
        seeds[(size_t) r] = base * 2654435761u + (uint32_t) r * 40503u + 1u;
    return seeds;
}

// The pattern comes in by value, so a caller's base stays as it was and can start several runs.
Pattern generated (const GeneratorSettings& s, const RowSeeds& seeds, const RowMask& keep = {}, Pattern p = {})
{
    generatePattern (p, s, seeds, keep);
    return p;
}

// A pattern whose rows all carry recognisable content.
Pattern markedPattern()
{
    Pattern p;
    for (int r = 0; r < pn::numRows; ++r)
        for (int j = 0; j < pn::maxSteps; ++j)
        {
            auto& s = p.steps[(size_t) r][(size_t) j];
            // 7 and 13 both leave 1 when divided by 3, so a step is a rest when j + r is a
            // multiple of 3. Other steps get 1..127: row 0, step 1 gives 1 + 5 = 6. Rests still
            // carry rolls, humanise, chance and offset, so clearing a row and writing it again
            // leaves traces even there.
            s.velocity = (uint8_t) ((j * 7 + r * 13) % 3 == 0 ? 0 : 1 + (j * 5 + r) % 127);
            s.rolls = (uint8_t) (1 + j % 3);
            s.humanise = (float) ((j % 9) - 4) / 4.0f;
            s.chance = (uint8_t) (1 + (j + r) % 100);
            s.offset = (int8_t) ((j % 41) - 20);
        }
    return p;
}

bool rowEqual (const Pattern& a, const Pattern& b, int r)
{
    // Compares the full step array, including steps past the last played bar. The row's division
    // isn't part of it.
    return a.steps[(size_t) r] == b.steps[(size_t) r];
}

// The fill kind and start beat a fill seed selects (the first two fill draws).
std::pair<int, int> fillShape (uint32_t seed)
{
    // Has to take its draws in the generator's order, or the tests would ask for one fill and get
    // another. A first draw of 0.8 gives 3.2, cut to kind 3. Start 12 is the last beat of the bar,
    // 8 its last two beats.
    GrooveRandom stream = GrooveRandom::forFill (seed);
    const int kind = (int) std::trunc (4.0 * stream.next());
    const int start = stream.next() < 0.5 ? 12 : 8;
    return { kind, start };
}

uint32_t findFillSeed (int kind, int start)
{
    // The search has no upper limit: a kind outside 0..3, or a start other than 8 or 12, would
    // never match and the loop wouldn't end. Stepping by 2 from 1 visits odd seeds, so 0 is never
    // returned.
    for (uint32_t seed = 1;; seed += 2)
        if (fillShape (seed) == std::make_pair (kind, start))
            return seed;
}
} // namespace

TEST (GrooveGenerator, StyleTable)
{
    const struct
    {
        int style;
        const char* name;
        int tempo;
    } cases[] = {
        { 0, "2-Step", 132 },   { 1, "4x4 Garage", 128 },         { 2, "Speed Garage", 132 },
        { 3, "Bassline", 138 }, { 4, "Broken / Breakbeat", 134 }, { 5, "", 130 },
        { -1, "", 130 },
    };
    // The last two cases lie just past the end of the table and below its start; both get an empty
    // name and the fallback tempo of 130.
    for (const auto& c : cases)
    {
        EXPECT_EQ (getStyleName (c.style), juce::String (c.name)) << c.style;
        EXPECT_EQ (getDefaultTempoForStyle (c.style), c.tempo) << c.style;
    }
}

TEST (GrooveGenerator, ReferenceCase)
{
    // Pins the random stream by itself. If this passes and the hits below fail, the change is in
    // how the generator uses its draws.
    GrooveRandom first = GrooveRandom::forRow (1, 0, 0);
    EXPECT_EQ (first.next(), 0.9900923450768796);

    RowSeeds seeds {};
    seeds.fill (1);
    const Pattern p = generated (referenceSettings(), seeds);
    EXPECT_EQ (p.bars, 2);

    const struct
    {
        // Each hit is a step and its velocity. Steps run on through both bars, so 20 is step 4 of
        // the second bar.
        int row;
        std::vector<std::pair<int, int>> hits;
    } expected[] = {
        { 0, { { 0, 117 }, { 6, 41 }, { 11, 103 }, { 16, 117 }, { 26, 114 } } },
        { 2, { { 4, 96 }, { 12, 104 }, { 20, 96 }, { 28, 104 } } },
        { 5, { { 6, 92 }, { 22, 92 }, { 30, 81 } } },
        { 7, { { 11, 87 }, { 15, 40 }, { 27, 87 }, { 31, 40 } } },
    };
    for (const auto& e : expected)
    {
        std::vector<std::pair<int, int>> hits;
        for (int j = 0; j < 32; ++j)
        {
            const auto& s = p.steps[(size_t) e.row][(size_t) j];
            if (s.velocity > 0)
            {
                hits.emplace_back (j, s.velocity);
                EXPECT_EQ (s.rolls, 1) << "row " << e.row << " step " << j;
            }
        }
        EXPECT_EQ (hits, e.hits) << "row " << e.row;
    }
}

TEST (GrooveGenerator, TemplateEntries)
{
    GeneratorSettings s = referenceSettings();
    // kd and hd are the density factors in the products below. They stay above zero at density 0,
    // so hits that aren't anchored keep a chance.
    s.density = 0.0f; // kd 0.35, hd 0.7
    s.skip = 1.0f;
    const struct
    {
        int style, row, position;
        // Written as base chance times knob factors: 0.22 * 1.8 * 0.5 = 0.198 for the kick ghost,
        // 0.5 being the ghost level. Row 6 joins two chances as p + (1 - p) * q, here 0.175 +
        // 0.825 * 0.27 = 0.398, which can't pass 1. Row 9 isn't a drum row and gets an empty
        // entry.
        float probability;
        int vmin, vmax;
        bool anchored;
        float roll;
    } cases[] = {
        { 1, 0, 4, 1.0f, 112, 127, true, 0.0f },
        { 0, 0, 3, 0.22f * 1.8f * 0.5f, 30, 50, false, 0.0f },       // kick ghost candidate
        { 1, 0, 11, 0.06f * 0.35f, 90, 104, false, 0.0f },           // candidate never replaces a set entry
        { 4, 1, 7, 0.5f * 1.3f * 1.8f * 0.5f, 28, 55, false, 0.0f }, // snare ghost, broken style
        { 2, 3, 3, 0.32f * 1.35f * 0.35f, 64, 94, false, 0.0f },
        { 3, 4, 1, 0.92f * 1.15f * 0.7f, 78, 102, false, 0.5f },       // closed hat off-16th
        { 0, 4, 4, 0.45f * 0.7f * 0.7f, 50, 76, false, 0.3f * 0.35f }, // thinned straight hat
        { 2, 5, 6, 1.0f, 78, 100, true, 0.0f },                        // speed-garage open hat
        { 0, 6, 0, 0.5f * 0.35f + (1.0f - 0.5f * 0.35f) * 0.27f, 32, 52, false, 0.0f },
        { 0, 7, 6, 0.12f * 1.8f * 0.5f, 30, 50, false, 0.0f },
        { 0, 9, 0, 0.0f, 0, 0, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto e = buildStyleTemplate (c.style, c.row, s)[(size_t) c.position];
        SCOPED_TRACE (testing::Message() << "style " << c.style << " row " << c.row << " position " << c.position);
        EXPECT_NEAR (e.probability, c.probability, 1e-6);
        EXPECT_EQ (e.velocityMin, c.vmin);
        EXPECT_EQ (e.velocityMax, c.vmax);
        EXPECT_EQ (e.anchored, c.anchored);
        EXPECT_NEAR (e.rollChance, c.roll, 1e-6);
    }

    // Probabilities stay in 0..1 however far the knobs go.
    s.density = 1.0f;
    // The skip knob is still at 1 from above. Its factor alone takes the closed hat to 0.92 * 1.15
    // = 1.058, so without a limit a density factor near 1 would give a probability above 1.
    s.ghosts = 1.0f;
    s.rowGhosts.fill (-1.0f);
    for (int style = 0; style < 5; ++style)
        for (int row = 0; row < 8; ++row)
            for (const auto& e : buildStyleTemplate (style, row, s))
            {
                EXPECT_GE (e.probability, 0.0f);
                EXPECT_LE (e.probability, 1.0f);
            }
}

TEST (GrooveGenerator, SameInputsGiveTheSamePatternAndSeedsStayPerRow)
{
    for (int style = 0; style < 5; ++style)
        for (int bars : { 1, 2, 4 })
        {
            GeneratorSettings s = referenceSettings();
            s.style = style;
            s.bars = bars;
            s.varySeed = 77;
            s.fillSeed = 12345;
            // Gives the 15 combinations of style and bars different seeds: style 3 with 2 bars
            // uses base 32.
            const RowSeeds seeds = seedsOf ((uint32_t) (style * 10 + bars));
            const Pattern a = generated (s, seeds);
            EXPECT_TRUE (a == generated (s, seeds));

            for (int r = 0; r < pn::numDrumRows; ++r)
            {
                // XOR with a nonzero constant always yields a different seed. Row r then has to
                // change while the others stay put, which shows that a row's draws don't depend on
                // another row's seed.
                RowSeeds changed = seeds;
                changed[(size_t) r] ^= 0x5a5a5a5au;
                const Pattern b = generated (s, changed);
                EXPECT_FALSE (rowEqual (a, b, r)) << "style " << style << " row " << r;
                for (int other = 0; other < pn::numRows; ++other)
                {
                    // Open hats on row 5 silence closed hats on row 4 at the same moment, so a new
                    // seed for row 5 may change row 4 too. It is the one link between rows that
                    // this test allows.
                    if (other == r || (r == 5 && other == 4))
                        continue;
                    EXPECT_TRUE (rowEqual (a, b, other)) << "style " << style << " seed of row " << r << " changed row " << other;
                }
            }
        }
}

TEST (GrooveGenerator, KeptRowsAreLeftAlone)
{
    const Pattern marked = markedPattern();
    GeneratorSettings s = referenceSettings();
    s.bars = 4;
    s.varySeed = 3;

    // Covers the four fill kinds, since they write to different rows. With varySeed 3 set as well,
    // a kept row has to come through the variation and the fill as well as the first round of
    // hits.
    for (uint32_t fill : { findFillSeed (0, 8), findFillSeed (1, 8), findFillSeed (2, 8), findFillSeed (3, 12) })
        for (int kept = 0; kept < pn::numDrumRows; ++kept)
        {
            s.fillSeed = fill;
            RowMask keep {};
            keep[(size_t) kept] = true;
            const Pattern p = generated (s, seedsOf (fill), keep, marked);
            EXPECT_TRUE (rowEqual (p, marked, kept)) << "fill " << fill << " row " << kept;
            // Rows from numDrumRows up aren't marked in the mask, yet generation must leave them
            // alone too.
            for (int r = pn::numDrumRows; r < pn::numRows; ++r)
                EXPECT_TRUE (rowEqual (p, marked, r));
        }

    // Every row kept: the pattern's hits stay exactly as they were.
    RowMask all {};
    all.fill (true);
    Pattern p = generated (s, seedsOf (9), all, marked);
    // Compares steps and not whole patterns, because bars comes from the settings even when all
    // rows are kept.
    EXPECT_TRUE (p.steps == marked.steps);
}

TEST (GrooveGenerator, HatChokeUsesTheOpenHatRowWithFloatingPointRatio)
{
    // A kept open hat at 1/8 with a hit on every step chokes a 1/16T closed hat
    // only where both grids meet: every third closed-hat step.
    GeneratorSettings s = referenceSettings();
    s.density = 1.0f;
    s.bars = 2;
    Pattern base;
    // Two bars hold 16 steps at 1/8 and 48 at 1/16T, a ratio of 3. Closed-hat step 1 starts a
    // third of the way into an eighth. Rounded down to open-hat step 0 it would count as a
    // meeting, and with an open hat on every step no closed hat would be left.
    base.division[4] = 2;
    base.division[5] = 0;
    RowMask keep {};
    keep[5] = true;

    // The kept open-hat row is empty here, so this run shows the closed hats without a choke. The
    // second run uses the same seeds, which leaves the choke as the one difference.
    const Pattern open = generated (s, seedsOf (4), keep, base);
    Pattern full = base;
    for (int j = 0; j < 16; ++j)
        full.steps[5][(size_t) j].velocity = 100;
    const Pattern choked = generated (s, seedsOf (4), keep, full);

    int survivors = 0;
    for (int j = 0; j < 48; ++j)
    {
        const int expected = j % 3 == 0 ? 0 : open.steps[4][(size_t) j].velocity;
        EXPECT_EQ (choked.steps[4][(size_t) j].velocity, expected) << j;
        survivors += expected > 0;
    }
    // Without a survivor the loop above could pass on an empty closed-hat row and prove nothing.
    EXPECT_GT (survivors, 0);

    // A kept closed hat is never choked.
    RowMask keepClosed {};
    // Now row 4 is kept and row 5 is generated, so open hats may land on marked closed hats.
    // Keeping a row takes priority over the choke.
    keepClosed[4] = true;
    Pattern marked = markedPattern();
    const Pattern p = generated (s, seedsOf (4), keepClosed, marked);
    EXPECT_TRUE (rowEqual (p, marked, 4));
}

TEST (GrooveGenerator, AnchorsAppearAtZeroKnobs)
{
    GeneratorSettings s;
    s.density = s.ghosts = s.skip = s.variation = 0.0f;
    s.rowGhosts.fill (0.0f);
    s.bars = 4;

    // Despite its name, clapBars counts patterns: it goes up once per seed, 5 * 200 = 1000 in
    // total. At that size the standard error of a 0.65 share is about 0.015, so the 0.05 tolerance
    // is a little over three of them.
    int clapBars = 0, clapDropped = 0;
    for (int style = 0; style < 5; ++style)
        for (uint32_t seed = 0; seed < 200; ++seed)
        {
            s.style = style;
            const Pattern p = generated (s, seedsOf (seed));
            // Read once, at step 4 of the first bar. Position 12 and the later bars have to agree
            // with it, so both claps stay or go together for the whole pattern.
            const bool clapHere = p.steps[2][4].velocity > 0;
            clapBars += 1;
            clapDropped += clapHere ? 0 : 1;
            for (int b = 0; b < 4; ++b)
            {
                // Turns a bar and a position into a step index on the 16-step grid: bar index 1,
                // position 12 is step 28.
                const auto at = [&] (int row, int pos) { return (int) p.steps[(size_t) row][(size_t) (b * 16 + pos)].velocity; };
                for (int pos : { 4, 12 })
                {
                    EXPECT_GE (at (1, pos), 108);
                    EXPECT_EQ (at (2, pos) > 0, clapHere) << "later bars copy the clap drop";
                }
                EXPECT_GE (at (0, 0), 112);
                // Styles 1 to 3 put a kick on every beat, so positions 4, 8 and 12 are anchored
                // along with 0.
                if (style >= 1 && style <= 3)
                {
                    for (int pos : { 4, 8, 12 })
                        EXPECT_GE (at (0, pos), 112);
                }
                // Style 2 also anchors an open hat halfway between beats.
                if (style == 2)
                {
                    for (int pos : { 2, 6, 10, 14 })
                        EXPECT_GE (at (5, pos), 78);
                }
            }
        }
    // Density 0 drops the claps on 2 and 4 with probability 0.65.
    EXPECT_NEAR ((double) clapDropped / clapBars, 0.65, 0.05);
}

TEST (GrooveGenerator, BarsAndDivisions)
{
    GeneratorSettings s = referenceSettings();
    s.variation = 1.0f;
    const RowSeeds seeds = seedsOf (21);

    // Bars from a stored state snap to 1, 2 or 4 before any index is formed.
    for (const auto& [asked, got] :
         std::vector<std::pair<int, int>> { { -7, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 4, 4 }, { 99, 4 } })
    {
        // Values between two allowed counts go up, so 3 becomes 4; those below 1 become 1 and
        // those above 4 become 4.
        s.bars = asked;
        EXPECT_EQ (generated (s, seeds).bars, got) << asked;
    }

    // One bar: nothing beyond step 15.
    s.bars = 1;
    // With one bar, the first bar is also the last and therefore takes the fill. Kind 3 ends on a
    // snare of velocity 112 at step 15, which is checked below.
    s.fillSeed = findFillSeed (3, 12);
    const Pattern one = generated (s, seeds);
    for (int r = 0; r < pn::numDrumRows; ++r)
        for (int j = 16; j < pn::maxSteps; ++j)
            EXPECT_EQ (one.steps[(size_t) r][(size_t) j].velocity, 0);
    EXPECT_EQ (one.steps[1][15].velocity, 112) << "the fill lands in bar 1";

    // A 1/32 row receives the 1/16 hits on every second step.
    s.bars = 2;
    Pattern fine;
    fine.division.fill (3);
    const Pattern coarse = generated (s, seeds);
    const Pattern p = generated (s, seeds, {}, fine);
    // Coarse step 5 lands on fine step 10, and step 11 stays silent. Humanise is copied to both,
    // so 10 and 11 carry the value of step 5. The fill seed set above is still active, so the fill
    // is part of the comparison.
    for (int r : { 0, 1, 2, 3, 5, 6, 7 })
        for (int j = 0; j < 64; ++j)
        {
            EXPECT_EQ (p.steps[(size_t) r][(size_t) j].velocity, j % 2 ? 0 : coarse.steps[(size_t) r][(size_t) (j / 2)].velocity);
            EXPECT_EQ (p.steps[(size_t) r][(size_t) j].humanise, coarse.steps[(size_t) r][(size_t) (j / 2)].humanise);
        }
}

TEST (GrooveGenerator, FillKinds)
{
    GeneratorSettings s = referenceSettings();
    const struct
    {
        int kind, start;
        std::vector<std::tuple<int, int, int, int>> hits;
        std::vector<std::pair<int, int>> cleared;
    } cases[] = {
        // (row, step in the last bar, velocity or -1 for "any", rolls); (row, step cleared)
        { 0, 12, { { 1, 15, -1, 2 }, { 1, 12, -1, 1 } }, { { 4, 12 }, { 5, 15 } } },
        { 0, 8, { { 1, 8, -1, 1 }, { 1, 15, -1, 2 } }, { { 4, 8 }, { 5, 11 } } },
        { 1,
          8,
          { { 3, 8, -1, 1 }, { 7, 9, -1, 1 }, { 3, 14, -1, 1 }, { 7, 15, -1, 1 }, { 1, 15, 100, 2 } },
          { { 3, 9 }, { 7, 8 } } },
        { 2, 12, { { 1, 14, 85, 3 }, { 1, 15, 110, 3 }, { 5, 14, 92, 1 } }, { { 0, 13 }, { 0, 15 }, { 1, 13 } } },
        { 3, 8, { { 1, 14, 70, 2 }, { 1, 15, 112, 3 }, { 2, 15, 90, 1 } }, { { 0, 13 }, { 4, 15 }, { 6, 14 }, { 7, 13 } } },
    };

    for (const auto& c : cases)
        for (int bars : { 1, 2, 4 })
        {
            SCOPED_TRACE (testing::Message() << "kind " << c.kind << " start " << c.start << " bars " << bars);
            s.fillSeed = findFillSeed (c.kind, c.start);
            // 0, 16 or 48 for 1, 2 or 4 bars. Positions in the table count from here.
            const int lastBar = (bars - 1) * 16;

            WorkRows work {};
            // Velocity 5, rolls 2 and chance 40 mark a step as untouched. A fill hit must reset
            // chance to 100 and, where the table has -1, be louder than 40. A cleared step must
            // have velocity 0 and rolls 1. The three states can't be mistaken for one another.
            for (auto& row : work)
                for (auto& step : row)
                    step.velocity = 5, step.rolls = 2, step.chance = 40;
            const WorkRows before = work;
            writeFillAndVariation (work, s, RowMask {}, bars);

            for (const auto& [row, pos, velocity, rolls] : c.hits)
            {
                const auto& st = work[(size_t) row][(size_t) (lastBar + pos)];
                if (velocity >= 0)
                    EXPECT_EQ (st.velocity, velocity) << row << "/" << pos;
                else
                    EXPECT_GT (st.velocity, 40) << row << "/" << pos;
                EXPECT_EQ (st.rolls, rolls) << row << "/" << pos;
                EXPECT_EQ (st.chance, 100) << row << "/" << pos;
            }
            for (const auto& [row, pos] : c.cleared)
            {
                EXPECT_EQ (work[(size_t) row][(size_t) (lastBar + pos)].velocity, 0) << row << "/" << pos;
                EXPECT_EQ (work[(size_t) row][(size_t) (lastBar + pos)].rolls, 1) << row << "/" << pos;
            }
            // Nothing before the fill's start is touched.
            for (int r = 0; r < pn::numDrumRows; ++r)
                for (int j = 0; j < lastBar + c.start; ++j)
                    EXPECT_TRUE (work[(size_t) r][(size_t) j] == before[(size_t) r][(size_t) j]);

            // Kept rows are never written, and the other rows get the same fill.
            RowMask keep {};
            // The remaining rows must match the run without kept rows, so skipping the writes to a
            // row must not shift the random values that the others receive.
            keep[1] = keep[3] = true;
            WorkRows kept = before;
            writeFillAndVariation (kept, s, keep, bars);
            EXPECT_TRUE (kept[1] == before[1]);
            EXPECT_TRUE (kept[3] == before[3]);
            for (int r : { 0, 2, 4, 5, 6, 7 })
                EXPECT_TRUE (kept[(size_t) r] == work[(size_t) r]) << r;
        }

    // The snare run climbs: 50 + 17 (p - 12) + [0, 8].
    s.fillSeed = findFillSeed (0, 12);
    WorkRows work {};
    writeFillAndVariation (work, s, RowMask {}, 2);
    // Step 12 gets 50..58, step 13 gets 67..75 and step 15 gets 101..109. The ranges don't
    // overlap, so each snare is louder than the one before. The work rows start out zeroed, so
    // these velocities come from the fill.
    for (int p = 12; p < 16; ++p)
    {
        EXPECT_GE (work[1][(size_t) (16 + p)].velocity, 50 + 17 * (p - 12));
        EXPECT_LE (work[1][(size_t) (16 + p)].velocity, 58 + 17 * (p - 12));
    }
}

TEST (GrooveGenerator, ApplyFillChangesOnlyTheLastTwoBeats)
{
    GeneratorSettings s = referenceSettings();
    s.bars = 2;
    // Where the stop fill's last snare lands: at 1/8 the last 16th rounds past
    // the row's end, so the 14th-step stroke is the one that stays.
    const struct
    {
        // The two strokes involved are 16ths 30 and 31 of the pattern. At 1/8, 31 falls on 15.5
        // and rounds to 16, outside the 16 steps, while 30 lands on 15 with velocity 70 and 2
        // rolls. At 1/32 the index doubles, so 31 becomes 62.
        int division, index, velocity, rolls;
    } cases[] = { { 0, 15, 70, 2 }, { 1, 31, 112, 3 }, { 3, 62, 112, 3 } };
    for (const auto& [division, index, velocity, rolls] : cases)
    {
        Pattern base;
        base.division.fill ((uint8_t) division);
        base = generated (s, seedsOf (6), {}, base);

        // applyFill edits the pattern it is given, so each run gets its own copy and base stays
        // available for comparison.
        Pattern a = base, zero = base, one = base;
        applyFill (zero, s, 0, RowMask {});
        applyFill (one, s, 1, RowMask {});
        EXPECT_TRUE (zero == one) << "seed 0 plays as seed 1";

        const uint32_t stop = findFillSeed (3, 12);
        applyFill (a, s, stop, RowMask {});
        const int perBeat = stepsPerBeatForDivision (division);
        // Two bars are 8 beats, so the last two start at beat 6: steps 12 to 15 at 1/8, 24 to 31
        // at 1/16 and 48 to 63 at 1/32.
        const int from = 6 * perBeat, end = 8 * perBeat;
        for (int r = 0; r < pn::numDrumRows; ++r)
            for (int j = 0; j < from; ++j)
                EXPECT_TRUE (a.steps[(size_t) r][(size_t) j] == base.steps[(size_t) r][(size_t) j]) << r << "/" << j;
        EXPECT_EQ (a.steps[1][(size_t) index].velocity, velocity) << division;
        EXPECT_EQ (a.steps[1][(size_t) index].rolls, rolls) << division;
        EXPECT_LT (index, end);

        RowMask keep {};
        // With every row kept there is nothing to write, so the pattern has to compare equal as a
        // whole.
        keep.fill (true);
        Pattern kept = base;
        applyFill (kept, s, stop, keep);
        EXPECT_TRUE (kept == base);
    }
}

namespace
{
uint64_t fingerprint (const Pattern& p)
{
    uint64_t h = 0xcbf29ce484222325ull;
    // Multiplying by an odd constant can be undone modulo 2^64, so changing a single mixed value
    // always changes the result. The order of the mix calls matters too: moving one would alter
    // every expected value.
    const auto mix = [&h] (uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    mix ((uint64_t) p.bars);
    for (int r = 0; r < pn::numDrumRows; ++r)
        for (const auto& s : p.steps[(size_t) r])
        {
            uint32_t bits;
            // Takes the float's exact bits, so the smallest rounding difference in humanise shows,
            // as does -0.0 against 0.0. The step's offset and the rows past the drum rows stay out
            // of the hash.
            std::memcpy (&bits, &s.humanise, sizeof bits);
            mix (s.velocity);
            mix (s.rolls);
            mix (bits);
            mix (s.chance);
        }
    return h;
}
} // namespace

// Presets and projects store seeds, not hits: these grooves must never change.
TEST (GrooveGenerator, StoredSeedsKeepTheirGroove)
{
    const struct
    {
        // The cases cover the five styles, the three bar counts, zero and nonzero vary and fill
        // seeds, and knobs at both ends of their range.
        int style, bars;
        uint32_t seed, vary, fill;
        float density, skip, variation;
        // Replacing one of these values to make the test pass would accept that saved presets play
        // differently.
        uint64_t expected;
    } cases[] = {
        { 0, 2, 1, 0, 0, 0.5f, 0.5f, 0.4f, 13201634140523898197ull },
        { 0, 4, 11, 5, 7, 0.8f, 0.2f, 1.0f, 14364125713280110457ull },
        { 1, 2, 12, 9, 0, 0.3f, 0.9f, 0.6f, 13422449209134885648ull },
        { 2, 4, 13, 0, 21, 1.0f, 1.0f, 0.0f, 10265940533813805179ull },
        { 3, 1, 14, 3, 3, 0.0f, 0.0f, 0.5f, 1744488084333018360ull },
        { 4, 4, 15, 101, 55, 0.6f, 0.7f, 0.9f, 5232717448404837291ull },
    };
    for (const auto& c : cases)
    {
        // The ghost levels aren't in the table and come from referenceSettings(), as the row seeds
        // come from seedsOf(). Both helpers are thus part of the pinned input.
        GeneratorSettings s = referenceSettings();
        s.style = c.style;
        s.bars = c.bars;
        s.varySeed = c.vary;
        s.fillSeed = c.fill;
        s.density = c.density;
        s.skip = c.skip;
        s.variation = c.variation;
        const Pattern p = generated (s, seedsOf (c.seed));
        EXPECT_EQ (fingerprint (p), c.expected) << "style " << c.style << " seed " << c.seed;
    }
}
