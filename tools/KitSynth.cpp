#include "tools/KitSynth.h"
#include "tools/KitMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

// All arithmetic is plain double precision in a fixed order with the project's
// -ffp-contract=off, and every random value comes from one seeded splitmix64
// stream per sound, so two runs give the same samples.

namespace kitgen
{
namespace
{
// All synthesis runs at this rate, while encodeFlac marks the file with sampleRate from the
// header. The two have to agree, or the sounds would play at another pitch and length.
constexpr double sr = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

enum Kit
{
    pirateRadio,
    dubplate,
    warehouse,
    raveTape,
    basement
};
enum Drum
{
    kick,
    snare,
    clap,
    rim,
    closedHat,
    openHat,
    shaker,
    perc
};

const char* const kitNames[numKits] = { "Pirate Radio", "Dubplate", "Warehouse", "Rave Tape", "Basement" };
const char* const drumNames[numDrums] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Shaker", "Perc" };

using Signal = std::vector<double>;

struct Stereo
{
    Signal l, r;

    explicit Stereo (size_t n)
        : l (n, 0.0),
          r (n, 0.0)
    {
    }
    size_t size() const { return l.size(); }
};

size_t frames (double seconds)
{
    return (size_t) std::lround (seconds * sr);
}

//==============================================================================
// A small PRNG of our own (splitmix64): std::uniform_real_distribution is not
// specified bit for bit, so it would not give the same files everywhere.
struct Rng
{
    uint64_t state;

