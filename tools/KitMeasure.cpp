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

// The builds here have no juce_dsp, so a plain radix-2 FFT of our own.
void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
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
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, designed for any rate from their analogue prototypes.
Biquad kShelf (double sr)
{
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
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad highPass (double freq, double sr)
{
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
    std::vector<double> p (ch[0].size(), 0.0);
    for (const auto& c : ch)
        for (size_t i = 0; i < p.size(); ++i)
            p[i] += c[i] * c[i];
    if (ch.size() == 1)
        for (auto& v : p)
            v *= 2.0;
    return p;
}

std::vector<std::vector<double>> channels (const juce::AudioBuffer<float>& audio)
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

// 10 ms RMS envelope every 1 ms, centred, in dB re its maximum; index = ms from the start.
std::vector<double> envelopeDb (const std::vector<double>& p, double sr)
{
    const size_t hop = (size_t) std::lround (sr * 0.001), half = (size_t) std::lround (sr * 0.005);
    std::vector<double> prefix (p.size() + 1, 0.0);
    for (size_t i = 0; i < p.size(); ++i)
        prefix[i + 1] = prefix[i] + p[i];

    std::vector<double> env;
    for (size_t c = 0; c < p.size(); c += hop)
    {
        const size_t a = c > half ? c - half : 0, b = std::min (p.size(), c + half);
        env.push_back ((prefix[b] - prefix[a]) / (double) (2 * half));
    }
    const double top = *std::max_element (env.begin(), env.end());
    for (auto& v : env)
        v = top > 0.0 && v > 0.0 ? 10.0 * std::log10 (v / top) : -200.0;
    return env;
}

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

double lufs (double meanSquare)
{
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10 (meanSquare) : -200.0;
}
} // namespace

double momentaryLoudness (const std::vector<std::vector<double>>& ch, double sr)
{
    std::vector<double> kp;
    kWeightedMeanSquare (ch, sr, &kp);
    const size_t window = (size_t) std::lround (sr * 0.4), hop = (size_t) std::lround (sr * 0.01);
    std::vector<double> prefix (kp.size() + 1, 0.0);
    for (size_t i = 0; i < kp.size(); ++i)
        prefix[i + 1] = prefix[i] + kp[i];
    double best = 0.0;
    for (size_t start = 0; start < kp.size(); start += hop)
        best = std::max (best, (prefix[std::min (kp.size(), start + window)] - prefix[start]) / (double) window);
    return lufs (best);
}

Figures measure (const juce::AudioBuffer<float>& audio, double sr)
{
    Figures f;
    const int n = audio.getNumSamples();
    if (n <= 0 || audio.getNumChannels() <= 0)
        return f;

    const auto ch = channels (audio);
    f.seconds = n / sr;

    double peak = 0.0;
    for (const auto& c : ch)
        for (double v : c)
            peak = std::max (peak, std::abs (v));
    f.peakDb = peak > 0.0 ? 20.0 * std::log10 (peak) : -200.0;
    if (peak <= 0.0)
        return f;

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
    f.down10Ms = lastAtOrAbove (env, -10.0) - onsetMs;
    f.down20Ms = lastAtOrAbove (env, -20.0) - onsetMs;
    f.down20BeforeEndMs = 1000.0 * f.seconds - onsetMs - f.down20Ms;
    {
        double sum = 0.0;
        int count = 0;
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
            auto a = highPass (2000.0, sr), b = highPass (2000.0, sr);
            for (auto& v : c)
                v = b.process (a.process (v));
        }
        const auto hEnv = envelopeDb (power (hp), sr);
        f.noiseDown20Ms = lastAtOrAbove (hEnv, -20.0) - onsetMs;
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
        size_t size = 1;
        while (size < (size_t) n)
            size <<= 1;
        std::vector<double> spectrum (size / 2 + 1, 0.0);
        for (const auto& c : ch)
        {
            std::vector<std::complex<double>> a (size);
            for (size_t i = 0; i < c.size(); ++i)
                a[i] = c[i];
            fft (a);
            for (size_t k = 0; k < spectrum.size(); ++k)
                spectrum[k] += std::norm (a[k]);
        }
        const double binHz = sr / (double) size;
        double total = 0.0, e6 = 0.0, e7 = 0.0, e10 = 0.0, moment = 0.0;
        std::array<double, numThirdOctaves> bands {};
        for (size_t k = 1; k < spectrum.size(); ++k)
        {
            const double hz = (double) k * binHz, e = spectrum[k];
            total += e;
            moment += e * hz;
            if (hz >= 6000.0)
                e6 += e;
            if (hz >= 7000.0)
                e7 += e;
            if (hz >= 10000.0)
                e10 += e;
            const int band = (int) std::floor (10.0 * std::log10 (hz) + 0.5) - 15;
            if (band >= 0 && band < numThirdOctaves)
                bands[(size_t) band] += e;
        }
        if (total > 0.0)
        {
            f.above6k = e6 / total;
            f.above7k = e7 / total;
            f.above10k = e10 / total;
            f.centroidHz = moment / total;
        }
        const double top = *std::max_element (bands.begin(), bands.end());
        for (size_t b = 0; b < bands.size(); ++b)
            f.thirdOctaveDb[b] = top > 0.0 ? std::max (-60.0, 10.0 * std::log10 (std::max (bands[b], 1e-30) / top)) : -60.0;
    }

    f.loudnessLufs = momentaryLoudness (ch, sr);
    return f;
}

