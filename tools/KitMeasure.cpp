/*
 * Turns decoded drum sounds into numbers: levels, decay times, spectral shares, pitch sweep and
 * loudness, and does the same for a groove loop mixed from several sounds. The work runs on
 * channels of doubles, which toChannels makes from a float buffer. Two derived series feed many of
 * the figures: the power per sample, which running sums turn into envelopes and loudness windows,
 * and the power spectrum from fft. measure finds one onset sample first, because the decay, tail,
 * crest and pitch figures count from it. The channels of one sound must have equal lengths, as
 * loops take theirs from the first channel.
 */
#include "tools/KitMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace kitmeasure
{
namespace
{
constexpr double pi = 3.14159265358979323846;
}

// The builds here have no juce_dsp, so a plain radix-2 FFT of our own.
void fft (std::vector<std::complex<double>>& a)
{
    // n must be a power of two, since both the reordering and the doubling passes rely on it. The
    // result is not divided by n, so callers do their own scaling.
    const size_t n = a.size();
    // j follows the bit-reversed value of i by adding one at the top bit and carrying downwards.
    // With n = 8, i = 1 gives j = 4 and i = 3 gives j = 6, so a[1] trades places with a[4] and
    // a[3] with a[6]. The i < j test swaps a pair once; without it the second visit would undo the
    // first.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double ang = -2.0 * pi / (double) len;
        const std::complex<double> wl (std::cos (ang), std::sin (ang));
        for (size_t i = 0; i < n; i += len)
        {
            // w steps round the unit circle by repeated multiplication, which spares a sine and
            // cosine per butterfly. It has to restart at 1 for every block.
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                // u and v are copies taken before the two writes, because the butterfly overwrites
                // both of its inputs.
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

namespace
{

// Second-order filter section in transposed direct form II, for coefficients whose leading
// denominator term is 1. z1 and z2 carry the state between samples, so a new channel or pass needs
// a fresh instance. The default values pass the input through unchanged.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        // z1 has to be updated before z2, because it needs the z2 left by the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, designed for any rate from their analogue prototypes.
Biquad kShelf (double sr)
{
    // k is the tangent-warped corner frequency, which keeps the shelf in place whatever the rate.
    // vh is the linear gain of the shelf's top, about 1.58 for 4 dB. The gain at 0 Hz works out as
    // 1, so low frequencies pass unchanged.
    const double fc = 1681.974450955533, q = 0.7071752369554196, gainDb = 3.999843853973347;
    const double k = std::tan (pi * fc / sr), vh = std::pow (10.0, gainDb / 20.0), vb = std::pow (vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad kHighPass (double sr)
{
    const double fc = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan (pi * fc / sr);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // The numerator stays at 1, -2, 1, as the K-weighting standard has it, and is not divided by
    // a0 as in kShelf. The passband gain is therefore a0, about 1.005 at 48 kHz.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad highPass (double freq, double sr)
{
    // A Q of 0.7071 makes this a Butterworth section, 3 dB down at freq.
    const double w0 = 2.0 * pi * freq / sr, cw = std::cos (w0), alpha = std::sin (w0) / (2.0 * 0.7071067812);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = (1.0 + cw) / 2.0 / a0;
    f.b1 = -(1.0 + cw) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

// Power (mean square summed over the channels, a mono sound counted twice) per sample.
std::vector<double> power (const std::vector<std::vector<double>>& ch)
{
    // Needs at least one channel. Doubling a mono sound raises it by 3 dB, the power it would have
    // as identical left and right channels, so mono and stereo files compare directly.
    std::vector<double> p (ch[0].size(), 0.0);
    for (const auto& c : ch)
        for (size_t i = 0; i < p.size(); ++i)
            p[i] += c[i] * c[i];
    if (ch.size() == 1)
        for (auto& v : p)
            v *= 2.0;
    return p;
}

// 10 ms RMS envelope every 1 ms, centred, in dB re its maximum; index = ms from the start.
std::vector<double> envelopeDb (const std::vector<double>& p, double sr)
{
    // At 48 kHz hop is 48 samples and half is 240. hop must come out as at least 1, or the loop
    // over the windows would not advance.
    const size_t hop = (size_t) std::lround (sr * 0.001), half = (size_t) std::lround (sr * 0.005);
    // prefix[i] is the sum of the first i values, so a window's sum is one subtraction whatever
    // its length.
    std::vector<double> prefix (p.size() + 1, 0.0);
    for (size_t i = 0; i < p.size(); ++i)
        prefix[i + 1] = prefix[i] + p[i];

    std::vector<double> env;
    for (size_t c = 0; c < p.size(); c += hop)
    {
        // A window cut short by either end is still divided by the full 2 * half samples, which
        // treats the missing part as silence. The first window of a steady sound holds half its
        // samples and so reads 3 dB low.
        const size_t a = c > half ? c - half : 0, b = std::min (p.size(), c + half);
        env.push_back ((prefix[b] - prefix[a]) / (double) (2 * half));
    }
    // p must hold at least one sample, otherwise there is no maximum to read. The values are
    // powers, hence 10 * log10, and -200 stands for silence.
    const double top = *std::max_element (env.begin(), env.end());
    for (auto& v : env)
        v = top > 0.0 && v > 0.0 ? 10.0 * std::log10 (v / top) : -200.0;
    return env;
}

// The test k-- > 0 compares before it decrements, so the unsigned index reaches 0 without
// wrapping. The maximum of an envelope is 0 dB, so a negative threshold finds a window unless the
// sound is silent, and then 0 is returned.
double lastAtOrAbove (const std::vector<double>& env, double db)
{
    for (size_t k = env.size(); k-- > 0;)
        if (env[k] >= db)
            return (double) k;
    return 0.0;
}

double firstAtOrAbove (const std::vector<double>& env, double db)
{
    for (size_t k = 0; k < env.size(); ++k)
        if (env[k] >= db)
            return (double) k;
    return 0.0;
}

// The filters are made anew for each channel so that no state leaks from one into the next.
// Callers that need windows take the per-sample power through the pointer and ignore the returned
// mean; null skips that copy.
double kWeightedMeanSquare (const std::vector<std::vector<double>>& ch, double sr, std::vector<double>* perSample)
{
    std::vector<std::vector<double>> w = ch;
    for (auto& c : w)
    {
        auto s = kShelf (sr), h = kHighPass (sr);
        for (auto& v : c)
            v = h.process (s.process (v));
    }
    const auto p = power (w);
    if (perSample != nullptr)
        *perSample = p;
    double sum = 0.0;
    for (double v : p)
        sum += v;
    return p.empty() ? 0.0 : sum / (double) p.size();
}

// The offset cancels the gain of the K filters around 1 kHz. A full-scale 1 kHz sine in a mono
// file has a mean square of 0.5, doubled to 1 by power, and so reads about 0 LUFS.
double lufs (double meanSquare)
{
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10 (meanSquare) : -200.0;
}

double decibels (double ratio)
{
    return ratio > 0.0 ? 10.0 * std::log10 (ratio) : -200.0;
}

// Loudest K-weighted window of the given length, every 10 ms; a sound shorter than the window
// counts its whole energy over the window's length.
double loudestWindow (const std::vector<std::vector<double>>& ch, double sr, double seconds)
{
    std::vector<double> kp;
    kWeightedMeanSquare (ch, sr, &kp);
    const size_t window = (size_t) std::lround (sr * seconds), hop = (size_t) std::lround (sr * 0.01);
    std::vector<double> prefix (kp.size() + 1, 0.0);
    for (size_t i = 0; i < kp.size(); ++i)
        prefix[i + 1] = prefix[i] + kp[i];
    double best = 0.0;
    // Windows start right up to the last sample and may run past the end, where the missing part
    // counts as silence. A steady 0.1 s sound in a 0.4 s window thus reads 6 dB below its own mean
    // level.
    for (size_t start = 0; start < kp.size(); start += hop)
        best = std::max (best, (prefix[std::min (kp.size(), start + window)] - prefix[start]) / (double) window);
    return lufs (best);
}

size_t nextPowerOfTwo (size_t n)
{
    size_t size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

// Power spectrum summed over the channels, the signal zero-padded to a power of two; bins of
// sampleRate / size Hz.
std::vector<double> powerSpectrum (const std::vector<std::vector<double>>& ch, size_t from, size_t& size)
{
    // n is 0 when from lies at or beyond the end, and the spectrum is then all zeros. For 5000
    // samples size becomes 8192, giving 4097 bins of 5.86 Hz at 48 kHz.
    const size_t n = ch.empty() || ch[0].size() <= from ? 0 : ch[0].size() - from;
    size = nextPowerOfTwo (std::max<size_t> (n, 2));
    std::vector<double> spectrum (size / 2 + 1, 0.0);
    for (const auto& c : ch)
    {
        std::vector<std::complex<double>> a (size);
        for (size_t i = 0; i < n; ++i)
            a[i] = c[from + i];
        fft (a);
        // The input is real, so the bins above size / 2 mirror those below and are left out.
        for (size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] += std::norm (a[k]);
    }
    return spectrum;
}

// Forward and backward through a fourth-order Butterworth low-pass: no delay.
std::vector<double> zeroPhaseLowPass (std::vector<double> x, double freq, double sr)
{
    // Each pass filters and then reverses the signal. The second pass runs backward and cancels
    // the delay of the first, and its reversal restores the original order. The loss at freq
    // doubles from 3 to 6 dB.
    for (int pass = 0; pass < 2; ++pass)
    {
        // These two Q values are what make a pair of second-order sections a fourth-order
        // Butterworth filter; equal values would droop earlier.
        for (double q : { 0.5411961001, 1.3065629649 })
        {
            const double w0 = 2.0 * pi * freq / sr, cw = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            Biquad f;
            f.b0 = (1.0 - cw) / 2.0 / a0;
            f.b1 = (1.0 - cw) / a0;
            f.b2 = f.b0;
            f.a1 = -2.0 * cw / a0;
            f.a2 = (1.0 - alpha) / a0;
            for (auto& v : x)
                v = f.process (v);
        }
        std::reverse (x.begin(), x.end());
    }
    return x;
}

// Phase of a tonal signal in half cycles at any time, from its interpolated zero crossings.
struct CrossingPhase
{
    std::vector<double> crossings; // seconds

    CrossingPhase (const std::vector<double>& x, size_t from, double sr)
    {
        // A sample of exactly 0 counts as positive. The crossing is placed by a straight line
        // between the two samples: from -0.2 to 0.6 it falls a quarter of the way along. The signs
        // differ, so the divisor cannot be 0.
        for (size_t i = from + 1; i < x.size(); ++i)
            if ((x[i - 1] < 0.0) != (x[i] < 0.0))
                crossings.push_back (((double) (i - 1 - from) + x[i - 1] / (x[i - 1] - x[i])) / sr);
    }

    double at (double t) const
    {
        if (crossings.size() < 2)
            return 0.0;
        auto it = std::upper_bound (crossings.begin(), crossings.end(), t);
        // k is the interval that holds t, clamped to the first and last ones, so times outside the
        // crossings are extrapolated from the nearest interval. With crossings at 10, 20 and 30
        // ms, at (0.025) is 1.5 half cycles.
        size_t k = (size_t) std::max<std::ptrdiff_t> (0, (it - crossings.begin()) - 1);
        k = std::min (k, crossings.size() - 2);
        return (double) k + (t - crossings[k]) / (crossings[k + 1] - crossings[k]);
    }

    double cycles (double from, double to) const { return 0.5 * (at (to) - at (from)); }
};

void measurePitchSweep (const std::vector<std::vector<double>>& ch, size_t onset, double sr, Figures& f)
{
    constexpr double bodyFrom = 0.12, bodyTo = 0.22, at20 = 0.02, around = 0.0025;
    std::vector<double> mono (ch[0].size(), 0.0);
    for (const auto& c : ch)
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += c[i];
    const CrossingPhase phase (zeroPhaseLowPass (mono, 350.0, sr), onset, sr);
    // The body pitch needs crossings right through to 220 ms. Sounds that are too short or have
    // too few crossings keep their pitch figures at 0.
    if (phase.crossings.size() < 8 || phase.crossings.back() < bodyTo)
        return;

    // Ten half cycles between 120 and 220 ms make 5 cycles in 0.1 s, or 50 Hz. That pitch held for
    // 220 ms would give 11 cycles, so a count of 13 from the onset leaves 2 extra cycles.
    f.bodyHz = phase.cycles (bodyFrom, bodyTo) / (bodyTo - bodyFrom);
    f.extraCycles = phase.cycles (0.0, bodyTo) - f.bodyHz * bodyTo;
    const double hz20 = phase.cycles (at20 - around, at20 + around) / (2.0 * around);
    f.pitchRatio20 = f.bodyHz > 0.0 ? hz20 / f.bodyHz : 0.0;
    // For a pitch that falls exponentially to the body pitch, the cycles still to come equal the
    // extra pitch times the time constant. With 0.75 cycles left and 100 Hz over a 50 Hz body, the
    // constant is 0.75 / 50 s, or 15 ms.
    const double still = phase.cycles (at20, bodyTo) - f.bodyHz * (bodyTo - at20);
    f.sweepTauMs = hz20 > f.bodyHz ? 1000.0 * still / (hz20 - f.bodyHz) : 0.0;
}

// Share of the energy in bins that stand 10 dB above the median of the 65 bins around them.
double lineShare (const std::vector<std::vector<double>>& ch, size_t from, double sr)
{
    size_t size = 0;
    const auto spectrum = powerSpectrum (ch, from, size);
    const double binHz = sr / (double) size;
    // Stopping 33 bins short of the end, and starting no lower than bin 33, keeps the 65-bin
    // neighbourhood inside the spectrum. A very short tail leaves no bin to test, and the share is
    // 0.
    const auto first = (size_t) std::ceil (60.0 / binHz), last = std::min (spectrum.size() - 33, (size_t) (18000.0 / binHz));
    double total = 0.0, lines = 0.0;
    std::vector<double> around (65);
    for (size_t k = std::max<size_t> (first, 33); k < last; ++k)
    {
        std::copy (spectrum.begin() + (std::ptrdiff_t) (k - 32), spectrum.begin() + (std::ptrdiff_t) (k + 33), around.begin());
        // Sorting just far enough to place the middle value gives the median. A narrow line barely
        // moves it, whereas it would lift a mean and hide itself. Ten times the power is 10 dB.
        std::nth_element (around.begin(), around.begin() + 32, around.end());
        total += spectrum[k];
        if (spectrum[k] > 10.0 * around[32])
            lines += spectrum[k];
    }
    return total > 0.0 ? lines / total : 0.0;
}

// Four-times oversampling by windowed-sinc interpolation, 32 taps per phase.
double truePeak (const std::vector<std::vector<double>>& ch)
{
    constexpr int phases = 4, half = 16;
    // The table is built on the first call and shared afterwards. Row p holds the weights for a
    // point p / 4 of a sample after input i.
    static const auto taps = [] {
        std::array<std::array<double, 2 * half>, phases> t {};
        for (int p = 0; p < phases; ++p)
        {
            double sum = 0.0;
            for (int j = 0; j < 2 * half; ++j)
            {
                const double x = (double) (j - half + 1) - (double) p / phases; // offset of input j from the output
                const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
                const double w = 0.5 + 0.5 * std::cos (pi * x / (half + 1));
                t[(size_t) p][(size_t) j] = sinc * w;
                sum += sinc * w;
            }
            // Scaling the weights to a sum of 1 gives each phase unit gain at 0 Hz, so truncating
            // the sinc does not shift the level.
            for (auto& v : t[(size_t) p])
                v /= sum;
        }
        return t;
    }();

    double peak = 0.0;
    for (const auto& c : ch)
    {
        const auto n = (std::ptrdiff_t) c.size();
        for (std::ptrdiff_t i = 0; i < n; ++i)
        {
            // Phase 0 falls on the input samples themselves, so they are compared directly and the
            // filter runs for the three points in between.
            peak = std::max (peak, std::abs (c[(size_t) i]));
            for (int p = 1; p < phases; ++p)
            {
                double y = 0.0;
                for (int j = 0; j < 2 * half; ++j)
                {
                    const auto at = i + j - half + 1;
                    if (at >= 0 && at < n)
                        y += taps[(size_t) p][(size_t) j] * c[(size_t) at];
                }
                peak = std::max (peak, std::abs (y));
            }
        }
    }
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -200.0;
}
} // namespace

std::vector<std::vector<double>> toChannels (const juce::AudioBuffer<float>& audio)
{
    std::vector<std::vector<double>> ch ((size_t) audio.getNumChannels());
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        ch[(size_t) c].resize ((size_t) audio.getNumSamples());
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ch[(size_t) c][(size_t) i] = audio.getSample (c, i);
    }
    return ch;
}

double truePeakDb (const std::vector<std::vector<double>>& ch)
{
    return truePeak (ch);
}

double shortTermLoudness (const std::vector<std::vector<double>>& ch, double sr)
{
    return loudestWindow (ch, sr, 3.0);
}

double integratedLoudness (const std::vector<std::vector<double>>& ch, double sr)
{
    std::vector<double> kp;
    kWeightedMeanSquare (ch, sr, &kp);
    const size_t window = (size_t) std::lround (sr * 0.4), hop = (size_t) std::lround (sr * 0.1);
    std::vector<double> blocks;
    // Unlike loudestWindow, this takes complete blocks alone, so a sound shorter than 400 ms has
    // none and reads -200.
    for (size_t start = 0; start + window <= kp.size(); start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += kp[i];
        blocks.push_back (sum / (double) window);
    }
    auto gatedMean = [&blocks] (double gateLufs) {
        double sum = 0.0;
        int count = 0;
        for (double b : blocks)
            if (lufs (b) > gateLufs)
            {
                sum += b;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    // The first gate drops near-silence, the second whatever lies 10 LU below the mean of the
    // rest. A first result of -20 LUFS puts the second gate at -30; for -65 it would be -75, so
    // the max holds it at -70.
    const double ungated = gatedMean (-70.0);
    return ungated > 0.0 ? lufs (gatedMean (std::max (-70.0, lufs (ungated) - 10.0))) : -200.0;
}

double bandEnergy (const std::vector<std::vector<double>>& ch, double sr, double loHz, double hiHz)
{
    size_t size = 0;
    const auto spectrum = powerSpectrum (ch, 0, size);
    double sum = 0.0;
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double hz = (double) k * sr / (double) size;
        // The upper limit is excluded, so bands that meet at a frequency share no bin.
        if (hz >= loHz && hz < hiHz)
            sum += spectrum[k];
    }
    return sum / (double) size;
}

double loopKWeightedEnergy (const std::vector<std::vector<double>>& loop, double sr)
{
    auto twice = loop;
    for (auto& c : twice)
        c.insert (c.end(), c.begin(), c.end());
    std::vector<double> kp;
    kWeightedMeanSquare (twice, sr, &kp);
    // This is a sum, not a mean, so two results compare fairly when their loops have the same
    // length, as those from grooveLoop do at one rate.
    double sum = 0.0;
    for (size_t i = kp.size() / 2; i < kp.size(); ++i)
        sum += kp[i];
    return sum;
}

double momentaryLoudness (const std::vector<std::vector<double>>& ch, double sr)
{
    return loudestWindow (ch, sr, 0.4);
}

Figures measure (const juce::AudioBuffer<float>& audio, double sr)
{
    Figures f;
    const int n = audio.getNumSamples();
    if (n <= 0 || audio.getNumChannels() <= 0)
        return f;

    const auto ch = toChannels (audio);
    f.seconds = n / sr;

    double peak = 0.0;
    for (const auto& c : ch)
        for (double v : c)
            peak = std::max (peak, std::abs (v));
    f.peakDb = peak > 0.0 ? 20.0 * std::log10 (peak) : -200.0;
    // Silence has no onset and no maximum to refer to, so the remaining figures keep their
    // defaults.
    if (peak <= 0.0)
        return f;

    // 0.0316 is -30 dB. The loop uses 0 for "not found", so a hit at sample 0 is stored as 1 and
    // the subtraction below brings it back to 0; a hit at sample 100 gives 99. The peak itself
    // passes the test, so onset cannot be 0 at the subtraction.
    size_t onset = 0;
    for (size_t i = 0; i < ch[0].size() && onset == 0; ++i)
        for (const auto& c : ch)
            if (std::abs (c[i]) >= peak * 0.0316)
            {
                onset = std::max<size_t> (i, 1);
                break;
            }
    onset -= 1;
    const double onsetMs = 1000.0 * (double) onset / sr;
    f.onsetMs = onsetMs;

    const auto p = power (ch);
    const auto env = envelopeDb (p, sr);
    f.within3Ms = lastAtOrAbove (env, -3.0) - firstAtOrAbove (env, -3.0);
    // Envelope indices are milliseconds from the start of the file, hence the onset is taken off.
    f.down10Ms = lastAtOrAbove (env, -10.0) - onsetMs;
    f.down20Ms = lastAtOrAbove (env, -20.0) - onsetMs;
    f.down20BeforeEndMs = 1000.0 * f.seconds - onsetMs - f.down20Ms;
    {
        double sum = 0.0;
        int count = 0;
        // The decibels are turned back into power before averaging, as a mean of decibels would
        // weigh quiet windows too heavily.
        for (size_t k = (size_t) std::lround (onsetMs + 40.0); k <= (size_t) std::lround (onsetMs + 80.0) && k < env.size();
             ++k, ++count)
            sum += std::pow (10.0, env[k] / 10.0);
        f.tailDb = count > 0 && sum > 0.0 ? 10.0 * std::log10 (sum / count) : -200.0;
    }
    f.endDb = env[env.size() > 50 ? env.size() - 50 : 0];

    {
        auto hp = ch;
        for (auto& c : hp)
        {
            // Two sections in a row give a steeper slope, 6 dB down at 2 kHz, the same loss there
            // as the two-pass low-pass below. The filtered envelope is relative to its own
            // maximum, not to that of the full sound.
            auto a = highPass (2000.0, sr), b = highPass (2000.0, sr);
            for (auto& v : c)
                v = b.process (a.process (v));
        }
        const auto hEnv = envelopeDb (power (hp), sr);
        f.noiseDown20Ms = lastAtOrAbove (hEnv, -20.0) - onsetMs;

        auto lp = ch;
        for (auto& c : lp)
            c = zeroPhaseLowPass (c, 2000.0, sr);
        f.lowDown20Ms = lastAtOrAbove (envelopeDb (power (lp), sr), -20.0) - onsetMs;
    }

    {
        const size_t end = std::min (p.size(), onset + (size_t) std::lround (sr * 0.1));
        double sum = 0.0, pk = 0.0;
        for (const auto& c : ch)
            for (size_t i = onset; i < end; ++i)
            {
                sum += c[i] * c[i];
                pk = std::max (pk, std::abs (c[i]));
            }
        const double rms = std::sqrt (sum / (double) ((end - onset) * ch.size()));
        f.crest100Db = rms > 0.0 ? 20.0 * std::log10 (pk / rms) : 0.0;
    }

    {
        size_t size = 0;
        const auto spectrum = powerSpectrum (ch, 0, size);
        const double binHz = sr / (double) size;
        double total = 0.0, e5 = 0.0, e6 = 0.0, e7 = 0.0, e10 = 0.0, box = 0.0, moment = 0.0;
        std::array<double, numThirdOctaves> bands {};
        for (size_t k = 1; k < spectrum.size(); ++k)
        {
            const double hz = (double) k * binHz, e = spectrum[k];
            total += e;
            moment += e * hz;
            e5 += hz < 5000.0 ? e : 0.0;
            e6 += hz >= 6000.0 ? e : 0.0;
            e7 += hz >= 7000.0 ? e : 0.0;
            e10 += hz >= 10000.0 ? e : 0.0;
            box += hz >= 400.0 && hz < 1500.0 ? e : 0.0;
            // Ten bands span a decade, so rounding 10 * log10 (hz) gives the band number: 25 Hz
            // yields 14 and becomes band 0, 1 kHz yields 30 and becomes 16, 20 kHz yields 43 and
            // becomes 29. Bins outside the range still count in total.
            const int band = (int) std::floor (10.0 * std::log10 (hz) + 0.5) - 14; // band 0 centred on 25 Hz
            if (band >= 0 && band < numThirdOctaves)
                bands[(size_t) band] += e;
        }
        if (total > 0.0)
        {
            f.below5k = e5 / total;
            f.above6k = e6 / total;
            f.above7k = e7 / total;
            f.above10k = e10 / total;
            f.boxShare = box / total;
            f.centroidHz = moment / total;
            for (size_t b = 0; b < bands.size(); ++b)
                f.thirdOctaveDb[b] = std::max (bandFloorDb, decibels (bands[b] / total));
        }
    }

    f.tailLineShare = lineShare (ch, onset + (size_t) std::lround (sr * 0.06), sr);
    measurePitchSweep (ch, onset, sr, f);
    f.truePeakDb = truePeak (ch);
    f.shortTermLufs = shortTermLoudness (ch, sr);
    f.loudnessLufs = momentaryLoudness (ch, sr);
    return f;
}

double spectrumDistanceDb (const Figures& a, const Figures& b)
{
    double sum = 0.0;
    int count = 0;
    // Bands at the floor in both sounds are skipped, as their zero differences would make the
    // spectra look closer. Two counted bands that differ by 3 and 4 dB give sqrt (12.5), about 3.5
    // dB.
    for (size_t k = 0; k < a.thirdOctaveDb.size(); ++k)
        if (a.thirdOctaveDb[k] > bandFloorDb || b.thirdOctaveDb[k] > bandFloorDb)
        {
            const double d = a.thirdOctaveDb[k] - b.thirdOctaveDb[k];
            sum += d * d;
            ++count;
        }
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

bool readAudio (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return false;
    // At most the first 20 seconds and two channels are read. audio and sampleRate are already
    // changed if the read itself then fails.
    const int n = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 20.0));
    audio.setSize ((int) std::min (2u, reader->numChannels), n);
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, n, 0, true, audio.getNumChannels() > 1);
}

const std::vector<int>& grooveSteps (int row)
{
    static const std::vector<int> steps[8] = {
        { 0, 10 }, { 4, 12 }, { 12 }, { 7, 15 }, { 2, 6, 10 }, { 14 }, { 1, 3, 5, 9, 11, 13 }, { 3, 11 },
    };
    static const std::vector<int> none;
    // A row outside 0 to 7 gets an empty list. Both lists are static, so the returned reference
    // stays valid.
    return row >= 0 && row < 8 ? steps[row] : none;
}

std::vector<std::vector<double>> grooveLoop (const std::vector<juce::AudioBuffer<float>>& drums, double sr, unsigned rowMask)
{
    const double sixteenth = 60.0 / grooveBpm / 4.0;
    const size_t length = (size_t) std::lround (sr * sixteenth * 16.0 * grooveBars);
    std::vector<std::vector<double>> mix (2, std::vector<double> (length, 0.0));

    for (size_t d = 0; d < drums.size() && d < 8; ++d)
    {
        if ((rowMask & (1u << d)) == 0)
            continue;
        const auto& s = drums[d];
        for (int bar = 0; bar < grooveBars; ++bar)
            for (int step : grooveSteps ((int) d))
            {
                // Positions are rounded from the loop's start, so the error does not build up. At
                // 48 kHz a sixteenth is 5454.55 samples, and step 10 of the second bar lands on
                // sample 141818. Sounds are not resampled and must already be at sr.
                const size_t at = (size_t) std::lround (sr * sixteenth * (step + 16 * bar));
                for (int c = 0; c < 2; ++c)
                {
                    // A mono sound goes to both sides.
                    const int from = std::min (c, s.getNumChannels() - 1);
                    for (int i = 0; i < s.getNumSamples(); ++i)
                        mix[(size_t) c][(at + (size_t) i) % length] += s.getSample (from, i);
                }
            }
    }
    return mix;
}

GrooveFigures measureGroove (const std::vector<std::vector<double>>& mix, const std::vector<std::vector<double>>& kick,
                             const std::vector<std::vector<double>>& hatsAndShaker, double sr)
{
    GrooveFigures g;
    auto twice = mix;
    for (auto& c : twice)
        c.insert (c.end(), c.begin(), c.end());
    g.integratedLufs = integratedLoudness (twice, sr);
    g.truePeakDb = truePeak (mix);
    g.kickOverHatBandDb = decibels (bandEnergy (mix, sr, kickBandLowHz, kickBandHighHz)
                                    / bandEnergy (mix, sr, hatBandLowHz, hatBandHighHz));
    g.hatsOverKickDb = decibels (loopKWeightedEnergy (hatsAndShaker, sr) / loopKWeightedEnergy (kick, sr));
    return g;
}

GrooveFigures grooveFigures (const std::vector<juce::AudioBuffer<float>>& drums, double sr)
{
    // Bit 0 selects the kick; bits 4, 5 and 6 select the closed hat, open hat and shaker.
    return measureGroove (grooveLoop (drums, sr), grooveLoop (drums, sr, 1u << 0),
                          grooveLoop (drums, sr, (1u << 4) | (1u << 5) | (1u << 6)), sr);
}

std::vector<std::vector<float>> spectrogram (const juce::AudioBuffer<float>& audio, double sr, double hopMs, double maxSeconds)
{
    const size_t size = 2048, hop = (size_t) std::lround (sr * hopMs * 0.001);
    const auto ch = toChannels (audio);
    // The number of frames follows from maxSeconds, not from the audio; frames beyond the end of a
    // sound come out at the -200 dB floor.
    const size_t frames = (size_t) std::lround (maxSeconds * sr / (double) hop);
    std::vector<float> windowFn (size);
    double wsum = 0.0;
    for (size_t i = 0; i < size; ++i)
    {
        windowFn[i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) size));
        wsum += windowFn[i];
    }

    std::vector<std::vector<float>> out;
    for (size_t fr = 0; fr < frames; ++fr)
    {
        std::vector<double> e (size / 2, 0.0);
        for (const auto& c : ch)
        {
            std::vector<std::complex<double>> a (size);
            for (size_t i = 0; i < size; ++i)
            {
                // Frames are centred on their time, so the first one starts 1024 samples before
                // the file and reads zeros there.
                const long at = (long) (fr * hop + i) - (long) size / 2;
                a[i] = at >= 0 && at < (long) c.size() ? c[(size_t) at] * windowFn[i] : 0.0;
            }
            fft (a);
            for (size_t k = 0; k < size / 2; ++k)
                e[k] += std::norm (a[k]) / (double) ch.size();
        }
        std::vector<float> row (size / 2);
        // A full-scale sine on a bin has a magnitude of wsum / 2, so multiplying its power by 4 /
        // wsum² gives 1, or 0 dB.
        for (size_t k = 0; k < size / 2; ++k)
            row[k] = (float) (10.0 * std::log10 (std::max (e[k] * 4.0 / (wsum * wsum), 1e-20)));
        out.push_back (std::move (row));
    }
    return out;
}
} // namespace kitmeasure
