#include "engine/FeelRenderer.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using Skip = std::array<bool, pn::numRows>;

// A feel with nothing applied: straight, no humanize, accent at 50 %.
FeelSettings plainFeel()
{
    FeelSettings f;
    f.swing = 0.5;
    f.humanizeMs = 0.0;
    f.humanize = 0.0f;
    f.accent = 0.5f;
    f.tempo = 120.0;
    return f;
}

Pattern onlyRow (int row, int division, int bars = 1)
{
    Pattern p;
    p.bars = bars;
    p.inUse.fill (false);
    p.inUse[(size_t) row] = true;
    p.division[(size_t) row] = (uint8_t) division;
    return p;
}

Step hit (int velocity, int rolls = 1)
{
    Step s;
    s.velocity = (uint8_t) velocity;
    s.rolls = (uint8_t) rolls;
    return s;
}

PlaybackEvents render (const Pattern& p, const FeelSettings& f, const Skip& skip = {})
{
    PlaybackEvents out;
    out.reserve (4608);
    renderPlaybackEvents (p, f, skip, out);
    return out;
}

double timeOfStep (int division, int step, double swing, double rowSwing = 0.0)
{
    Pattern p = onlyRow (0, division);
    p.steps[0][(size_t) step] = hit (100);
    FeelSettings f = plainFeel();
    f.swing = swing;
    f.rowSwing[0] = rowSwing;
    const auto events = render (p, f);
    return events.size() == 1 ? events[0].time : -1.0;
}
} // namespace

TEST (FeelRenderer, PassesChanceFollowsTheHash)
{
    // Step 0, row 0: x mod 100 for cycles 0-7. A chance passes exactly when it exceeds that value.
    const int residues[] = { 92, 98, 11, 44, 52, 77, 23, 57 };
    PlaybackEvent e;
    for (int cycle = 0; cycle < 8; ++cycle)
    {
        e.chance = 50;
        EXPECT_EQ (e.passesChance (cycle), cycle == 2 || cycle == 3 || cycle == 6) << cycle;
        e.chance = (uint8_t) residues[cycle];
        EXPECT_FALSE (e.passesChance (cycle)) << cycle;
        e.chance = (uint8_t) (residues[cycle] + 1);
        EXPECT_TRUE (e.passesChance (cycle)) << cycle;
    }

    int sounded = 0;
    for (int64_t cycle = -500; cycle < 500; ++cycle)
    {
        e.row = 3;
        e.stepIndex = 17;
        e.chance = 100;
        EXPECT_TRUE (e.passesChance (cycle));
        e.chance = 200; // out of range from a stored state: plays as 100
        EXPECT_TRUE (e.passesChance (cycle));
        e.chance = 0;
        EXPECT_FALSE (e.passesChance (cycle));
        e.chance = 50;
        const bool first = e.passesChance (cycle);
        EXPECT_EQ (first, e.passesChance (cycle));
        sounded += first ? 1 : 0;
    }
    EXPECT_NEAR (sounded / 1000.0, 0.5, 0.06);
}

TEST (FeelRenderer, SwingMap)
{
    const struct
    {
        int division, step;
        double swing, rowSwing, time;
    } cases[] = {
        { 1, 1, 0.5, 0.0, 0.25 },                                  // straight
        { 1, 1, 0.75, 0.0, 0.375 },                                // full swing: second 16th at 0.375 into the 8th
        { 1, 3, 0.75, 0.0, 0.875 },   { 1, 2, 0.75, 0.0, 0.5 },    // 8ths stay put
        { 1, 1, 0.58, -0.2, 0.25 },                                // row swing clamps to straight
        { 1, 1, 0.7, 0.2, 0.375 },                                 // and to full swing
        { 1, 1, 0.6, 0.0, 0.3 },      { 3, 1, 0.75, 0.0, 0.1875 }, // 1/32 inside the first half scale with it
        { 3, 3, 0.75, 0.0, 0.4375 },                               // and inside the second half
        { 0, 1, 0.75, 0.0, 0.5 },                                  // 1/8 never swings
        { 2, 1, 0.75, 0.0, 1.0 / 6 },                              // nor 1/16T
        { 9, 1, 0.75, 0.0, 0.375 },                                // an unknown code plays as 1/16
    };
    for (const auto& c : cases)
        EXPECT_NEAR (timeOfStep (c.division, c.step, c.swing, c.rowSwing), c.time, 1e-12)
            << "division " << c.division << " step " << c.step << " swing " << c.swing << " row " << c.rowSwing;
}

