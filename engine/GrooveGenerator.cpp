/*
 * Turns settings and seeds into drum patterns on a grid of sixteen steps per bar. For each drum
 * row that is not kept, a template of probabilities is built from style and settings, and a seeded
 * stream draws the first bar from it; later bars are altered copies of that bar. Optional
 * variation and fill passes then edit the same work rows in that order, so the fill has the last
 * word at the end of the loop. Finally rows are converted to their own step division, and the
 * closed hat is silenced wherever the open hat sounds.
 */
#include "engine/GrooveGenerator.h"

#include <cmath>

// Every random decision below is part of the stored groove: a seed must give
// the same pattern in every build, so the order of the draws (including draws
// whose result is not used) and the float/double split are fixed. Template
// arithmetic is single precision; a probability is widened to double and
// compared with a double draw.

juce::String getStyleName (int style)
{
    // The index is the style number that buildStyleTemplate and pickExtraHits branch on, so these
    // entries cannot be reordered without changing which groove a name stands for.
    static const char* const names[] = { "2-Step", "4x4 Garage", "Speed Garage", "Bassline", "Broken / Breakbeat" };
    return style >= 0 && style < 5 ? names[style] : "";
}

int getDefaultTempoForStyle (int style)
{
    static constexpr int tempos[] = { 132, 128, 132, 138, 134 };
    return style >= 0 && style < 5 ? tempos[style] : 130;
}

//==============================================================================
GrooveRandom::GrooveRandom (uint64_t seedValue) noexcept
    : state (seedValue)
{
    // The seed is mixed once here and next() steps again before it returns, so the first value
    // drawn comes from the second state.
    step();
}

// Signed inputs enter the seed formulas as their two's-complement 64-bit value.
static uint64_t wide (int64_t v) noexcept
{
    // A negative row or style is sign-extended, so -1 becomes 64 one bits, while a 32-bit seed is
    // widened from unsigned and keeps its value.
    return static_cast<uint64_t> (v);
}

// Each row gets a stream of its own, so keeping or reseeding one row leaves the draws of the
// others unchanged. The products wrap modulo 2^64, which is well defined for unsigned values and
// part of the result.
GrooveRandom GrooveRandom::forRow (uint32_t rowSeed, int style, int row) noexcept
{
    return GrooveRandom (wide (rowSeed) * 0xF66349EC231D7EBFull + wide (style) * 0x14E43F7B6E83AB0Dull
                         + wide (row) * 0x360E611891144D9Bull + 0x632BE59BD9B4E019ull);
}

GrooveRandom GrooveRandom::forVary (uint32_t varySeed, int row) noexcept
{
    return GrooveRandom (wide (varySeed) * 0x404E2800D5A8B785ull + wide (row) * 0x3B0BA36A51959E83ull + 0x632BE59BD9B4E019ull);
}

GrooveRandom GrooveRandom::forFill (uint32_t fillSeed) noexcept
{
    return GrooveRandom (wide (fillSeed) * 0xDF442D22CE4859B9ull - 0x1B250512B258E282ull);
}

// One xorshift step. A state of zero would stay zero for good; the constants added in the seed
// formulas mean that inputs of all zeros still start from a non-zero state.
void GrooveRandom::step() noexcept
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
}

