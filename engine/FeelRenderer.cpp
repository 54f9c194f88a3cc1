#include "engine/FeelRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Clamps that also send NaN to the lower bound, so no event leaves with a
// velocity outside its range whatever a stored groove holds.
float clampVelocity (float v) noexcept
{
    return v > 0.02f ? (v < 1.0f ? v : 1.0f) : 0.02f;
}

double clampDouble (double x, double lo, double hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

int normaliseDivision (int code) noexcept
{
    return code >= 0 && code <= 3 ? code : 1;
}

struct SwingMap
{
    bool swung = false;
    double sw = 0.25;

    double operator() (double x) const noexcept
    {
        if (! swung)
            return x;
        const double base = std::floor (2.0 * x + 1e-9) / 2.0;
        const double d = x - base;
        return base + (d < 0.25 ? d * 4.0 * sw : sw + (d - 0.25) * 4.0 * (0.5 - sw));
    }
};
// Strokes of one step that start together come loudest first, so the order never depends on the
// order the list had before.
bool eventBefore (const PlaybackEvent& a, const PlaybackEvent& b) noexcept
{
    if (a.time != b.time)
        return a.time < b.time;
    if (a.row != b.row)
        return a.row < b.row;
    if (a.stepIndex != b.stepIndex)
        return a.stepIndex < b.stepIndex;
    return a.velocity > b.velocity;
}

// Sorts by time, then row, then step, then velocity (so the order never depends
// on the sort's internals or on the order before), in place and without
// allocating. Twelve rows of 128 steps with at most three strokes give at most
// 4608 events, so the keys fit the scratch. The events are counted into time
// buckets (a bucket's events all come before the next bucket's), their small
// sort keys laid out bucket by bucket and finished with an insertion sort,
// which only moves keys within a bucket; the events are then moved into place
// along the permutation's cycles. Larger lists fall back to std::sort.
void sortEvents (PlaybackEvents& events, double loopBeats, EventSortScratch& scratch) noexcept
{
    using SortKey = EventSortScratch::Key;
    constexpr size_t maxKeys = std::tuple_size_v<decltype (scratch.keys)>;
    constexpr size_t numBuckets = 1024;

    const size_t n = events.size();
    if (n < 2)
        return;
    if (n > maxKeys || ! (loopBeats > 0.0))
    {
        std::sort (events.begin(), events.end(), eventBefore);
        return;
    }

    // Monotonic in time: t1 < t2 never gives t1 a later bucket.
    const double scale = (double) numBuckets / loopBeats;
    const auto bucketOf = [scale] (double t) {
        const double b = t * scale;
        return b > 0.0 ? std::min ((size_t) b, numBuckets - 1) : (size_t) 0;
    };

    std::array<uint16_t, numBuckets + 1> starts {};
    for (size_t i = 0; i < n; ++i)
        ++starts[bucketOf (events[i].time) + 1];
    for (size_t b = 1; b <= numBuckets; ++b)
        starts[b] = (uint16_t) (starts[b] + starts[b - 1]);

    auto& keys = scratch.keys;
    for (size_t i = 0; i < n; ++i)
    {
        const auto& e = events[i];
        keys[starts[bucketOf (e.time)]++] = { e.time, (uint32_t) e.row * 65536u + (uint32_t) e.stepIndex, (uint32_t) i };
    }

    const auto less = [&events] (const SortKey& x, const SortKey& y) {
        if (x.time != y.time)
            return x.time < y.time;
        if (x.order != y.order)
            return x.order < y.order;
        return events[x.index].velocity > events[y.index].velocity;
    };
    for (size_t i = 1; i < n; ++i)
    {
        if (! less (keys[i], keys[i - 1]))
            continue;
        const SortKey k = keys[i];
        size_t j = i;
        for (; j > 0 && less (k, keys[j - 1]); --j)
            keys[j] = keys[j - 1];
        keys[j] = k;
    }

    // Position i takes the event that was at keys[i].index; a finished position
    // is marked by pointing at itself.
    for (size_t i = 0; i < n; ++i)
    {
        if (keys[i].index == i)
            continue;
        const PlaybackEvent first = events[i];
        size_t j = i;
        for (;;)
        {
            const size_t from = keys[j].index;
            keys[j].index = (uint32_t) j;
            if (from == i)
            {
                events[j] = first;
                break;
            }
            events[j] = events[from];
            j = from;
        }
    }
}
} // namespace

bool PlaybackEvent::passesChance (int64_t cycle) const noexcept
{
    const int c = juce::jlimit (0, 100, (int) chance);
    if (c >= 100)
        return true;

    uint64_t x = (uint64_t) ((int64_t) stepIndex + 1) * 0x94D049BB133111EBull
                 ^ (uint64_t) ((int64_t) row + 1) * 0xBF58476D1CE4E5B9ull ^ (uint64_t) cycle * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x % 100 < (uint64_t) c;
}

double eventTimeAt (double gridBeat, double offsetMs, double tempo, double loopBeats) noexcept
{
    const double t = gridBeat + offsetMs * (tempo / 60000.0);
    double time = t;
    if (! (time >= 0.0 && time < loopBeats))
    {
        time = std::fmod (t, loopBeats);
        if (time < 0.0)
            time += loopBeats;
    }
    // A tiny negative time wraps to exactly the loop length; NaN from a broken tempo or groove goes
    // to the start as well.
    return time >= 0.0 && time < loopBeats ? time : 0.0;
}