    explicit Rng (uint64_t seed)
        : state (seed)
    {
    }

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Keeps the top 53 bits, as many as a double holds exactly, and multiplies by 2^-53. The
    // result can be 0 but stays below 1, and bipolar() therefore covers -1 up to but not including
    // 1.
    double uniform() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return uniform() * 2.0 - 1.0; }
    double range (double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

Signal whiteNoise (Rng& rng, size_t n)
{
    Signal s (n);
    for (auto& v : s)
        v = rng.bipolar();
    return s;
}

//==============================================================================
// Biquads after the well-known cookbook formulas, transposed direct form II.
struct Biquad
{
    enum Type
    {
        lowPass,
        highPass,
        bandPass,
        peak,
        lowShelf,
        highShelf
    };

    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // Filter memory. It starts at zero, so each freshly made filter begins from silence.
    double z1 = 0, z2 = 0;

    static Biquad make (Type type, double freq, double q, double gainDb = 0.0)
    {
        const double f = std::min (freq, 0.45 * sr);
        const double w0 = twoPi * f / sr;
        const double cw = std::cos (w0), sw = std::sin (w0);
        const double alpha = sw / (2.0 * q);
        const double A = std::pow (10.0, gainDb / 40.0);
        const double sqA2 = 2.0 * std::sqrt (A) * alpha;
        double c[6] {};

        switch (type)
        {
            case lowPass:
                c[0] = (1 - cw) / 2;
                c[1] = 1 - cw;
                c[2] = (1 - cw) / 2;
                c[3] = 1 + alpha;
                c[4] = -2 * cw;
                c[5] = 1 - alpha;
                break;
            case highPass:
                c[0] = (1 + cw) / 2;
                c[1] = -(1 + cw);
                c[2] = (1 + cw) / 2;
                c[3] = 1 + alpha;
                c[4] = -2 * cw;
                c[5] = 1 - alpha;
                break;
            case bandPass:
                c[0] = alpha;
                c[1] = 0;
                c[2] = -alpha;
                c[3] = 1 + alpha;
                c[4] = -2 * cw;
                c[5] = 1 - alpha;
                break;
            case peak:
                c[0] = 1 + alpha * A;
                c[1] = -2 * cw;
                c[2] = 1 - alpha * A;
                c[3] = 1 + alpha / A;
                c[4] = -2 * cw;
                c[5] = 1 - alpha / A;
                break;
            case lowShelf:
                c[0] = A * ((A + 1) - (A - 1) * cw + sqA2);
                c[1] = 2 * A * ((A - 1) - (A + 1) * cw);
                c[2] = A * ((A + 1) - (A - 1) * cw - sqA2);
                c[3] = (A + 1) + (A - 1) * cw + sqA2;
                c[4] = -2 * ((A - 1) + (A + 1) * cw);
                c[5] = (A + 1) + (A - 1) * cw - sqA2;
                break;
            case highShelf:
                c[0] = A * ((A + 1) + (A - 1) * cw + sqA2);
                c[1] = -2 * A * ((A - 1) + (A + 1) * cw);
                c[2] = A * ((A + 1) + (A - 1) * cw - sqA2);
                c[3] = (A + 1) - (A - 1) * cw + sqA2;
                c[4] = 2 * ((A - 1) - (A + 1) * cw);
                c[5] = (A + 1) - (A - 1) * cw - sqA2;
                break;
        }

        Biquad b;
        b.b0 = c[0] / c[3];
        b.b1 = c[1] / c[3];
        b.b2 = c[2] / c[3];
        b.a1 = c[4] / c[3];
        b.a2 = c[5] / c[3];
        return b;
    }

    // The order of the lines matters: y uses the old z1, and z1 has to take the old z2 before z2
    // is replaced.
    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Filters in place with a new Biquad, so nothing carries over between calls. The stereo overload
// calls this once per channel, which keeps the two histories apart.
void filter (Signal& s, Biquad::Type type, double freq, double q, double gainDb = 0.0)
{
    auto f = Biquad::make (type, freq, q, gainDb);
    for (auto& v : s)
        v = f.process (v);
}

void filter (Stereo& s, Biquad::Type type, double freq, double q, double gainDb = 0.0)
{
    filter (s.l, type, freq, q, gainDb);
    filter (s.r, type, freq, q, gainDb);
}

// Sixth-order Butterworth low-pass as three biquads.
void butterworthLowPass6 (Signal& s, double freq)
{
    // The three Q values belong to the three pole pairs of one sixth-order Butterworth filter and
    // have to be used together. At the cut-off their product is 0.707, the usual -3 dB.
    for (double q : { 0.5176380902, 0.7071067812, 1.9318516526 })
        filter (s, Biquad::lowPass, freq, q);
}

//==============================================================================
// Band-limited square (polyBLEP), for the metallic hat and cowbell tones.
struct Square
{
    // Phase runs from 0 up to but not including 1 per cycle, and inc is frequency divided by
    // sample rate. The caller sets inc before the first next().
    double phase = 0, inc = 0;

    static double blep (double t, double dt)
    {
        if (t < dt)
        {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt)
        {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double next()
    {
        double v = phase < 0.5 ? 1.0 : -1.0;
        v += blep (phase, inc);
        double p2 = phase + 0.5;
        if (p2 >= 1.0)
            p2 -= 1.0;
        v -= blep (p2, inc);
        phase += inc;
        if (phase >= 1.0)
            phase -= 1.0;
        return v;
    }
};

//==============================================================================
// Envelope pieces (t in seconds).
double rise (double t, double attack)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= attack)
        return 1.0;
    const double s = std::sin (0.5 * pi * t / attack);
    return s * s;
}

double decay (double t, double tau)
{
    return t <= 0.0 ? 1.0 : std::exp (-t / tau);
}

// Raised-cosine fade over the last `fraction` of the length, exactly 0 from `length` on.
double taper (double t, double length, double fraction = 0.35)
{
    const double start = length * (1.0 - fraction);
    if (t <= start)
        return 1.0;
    if (t >= length)
        return 0.0;
    return 0.5 * (1.0 + std::cos (pi * (t - start) / (length - start)));
}

double saturate (double x, double drive)
{
    return std::tanh (drive * x) / std::tanh (drive);
}

double peakOf (const Stereo& s)
{
    double p = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
        p = std::max ({ p, std::abs (s.l[i]), std::abs (s.r[i]) });
    return p;
}

void scale (Stereo& s, double g)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

// Uses one gain for both channels, so the balance between them stays. Silence is left as it is,
// since there is no peak to divide by.
void normalise (Stereo& s, double target = 1.0)
{
    const double p = peakOf (s);
    if (p > 0.0)
        scale (s, target / p);
}

void saturate (Stereo& s, double drive)
{
    normalise (s);
    for (size_t i = 0; i < s.size(); ++i)
    {
        s.l[i] = saturate (s.l[i], drive);
        s.r[i] = saturate (s.r[i], drive);
    }
}

// Two noise channels sharing cos(width) of one source, so the image widens a
// little while the mono sum keeps its level.
Stereo stereoNoise (Rng& rng, size_t n, double width)
{
    Stereo s (n);
    // The squares of c and d add up to 1, so each channel has the same noise power at any width.
    const double c = std::cos (width), d = std::sin (width);
    for (size_t i = 0; i < n; ++i)
    {
        // Three values are drawn per frame even when the width is 0, so the stream moves on
        // equally far for mono and stereo. Separate declarators also fix the order of the draws,
        // which function arguments would not.
        const double common = rng.bipolar(), a = rng.bipolar(), b = rng.bipolar();
        s.l[i] = c * common + d * a;
        s.r[i] = width > 0.0 ? c * common + d * b : s.l[i];
    }
    return s;
}

//==============================================================================
// Kick: a sine whose pitch falls to the body's along a short drop and a slower
// sweep with its own time constant per kit (about one and a half cycles more than
// the body's pitch would give), driven into tanh before the amplitude envelope
// (so the drive shapes the wave, not the decay), then a fast punch stage over a
// shorter body after a hold of a few milliseconds, with a tick and a noise click
// on top.
struct KickVoice
{
    double fBody, sweep, sweepTau, drop, dropTau; // Hz, Hz above the body, s, Hz, s
    double hold, punchTau, bodyTau, bodyLevel, length;
    double click, clickFreq, clickLowPass, drive, second; // second: level of the second harmonic before the drive
};

const KickVoice kickVoices[numKits] = {
    { 64.0, 72.0, 0.019, 100.0, 0.0025, 0.002, 0.014, 0.125, 0.58, 0.50, 0.32, 4500.0, 12000.0, 1.1, 0.00 },
    { 44.0, 42.0, 0.038, 100.0, 0.0025, 0.003, 0.016, 0.190, 0.42, 0.70, 0.28, 1700.0, 5000.0, 1.2, 0.00 },
    { 58.0, 115.0, 0.014, 0.0, 0.0025, 0.001, 0.010, 0.075, 0.70, 0.36, 0.90, 3500.0, 16000.0, 2.4, 0.30 },
    { 54.0, 140.0, 0.010, 100.0, 0.0025, 0.002, 0.014, 0.080, 0.55, 0.40, 0.55, 1800.0, 5000.0, 3.2, 0.00 },
    { 50.0, 52.0, 0.026, 100.0, 0.0025, 0.005, 0.018, 0.080, 0.62, 0.38, 0.10, 1300.0, 2500.0, 1.5, 0.00 },
};

Stereo makeKick (int kit, Rng& rng)
{
    const auto& v = kickVoices[kit];
    const size_t n = frames (v.length);
    Stereo s (n);

    Signal clickNoise = whiteNoise (rng, n);
    filter (clickNoise, Biquad::highPass, 1500.0, 0.7);
    filter (clickNoise, Biquad::lowPass, v.clickLowPass, 0.7);

    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        const double f = v.fBody + v.sweep * std::exp (-t / v.sweepTau) + v.drop * std::exp (-t / v.dropTau);
        const double osc = saturate (std::sin (phase) + v.second * std::sin (2.0 * phase), v.drive);
        const double amp = ((1.0 - v.bodyLevel) * decay (t - v.hold, v.punchTau) + v.bodyLevel * decay (t - v.hold, v.bodyTau))
                           * taper (t, v.length, 0.3);
        phase += twoPi * f / sr;
        if (phase >= twoPi)
            phase -= twoPi;

        const double tick = std::sin (twoPi * v.clickFreq * t) * decay (t, 0.0012);
        const double noise = clickNoise[i] * decay (t, 0.0025) * rise (t, 0.0003);
        s.l[i] = s.r[i] = osc * amp + v.click * (0.55 * tick + 0.45 * noise);
    }
    return s;
}

//==============================================================================
// Snare: two tuned body modes with a small pitch drop, high-passed noise with
// a presence peak, and a short band-passed snap.
struct SnareVoice
{
    double fTone, toneTau, toneLevel, noiseHp, noiseLp, peakFreq, peakDb, noiseTau, noiseLevel, snap, length, drive, width;
};

const SnareVoice snareVoices[numKits] = {
    { 205.0, 0.026, 0.55, 1500.0, 9000.0, 3500.0, 6.0, 0.045, 0.80, 0.40, 0.30, 1.3, 0.35 },
    { 160.0, 0.054, 0.75, 1000.0, 12000.0, 4500.0, 3.0, 0.055, 0.80, 0.70, 0.34, 1.1, 0.00 },
    { 245.0, 0.016, 0.60, 900.0, 7000.0, 1300.0, 7.0, 0.060, 0.75, 0.30, 0.30, 1.5, 0.30 },
    { 198.0, 0.034, 0.60, 1500.0, 12000.0, 5000.0, 3.0, 0.050, 0.75, 0.30, 0.32, 1.6, 0.00 },
    { 185.0, 0.031, 0.60, 1200.0, 7000.0, 3000.0, 3.0, 0.042, 0.90, 0.20, 0.26, 1.3, 0.00 },
};

// Builds the noise in stereo while the tuned body and the snap are one signal for both sides, so a
// wide snare still has its tone in the centre.
Stereo makeSnare (int kit, Rng& rng)
{
    const auto& v = snareVoices[kit];
    const size_t n = frames (v.length);

    Stereo noise = stereoNoise (rng, n, v.width);
    filter (noise, Biquad::highPass, v.noiseHp, 0.7);
    // A second high-pass, set lower, makes the slope below the noise steeper than one filter
    // would.
    filter (noise, Biquad::highPass, v.noiseHp * 0.7, 0.7);
    filter (noise, Biquad::peak, v.peakFreq, 0.9, v.peakDb);
    filter (noise, Biquad::lowPass, v.noiseLp, 0.7);

    Signal snapNoise = whiteNoise (rng, n);
    filter (snapNoise, Biquad::bandPass, kit == basement ? 2200.0 : 3800.0, 0.9);

    Stereo s (n);
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        // Both modes start 22 percent sharp and settle with a 10 ms time constant: the first row
        // begins near 238 Hz and ends at 195 Hz.
        const double bend = 1.0 + 0.22 * std::exp (-t / 0.010);
        const double tone = std::sin (p1) * decay (t, v.toneTau) + 0.45 * std::sin (p2) * decay (t, v.toneTau * 0.6);
        p1 += twoPi * v.fTone * bend / sr;
        p2 += twoPi * v.fTone * 1.62 * bend / sr;

        // The weights 0.35 and 0.65 add up to 1: a fast part gives the attack and a slow one the
        // tail.
        const double nEnv = (0.35 * decay (t, 0.008) + 0.65 * decay (t, v.noiseTau)) * rise (t, 0.0006) * taper (t, v.length);
        const double snap = v.snap * snapNoise[i] * decay (t, 0.004) * rise (t, 0.0003);
        const double body = v.toneLevel * tone * rise (t, 0.0004) * taper (t, v.length) + snap;

        s.l[i] = saturate (body + v.noiseLevel * noise.l[i] * nEnv, v.drive);
        s.r[i] = saturate (body + v.noiseLevel * noise.r[i] * nEnv, v.drive);
    }
    return s;
}

//==============================================================================
// Clap: a few short noise bursts about 10 ms apart and a longer last one,
// through a band-pass near 1.2 kHz, with some high "air" in the bright kits.
struct ClapVoice
{
    int bursts;
    double times[4];
    double bpFreq, bpQ, burstTau, tailLevel, tailTau, air, length, width;
};

const ClapVoice clapVoices[numKits] = {
    { 4, { 0.0, 0.0095, 0.0195, 0.0300 }, 1250.0, 1.1, 0.0032, 0.065, 0.140, 0.070, 0.34, 0.25 },
    { 3, { 0.0, 0.0110, 0.0220, 0.0 }, 850.0, 1.3, 0.0038, 0.080, 0.160, 0.110, 0.40, 0.00 },
    { 4, { 0.0, 0.0105, 0.0200, 0.0315 }, 1400.0, 1.1, 0.0035, 0.055, 0.130, 0.090, 0.34, 0.25 },
    { 4, { 0.0, 0.0100, 0.0210, 0.0310 }, 1150.0, 1.2, 0.0034, 0.080, 0.140, 0.140, 0.34, 0.00 },
    { 3, { 0.0, 0.0090, 0.0185, 0.0 }, 2000.0, 1.0, 0.0030, 0.075, 0.140, 0.120, 0.30, 0.00 },
};

Stereo makeClap (int kit, Rng& rng)
{
    const auto& v = clapVoices[kit];
    const size_t n = frames (v.length);

    Stereo body = stereoNoise (rng, n, v.width);
    filter (body, Biquad::bandPass, v.bpFreq, v.bpQ);
    filter (body, Biquad::bandPass, v.bpFreq * 1.15, v.bpQ * 0.8);

    Stereo air = stereoNoise (rng, n, v.width);
    filter (air, Biquad::highPass, 3500.0, 0.7);
    filter (air, Biquad::highPass, 5000.0, 0.7);

    // Each early burst is a slightly different hand: its own level and place.
    double level[4], pan[4];
    for (int b = 0; b < 4; ++b)
    {
        level[b] = rng.range (0.8, 1.0);
        pan[b] = v.width > 0.0 ? rng.range (-0.3, 0.3) : 0.0;
    }

    Stereo s (n);
    const double last = v.times[v.bursts - 1];
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        double envL = 0.0, envR = 0.0;
        for (int b = 0; b < v.bursts - 1; ++b)
        {
            const double u = t - v.times[b];
            if (u <= 0.0)
                continue;
            const double e = level[b] * rise (u, 0.0003) * decay (u, v.burstTau);
            envL += e * (1.0 - pan[b]);
            envR += e * (1.0 + pan[b]);
        }
        const double u = t - last;
        const double tail = u > 0.0 ? rise (u, 0.0003)
                                          * ((1.0 - v.tailLevel) * decay (u, v.burstTau) + v.tailLevel * decay (u, v.tailTau))
                                          * taper (t, v.length)
                                    : 0.0;
        envL += tail;
        envR += tail;

        s.l[i] = envL * (body.l[i] + v.air * air.l[i]);
        s.r[i] = envR * (body.r[i] + v.air * air.r[i]);
    }
    return s;
}

//==============================================================================
// Rim: a short, driven pair of modes, the upper one at 1.5-2 kHz, over a
// noise click.
struct RimVoice
{
    double fHigh, fLow, tauHigh, tauLow, click, drive, length;
};

const RimVoice rimVoices[numKits] = {
    { 1800.0, 520.0, 0.010, 0.006, 0.40, 2.0, 0.09 }, { 1500.0, 440.0, 0.012, 0.008, 0.30, 2.0, 0.10 },
    { 2450.0, 700.0, 0.011, 0.007, 0.35, 2.0, 0.10 }, { 2000.0, 580.0, 0.010, 0.007, 0.35, 2.4, 0.09 },
    { 1350.0, 400.0, 0.016, 0.012, 0.20, 1.6, 0.10 },
};

Stereo makeRim (int kit, Rng& rng)
{
    const auto& v = rimVoices[kit];
    const size_t n = frames (v.length);

    Signal clickNoise = whiteNoise (rng, n);
    filter (clickNoise, Biquad::highPass, 2500.0, 0.7);

    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        const double env = rise (t, 0.0002) * taper (t, v.length, 0.5);
        const double y = std::sin (twoPi * v.fHigh * t) * decay (t, v.tauHigh)
                         + 0.55 * std::sin (twoPi * v.fLow * t) * decay (t, v.tauLow)
                         + v.click * clickNoise[i] * decay (t, 0.0008);
        s.l[i] = s.r[i] = saturate (y * env, v.drive);
    }
    filter (s, Biquad::highPass, 350.0, 0.7);
    return s;
}

