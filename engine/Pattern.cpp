/*
 * Turns division codes and bar counts into step counts, and edits, compares and rescales the grid
 * cells stored under them. The table in stepsPerBarForDivision is the one source of these counts:
 * steps per beat, row lengths and conversions all derive from it. A row is stored in a fixed array
 * of 128 cells, of which getRowLength tells how many the present bars and division use. insertHit
 * asks findHitCoveringStep for the note already sounding, so that the new note does not overlap
 * it.
 */
#include "engine/Pattern.h"

#include <cmath>

int stepsPerBarForDivision (int division) noexcept
{
    switch (division)
    {
        case 0:
            return 8;
        case 2:
            return 24;
        case 3:
            return 32;
        default:
            return 16;
    }
}

int stepsPerBeatForDivision (int division) noexcept
{
    return stepsPerBarForDivision (division) / 4;
}

int snapBars (int bars) noexcept
{
    if (bars <= 1)
        return 1;
    if (bars == 2)
        return 2;
    return 4;
}

Pattern::Pattern() noexcept
{
    for (int r = 0; r < pn::numRows; ++r)
    {
        // The zero-filled array would read as code 0, which is 1/8, so the 1/16 default has to be
        // written.
        division[(size_t) r] = 1;
        inUse[(size_t) r] = r < pn::numDrumRows;
        kind[(size_t) r] = 0;
    }
}

int stepsPerBar (const Pattern& pattern, int row) noexcept
{
    if (row < 0 || row >= pn::numRows)
        return 16;
    return stepsPerBarForDivision (pattern.division[(size_t) row]);
}

int Pattern::getRowLength (int row) const noexcept
{
    // Four bars of 1/32 give 4 x 32 = 128 cells, exactly maxSteps, so this is a valid loop bound
    // for any row.
    return snapBars (bars) * stepsPerBar (*this, row);
}

bool Pattern::hitsEqual (const Pattern& other) const noexcept
{
    for (int r = 0; r < pn::numDrumRows; ++r)
    {
        const int len = getRowLength (r);
        for (int j = 0; j < len; ++j)
        {
            const auto& a = steps[(size_t) r][(size_t) j];
            const auto& b = other.steps[(size_t) r][(size_t) j];
            if (a.velocity != b.velocity || a.rolls != b.rolls)
                return false;
        }
    }
    return true;
}

RowSteps convertRowDivision (const RowSteps& steps, int from, int to) noexcept
{
    if (from == to)
        return steps;

    const int n = stepsPerBarForDivision (from) * 4;
    const int m = stepsPerBarForDivision (to) * 4;
    const int a = stepsPerBeatForDivision (from);
    const int b = stepsPerBeatForDivision (to);

    RowSteps out {};
    // Humanise stays with the position in time, not with the hit, so empty cells carry it over
    // too.
    for (int i = 0; i < m; ++i)
        out[(size_t) i].humanise = steps[(size_t) std::min (n - 1, (int) std::floor ((double) i * n / m))].humanise;

    for (int j = 0; j < n; ++j)
    {
        const auto& old = steps[(size_t) j];
        if (old.velocity == 0)
            continue;

        const int f = (int) std::floor ((double) j * b / a + 0.5 + 0.000000001);
        // A hit on the last 1/32 step, 127, falls on 63.5 of the 1/16 grid and rounds up to 64,
        // one past the end, so it is dropped.
        if (f >= m)
            continue;

        auto& target = out[(size_t) f];
        // When two hits land on one cell the louder wins; on a tie the earlier stays.
        if (target.velocity == 0 || target.velocity < old.velocity)
        {
            const float keptHumanise = target.humanise;
            target = old;
            target.humanise = keptHumanise;
            const int len = (int) std::floor ((double) old.length * b / a + 0.5);
            // One 1/32 step is 0.25 of a 1/8 step and rounds to 0, so the lower limit keeps the
            // hit at one step.
            target.length = (uint8_t) juce::jlimit (1, m - f, len);
        }
    }
    return out;
}

int findHitCoveringStep (const Pattern& pattern, int row, int step) noexcept
{
    if (row < 0 || row >= pn::numRows || step < 0)
        return -1;

    const auto& rowSteps = pattern.steps[(size_t) row];
    for (int i = std::min (step, pn::maxSteps - 1); i >= 0; --i)
    {
        // The nearest hit at or before the step decides alone: a hit at 4 with length 3 covers 4
        // to 6, and step 7 gives -1.
        if (rowSteps[(size_t) i].velocity > 0)
            return step < i + std::max ((int) rowSteps[(size_t) i].length, 1) ? i : -1;
    }
    return -1;
}

void Pattern::insertHit (int row, int step, int length, int pitch, int velocity) noexcept
{
    if (row < 0 || row >= pn::numRows)
        return;

    const int len = getRowLength (row);
    if (step < 0 || step >= len)
        return;

    length = std::max (1, std::min (length, len - step));

    auto& rowSteps = steps[(size_t) row];
    const int covering = findHitCoveringStep (*this, row, step);
    // A hit at 0 with length 8 is cut to 4 when the new one starts at step 4.
    if (covering >= 0 && covering < step)
        rowSteps[(size_t) covering].length = (uint8_t) (step - covering);

    for (int j = step + 1; j <= step + length - 1; ++j)
    {
        const float h = rowSteps[(size_t) j].humanise;
        rowSteps[(size_t) j] = Step {};
        rowSteps[(size_t) j].humanise = h;
    }

    auto& s = rowSteps[(size_t) step];
    s.velocity = (uint8_t) juce::jlimit (1, 127, velocity);
    s.rolls = 1;
    s.pitch = (int8_t) juce::jlimit (-36, 36, pitch);
    s.length = (uint8_t) length;
}
