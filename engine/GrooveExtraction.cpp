#include "engine/GrooveExtraction.h"
#include "engine/FileChecks.h"

#include <algorithm>
#include <cmath>

double weightedMedian (std::vector<std::pair<double, double>> pairs)
{
    if (pairs.empty())
        return 0.0;
    std::sort (pairs.begin(), pairs.end());
    double total = 0.0;
    for (const auto& p : pairs)
        total += p.second;
    const double half = total * 0.5;
    double running = 0.0;
    for (const auto& p : pairs)
    {
        running += p.second;
        if (running >= half)
            return p.first;
    }
    return pairs.back().first;
}

namespace
{
constexpr double lowSplitHz = 200.0;
constexpr double silentDb = -70.0;
constexpr double onsetThresholdDb = 6.0;
constexpr int peakRadius = 4;
// A tone of 40-60 Hz (a sub kick's tail) swings the energy of a 2.5 ms frame by about 13 dB
// within each half cycle. The low band's energy is therefore measured over the last 10 ms, and a
// rise is measured against the loudest frame of the 5-17.5 ms before, which holds at least one
// crest of such a swing; a steady or decaying tail then never rises.
constexpr double lowWindowSeconds = 0.010;
constexpr double lookbackSeconds = 0.0125;

struct Onset
{
    double time = 0.0;
    double strength = 0.0;
};

// Frame index taken around the loop.
inline int wrap (int f, int frames) noexcept
{
    f %= frames;
    return f < 0 ? f + frames : f;
}

// Onset times and strengths of a loop, read as the cycle it plays as: the frames before frame 0
// are the frames at the end of the loop, so a hit on the loop's first sample rises like any other.
std::vector<Onset> detectOnsets (const float* x, int n, double sr)
{
    const int hop = std::max (32, (int) std::lround (0.0025 * sr));
    const int frames = n / hop;
    if (frames < 1)
        return {};

    // Band split at 200 Hz: lp is the low band; the high band is what lp leaves, high-passed once
    // more by the same pole, so that a loud sub does not leak into it (one pole leaves a 45 Hz
    // tone only 13 dB down; two leave it 26 dB down). Both filters first run through the loop's
    // last 20 ms, so that frame 0 continues from the end of the loop instead of from silence.
    const double coeff = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * lowSplitHz / sr);
    double lp = 0.0, hpLow = 0.0;
    auto split = [&lp, &hpLow, coeff] (double s, double& low, double& high) {
        lp += (s - lp) * coeff;
        const double rest = s - lp;
        hpLow += (rest - hpLow) * coeff;
        low = lp;
        high = rest - hpLow;
    };
    double low = 0.0, high = 0.0;
    for (int i = std::max (0, n - (int) (0.02 * sr)); i < n; ++i)
        split (x[i], low, high);

    std::vector<double> lowSum ((size_t) frames), db[2], peak[2];
    for (int b = 0; b < 2; ++b)
    {
        db[b].assign ((size_t) frames, 0.0);
        peak[b].assign ((size_t) frames, 0.0);
    }
    for (int f = 0; f < frames; ++f)
    {
        double sum[2] = { 0.0, 0.0 };
        double pk[2] = { 0.0, 0.0 };
        for (int i = f * hop, end = i + hop; i < end; ++i)
        {
            split (x[i], low, high);
            sum[0] += low * low;
            sum[1] += high * high;
            pk[0] = std::max (pk[0], std::abs (low));
            pk[1] = std::max (pk[1], std::abs (high));
        }
        lowSum[(size_t) f] = sum[0];
        db[1][(size_t) f] = 10.0 * std::log10 (sum[1] / hop + 1e-10);
        peak[0][(size_t) f] = pk[0];
        peak[1][(size_t) f] = pk[1];
    }

    const int lowFrames = std::min (frames, std::max (1, (int) std::lround (lowWindowSeconds * sr / hop)));
    for (int f = 0; f < frames; ++f)
    {
        double sum = 0.0;
        for (int j = 0; j < lowFrames; ++j)
            sum += lowSum[(size_t) wrap (f - j, frames)];
        db[0][(size_t) f] = 10.0 * std::log10 (sum / (lowFrames * hop) + 1e-10);
    }

    double maxPeak[2];
    for (int b = 0; b < 2; ++b)
        maxPeak[b] = std::max (1e-6, *std::max_element (peak[b].begin(), peak[b].end()));

    const int lookback = 2 + (int) std::ceil (lookbackSeconds * sr / hop);
    std::vector<double> odf ((size_t) frames, 0.0);
    for (int f = 0; f < frames; ++f)
    {
        double best = 0.0;
        for (const auto& d : db)
        {
            const double now = d[(size_t) f];
            if (now <= silentDb)
                continue;
            double before = d[(size_t) wrap (f - 2, frames)];
            for (int k = 3; k <= lookback; ++k)
                before = std::max (before, d[(size_t) wrap (f - k, frames)]);
            best = std::max (best, now - before);
        }
        odf[(size_t) f] = best;
    }