//==============================================================================
// Hats: six detuned band-limited squares at inharmonic ratios ("metal"),
// band-passed and high-passed, mixed with high-passed noise.
struct HatVoice
{
    double tune, bpFreq, bpQ, hpFreq, metal, noise, lpFreq, closedTau, closedLength, openTau, openLength, width;
    double noiseBpFreq, noiseBpQ; // a resonance on the noise, 0 for none
    double ring;                  // the unfiltered metal, for a hat with a low tin ring, gone within 60 ms
};

// Each kit its own hat: bright six-square metal (Pirate Radio), resonant noise
// without metal (Dubplate), metal over more noise with a long open hat in the
// room (Warehouse), the tape sampler's (Rave Tape), and a low-tuned, ringing
// tin hat (Basement).
const HatVoice hatVoices[numKits] = {
    { 1.00, 12000.0, 0.9, 9000.0, 0.60, 0.55, 19000.0, 0.018, 0.12, 0.130, 0.70, 0.30, 0.0, 0.0, 0.00 },
    { 1.00, 8500.0, 0.8, 5000.0, 0.00, 1.00, 19000.0, 0.028, 0.16, 0.185, 0.90, 0.00, 7000.0, 3.0, 0.00 },
    { 1.35, 11000.0, 1.6, 8000.0, 0.45, 0.80, 12500.0, 0.014, 0.12, 0.170, 0.90, 0.30, 0.0, 0.0, 0.00 },
    { 1.00, 9500.0, 0.9, 7000.0, 0.65, 0.50, 18000.0, 0.017, 0.13, 0.130, 0.75, 0.00, 0.0, 0.0, 0.00 },
    { 0.75, 8000.0, 1.4, 6000.0, 0.70, 0.40, 19000.0, 0.012, 0.10, 0.125, 0.60, 0.00, 8000.0, 1.4, 0.06 },
};

