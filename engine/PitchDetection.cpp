/*
 * Finds the pitch of a sound by comparing short stretches of it with later stretches of the same
 * sound. detectPitch prepares the signal, then tries eight windows after the attack; each yields a
 * clear note, a weak note or nothing, depending on how deep its normalised difference dips. The
 * notes collect in a PitchReadings, and decidePitch settles on one answer once the windows are
 * done.
 */
#include "engine/PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double minPitchHz = 30.0;
constexpr double maxPitchHz = 1500.0;
constexpr double windowSeconds = 0.04;
constexpr double maxAnalysisRate = 48000.0;
constexpr int windowOffsetsMs[PitchReadings::maxReadings] = { 5, 15, 30, 50, 80, 120, 160, 220 };

// Sum of squared differences between a[0..n) and b[0..n). Eight running sums in a fixed order,
// so the result is the same on every build and the loop vectorises without reassociation.
float squaredDifference (const float* a, const float* b, int n) noexcept
{
    float acc[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
        {
            const float t = a[i + j] - b[i + j];
            acc[j] += t * t;
        }
    for (; i < n; ++i)
    {
        const float t = a[i] - b[i];
        acc[0] += t * t;
    }
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

// Element n / 2 of the first n values once sorted (n is 1..8: an insertion sort).
float medianOf (std::array<float, PitchReadings::maxReadings> values, int n) noexcept
{
    // With an even n the result is the upper of the two middle values: 36 and 40 give 40.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && values[(size_t) j] < values[(size_t) j - 1]; --j)
            std::swap (values[(size_t) j], values[(size_t) j - 1]);
    return values[(size_t) (n / 2)];
}
} // namespace

void PitchReadings::addClear (float note, int window, bool deepest) noexcept
{
    if (numClear >= maxReadings)
        return;
    clearNote[(size_t) numClear] = note;
    clearWindow[(size_t) numClear] = window;
    if (deepest)
        bestClear = numClear;
    ++numClear;
}

void PitchReadings::addWeak (float note) noexcept
{
    if (numWeak < maxReadings)
        weakNote[(size_t) numWeak++] = note;
}

double refinePitchLag (double before, double at, double after, int lag) noexcept
{
    if (lag < 1)
        return 1.0;
    // Only at a true local minimum; elsewhere the parabola's vertex can lie anywhere.
    if (! (before >= at && after >= at))
        return lag;
    // With 0.3, 0.1 and 0.2 the denominator is 0.3 and the shift 0.5 * 0.1 / 0.3, about +0.17,
    // towards the lower neighbour.
    const double den = before - 2.0 * at + after;
    if (! (den > 1e-12))
        return lag;
    return lag + std::clamp (0.5 * (before - after) / den, -0.5, 0.5);
}

float decidePitch (const PitchReadings& r, bool* guessFlag) noexcept
{
    if (r.numClear == 0)
    {
        if (guessFlag == nullptr || r.numWeak < 2)
            return -1.0f;
        const float median = medianOf (r.weakNote, r.numWeak);
        int near = 0;
        for (int i = 0; i < r.numWeak; ++i)
            near += std::abs (r.weakNote[(size_t) i] - median) <= 0.5f ? 1 : 0;
        // At least two readings, and half of them all, must lie near the median, which counts
        // itself: 60.0, 60.3 and 67.0 give 60.3.
        if (near >= 2 && 2 * near >= r.numWeak)
        {
            *guessFlag = true;
            return median;
        }
        return -1.0f;
    }

    const int n = r.numClear;
    if (n == 1)
        return r.clearNote[0];

    const float last = r.clearNote[(size_t) (n - 1)];
    bool consistent = std::abs (last - r.clearNote[(size_t) (n - 2)]) <= 0.5f;
    // A gap in the window numbers means a window in between gave no clear note. Agreement of the
    // last two is then not enough: every clear note must match.
    if (consistent && r.clearWindow[(size_t) (n - 1)] - r.clearWindow[(size_t) (n - 2)] > 1)
        for (int i = 0; i < n; ++i)
            consistent = consistent && std::abs (r.clearNote[(size_t) i] - last) <= 0.5f;
    if (consistent)
        return last;

    // Low notes that disagree are settled by the median of the last three, without raising the
    // guess flag: 43, 36.2 and 40 give 40.
    if (last < 48.0f)
    {
        const int m = std::min (n, 3);
        std::array<float, PitchReadings::maxReadings> tail {};
        std::copy (r.clearNote.begin() + (n - m), r.clearNote.begin() + n, tail.begin());
        return medianOf (tail, m);
    }
    if (guessFlag != nullptr && r.bestClear >= 0)
    {
        *guessFlag = true;
        return r.clearNote[(size_t) r.bestClear];
    }
    return -1.0f;
}

float detectPitch (const float* samples, int count, double sampleRate, bool* guessFlag)
{
    // decidePitch never clears the flag, so it is cleared here, ahead of the early returns.
    if (guessFlag != nullptr)
        *guessFlag = false;
    if (samples == nullptr || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate)
        || (double) count < std::floor (sampleRate * 0.02))
        return -1.0f;

    // Above 48 kHz the sound is averaged down by a whole factor first: the pitches sought lie far
    // below the new Nyquist frequency, and the direct difference function costs the square of the
    // rate.
    const float* x = samples;
    double sr = sampleRate;
    std::vector<float> decimated;
    if (sampleRate > maxAnalysisRate)
    {
        const int factor = (int) std::ceil (sampleRate / maxAnalysisRate);
        decimated.resize ((size_t) (count / factor));
        for (size_t i = 0; i < decimated.size(); ++i)
        {
            float sum = 0.0f;
            for (int j = 0; j < factor; ++j)
                sum += samples[i * (size_t) factor + (size_t) j];
            decimated[i] = sum / (float) factor;
        }
        x = decimated.data();
        count = (int) decimated.size();
        sr = sampleRate / factor;
    }

    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (x[i]));
    if (! (peak >= 0.0001f))
        return -1.0f;
    int attack = 0;
    while (attack < count && std::abs (x[attack]) < 0.1f * peak)
        ++attack;

    int minLag = (int) (sr / maxPitchHz);
    // cmnd[0] is never filled and refinement reads the lag below the chosen one, so the search may
    // not start under 2.
    if (minLag < 3)
        minLag = 2;
    const int maxLag = (int) (sr / minPitchHz);
    const int window = (int) (sr * windowSeconds);

    PitchReadings readings;
    double bestDip = 0.0;
    std::vector<double> cmnd ((size_t) maxLag + 1);
    for (int w = 0; w < PitchReadings::maxReadings; ++w)
    {
        const long long start = attack + (long long) (sr * windowOffsetsMs[w] / 1000.0);
        // The largest lag whose shifted window still ends inside the sound. It is negative for a
        // window past the end, which is skipped before its pointer is formed.
        const long long room = (long long) count - start - window;
        const int last = (int) std::min<long long> (room, maxLag);
        if (last <= 2 * minLag)
            continue;

        const float* frame = x + start;
        double running = 0.0;
        for (int k = 1; k <= last; ++k)
        {
            const double d = squaredDifference (frame, frame + k, window);
            running += d;
            // The difference divided by its mean over lags 1 to k, which falls towards 0 at a full
            // period. The mean needs the lags below minLag too, so the loop starts at 1. A
            // constant stretch gives 1 instead of 0 / 0.
            cmnd[(size_t) k] = running > 0.0 ? k * d / running : 1.0;
        }

        double dip = 1e9;
        for (int k = minLag; k < last; ++k)
            dip = std::min (dip, cmnd[(size_t) k]);
        if (dip > 0.4)
            continue;

        // Multiples of the period dip about as deep as the period itself, so the first lag under a
        // threshold is taken; the deepest could be an octave low. A dip of 0.05 sets 0.15, 0.22 is
        // capped at 0.3, and a weak 0.35 sets 0.45.
        double threshold = dip + 0.1;
        if (dip <= 0.25)
            threshold = std::min (threshold, 0.3);
        int lag = minLag;
        while (lag < last && ! (cmnd[(size_t) lag] < threshold))
            ++lag;
        if (lag >= last)
            continue;
        // The first lag under the threshold may still be on the slope; walk down to the local
        // minimum that refinePitchLag needs.
        while (lag + 1 < last && cmnd[(size_t) lag + 1] < cmnd[(size_t) lag])
            ++lag;

        const double tau = refinePitchLag (cmnd[(size_t) lag - 1], cmnd[(size_t) lag], cmnd[(size_t) lag + 1], lag);

        const auto note = (float) (69.0 + 12.0 * std::log2 (sr / tau / 440.0));
        if (dip <= 0.25)
        {
            const bool deepest = readings.bestClear < 0 || dip < bestDip;
            if (deepest)
                bestDip = dip;
            readings.addClear (note, w, deepest);
        }
        else
        {
            readings.addWeak (note);
        }
    }
    return decidePitch (readings, guessFlag);
}