    const int minGap = std::max (1, (int) (0.045 * sr / hop));
    const int strengthFrames = std::min ((int) (0.025 * sr / hop) + 1, frames);
    std::vector<int> onsetFrames;
    int last = -minGap;
    for (int f = 0; f < frames; ++f)
    {
        const double v = odf[(size_t) f];
        if (v < onsetThresholdDb || f - last < minGap)
            continue;
        bool isPeak = true;
        for (int k = f - peakRadius; k <= f + peakRadius && isPeak; ++k)
            isPeak = odf[(size_t) wrap (k, frames)] <= v;
        if (! isPeak)
            continue;
        onsetFrames.push_back (f);
        last = f;
    }
    // The gap holds across the loop's end as well: a late onset too close to the first is dropped.
    while (onsetFrames.size() > 1 && onsetFrames.front() + frames - onsetFrames.back() < minGap)
        onsetFrames.pop_back();

    std::vector<Onset> onsets;
    onsets.reserve (onsetFrames.size());
    for (const int f : onsetFrames)
    {
        double strength = 0.0;
        for (int j = 0; j < strengthFrames; ++j)
        {
            const auto k = (size_t) wrap (f + j, frames);
            strength = std::max ({ strength, peak[0][k] / maxPeak[0], peak[1][k] / maxPeak[1] });
        }
        onsets.push_back ({ (f - 0.5) * hop / sr, strength });
    }
    return onsets;
}
} // namespace

GrooveReference extractGroove (const float* x, int n, double sr, double hint)
{
    GrooveReference ref;
    if (x == nullptr || ! (sr > 0.0) || n < (int) std::min (0.5 * sr, 2147483647.0))
        return ref;
    const double duration = n / sr;
    hint = hint >= 1.0 ? hint : 1.0;

    int bars = 0;
    double tempo = 0.0, bestDistance = 0.0;
    for (const int b : { 1, 2, 4, 8 })
    {
        const double bpm = b * 4 * 60.0 / duration;
        if (bpm < 50.0 || bpm > 220.0)
            continue;
        const double distance = std::abs (std::log (bpm / hint));
        if (bars == 0 || distance < bestDistance)
        {
            bars = b;
            tempo = bpm;
            bestDistance = distance;
        }
    }
    if (bars == 0)
        return ref;

    const auto onsets = detectOnsets (x, n, sr);
    ref.onsetCount = (int32_t) onsets.size();
    if (onsets.size() < 4)
        return ref;

    // Grid phase: how late the on-8th onsets sit as a whole.
    const double s16 = duration / (bars * 16);
    std::vector<std::pair<double, double>> phase;
    for (const auto& o : onsets)
    {
        const double e = o.time / (2.0 * s16);
        const double d = e - std::floor (e + 0.15);
        if (d < 0.2)
            phase.emplace_back (2.0 * d * s16, o.strength);
    }
    const double offset = juce::jlimit (-0.3 * s16, 0.3 * s16, weightedMedian (phase));

    std::array<double, 16> strengthSum {}, timingSum {}, timingWeight {};
    std::array<int, 16> cellCount {};
    struct OffBeat
    {
        int cell;
        double d, strength;
    };
    std::vector<OffBeat> offBeats;
    for (const auto& o : onsets)
    {
        const double e = (o.time - offset) / (2.0 * s16);
        const double k = std::floor (e + 0.15);
        const double d = e - k;
        const int slot = (int) (((long long) k % 8 + 8) % 8);
        if (d < 0.2)
        {
            const auto c = (size_t) (2 * slot);
            strengthSum[c] += o.strength;
            ++cellCount[c];
            timingSum[c] += 2.0 * d * o.strength;
            timingWeight[c] += o.strength;
        }
        else if (d >= 0.3 && d < 0.8)
        {
            const int c = 2 * slot + 1;
            strengthSum[(size_t) c] += o.strength;
            ++cellCount[(size_t) c];
            offBeats.push_back ({ c, d, o.strength });
        }
    }

    if (offBeats.size() >= 2)
    {
        std::vector<std::pair<double, double>> swingPairs;
        for (const auto& ob : offBeats)
            swingPairs.emplace_back (ob.d, ob.strength);
        ref.hasSwing = true;
        ref.swing = juce::jlimit (0.5, 0.75, weightedMedian (std::move (swingPairs)));
    }
    for (const auto& ob : offBeats)
    {
        timingSum[(size_t) ob.cell] += 2.0 * (ob.d - ref.swing) * ob.strength;
        timingWeight[(size_t) ob.cell] += ob.strength;
    }

    std::array<double, 16> mean {};
    double meanSum = 0.0, peakMean = 0.0;
    int usedCells = 0;
    for (size_t c = 0; c < 16; ++c)
    {
        if (cellCount[c] == 0)
            continue;
        mean[c] = strengthSum[c] / cellCount[c];
        meanSum += mean[c];
        peakMean = std::max (peakMean, mean[c]);
        ++usedCells;
    }
    const double overall = usedCells > 0 ? meanSum / usedCells : 1.0;
    peakMean = std::max (peakMean, 1e-6);

    std::array<double, 16> v {};
    double vSum = 0.0;
    for (size_t c = 0; c < 16; ++c)
    {
        v[c] = 0.6 + 0.4 * (cellCount[c] > 0 ? mean[c] : overall) / peakMean;
        vSum += v[c];
    }
    const double vAverage = vSum / 16.0;
    for (size_t c = 0; c < 16; ++c)
    {
        ref.velocityFactor[c] = (float) juce::jlimit (0.5, 1.25, v[c] / vAverage);
        ref.timing[c] = timingWeight[c] > 0.0 ? juce::jlimit (-0.25, 0.25, timingSum[c] / timingWeight[c]) : 0.0;
    }

    ref.valid = true;
    ref.bars = bars;
    ref.tempo = tempo;
    return ref;
}