const double metalFreqs[6] = { 317.0, 447.0, 503.0, 631.0, 787.0, 1049.0 };

Stereo makeHat (int kit, bool open, Rng& rng)
{
    const auto& v = hatVoices[kit];
    const double length = open ? v.openLength : v.closedLength;
    const size_t n = frames (length);

    Square osc[6];
    for (int k = 0; k < 6; ++k)
    {
        osc[k].inc = metalFreqs[k] * v.tune / sr;
        osc[k].phase = rng.uniform();
    }

    Stereo metal (n);
    for (size_t i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (auto& o : osc)
            sum += o.next();
        metal.l[i] = metal.r[i] = sum / 6.0;
    }
    const Signal tin = metal.l;
    filter (metal, Biquad::bandPass, v.bpFreq, v.bpQ);
    filter (metal, Biquad::highPass, v.hpFreq, 0.7);
    filter (metal, Biquad::highPass, v.hpFreq, 0.7);
    for (size_t i = 0; i < n; ++i)
    {
        const double ring = v.ring * tin[i] * decay ((double) i / sr, 0.010);
        metal.l[i] += ring;
        metal.r[i] += ring;
    }

    Stereo noise = stereoNoise (rng, n, v.width);
    filter (noise, Biquad::highPass, v.hpFreq, 0.7);
    filter (noise, Biquad::highPass, v.hpFreq * 0.8, 0.7);
    if (v.noiseBpFreq > 0.0)
        filter (noise, Biquad::peak, v.noiseBpFreq, v.noiseBpQ, 12.0);

    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        const double env = open ? (0.3 * decay (t, 0.012) + 0.7 * decay (t, v.openTau)) * taper (t, length, 0.4)
                                : decay (t, v.closedTau) * taper (t, length, 0.5);
        const double e = env * rise (t, 0.0003);
        s.l[i] = e * (v.metal * 2.5 * metal.l[i] + v.noise * noise.l[i]);
        s.r[i] = e * (v.metal * 2.5 * metal.r[i] + v.noise * noise.r[i]);
    }
    filter (s, Biquad::lowPass, v.lpFreq, 0.7);
    filter (s, Biquad::lowPass, v.lpFreq, 0.7);
    return s;
}