void retimePlaybackEvents (PlaybackEvents& events, double tempo, double loopBeats, EventSortScratch& scratch) noexcept
{
    for (auto& e : events)
        e.time = eventTimeAt (e.gridBeat, e.offsetMs, tempo, loopBeats);
    sortEvents (events, loopBeats, scratch);
}

void renderPlaybackEvents (const Pattern& pattern, const FeelSettings& feel, const std::array<bool, pn::numRows>& skipRows,
                           PlaybackEvents& out)
{
    EventSortScratch scratch;
    renderPlaybackEvents (pattern, feel, skipRows, out, scratch);
}

void renderPlaybackEvents (const Pattern& pattern, const FeelSettings& feel, const std::array<bool, pn::numRows>& skipRows,
                           PlaybackEvents& out, EventSortScratch& scratch)
{
    out.clear();

    const int bars = snapBars (pattern.bars);
    const double loopBeats = bars * 4.0;

    const float accentAmount = juce::jlimit (-1.0f, 1.0f, (feel.accent - 0.5f) * 2.0f);
    const bool accentActive = std::abs (accentAmount) >= 0.0001f;

    for (int r = 0; r < pn::numRows; ++r)
    {
        if (! pattern.inUse[(size_t) r] || skipRows[(size_t) r])
            continue;

        const int division = normaliseDivision (pattern.division[(size_t) r]);
        const int perBeat = stepsPerBeatForDivision (division);
        const double stepBeats = 1.0 / perBeat;
        const int n = stepsPerBarForDivision (division) * bars;
        const bool pitched = pattern.kind[(size_t) r] == 1;

        SwingMap swing;
        swing.swung = division == 1 || division == 3;
        swing.sw = clampDouble (feel.swing + feel.rowSwing[(size_t) r], 0.5, 0.75) / 2.0;
        const double nudgeMs = feel.rowNudgeMs[(size_t) r];

        const auto& row = pattern.steps[(size_t) r];
        for (int j = 0; j < n; ++j)
        {
            const Step& step = row[(size_t) j];
            const int v = step.velocity;
            if (v <= 0)
                continue;

            const double beat = j * stepBeats;
            const double frac = beat - std::floor (beat + 1e-9);

            double shift = 0.0;
            float gv = 1.0f;
            if (feel.hasGroove)
            {
                const int g16 = (((int) std::floor (beat * 4.0 + 1e-6)) % 16 + 16) % 16;
                shift = feel.grooveTiming[(size_t) g16] * 0.25;
                if (! pitched)
                    gv = feel.grooveVelocity[(size_t) g16];
            }

            const double pos = swing (beat) + shift;

            const double onBeatScale = std::abs (frac) < 1e-9 ? 0.4 : 1.0;
            const double humanMs = step.humanise * feel.humanizeMs * onBeatScale;
            const double hitMs = feel.useHitOffsets ? juce::jlimit (-20, 20, (int) step.offset) : 0.0;
            const double offsetMs = humanMs + nudgeMs + hitMs;

            const double wobble = std::sin (step.humanise * 12.9898 + beat * 4.0 * 78.233 + r);
            float vel = (float) ((wobble * 0.5 * feel.humanize * 0.3 + 1.0) * v / 127.0) * gv;

            if (! pitched && accentActive)
            {
                vel = (vel - 0.7f) * (accentAmount + 1.0f) + 0.7f;
                if (accentAmount > 0.0f)
                {
                    const float k = frac < 1e-6 ? 1.0f : (std::abs (frac - 0.5) < 1e-6 ? 0.5f : 0.0f);
                    vel = vel * (1.0f + (2.0f * k - 1.0f) * 0.15f * accentAmount);
                }
                vel = clampVelocity (vel);
            }

            // A state file may hold any roll count; more than three strokes would
            // also outgrow the lists the processor reserves.
            const int strokes = pitched ? 1 : juce::jlimit (1, 3, (int) step.rolls);
            const double end = swing (beat + stepBeats);
            const double lengthBeats = pitched ? swing (beat + std::max ((int) step.length, 1) * stepBeats) - pos : 0.0;
            const uint8_t chance = (uint8_t) juce::jlimit (0, 100, (int) step.chance);

            for (int k = 0; k < strokes; ++k)
            {
                const double gridBeat = k * (end - pos) / strokes + pos;
                auto& e = out.emplace_back();
                e.time = eventTimeAt (gridBeat, offsetMs, feel.tempo, loopBeats);
                e.gridBeat = gridBeat;
                e.offsetMs = offsetMs;
                e.row = r;
                e.velocity = clampVelocity ((1.0f - 0.2f * (float) k) * vel);
                e.note = pitched ? step.pitch : 0;
                e.lengthBeats = lengthBeats;
                e.stepIndex = j;
                e.chance = chance;
                e.pitchOffset = pitched ? 0 : juce::jlimit (-12, 12, (int) step.pitch);
            }
        }
    }

    sortEvents (out, loopBeats, scratch);
}
