#include "engine/LoopSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
int gateOf (const PlaybackEvent& e, double samplesPerBeat) noexcept
{
    return e.lengthBeats > 0.0 ? std::max (1, (int) std::lround (e.lengthBeats * samplesPerBeat)) : -1;
}

int64_t blockStartAtOrBefore (int64_t sample) noexcept
{
    return sample / LoopSampler::blockSize * LoopSampler::blockSize;
}
} // namespace

LoopSampler::LoopSampler (std::unique_ptr<SamplerEngine> e, const PlaybackEvents& loopEvents, const PlaybackEvents& chokeEvents,
                          double beats, double perBeat)
    : engine (std::move (e)),
      events (loopEvents),
      chokes (chokeEvents),
      loopBeats (beats),
      samplesPerBeat (perBeat),
      chokeAfter ((int64_t) std::trunc (SamplerEngine::chokeSeconds * engine->sampleRate))
{
}

int64_t LoopSampler::sampleOf (int cycle, double time) const noexcept
{
    return (int64_t) std::llround (((double) cycle * loopBeats + time) * samplesPerBeat);
}

void LoopSampler::startBefore (int64_t at) noexcept
{
    // The voices of both passes that start before `at`, in time order, each with the furthest any
    // of them up to it reaches.
    std::vector<int64_t> starts, reach;
    starts.reserve (2 * events.size());
    reach.reserve (2 * events.size());
    int64_t longest = 0, furthest = std::numeric_limits<int64_t>::min();
    for (int m = 0; m < 2; ++m)
        for (const auto& e : events)
        {
            const auto length = engine->voiceLengthBound (e.row, (float) (e.note + e.pitchOffset), gateOf (e, samplesPerBeat));
            longest = std::max (longest, length);
            const auto start = sampleOf (m, e.time);
            if (start >= at)
                continue;
            furthest = std::max (furthest, start + length);
            starts.push_back (start);
            reach.push_back (furthest);
        }

    // The latest block start at or before `at` that no earlier voice sounds at, or 0: the voices
    // stand there as in a render from the first pass's start.
    int64_t silent = 0;
    size_t before = starts.size();
    for (int64_t candidate = blockStartAtOrBefore (std::max<int64_t> (at, 0)); candidate > 0; candidate -= blockSize)
    {
        while (before > 0 && starts[before - 1] >= candidate)
            --before;
        if (before == 0 || reach[before - 1] + blockSize <= candidate)
        {
            silent = candidate;
            break;
        }
    }

    engine->stopAllVoices();
    engine->clock = handed = silent;
    heardFrom = std::max (silent, blockStartAtOrBefore (at - longest - blockSize));
    nextEvent[0] = nextEvent[1] = nextChoke[0] = nextChoke[1] = 0;
}

void LoopSampler::render (int64_t end, float* left, float* right) noexcept
{
    // Blocks keep to the grid of block starts from the first pass's start, as in a render from
    // there: which voices a hit cuts short is settled at the start of its block.
    const int64_t begin = handed;
    while (handed < end)
    {
        if (handed == engine->clock)
        {
            const bool inPlace = left != nullptr && end - handed >= blockSize;
            renderBlock (inPlace ? left + (handed - begin) : held[0], inPlace ? right + (handed - begin) : held[1]);
            if (inPlace)
            {
                handed += blockSize;
                continue;
            }
        }
        // The rest of the block held from the last render.
        const int64_t heldStart = engine->clock - blockSize;
        const int n = (int) (std::min (end, engine->clock) - handed);
        if (left != nullptr)
        {
            std::copy_n (held[0] + (handed - heldStart), n, left + (handed - begin));
            std::copy_n (held[1] + (handed - heldStart), n, right + (handed - begin));
        }
        handed += n;
    }
}

void LoopSampler::renderBlock (float* left, float* right) noexcept
{
    const int64_t s = engine->clock;
    constexpr int n = blockSize;
    engine->takeStopFlags();

    for (int m = 0; m < 2; ++m)
        for (; nextEvent[m] < events.size(); ++nextEvent[m])
        {
            const auto& e = events[nextEvent[m]];
            const auto a = sampleOf (m, e.time);
            if (a >= s + n)
                break;
            if (a >= s)
                engine->startVoice (e.row, e.velocity, (int) (a - s), (float) (e.note + e.pitchOffset), gateOf (e, samplesPerBeat));
        }

    for (int m = 0; m < 2; ++m)
        for (; nextChoke[m] < chokes.size(); ++nextChoke[m])
        {
            const auto a = sampleOf (m, chokes[nextChoke[m]].time);
            if (a >= s + n)
                break;
            if (a < s)
                continue;
            const int at = (int) (a - s);
            for (auto& v : engine->voices)
                if (v.active && v.row == SamplerEngine::openHatRow && v.fade < 0 && s + at - v.startTime >= chokeAfter)
                    if (v.stopAt < 0 || v.stopAt > at)
                        v.stopAt = at;
        }

    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);
    if (s < heardFrom)
    {
        engine->advance (n);
        return;
    }
    for (int row = 0; row < pn::numRows; ++row)
    {
        buffers.left[(size_t) row] = left;
        buffers.right[(size_t) row] = right;
    }
    engine->render (buffers, n);
}