//==============================================================================
// Shaker: noise through the kit's own band, grained by random bead hits, in one
// or two strokes (a second, quieter swish as the beads fall back). Each kit has
// its own recipe: a crisp bright shaker (Pirate Radio), a soft, slow egg with
// audible beads (Dubplate), a thin, fast top in the room (Warehouse), a
// back-and-forth shake through the tape sampler (Rave Tape), and a short
// narrow-band rattle (Basement).
struct ShakerVoice
{
    double bpFreq, bpQ, hpFreq, lpFreq;     // band shape
    double riseTime, tau, length;           // stroke envelope
    double grainRate, grainTau, grainDepth; // beads per second, each bead's decay, how much they modulate
    double secondStroke, secondLevel;       // the fall-back stroke's delay and level, 0 for none
    double airFreq, airLevel;               // a second, higher band, 0 for none
    double width;
};

const ShakerVoice shakerVoices[numKits] = {
    { 9500.0, 0.7, 5000.0, 18000.0, 0.020, 0.045, 0.20, 1800.0, 0.0005, 0.45, 0.000, 0.00, 0.0, 0.0, 0.40 },
    { 5500.0, 0.7, 2000.0, 12000.0, 0.035, 0.070, 0.32, 450.0, 0.0012, 0.80, 0.000, 0.00, 0.0, 0.0, 0.00 },
    { 3200.0, 1.0, 1500.0, 18000.0, 0.010, 0.028, 0.16, 3500.0, 0.0003, 0.35, 0.000, 0.00, 12000.0, 0.9, 0.35 },
    { 6500.0, 1.0, 3000.0, 14000.0, 0.015, 0.030, 0.22, 1600.0, 0.0005, 0.50, 0.060, 0.60, 0.0, 0.0, 0.00 },
    { 7500.0, 8.0, 3500.0, 16000.0, 0.006, 0.018, 0.12, 900.0, 0.0008, 0.70, 0.000, 0.00, 0.0, 0.0, 0.00 },
};

Stereo makeShaker (int kit, Rng& rng)
{
    const auto& v = shakerVoices[kit];
    const size_t n = frames (v.length);

    Stereo noise = stereoNoise (rng, n, v.width);
    filter (noise, Biquad::bandPass, v.bpFreq, v.bpQ);
    filter (noise, Biquad::highPass, v.hpFreq, 0.7);
    filter (noise, Biquad::lowPass, v.lpFreq, 0.7);
    if (v.airLevel > 0.0)
    {
        Stereo air = stereoNoise (rng, n, v.width);
        filter (air, Biquad::bandPass, v.airFreq, 1.0);
        filter (air, Biquad::highPass, v.airFreq * 0.6, 0.7);
        for (size_t i = 0; i < n; ++i)
        {
            noise.l[i] += v.airLevel * air.l[i];
            noise.r[i] += v.airLevel * air.r[i];
        }
    }

    // Bead hits: a Poisson train of tiny decaying impulses.
    Signal grains (n, 0.0);
    const double p = v.grainRate / sr, grainDecay = std::exp (-1.0 / (v.grainTau * sr));
    double g = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (rng.uniform() < p)
            g += rng.range (0.3, 1.0);
        g *= grainDecay;
        grains[i] = g;
    }

    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        double stroke = rise (t, v.riseTime) * decay (t - v.riseTime, v.tau);
        if (v.secondStroke > 0.0)
        {
            const double u = t - v.secondStroke;
            stroke += v.secondLevel * rise (u, v.riseTime) * decay (u - v.riseTime, v.tau);
        }
        const double env = stroke * taper (t, v.length, 0.4);
        const double grain = 1.0 - v.grainDepth + v.grainDepth * std::min (grains[i], 1.5);
        s.l[i] = env * grain * noise.l[i];
        s.r[i] = env * grain * noise.r[i];
    }
    return s;
}

//==============================================================================
// Perc: a conga (membrane modes with a pitch drop and a slap) or a cowbell
// (two squares through a band-pass, fast then slow decay).
struct CongaVoice
{
    double freq, bend, tau, slap, drive, length;
};