TEST (FeelRenderer, AccentTable)
{
    // Accent on one bar of 1/16 with three hits: on the beat, on the off-8th, on a 16th.
    const struct
    {
        float accent;
        int velocity;
        double beat, offEighth, sixteenth;
    } cases[] = {
        { 0.5f, 127, 1.0, 1.0, 1.0 },
        { 0.5f, 64, 64 / 127.0, 64 / 127.0, 64 / 127.0 },
        { 0.0f, 127, 0.7, 0.7, 0.7 },
        { 0.0f, 20, 0.7, 0.7, 0.7 },
        { 0.25f, 20, (20 / 127.0 - 0.7) * 0.5 + 0.7, (20 / 127.0 - 0.7) * 0.5 + 0.7, (20 / 127.0 - 0.7) * 0.5 + 0.7 },
        { 1.0f, 100, std::min (1.0, ((100 / 127.0 - 0.7) * 2 + 0.7) * 1.15), (100 / 127.0 - 0.7) * 2 + 0.7,
          ((100 / 127.0 - 0.7) * 2 + 0.7) * 0.85 },
        { 1.0f, 40, 0.02, 0.02, 0.02 },
    };
    for (const auto& c : cases)
    {
        Pattern p = onlyRow (0, 1);
        for (int j : { 4, 6, 7 })
            p.steps[0][(size_t) j] = hit (c.velocity);
        p.steps[0][4].humanise = 0.9f; // humanise does not reach velocities at humanize 0
        FeelSettings f = plainFeel();
        f.accent = c.accent;
        const auto events = render (p, f);
        ASSERT_EQ (events.size(), 3u);
        EXPECT_NEAR (events[0].velocity, c.beat, 1e-5) << c.accent << " " << c.velocity;
        EXPECT_NEAR (events[1].velocity, c.offEighth, 1e-5) << c.accent << " " << c.velocity;
        EXPECT_NEAR (events[2].velocity, c.sixteenth, 1e-5) << c.accent << " " << c.velocity;
    }

    // Accent 0 flattens every drum hit to 0.7 whatever its groove factor and humanise;
    // pitched rows keep their velocity.
    Pattern p = onlyRow (8, 1);
    p.inUse[0] = true;
    p.kind[8] = 1;
    for (int j = 0; j < 16; ++j)
    {
        p.steps[0][(size_t) j] = hit (1 + j * 8);
        p.steps[0][(size_t) j].humanise = (float) j / 8.0f - 1.0f;
    }
    p.steps[8][0] = hit (127);
    FeelSettings f = plainFeel();
    f.accent = 0.0f;
    f.humanize = 1.0f;
    f.hasGroove = true;
    f.grooveVelocity.fill (1.2f);
    for (const auto& e : render (p, f))
        EXPECT_NEAR (e.velocity, e.row == 0 ? 0.7f : 1.0f, 1e-6) << e.row;
}

TEST (FeelRenderer, RollsHumanizeAndGroove)
{
    // A roll of three strokes: 1, 0.8, 0.6 times the hit, spread evenly to the next grid step.
    Pattern p = onlyRow (0, 1);
    p.steps[0][2] = hit (127, 3);
    FeelSettings f = plainFeel();
    f.accent = 0.0f;
    auto events = render (p, f);
    ASSERT_EQ (events.size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR (events[(size_t) k].time, 0.5 + k * 0.25 / 3, 1e-12);
        EXPECT_NEAR (events[(size_t) k].velocity, 0.7f * (1.0f - 0.2f * (float) k), 1e-6);
        EXPECT_EQ (events[(size_t) k].stepIndex, 2);
    }

    // Roll counts from a stored state clamp to 1..3.
    for (const auto& [rolls, strokes] : std::vector<std::pair<int, size_t>> { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 200, 3 } })
    {
        p.steps[0][2].rolls = (uint8_t) rolls;
        EXPECT_EQ (render (p, f).size(), strokes) << rolls;
    }

    // Humanize moves on-beat hits by 0.4 of the spread; hit offsets and groove
    // timing shift every hit; offsets are ignored when switched off.
    Pattern q = onlyRow (0, 1);
    q.steps[0][4] = hit (100);
    q.steps[0][4].humanise = 1.0f;
    q.steps[0][5] = hit (100);
    q.steps[0][5].humanise = -1.0f;
    q.steps[0][5].offset = 10;
    FeelSettings g = plainFeel();
    g.tempo = 60.0; // 1 ms = 0.001 beats
    g.humanizeMs = 18.0;
    g.hasGroove = true;
    g.grooveTiming[5] = 0.2;
    g.grooveVelocity.fill (1.0f);
    g.grooveVelocity[5] = 0.5f;
    events = render (q, g);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_NEAR (events[0].time, 1.0 + 18 * 0.001 * 0.4, 1e-12);
    EXPECT_NEAR (events[1].time, 1.25 + 0.05 - 0.018 + 0.010, 1e-12);
    EXPECT_NEAR (events[1].velocity, 0.5 * 100 / 127.0, 1e-6);
    g.useHitOffsets = false;
    EXPECT_NEAR (render (q, g)[1].time, 1.25 + 0.05 - 0.018, 1e-12);
}