// Steps, multiplies and keeps the top 53 bits, which a double holds exactly, so the result lies in
// [0, 1). As 1.0 is not reached, a probability of 1 passes on every draw and a probability of 0 on
// none.
double GrooveRandom::next() noexcept
{
    step();
    return (double) ((state * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

//==============================================================================
namespace
{
float clamp01 (float x) noexcept
{
    return std::max (std::min (x, 1.0f), 0.0f);
}

// A draw passes when the (float) probability, widened, exceeds the uniform value.
bool passes (float probability, double u) noexcept
{
    return (double) probability > u;
}

// Gives a whole number from 0 to range - 1, since u stays below 1. A range of 19 gives 0 to 18.
int truncScaled (double u, int range) noexcept
{
    return (int) std::trunc (u * (double) range);
}

// The lower limit is 1 because a velocity of 0 means that the step is silent; a quiet hit must not
// vanish through clamping.
uint8_t toVelocity (int v) noexcept
{
    return (uint8_t) juce::jlimit (1, 127, v);
}

// Silences the step but leaves its humanise and chance values alone, unlike assigning a fresh
// Step.
void clearStep (Step& s) noexcept
{
    s.velocity = 0;
    s.rolls = 1;
}

void setEntry (StepTemplate& t, int position, float probability, int velocityMin, int velocityMax, bool anchored = false,
               float rollChance = 0.0f) noexcept
{
    auto& e = t[(size_t) position];
    // Callers scale probabilities by density and style, which can push them past 1, so the limit
    // is applied here. The roll chance is stored as given.
    e.probability = clamp01 (probability);
    e.velocityMin = velocityMin;
    e.velocityMax = velocityMax;
    e.anchored = anchored;
    e.rollChance = rollChance;
}

void setAnchored (StepTemplate& t, std::initializer_list<int> positions, int velocityMin, int velocityMax) noexcept
{
    for (int p : positions)
        setEntry (t, p, 1.0f, velocityMin, velocityMax, true);
}

float ghostAmountForRow (int row, const GeneratorSettings& settings) noexcept
{
    // A negative row value means that the row has no setting of its own and follows the global
    // amount; 0 is a real setting and turns the row's ghosts off.
    if (row >= 0 && row < pn::numRows && settings.rowGhosts[(size_t) row] >= 0.0f)
        return settings.rowGhosts[(size_t) row];
    return settings.ghosts;
}

float ghostProbability (float w, float g) noexcept
{
    // With a weight of 0.5 and an amount of 0.5 this gives 0.45; with an amount of 0 no ghost can
    // pass.
    return clamp01 (w * 1.8f * g);
}

void writeHit (Step& s, int velocity, int rolls) noexcept
{
    s.velocity = toVelocity (velocity);
    s.rolls = (uint8_t) rolls;
    s.chance = 100;
}
} // namespace

// Fills only gaps: a position that is anchored or already has a probability keeps its entry, so
// this must run after the main hits are set. Positions outside the bar are skipped.
void addGhostCandidates (StepTemplate& entries, std::initializer_list<std::pair<int, float>> candidates, float g)
{
    for (const auto& [position, weight] : candidates)
    {
        if (position < 0 || position >= 16)
            continue;
        const auto& e = entries[(size_t) position];
        if (! e.anchored && e.probability <= 0.0f)
            setEntry (entries, position, ghostProbability (weight, g), 30, 50);
    }
}

// Describes one bar of a row as sixteen entries of probability and velocity range, without drawing
// anything. Anchored entries sound on every draw; an entry left at probability 0 stays silent. An
// unknown row gives an empty template.
StepTemplate buildStyleTemplate (int style, int row, const GeneratorSettings& settings)
{
    StepTemplate t {};
    // Both density factors equal 1 at a density of 0.5, so the probabilities written below are the
    // values at that setting. The hat factor moves less: 0.7 to 1.3 over a density of 0 to 1,
    // against 0.35 to 1.65.
    const float kd = settings.density * 1.3f + 0.35f;
    const float hd = settings.density * 0.6f + 0.7f;
    const float s = settings.skip;
    const float g = ghostAmountForRow (row, settings);

    switch (row)
    {
        case 0: // Kick
            if (style == 1 || style == 2 || style == 3)
            {
                setAnchored (t, { 0, 4, 8, 12 }, 112, 127);
                if (style == 2)
                {
                    setEntry (t, 14, 0.3f * kd, 92, 108);
                    setEntry (t, 15, 0.25f * kd, 92, 108);
                    setEntry (t, 7, 0.1f * kd, 92, 108);
                }
                else
                {
                    setEntry (t, 15, 0.18f * kd, 90, 104);
                    setEntry (t, 11, 0.06f * kd, 90, 104);
                }
            }
            else if (style == 0 || style == 4)
            {
                // Only the downbeat is fixed for these styles. Their other strong kicks come from
                // pickExtraHits, which generateRow calls after the template has been drawn.
                setAnchored (t, { 0 }, 115, 127);
            }
            addGhostCandidates (t, { { 3, 0.22f }, { 13, 0.2f }, { 6, 0.14f } }, g);
            break;

        case 1: // Snare
        {
            setAnchored (t, { 4, 12 }, 108, 124);
            // Scales the ghost weights by style. None of the ghost positions is 4 or 12, so the
            // plain setEntry calls cannot overwrite the anchored backbeats.
            const float c = style == 4 ? 1.3f : (style >= 1 && style <= 3 ? 0.75f : 1.0f);
            const std::pair<int, float> ghosts[] = { { 7, 0.5f },   { 9, 0.28f }, { 13, 0.3f },
                                                     { 15, 0.45f }, { 3, 0.18f }, { 10, 0.12f } };
            for (const auto& [p, w] : ghosts)
                setEntry (t, p, ghostProbability (w * c, g), 28, 55);
            break;
        }

        case 2: // Clap
            setAnchored (t, { 4, 12 }, 92, 112);
            if (style == 0 || style == 4)
                setEntry (t, 13, 0.06f * kd, 60, 80);
            break;

        case 3: // Rim
        {
            const float c = (style == 2 || style == 4) ? 1.35f : 1.0f;
            const std::pair<int, float> hits[] = { { 3, 0.32f }, { 6, 0.26f }, { 10, 0.22f }, { 11, 0.3f }, { 14, 0.24f } };
            for (const auto& [p, w] : hits)
                setEntry (t, p, (w * c) * kd, 64, 94);
            setEntry (t, 1, ghostProbability (0.15f, g), 35, 55);
            setEntry (t, 9, ghostProbability (0.15f, g), 35, 55);
            break;
        }

        case 4: // Closed hat
        {
            float w = 0.35f, v = 1.0f;
            if (style == 3)
            {
                w = 0.5f;
                v = 1.15f;
            }
            else if (style == 4)
            {
                w = 0.45f;
                v = 0.6f;
            }
            // These styles place open hats on steps 2, 6, 10 and 14 with a high probability or as
            // anchors, so the closed hat is made sparse there: 0.25 instead of 0.7.
            const bool f = style == 1 || style == 2 || style == 3;
            // Skip thins the even steps by up to 30 percent at a skip of 1 while it raises the
            // roll chance of all steps, so the weight shifts towards the odd sixteenths.
            const float thin = 1.0f - 0.3f * s;
            for (int p = 0; p < 16; ++p)
            {
                if (p % 4 == 0)
                    setEntry (t, p, 0.45f * v * thin * hd, 50, 76, false, 0.3f * w * s);
                else if (p % 2 == 0)
                    setEntry (t, p, (f ? 0.25f : 0.7f) * v * thin * hd, 50, 76, false, 0.3f * w * s);
                else
                    setEntry (t, p, 0.92f * v * hd, 78, 102, false, w * s);
            }
            break;
        }

        case 5: // Open hat
            if (style == 2)
            {
                setAnchored (t, { 2, 6, 10, 14 }, 78, 100);
            }
            else if (style == 1 || style == 3)
            {
                for (int p : { 2, 6, 10, 14 })
                    setEntry (t, p, 0.9f * kd, 78, 100);
            }
            else if (style == 0)
            {
                setEntry (t, 6, 0.35f * kd, 70, 95);
                setEntry (t, 14, 0.45f * kd, 70, 95);
                setEntry (t, 2, 0.14f * kd, 70, 95);
                setEntry (t, 10, 0.18f * kd, 70, 95);
            }
            else if (style == 4)
            {
                setEntry (t, 14, 0.4f * kd, 68, 90);
                setEntry (t, 6, 0.2f * kd, 68, 90);
            }
            break;

        case 6: // Shaker
        {
            const float b = style == 3 ? 0.62f : (style == 4 ? 0.3f : 0.5f);
            for (int p = 0; p < 16; ++p)
            {
                if (p % 2 == 0)
                    setEntry (t, p, b * kd, 32, 52);
                else
                    setEntry (t, p, (b + 0.12f) * kd, 50, 70);
            }
            // Ghosts add no new steps here but raise the even ones by a share of what is missing
            // to 1. With a probability of 0.5 and q = 0.27 the result is 0.5 + 0.5 * 0.27 = 0.635.
            const float q = clamp01 (0.54f * g);
            for (int p = 0; p < 16; p += 2)
            {
                const float prob = t[(size_t) p].probability;
                t[(size_t) p].probability = clamp01 (prob + (1.0f - prob) * q);
            }
            break;
        }

        case 7: // Perc
        {
            const float c = style == 4 ? 1.5f : (style == 2 ? 1.25f : 1.0f);
            const std::pair<int, float> hits[] = { { 3, 0.2f }, { 5, 0.14f }, { 11, 0.24f }, { 13, 0.18f }, { 7, 0.1f } };
            for (const auto& [p, w] : hits)
                setEntry (t, p, (w * c) * kd, 58, 92);
            addGhostCandidates (t, { { 1, 0.2f }, { 9, 0.18f }, { 15, 0.2f }, { 6, 0.12f } }, g);
            break;
        }

        default:
            break;
    }
    return t;
}

// Uses a varying number of draws: one for humanise in any case, one for the probability unless the
// entry is anchored or at 0, one for the velocity of a hit, and up to two for rolls. Adding or
// skipping a draw shifts all later steps of the stream.
Step drawTemplateStep (const StepTemplateEntry& entry, GrooveRandom& stream)
{
    Step s;
    s.humanise = (float) (2.0 * stream.next() - 1.0);

    if (! entry.anchored)
    {
        if (entry.probability <= 0.0f)
            return s;
        if (! passes (entry.probability, stream.next()))
            return s;
    }

    // The + 1 makes the upper velocity reachable: 112 to 127 is a range of 16, which adds 0 to 15.
    s.velocity = toVelocity (entry.velocityMin + truncScaled (stream.next(), entry.velocityMax - entry.velocityMin + 1));

    // When a roll passes, a quarter of the rolls are triple and the rest double.
    if (entry.rollChance > 0.0f && passes (entry.rollChance, stream.next()))
        s.rolls = stream.next() < 0.25 ? 3 : 2;

    return s;
}

// Adds one or two strong kicks to the bar at barStart by a weighted choice without replacement,
// then perhaps one late kick. It writes over what the template drew at the chosen positions, so it
// must run after that.
void pickExtraHits (RowSteps& row, int barStart, int style, const GeneratorSettings& settings, GrooveRandom& stream)
{
    struct Weighted
    {
        int position;
        float weight;
    };
    Weighted entries[6];
    int count = 0;
    int picks = 0;

    if (style == 0)
    {
        for (const auto& e :
             { Weighted { 10, 0.45f }, Weighted { 11, 0.2f }, Weighted { 9, 0.15f }, Weighted { 7, 0.1f }, Weighted { 6, 0.1f } })
            entries[count++] = e;
        picks = 1;
    }
    else
    {
        for (const auto& e : { Weighted { 10, 0.3f }, Weighted { 6, 0.25f }, Weighted { 11, 0.2f }, Weighted { 7, 0.15f },
                               Weighted { 14, 0.1f }, Weighted { 3, 0.08f } })
            entries[count++] = e;
        picks = 2;
    }

    // Gives null for a position outside the row's storage. The velocity is drawn before this
    // check, so the stream moves on equally either way.
    const auto stepAt = [&] (int position) -> Step* {
        const int index = barStart + position;
        return index >= 0 && index < pn::maxSteps ? &row[(size_t) index] : nullptr;
    };

    for (int pick = 0; pick < picks && count > 0; ++pick)
    {
        float total = 0.0f;
        for (int i = 0; i < count; ++i)
            total += entries[i].weight;

        // Walks through the weights until the drawn amount is used up. For style 0 the total is 1:
        // a draw of 0.5 leaves 0.05 after position 10 and falls below zero at position 11, which
        // is chosen.
        double c = stream.next() * (double) total;
        // The last entry is the default, so a remainder left by rounding still selects a valid
        // one.
        int chosen = count - 1;
        for (int i = 0; i < count - 1; ++i)
        {
            c -= (double) entries[i].weight;
            if (c <= 0.0)
            {
                chosen = i;
                break;
            }
        }

        const int velocity = 100 + truncScaled (stream.next(), 19);
        if (auto* s = stepAt (entries[chosen].position))
        {
            s->rolls = 1;
            s->velocity = toVelocity (velocity);
        }

        // Closes the gap in place so that the same position cannot be picked twice. The total is
        // summed afresh for the next pick.
        for (int i = chosen; i < count - 1; ++i)
            entries[i] = entries[i + 1];
        --count;
    }

    // At a density of 0.55 or less the probability is 0 and nothing is added, but the draw in the
    // test is still taken.
    const float late = std::max (0.0f, 0.9f * (settings.density - 0.55f));
    if (passes (late, stream.next()))
    {
        const int position = stream.next() < 0.6 ? 15 : 3;
        // The late kick may replace silence or a ghost, but not a strong hit, such as a pick of
        // 100 or more on step 3.
        if (auto* s = stepAt (position); s != nullptr && s->velocity <= 79)
        {
            s->rolls = 1;
            s->velocity = toVelocity (86 + truncScaled (stream.next(), 17));
        }
    }
}

// Writes one of four fills into the last bar. The rows must be on the sixteen-step grid. Draws are
// made outside the keep checks in hit and clearRange, so keeping a row does not alter what the
// fill writes to the others.
void writeFillAndVariation (WorkRows& workRows, const GeneratorSettings& settings, const RowMask& keep, int bars)
{
    bars = snapBars (bars);
    GrooveRandom stream = GrooveRandom::forFill (settings.fillSeed);

    const int kind = (int) std::trunc (4.0 * stream.next());
    // The fill covers either the last beat or the last two beats of the bar.
    const int start = stream.next() < 0.5 ? 12 : 8;
    const int lastBar = (bars - 1) * 16;
    const int end = bars * 16;

    const auto writable = [&] (int row) { return ! keep[(size_t) row]; };
    const auto clearRange = [&] (int row, int from, int to) {
        if (writable (row))
            for (int i = from; i < to; ++i)
                clearStep (workRows[(size_t) row][(size_t) i]);
    };
    const auto hit = [&] (int row, int index, int velocity, int rolls) {
        if (writable (row))
            writeHit (workRows[(size_t) row][(size_t) index], velocity, rolls);
    };

    switch (kind)
    {
        case 0: // snare run
        {
            clearRange (4, lastBar + start, end);
            clearRange (5, lastBar + start, end);
            // The slope fits the length so that both runs climb to a similar level: four steps
            // have bases of 50, 67, 84 and 101, eight steps go from 50 to 106, each plus 0 to 8.
            const int l = start == 12 ? 17 : 8;
            for (int p = start; p <= 15; ++p)
            {
                const double u = stream.next();
                hit (1, lastBar + p, 50 + l * (p - start) + truncScaled (u, 9), p == 15 ? 2 : 1);
            }
            break;
        }

        case 1: // rim and perc
            clearRange (3, lastBar + start, end);
            clearRange (7, lastBar + start, end);
            for (int p = start; p <= 14; p += 2)
            {
                const int rimVelocity = 80 + truncScaled (stream.next(), 21);
                const int percVelocity = 70 + truncScaled (stream.next(), 26);
                hit (3, lastBar + p, rimVelocity, 1);
                hit (7, lastBar + p + 1, percVelocity, 1);
            }
            hit (1, end - 1, 100, 2);
            break;

        case 2: // drop
            // Starts one step late so that a kick on the first step of the fill survives and the
            // silence follows it.
            clearRange (0, lastBar + start + 1, end);
            clearRange (1, end - 3, end);
            hit (1, lastBar + 14, 85, 3);
            hit (1, lastBar + 15, 110, 3);
            hit (5, lastBar + start + 2, 92, 1);
            break;

        default: // stop
            for (int r = 0; r < pn::numDrumRows; ++r)
                clearRange (r, end - 3, end);
            hit (1, lastBar + 14, 70, 2);
            hit (1, lastBar + 15, 112, 3);
            hit (2, lastBar + 15, 90, 1);
            break;
    }
}

// Puts a fill on a finished pattern without generating it anew. All rows go to the sixteen-step
// grid, the fill is written there, and the rows it changed are written back in their own division.
void applyFill (Pattern& pattern, const GeneratorSettings& settings, uint32_t fillSeed, const RowMask& keep)
{
    const int bars = snapBars (pattern.bars);

    WorkRows work {};
    for (int r = 0; r < pn::numDrumRows; ++r)
        work[(size_t) r] = convertRowDivision (pattern.steps[(size_t) r], pattern.division[(size_t) r], 1);
    const WorkRows before = work;

    GeneratorSettings fillSettings = settings;
    // A fill seed of 0 means no fill in generatePattern, so a call that asks for a fill with 0
    // uses 1 instead.
    fillSettings.fillSeed = fillSeed != 0 ? fillSeed : 1u;
    writeFillAndVariation (work, fillSettings, keep, bars);

    for (int r = 0; r < pn::numDrumRows; ++r)
    {
        const auto& a = work[(size_t) r];
        const auto& b = before[(size_t) r];
        bool changed = false;
        for (int i = 0; i < pn::maxSteps && ! changed; ++i)
            changed = a[(size_t) i].velocity != b[(size_t) i].velocity || a[(size_t) i].rolls != b[(size_t) i].rolls;
        // An unchanged row keeps its stored steps and is spared the conversion there and back.
        if (! changed)
            continue;

        const int division = pattern.division[(size_t) r];
        const RowSteps converted = convertRowDivision (a, 1, division);
        // Copies back just the last two beats, which covers the earliest fill start at step 8.
        // With 2 bars and 4 steps per beat that is steps 24 to 31; what comes before keeps its
        // original steps.
        const int from = (bars * 4 - 2) * stepsPerBeatForDivision (division);
        const int to = bars * stepsPerBarForDivision (division);
        for (int i = from; i < to; ++i)
            pattern.steps[(size_t) r][(size_t) i] = converted[(size_t) i];
    }
}

//==============================================================================
namespace
{
// Draws bar one from the template, derives each later bar from bar one rather than from the bar
// before it, and may end the loop with a short build. The row's stream is consumed in exactly this
// order.
void generateRow (WorkRows& work, int r, int bars, const GeneratorSettings& settings, uint32_t rowSeed)
{
    const int style = settings.style;
    GrooveRandom stream = GrooveRandom::forRow (rowSeed, style, r);
    const StepTemplate t = buildStyleTemplate (style, r, settings);
    auto& row = work[(size_t) r];

    // The closed hat and shaker repeat a one-beat cell of four steps, which gives a steady figure;
    // single steps are redrawn from their own template entry with a chance of 0.12 to 0.37 over a
    // skip of 0 to 1.
    if (r == 4 || r == 6)
    {
        Step cells[4];
        for (int k = 0; k < 4; ++k)
            cells[k] = drawTemplateStep (t[(size_t) k], stream);

        const float redraw = 0.25f * settings.skip + 0.12f;
        for (int j = 0; j < 16; ++j)
        {
            // Both values are drawn for every step, even though u1 goes unused when the step is
            // redrawn.
            const double u1 = stream.next();
            const double u2 = stream.next();
            if (passes (redraw, u2))
            {
                row[(size_t) j] = drawTemplateStep (t[(size_t) j], stream);
            }
            else
            {
                Step s = cells[j % 4];
                s.humanise = (float) (2.0 * u1 - 1.0);
                // Repeated hits vary by -6 to +6 in velocity. A silent cell step stays silent and
                // takes no draw.
                if (s.velocity > 0)
                    s.velocity = toVelocity ((int) s.velocity + truncScaled (stream.next(), 13) - 6);
                row[(size_t) j] = s;
            }
        }
    }
    else
    {
        for (int j = 0; j < 16; ++j)
            row[(size_t) j] = drawTemplateStep (t[(size_t) j], stream);
    }

    // The two main claps drop out together, never one alone. At a density of 0.5 they stay with a
    // probability of 0.65.
    if (r == 2 && ! passes (0.6f * settings.density + 0.35f, stream.next()))
    {
        row[4].velocity = 0;
        row[12].velocity = 0;
    }

    const bool extraHitKick = r == 0 && (style == 0 || style == 4);
    if (extraHitKick)
        pickExtraHits (row, 0, style, settings, stream);

    const float redrawLater = 0.35f * settings.variation;
    const float rekick = 0.6f * settings.variation;
    for (int b = 1; b < bars; ++b)
    {
        for (int j = 0; j < 16; ++j)
        {
            Step s = row[(size_t) j];
            s.humanise = (float) (2.0 * stream.next() - 1.0);
            // Kicks with extra hits are left out because those hits are not in the template: a
            // redraw would mostly replace them with silence. They are changed as a whole bar below
            // instead.
            if (! extraHitKick && ! t[(size_t) j].anchored && passes (redrawLater, stream.next()))
                s = drawTemplateStep (t[(size_t) j], stream);
            row[(size_t) (b * 16 + j)] = s;
        }

        if (extraHitKick && passes (rekick, stream.next()))
        {
            // Starts at step 1 of the bar so that the anchored downbeat remains.
            for (int i = b * 16 + 1; i <= b * 16 + 15; ++i)
                clearStep (row[(size_t) i]);
            pickExtraHits (row, b * 16, style, settings, stream);
        }
    }

    if ((r == 1 || r == 3 || r == 7) && bars >= 2 && passes (0.8f * settings.variation, stream.next()))
    {
        const int start = stream.next() < 0.5 ? 13 : 12;
        const int lastBar = (bars - 1) * 16;
        for (int p = start; p <= 15; ++p)
        {
            // The snare skips step 12, its anchored backbeat, and takes each step after it; rim
            // and perc toss a coin per step. From a start of 13 the base velocities are 55, 73 and
            // 91.
            const bool take = r == 1 ? p != 12 : stream.next() >= 0.5;
            if (! take)
                continue;
            auto& s = row[(size_t) (lastBar + p)];
            s.velocity = toVelocity (std::min (55 + 18 * (p - start) + truncScaled (stream.next(), 11), 120));
            if (r == 1 && p == 15 && stream.next() < 0.4)
                s.rolls = 2;
        }
    }
}

// Makes small changes to a generated row from a separate stream, so a new vary seed alters details
// while the basic groove stays. Anchored steps and steps with no probability are passed over
// without a draw.
void varyRow (WorkRows& work, int r, int bars, const GeneratorSettings& settings)
{
    GrooveRandom stream = GrooveRandom::forVary (settings.varySeed, r);
    const StepTemplate t = buildStyleTemplate (settings.style, r, settings);
    const float v = r == 0 ? 0.04f : ((r == 4 || r == 6) ? 0.07f : 0.12f);
    auto& row = work[(size_t) r];

    for (int k = 0; k < bars * 16; ++k)
    {
        const auto& e = t[(size_t) (k % 16)];
        if (e.anchored || e.probability <= 0.0f)
            continue;
        if (! passes (v, stream.next()))
            continue;
        auto& s = row[(size_t) k];
        // Strong kicks are protected, including the extra hits of 86 and above; ghosts and silent
        // steps may change.
        if (r == 0 && s.velocity > 79)
            continue;

        const float humanise = s.humanise;
        // An existing hit is removed in 60 percent of cases; otherwise the step is drawn again,
        // which may also end in silence. The test on velocity comes first, so a silent step takes
        // no draw for removal.
        if (s.velocity > 0 && stream.next() < 0.6)
            s = Step {};
        else
            s = drawTemplateStep (e, stream);
        s.humanise = humanise;
    }
}
} // namespace

// Kept drum rows are neither generated nor written back, and the passes must run in this order
// because each edits the result of the one before. The rows' divisions are read from the pattern
// and stay as they are.
void generatePattern (Pattern& pattern, const GeneratorSettings& settings, const RowSeeds& rowSeeds, const RowMask& keep)
{
    // Bars from a stored state may hold anything; only 1, 2 and 4 index safely.
    const int bars = snapBars (settings.bars);
    pattern.bars = bars;

    WorkRows work {};
    for (int r = 0; r < pn::numDrumRows; ++r)
        if (! keep[(size_t) r])
            generateRow (work, r, bars, settings, rowSeeds[(size_t) r]);

    // The clap is excluded from variation, so its pair of main hits stays intact until the fill.
    if (settings.varySeed != 0)
        for (int r = 0; r < pn::numDrumRows; ++r)
            if (! keep[(size_t) r] && r != 2)
                varyRow (work, r, bars, settings);

    if (settings.fillSeed != 0)
        writeFillAndVariation (work, settings, keep, bars);

    for (int r = 0; r < pn::numDrumRows; ++r)
        if (! keep[(size_t) r])
            pattern.steps[(size_t) r] = convertRowDivision (work[(size_t) r], 1, pattern.division[(size_t) r]);

    // Runs after the conversion because it compares the two hats at their final divisions. The
    // open hat may be a kept row and is only read; a kept closed hat is left alone.
    if (! keep[4])
    {
        const int closedDivision = pattern.division[4];
        const int openDivision = pattern.division[5];
        const int closedLength = stepsPerBarForDivision (closedDivision) * bars;
        const int openLength = stepsPerBarForDivision (openDivision) * bars;
        const int openPerBeat = stepsPerBeatForDivision (openDivision);
        const int closedPerBeat = stepsPerBeatForDivision (closedDivision);
        auto& closed = pattern.steps[4];
        const auto& open = pattern.steps[5];

        for (int j = 0; j < closedLength; ++j)
        {
            // A floating-point ratio: an integer division would choke the wrong steps
            // when the two hats run at different divisions.
            const double x = (double) (j * openPerBeat) / (double) closedPerBeat;
            // Two steps coincide when the position is a whole number within a small tolerance.
            // With 4 closed and 3 open steps per beat, closed step 4 maps to open step 3, while
            // step 1 maps to 0.75 and is left to sound.
            const double n = std::floor (x + 0.5);
            if (std::abs (x - n) < 1e-6 && n < openLength && open[(size_t) n].velocity > 0)
                closed[(size_t) j].velocity = 0;
        }
    }
}

// Lengthens the rows that will not be generated before the pattern gets its new bar count. This
// must come first, since generatePattern overwrites pattern.bars and the old length would be lost.
void regeneratePattern (Pattern& pattern, const GeneratorSettings& settings, const RowSeeds& rowSeeds, const RowMask& keep)
{
    const int oldBars = snapBars (pattern.bars);
    const int newBars = snapBars (settings.bars);
    if (newBars > oldBars)
    {
        for (int r = 0; r < pn::numRows; ++r)
        {
            // Drum rows about to be generated need no copy. Kept drum rows and the rows beyond the
            // drums do.
            if (r < pn::numDrumRows && ! keep[(size_t) r])
                continue;
            const int perBar = stepsPerBar (pattern, r);
            const int length = oldBars * perBar;
            auto& row = pattern.steps[(size_t) r];
            // Repeats the old loop into the new bars: going from 1 to 4 bars of 16 steps, step 35
            // takes step 3.
            for (int j = length; j < newBars * perBar; ++j)
                row[(size_t) j] = row[(size_t) (j % length)];
        }
    }
    generatePattern (pattern, settings, rowSeeds, keep);
}