Stereo makeConga (const CongaVoice& v, Rng& rng)
{
    const size_t n = frames (v.length);

    Signal slapNoise = whiteNoise (rng, n);
    filter (slapNoise, Biquad::bandPass, 2400.0, 1.0);

    Stereo s (n);
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        const double bend = 1.0 + v.bend * std::exp (-t / 0.008);
        const double y = std::sin (p1) * decay (t, v.tau) + 0.25 * std::sin (p2) * decay (t, v.tau * 0.45)
                         + v.slap * slapNoise[i] * decay (t, 0.0025) * rise (t, 0.0003);
        p1 += twoPi * v.freq * bend / sr;
        p2 += twoPi * v.freq * 1.59 * bend / sr;
        s.l[i] = s.r[i] = saturate (y * taper (t, v.length, 0.4), v.drive);
    }
    return s;
}

Stereo makeCowbell (double f1, double f2, double length)
{
    const size_t n = frames (length);
    Square a, b;
    a.inc = f1 / sr;
    b.inc = f2 / sr;

    Stereo tone (n);
    for (size_t i = 0; i < n; ++i)
        tone.l[i] = tone.r[i] = 0.5 * (a.next() + b.next());
    filter (tone, Biquad::bandPass, 1.95 * f1, 1.2);
    filter (tone, Biquad::highPass, 350.0, 0.7);

    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sr;
        const double env = rise (t, 0.0004) * (0.55 * decay (t, 0.010) + 0.45 * decay (t, 0.060)) * taper (t, length, 0.4);
        tone.l[i] *= env;
        tone.r[i] *= env;
    }
    return tone;
}

Stereo makePerc (int kit, Rng& rng)
{
    switch (kit)
    {
        case pirateRadio:
            return makeConga ({ 380.0, 0.35, 0.030, 0.35, 1.2, 0.22 }, rng);
        case dubplate:
            return makeConga ({ 240.0, 0.25, 0.032, 0.20, 1.3, 0.25 }, rng);
        case warehouse:
            return makeCowbell (560.0, 835.0, 0.30);
        case raveTape:
            return makeCowbell (800.0, 1190.0, 0.28);
        default:
            return makeConga ({ 150.0, 0.20, 0.034, 0.10, 1.2, 0.22 }, rng);
    }
}

//==============================================================================
// Warehouse room: stereo early reflections and a diffuse tail, fed from a
// high-passed send. The tail is the send convolved with exponentially decaying
// noise, one stream per side: a noise response has no modes, so the room adds
// no ringing lines of its own (feedback combs would).
struct Tap
{
    double ms, gain;
};

const Tap earlyLeft[8] = { { 7.1, 0.62 },  { 11.3, -0.50 }, { 16.9, 0.46 }, { 23.7, -0.38 },
                           { 29.1, 0.33 }, { 37.3, -0.27 }, { 43.9, 0.22 }, { 52.3, -0.17 } };
const Tap earlyRight[8] = { { 8.3, 0.60 },  { 13.1, -0.52 }, { 18.7, 0.43 }, { 21.9, -0.40 },
                            { 31.7, 0.31 }, { 35.3, -0.28 }, { 47.1, 0.20 }, { 55.9, -0.15 } };
constexpr double tailEnergy = 0.23; // of the tail's response, re an impulse on the send

// Linear convolution by FFT, the result as long as the signal plus the response.
Signal convolve (const Signal& x, const Signal& h)
{
    const size_t n = x.size() + h.size() - 1;
    size_t size = 1;
    while (size < n)
        size <<= 1;
    std::vector<std::complex<double>> a (size), b (size);
    std::copy (x.begin(), x.end(), a.begin());
    std::copy (h.begin(), h.end(), b.begin());
    kitmeasure::fft (a);
    kitmeasure::fft (b);
    for (size_t k = 0; k < size; ++k)
        a[k] = std::conj (a[k] * b[k]); // the inverse transform as the conjugate of a forward one
    kitmeasure::fft (a);
    Signal y (n);
    for (size_t i = 0; i < n; ++i)
        y[i] = a[i].real() / (double) size;
    return y;
}

void addRoom (Stereo& s, double wet, double sendHighPass, double rt60, Rng& rng)
{
    const size_t tailFrames = frames (rt60 * 1.3);
    const size_t n = s.size() + tailFrames;
    s.l.resize (n, 0.0);
    s.r.resize (n, 0.0);

    Signal send (s.size());
    for (size_t i = 0; i < s.size(); ++i)
        send[i] = 0.5 * (s.l[i] + s.r[i]);
    filter (send, Biquad::highPass, sendHighPass, 0.7);
    filter (send, Biquad::lowPass, 7000.0, 0.7);

    const size_t preDelay = frames (0.012);
    for (int side = 0; side < 2; ++side)
    {
        Signal response = whiteNoise (rng, tailFrames);
        double energy = 0.0;
        for (size_t i = 0; i < response.size(); ++i)
        {
            const double t = (double) i / sr;
            response[i] *= rise (t, 0.015) * std::exp (-6.907755 * t / rt60);
            energy += response[i] * response[i];
        }
        for (auto& v : response)
            v *= std::sqrt (tailEnergy / energy);
        const Signal tail = convolve (send, response);

        const Tap* taps = side == 0 ? earlyLeft : earlyRight;
        Signal& out = side == 0 ? s.l : s.r;
        for (int k = 0; k < 8; ++k)
        {
            const size_t d = frames (taps[k].ms * 0.001);
            for (size_t i = d; i < n; ++i)
                out[i] += wet * 0.55 * taps[k].gain * send[i - d];
        }
        for (size_t i = preDelay; i < n; ++i)
            out[i] += wet * tail[i - preDelay];
    }
}