TEST (FeelRenderer, PitchedRowsAndWrapping)
{
    // A pitched note of four 16ths sounds from its swung start to the swung start 4 steps later.
    Pattern p = onlyRow (9, 1);
    p.kind[9] = 1;
    p.steps[9][1] = hit (100, 3);
    p.steps[9][1].length = 4;
    p.steps[9][1].pitch = -5;
    FeelSettings f = plainFeel();
    f.swing = 0.75;
    auto events = render (p, f);
    ASSERT_EQ (events.size(), 1u) << "pitched rows never roll";
    EXPECT_NEAR (events[0].time, 0.375, 1e-12);
    EXPECT_NEAR (events[0].lengthBeats, 1.375 - 0.375, 1e-12);
    EXPECT_EQ (events[0].note, -5);
    EXPECT_EQ (events[0].pitchOffset, 0);

    // Drum rows carry the pitch as an offset within -12..12.
    Pattern d = onlyRow (1, 1);
    d.steps[1][0] = hit (100);
    d.steps[1][0].pitch = 30;
    events = render (d, plainFeel());
    EXPECT_EQ (events[0].note, 0);
    EXPECT_EQ (events[0].pitchOffset, 12);
    EXPECT_EQ (events[0].lengthBeats, 0.0);

    // The last step with a positive nudge wraps to the loop start.
    Pattern w = onlyRow (0, 1, 2);
    w.steps[0][31] = hit (100);
    FeelSettings n = plainFeel();
    n.tempo = 60.0;
    n.rowNudgeMs[0] = 300.0;
    events = render (w, n);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_NEAR (events[0].time, 7.75 + 0.3 - 8.0, 1e-12);

    // A time a hair below zero wraps to exactly the loop length; it goes to 0.
    Pattern z = onlyRow (0, 1);
    z.steps[0][0] = hit (100);
    z.steps[0][0].humanise = -1e-30f;
    FeelSettings h = plainFeel();
    h.humanizeMs = 18.0;
    events = render (z, h);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].time, 0.0);
}

TEST (FeelRenderer, RowsSortingAndCapacity)
{
    // Every row full at 1/32 over four bars with triple rolls: the reserved 4608 events, no reallocation.
    Pattern p;
    p.bars = 4;
    p.inUse.fill (true);
    p.division.fill (3);
    for (auto& row : p.steps)
        for (auto& s : row)
            s = hit (90, 3);
    FeelSettings f = plainFeel();
    f.swing = 0.66;
    f.humanize = 1.0f;
    f.humanizeMs = 18.0;
    for (int r = 0; r < pn::numRows; ++r)
        f.rowNudgeMs[(size_t) r] = r * 3.0 - 15.0;

    PlaybackEvents out;
    out.reserve (4608);
    const auto* data = out.data();
    renderPlaybackEvents (p, f, Skip {}, out);
    EXPECT_EQ (out.size(), 4608u);
    EXPECT_EQ (out.capacity(), 4608u);
    EXPECT_EQ (out.data(), data);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_TRUE (out[i - 1].time < out[i].time || (out[i - 1].time == out[i].time && out[i - 1].row <= out[i].row)) << i;

    // Equal times order by row; skipped rows and rows out of use are left out.
    Pattern q;
    q.inUse.fill (true);
    q.inUse[10] = false;
    for (int r = 0; r < pn::numRows; ++r)
        q.steps[(size_t) (pn::numRows - 1 - r)][0] = hit (100);
    Skip skip {};
    skip[3] = true;
    renderPlaybackEvents (q, plainFeel(), skip, out);
    EXPECT_EQ (out.data(), data);
    std::vector<int> rows;
    for (const auto& e : out)
        rows.push_back (e.row);
    EXPECT_EQ (rows, (std::vector<int> { 0, 1, 2, 4, 5, 6, 7, 8, 9, 11 }));
}