double spectrumDistanceDb (const Figures& a, const Figures& b)
{
    double sum = 0.0;
    for (size_t k = 0; k < a.thirdOctaveDb.size(); ++k)
    {
        const double d = a.thirdOctaveDb[k] - b.thirdOctaveDb[k];
        sum += d * d;
    }
    return std::sqrt (sum / (double) a.thirdOctaveDb.size());
}

bool readAudio (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return false;
    const int n = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 20.0));
    audio.setSize ((int) std::min (2u, reader->numChannels), n);
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, n, 0, true, audio.getNumChannels() > 1);
}

double grooveLoudness (const std::vector<juce::AudioBuffer<float>>& drums, double sr)
{
    // Sixteenth steps of one bar per row: kick, snare, clap, rim, closed hat, open hat, shaker, perc.
    static const std::vector<int> steps[8] = {
        { 0, 10 }, { 4, 12 }, { 12 }, { 7, 15 }, { 2, 6, 10 }, { 14 }, { 1, 3, 5, 9, 11, 13 }, { 3, 11 },
    };
    const double sixteenth = 60.0 / 132.0 / 4.0;
    const size_t length = (size_t) std::lround (sr * sixteenth * 32.0);
    std::vector<std::vector<double>> mix (2, std::vector<double> (length, 0.0));

    for (size_t d = 0; d < drums.size() && d < 8; ++d)
    {
        const auto& s = drums[d];
        for (int bar = 0; bar < 2; ++bar)
            for (int step : steps[d])
            {
                const size_t at = (size_t) std::lround (sr * sixteenth * (step + 16 * bar));
                for (int c = 0; c < 2; ++c)
                {
                    const int from = std::min (c, s.getNumChannels() - 1);
                    for (int i = 0; i < s.getNumSamples(); ++i)
                        mix[(size_t) c][(at + (size_t) i) % length] += s.getSample (from, i);
                }
            }
    }
    // Twice round the loop, so the filters are settled for the second pass that is measured.
    std::vector<std::vector<double>> twice = mix;
    for (auto& c : twice)
        c.insert (c.end(), c.begin(), c.end());
    std::vector<double> kp;
    kWeightedMeanSquare (twice, sr, &kp);
    double sum = 0.0;
    for (size_t i = length; i < kp.size(); ++i)
        sum += kp[i];
    return lufs (sum / (double) length);
}

std::vector<std::vector<float>> spectrogram (const juce::AudioBuffer<float>& audio, double sr, double hopMs, double maxSeconds)
{
    const size_t size = 2048, hop = (size_t) std::lround (sr * hopMs * 0.001);
    const auto ch = channels (audio);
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
                const long at = (long) (fr * hop + i) - (long) size / 2;
                a[i] = at >= 0 && at < (long) c.size() ? c[(size_t) at] * windowFn[i] : 0.0;
            }
            fft (a);
            for (size_t k = 0; k < size / 2; ++k)
                e[k] += std::norm (a[k]) / (double) ch.size();
        }
        std::vector<float> row (size / 2);
        for (size_t k = 0; k < size / 2; ++k)
            row[k] = (float) (10.0 * std::log10 (std::max (e[k] * 4.0 / (wsum * wsum), 1e-20)));
        out.push_back (std::move (row));
    }
    return out;
}
} // namespace kitmeasure