//==============================================================================
// Rave Tape: a 12-bit sampler at about 26 kHz onto tape: head bump and tape
// drive (none for the drums that carry their own), sample-and-hold, bit
// reduction, hiss that follows the sound, and a steep 9 kHz low-pass except on
// the hats and shakers, whose top is the images the hold leaves.
void tapeSampler (Stereo& s, bool keepTop, double drive, Rng& rng)
{
    Signal x = s.l;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * (s.l[i] + s.r[i]);

    filter (x, Biquad::lowShelf, 110.0, 0.7, 2.5);
    double peak = 0.0;
    for (double v : x)
        peak = std::max (peak, std::abs (v));
    for (auto& v : x)
        v = (drive > 0.0 ? saturate (v / peak, drive) : v / peak) * 0.9;

    // The hats and shakers are band-limited first, so the hold's images of them
    // land above 13 kHz and none fold down into the body of the sound.
    if (keepTop)
    {
        butterworthLowPass6 (x, 12000.0);
        for (double q : { 0.5176380902, 0.7071067812, 1.9318516526 })
            filter (x, Biquad::highPass, 5500.0, q);
    }

    // Sample-and-hold at 26.04 kHz: the images it makes fold down as grit.
    const double step = 26040.0 / sr;
    double phase = 1.0, held = 0.0;
    for (auto& v : x)
    {
        if (phase >= 1.0)
        {
            phase -= 1.0;
            held = std::round (v * 2047.0) / 2047.0;
        }
        phase += step;
        v = held;
    }

    // Hiss gated by an envelope follower, so the file still ends in silence.
    Signal hiss = whiteNoise (rng, x.size());
    filter (hiss, Biquad::lowPass, 7000.0, 0.7);
    const double release = std::exp (-1.0 / (0.08 * sr));
    double env = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        env = std::max (std::abs (x[i]), env * release);
        x[i] += hiss[i] * 0.0045 * std::min (env * 6.0, 1.0);
    }

    if (! keepTop)
        butterworthLowPass6 (x, 9000.0);
    s.l = x;
    s.r = x;
}

//==============================================================================
// Basement: an 8-bit sampler, held at 22.05 kHz for the drums with a body; the
// hats and shakers keep the full rate, so only the bit reduction colours them.
void crushSampler (Stereo& s, bool keepTop)
{
    normalise (s);
    const double step = 22050.0 / sr;
    double phase = 1.0, heldL = 0.0, heldR = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (keepTop || phase >= 1.0)
        {
            phase -= std::floor (phase);
            heldL = std::round (s.l[i] * 127.0) / 127.0;
            heldR = std::round (s.r[i] * 127.0) / 127.0;
        }
        phase += step;
        s.l[i] = heldL;
        s.r[i] = heldR;
    }
}

//==============================================================================
// Kit colouring after the drum itself. Kicks and snares carry their own drive,
// so they get no second saturation here; the hats and shakers get no low-pass.
void colour (int kit, int drum, Stereo& s, Rng& rng)
{
    const bool driven = drum == kick || drum == snare;
    const bool bright = drum == closedHat || drum == openHat || drum == shaker;
    switch (kit)
    {
        case pirateRadio:
            if (! driven)
                saturate (s, 1.2);
            break;

        case dubplate:
            if (drum == kick || drum == snare || drum == perc)
                filter (s, Biquad::lowShelf, 90.0, 0.7, 2.5);
            if (! driven && drum != perc)
                saturate (s, bright ? 1.3 : 2.0);
            if (! bright)
                filter (s, Biquad::lowPass, 11000.0, 0.6);
            break;

        case warehouse:
        {
            // wet, send high-pass, reverb time per drum
            static const double room[numDrums][3] = {
                { 0.06, 250.0, 0.30 }, { 0.22, 800.0, 0.45 }, { 0.22, 150.0, 0.45 }, { 0.50, 200.0, 0.60 },
                { 0.35, 500.0, 0.35 }, { 0.45, 500.0, 0.45 }, { 0.15, 400.0, 0.40 }, { 0.20, 200.0, 0.45 },
            };
            if (! driven)
                saturate (s, 1.3);
            addRoom (s, room[drum][0], room[drum][1], room[drum][2], rng);
            break;
        }

        case raveTape:
            tapeSampler (s, bright, driven ? 0.0 : 1.8, rng);
            break;

        default:
        {
            static const double lowPass[numDrums] = { 3000.0, 4000.0, 9000.0, 5000.0, 0.0, 0.0, 0.0, 4000.0 };
            if (! bright)
                filter (s, Biquad::lowPass, lowPass[drum], 0.7);
            crushSampler (s, bright);
            break;
        }
    }
}

// Has to agree with the voice tables: outside warehouse, whose room differs per side, just the
// pirateRadio snare, clap, hats and shaker have a width above 0. A width given to another voice
// would be folded to mono by finish unless it is added here.
bool isStereo (int kit, int drum)
{
    if (kit == warehouse)
        return true;
    if (kit != pirateRadio)
        return false;
    return drum == snare || drum == clap || drum == closedHat || drum == openHat || drum == shaker;
}

// Longest allowed length per drum in seconds, in Drum order, with the 32 closing zero frames
// included.
const double maxSeconds[numDrums] = { 0.8, 1.2, 1.4, 0.8, 0.8, 1.5, 1.0, 1.2 };

//==============================================================================
// Level: each row sits at its own distance below the kick in one hit's
// short-term loudness (its whole K-weighted energy), the same in every kit, so a
// kit change keeps the balance of a groove. A sound whose true peak would pass
// the ceiling has its peaks rounded off by a soft knee above half the ceiling,
// then is levelled again.
constexpr double kickShortTermLufs = -24.0;
const double rowBelowKick[numDrums] = { 0.0, -2.0, -7.5, -9.0, -8.8, -4.8, -11.8, -6.0 };
constexpr double truePeakCeilingDb = -1.1;

void softLimit (Stereo& s, double ceiling)
{
    const double knee = 0.5 * ceiling, room = ceiling - knee;
    for (auto* ch : { &s.l, &s.r })
        for (auto& v : *ch)
        {
            const double a = std::abs (v);
            if (a > knee)
                v = std::copysign (knee + room * std::tanh ((a - knee) / room), v);
        }
}