TEST (FeelRenderer, RandomPatternsStayInRange)
{
    std::mt19937 rng (1234);
    const auto uniform = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    const auto real = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); };

    PlaybackEvents out;
    out.reserve (4608);
    for (int trial = 0; trial < 300; ++trial)
    {
        // Fields as a stored state might hold them, in range or not.
        Pattern p;
        p.bars = uniform (-2, 6);
        for (int r = 0; r < pn::numRows; ++r)
        {
            p.inUse[(size_t) r] = uniform (0, 3) > 0;
            p.kind[(size_t) r] = (uint8_t) uniform (0, 2);
            p.division[(size_t) r] = (uint8_t) (uniform (0, 5) == 0 ? uniform (0, 255) : uniform (0, 3));
            for (auto& s : p.steps[(size_t) r])
            {
                s.velocity = (uint8_t) (uniform (0, 2) == 0 ? uniform (1, 255) : 0);
                s.rolls = (uint8_t) uniform (0, 255);
                s.humanise = (float) real (-1.0, 1.0);
                s.pitch = (int8_t) uniform (-128, 127);
                s.length = (uint8_t) uniform (0, 255);
                s.chance = (uint8_t) uniform (0, 255);
                s.offset = (int8_t) uniform (-128, 127);
            }
        }
        FeelSettings f;
        f.swing = real (0.4, 0.8);
        f.humanize = (float) real (0.0, 1.0);
        f.humanizeMs = real (0.0, 18.0);
        f.accent = (float) real (-0.2, 1.2);
        f.tempo = real (20.0, 400.0);
        f.useHitOffsets = uniform (0, 1) == 1;
        f.hasGroove = uniform (0, 1) == 1;
        for (int r = 0; r < pn::numRows; ++r)
        {
            f.rowNudgeMs[(size_t) r] = real (-50.0, 50.0);
            f.rowSwing[(size_t) r] = real (-0.2, 0.2);
        }
        for (int i = 0; i < 16; ++i)
        {
            f.grooveVelocity[(size_t) i] = (float) real (0.5, 1.25);
            f.grooveTiming[(size_t) i] = real (-0.25, 0.25);
        }
        Skip skip {};
        for (auto& s : skip)
            s = uniform (0, 4) == 0;

        renderPlaybackEvents (p, f, skip, out);
        ASSERT_LE (out.size(), 4608u);
        const double loop = snapBars (p.bars) * 4.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto& e = out[i];
            ASSERT_GE (e.time, 0.0) << trial;
            ASSERT_LT (e.time, loop) << trial;
            ASSERT_GE (e.velocity, 0.02f) << trial;
            ASSERT_LE (e.velocity, 1.0f) << trial;
            ASSERT_LE (e.chance, 100) << trial;
            ASSERT_TRUE (e.row >= 0 && e.row < pn::numRows && p.inUse[(size_t) e.row] && ! skip[(size_t) e.row]);
            ASSERT_LT (e.stepIndex, p.getRowLength (e.row));
            ASSERT_TRUE (e.pitchOffset >= -12 && e.pitchOffset <= 12);
            const auto& prev = out[i > 0 ? i - 1 : 0];
            ASSERT_TRUE (i == 0 || prev.time < e.time || (prev.time == e.time && prev.row <= e.row));
        }

        // Sorting moved events but neither lost nor doubled any: every hit has its strokes.
        std::array<std::array<int, pn::maxSteps>, pn::numRows> strokes {};
        for (const auto& e : out)
            ++strokes[(size_t) e.row][(size_t) e.stepIndex];
        for (int r = 0; r < pn::numRows; ++r)
            for (int j = 0; j < pn::maxSteps; ++j)
            {
                const auto& s = p.steps[(size_t) r][(size_t) j];
                const bool plays = p.inUse[(size_t) r] && ! skip[(size_t) r] && j < p.getRowLength (r) && s.velocity > 0;
                const int expected = ! plays ? 0 : (p.kind[(size_t) r] == 1 ? 1 : juce::jlimit (1, 3, (int) s.rolls));
                ASSERT_EQ (strokes[(size_t) r][(size_t) j], expected) << trial << " row " << r << " step " << j;
            }
    }
}