void levelTo (Stereo& s, double lufs)
{
    for (int pass = 0; pass < 8; ++pass)
    {
        const double now = kitmeasure::shortTermLoudness ({ s.l, s.r }, sr);
        scale (s, std::pow (10.0, (lufs - now) / 20.0));
        const double over = kitmeasure::truePeakDb ({ s.l, s.r }) - truePeakCeilingDb;
        if (over <= 0.0)
            return;
        softLimit (s, peakOf (s) * std::pow (10.0, -over / 20.0));
    }
    const double over = kitmeasure::truePeakDb ({ s.l, s.r }) - truePeakCeilingDb;
    if (over > 0.0)
        scale (s, std::pow (10.0, -over / 20.0));
}

//==============================================================================
// Finishing: DC blocker, a 0.25 ms fade-in from exact zero, the row's level,
// trailing near-silence (below -72 dBFS) trimmed, a 5 ms fade to zero and 32
// zero frames at the end, then 24-bit values.
Sound finish (Stereo s, bool stereo, int drum)
{
    if (! stereo)
        for (size_t i = 0; i < s.size(); ++i)
            s.l[i] = s.r[i] = 0.5 * (s.l[i] + s.r[i]);

    const double dcCoeff = std::exp (-twoPi * 8.0 / sr);
    for (auto* ch : { &s.l, &s.r })
    {
        double prevIn = 0.0, prevOut = 0.0;
        for (auto& v : *ch)
        {
            const double y = v - prevIn + dcCoeff * prevOut;
            prevIn = v;
            prevOut = y;
            v = y;
        }
    }

    const size_t fadeIn = 12;
    for (size_t i = 0; i < std::min (fadeIn, s.size()); ++i)
    {
        const double g = 0.5 * (1.0 - std::cos (pi * (double) i / (double) fadeIn));
        s.l[i] *= g;
        s.r[i] *= g;
    }

    levelTo (s, kickShortTermLufs + rowBelowKick[drum]);

    const double threshold = std::pow (10.0, -72.0 / 20.0);
    size_t end = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs (s.l[i]) > threshold || std::abs (s.r[i]) > threshold)
            end = i + 1;

    const size_t limit = frames (maxSeconds[drum]) - 32;
    size_t fadeOut = frames (0.005);
    if (end > limit)
    {
        end = limit;
        fadeOut = frames (0.040);
    }
    fadeOut = std::min (fadeOut, end);
    for (size_t k = 0; k < fadeOut; ++k)
    {
        const size_t i = end - fadeOut + k;
        const double g = 0.5 * (1.0 + std::cos (pi * (double) (k + 1) / (double) fadeOut));
        s.l[i] *= g;
        s.r[i] *= g;
    }

    const size_t total = end + 32;
    Sound out;
    out.channels.resize (stereo ? 2 : 1);
    for (size_t c = 0; c < out.channels.size(); ++c)
    {
        const Signal& src = c == 0 ? s.l : s.r;
        auto& dst = out.channels[c];
        dst.assign (total, 0);
        for (size_t i = 0; i < end; ++i)
            dst[i] = (int32_t) std::lround (src[i] * 8388607.0);
    }
    return out;
}
} // namespace

//==============================================================================
const char* kitName (int kit)
{
    return kitNames[std::clamp (kit, 0, numKits - 1)];
}
const char* drumName (int drum)
{
    return drumNames[std::clamp (drum, 0, numDrums - 1)];
}

std::string fileName (int kit, int drum)
{
    return std::string (kitName (kit)) + " - " + drumName (drum) + ".flac";
}

Sound renderSound (int kit, int drum)
{
    kit = std::clamp (kit, 0, numKits - 1);
    drum = std::clamp (drum, 0, numDrums - 1);
    Rng rng (0x50494E4452454Cull + (uint64_t) (kit * numDrums + drum) * uint64_t { 0x1000193 });

    Stereo s (0);
    switch (drum)
    {
        case kick:
            s = makeKick (kit, rng);
            break;
        case snare:
            s = makeSnare (kit, rng);
            break;
        case clap:
            s = makeClap (kit, rng);
            break;
        case rim:
            s = makeRim (kit, rng);
            break;
        case closedHat:
            s = makeHat (kit, false, rng);
            break;
        case openHat:
            s = makeHat (kit, true, rng);
            break;
        case shaker:
            s = makeShaker (kit, rng);
            break;
        default:
            s = makePerc (kit, rng);
            break;
    }

    colour (kit, drum, s, rng);
    return finish (std::move (s), isStereo (kit, drum), drum);
}

bool encodeFlac (const Sound& sound, juce::MemoryBlock& out)
{
    out.reset();
    const auto numChannels = (unsigned int) sound.channels.size();
    if (numChannels == 0 || sound.numFrames() == 0)
        return false;

    juce::FlacAudioFormat flac;
    auto* stream = new juce::MemoryOutputStream (out, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (stream, sampleRate, numChannels, bitsPerSample, {}, 8));
    if (writer == nullptr)
    {
        delete stream;
        return false;
    }

    // The writer takes left-justified 32-bit values.
    std::vector<std::vector<int>> data (numChannels);
    std::vector<const int*> pointers (numChannels + 1, nullptr);
    for (unsigned int c = 0; c < numChannels; ++c)
    {
        data[c].resize (sound.numFrames());
        for (size_t i = 0; i < sound.numFrames(); ++i)
            data[c][i] = (int) sound.channels[c][i] * 256;
        pointers[c] = data[c].data();
    }

    const bool ok = writer->write (pointers.data(), (int) sound.numFrames());
    writer.reset();
    return ok && out.getSize() > 0;
}
} // namespace kitgen
