#include "engine/SamplerEngine.h"

// The filters' AVX2 copy keeps its 256-bit lanes inside functions built for AVX2 and helpers
// always inlined into them (here and in FastMath.h), so no call passes them between code built
// for different targets; the warning about the ABI of such calls is off for this file.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int maxVoicesPerRow = 4;
constexpr int fadeLength = 256;
constexpr float outputScale = 0.6f;
constexpr float slope24FirstStageK = 1.8477458f; // Q 0.5412

// Stage indices into SamplerVoice::filterState.
constexpr int lowCutStage = 0, highCutStage = 1, lowCut24Stage = 2, highCut24Stage = 3, toneStage = 4;

// Milliseconds to whole samples, kept far from the int32 limit.
int32_t msToSamples (float ms, double rate) noexcept
{
    const double samples = std::trunc ((double) std::max (ms, 0.0f) * 0.001 * rate);
    return samples < (double) (1 << 30) ? (int32_t) samples : (int32_t) (1 << 30);
}

float resonanceK (float res, bool slope24) noexcept
{
    double q = std::pow (11.313817, (double) std::clamp (res, 0.0f, 1.0f)) * 0.7071;
    if (slope24)
        q *= 1.3066 / 0.7071;
    return (float) (1.0 / q);
}

float prewarp (float hz, double rate) noexcept
{
    const double f = std::clamp ((double) hz, 10.0, 0.45 * rate);
    return (float) std::tan (juce::MathConstants<double>::pi * f / rate);
}

// Rendering runs over chunks of at most 256 samples in two passes. First the voices with
// filters, tone or drive: each one's control (envelope, fades, interpolation) into a group
// slot, then the filters of up to eight voices at once, stage by stage, and their drive.
// Eight voices share four registers of four lanes (left and right of two voices each); their
// filter recurrences are independent, so they run side by side instead of one long chain per
// sample.
// Then every voice's output in the order the voices started, so that each output sample sums the
// voices in the same order as a plain loop over them in that order would; the voices without
// filters are read and added in one go.
//
// Control runs four samples at a time wherever none of them meets an event (end, stop, fade
// end, envelope corner, glide), and one sample at a time around events. The read position
// is a running sum; over a stretch where each sum is known exactly (see positionRun) the
// four positions are computed side by side. Each lane does exactly the single-precision (and
// for positions double-precision) operations of the per-sample formulas, so the result is
// bit for bit that of a plain loop over voices and samples.
constexpr int chunkSize = 256;
constexpr int groupSize = 8;
constexpr int groupRegisters = groupSize / 2;
constexpr int numStages = 5;
constexpr int maxGroups = SamplerEngine::numVoices / groupSize;

using Lanes = pn::FloatLanes;
typedef int32_t IntLanes __attribute__ ((vector_size (16)));
typedef double DoubleLanes __attribute__ ((vector_size (32)));

inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeLanes (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

inline Lanes broadcast (float x) noexcept
{
    return Lanes { x, x, x, x };
}

inline Lanes select (Lanes mask, Lanes ifOn, Lanes ifOff) noexcept
{
    return mask > 0.0f ? ifOn : ifOff;
}

// tanh for the voice drive, within 1.5e-7 of the exact value (float rounding) at about a
// quarter of the library's cost: a (7, 6) Pade approximant at x / 2, which is accurate up
// to the clamp at 4.5, widened by tanh (2y) = 2 tanh y / (1 + tanh^2 y). The framework's
// fast tanh is the bare approximant, good to only 1e-4 and within +-5.
inline Lanes driveTanh (Lanes x) noexcept
{
    return pn::fastTanh (x);
}

enum class StageKind
{
    highPass,
    lowPass,
    bell
};

// One sample of a stage on lanes of any width: every width does the same operations lane by lane.
// Always inlined, so the 256-bit lanes of the AVX2 copy below never pass through a call.
template <StageKind kind, typename V>
__attribute__ ((always_inline)) inline V svfStep (V x, V& ic1, V& ic2, V a1, V a2, V a3, V k, V m) noexcept
{
    const V t = x - ic2;
    const V band = a1 * ic1 + a2 * t;
    const V low = ic2 + a2 * ic1 + a3 * t;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
    if constexpr (kind == StageKind::highPass)
        return x - k * band - low;
    else if constexpr (kind == StageKind::lowPass)
        return low;
    else
        return x + m * band;
}

// Trapezoidal state-variable filter coefficients of one stage, per lane.
struct SvfLanes
{
    Lanes a1 {}, a2 {}, a3 {}, k {}, m {};

    void set (int voiceInRegister, float g, float kIn, float mIn) noexcept
    {
        const float c1 = 1.0f / (1.0f + g * (g + kIn));
        const float c2 = g * c1;
        const float c3 = g * c2;
        for (int lane = voiceInRegister * 2; lane < voiceInRegister * 2 + 2; ++lane)
        {
            a1[lane] = c1;
            a2[lane] = c2;
            a3[lane] = c3;
            k[lane] = kIn;
            m[lane] = mIn;
        }
    }

    template <StageKind kind>
    inline Lanes process (Lanes x, Lanes& ic1, Lanes& ic2) const noexcept
    {
        return svfStep<kind> (x, ic1, ic2, a1, a2, a3, k, m);
    }
};

// One chunk of up to eight filtered voices: their input after interpolation (lanes per
// register as above), envelope and amplitude per sample, and the span each one sounds in.
struct VoiceGroup
{
    alignas (16) float y[groupRegisters][chunkSize][4];
    alignas (16) float env[groupSize][chunkSize];
    alignas (16) float amp[groupSize][chunkSize];
    SamplerVoice* voice[groupSize] {};
    int from[groupSize] {}, to[groupSize] {};
    int count = 0;
};
} // namespace

// Scratch of one render call, allocated with the engine so that rendering never allocates.
struct SamplerRenderScratch
{
    VoiceGroup groups[maxGroups];
    // Per voice of the pool: 1 + the group slot (group * groupSize + slot) its filtered signal
    // is in for the current chunk, 0 for none.
    int8_t slotOf[SamplerEngine::numVoices] {};
    // The pool's voices in the order they started.
    uint8_t order[SamplerEngine::numVoices] {};
};

namespace
{
// A sample that may go to the audio thread as it is: two channels and a reversed copy
// of the same length. Anything else is replaced by a finished copy, never changed in
// place, because other engines and the offline render may share it.
SampleDataPtr finishedSample (SampleDataPtr sample)
{
    const auto& audio = sample->audio;
    if (audio.getNumChannels() == 0)
        return nullptr;

    if (audio.getNumChannels() == 2 && sample->reversed.getNumChannels() == 2
        && sample->reversed.getNumSamples() == audio.getNumSamples())
        return sample;

    auto copy = makeSampleData();
    const int frames = audio.getNumSamples();
    copy->audio.setSize (2, frames);
    copy->audio.copyFrom (0, 0, audio, 0, 0, frames);
    copy->audio.copyFrom (1, 0, audio, std::min (1, audio.getNumChannels() - 1), 0, frames);
    copy->sourceRate = sample->sourceRate;
    copy->name = sample->name;
    copy->source = sample->source;
    copy->prepareReversed();
    return copy;
}

void requestStop (SamplerVoice& v, int at) noexcept
{
    if (v.stopAt < 0 || v.stopAt > at)
        v.stopAt = at;
}

bool isFiltered (const SamplerVoice& v) noexcept
{
    return v.lowCutOn || v.highCutOn || v.toneOn || v.drive > 0.01f;
}

//==============================================================================
// Read positions. The position advances by a double sum, position += increment, once per
// sample. Where every one of the next sums is known to round the same way, the k-th next
// position is position + k x step exactly, and four of them can be computed at once.

constexpr double twoTo53 = 9007199254740992.0;

// Exponent of the lowest set bit of a positive finite double.
int lowestSetBit (double x) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const int biased = (int) ((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t { 1 } << 52) - 1);
    if (biased != 0)
        mantissa |= uint64_t { 1 } << 52;
    return (biased != 0 ? biased - 1075 : -1074) + __builtin_ctzll (mantissa);
}

struct PositionRun
{
    double step = 0.0; // each of the next `count` sums adds exactly this
    int count = 0;
};

// 2^e for -1022 <= e <= 1023, exactly.
double powerOfTwo (int e) noexcept
{
    const uint64_t bits = (uint64_t) (e + 1023) << 52;
    double x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

PositionRun positionRun (double position, double increment, int limit) noexcept
{
    PositionRun run;
    if (! (position >= 0.0 && position < twoTo53 && increment >= 0x1.0p-900 && increment < twoTo53) || limit <= 0)
        return run;

    // No rounding at all: position and increment lie on a common grid of 2^q and every sum
    // stays below 2^(q + 53), so each is exact.
    const int q = position > 0.0 ? std::min (lowestSetBit (position), lowestSetBit (increment)) : lowestSetBit (increment);
    if (q >= -1022 && q <= 1022)
    {
        const double scale = powerOfTwo (-q);
        const double p = position * scale, inc = increment * scale;
        if (p < twoTo53 && inc < twoTo53)
        {
            const uint64_t room = ((uint64_t) twoTo53 - 1 - (uint64_t) p) / (uint64_t) inc;
            if (room > 0)
            {
                run.step = increment;
                run.count = (int) std::min<uint64_t> (room, (uint64_t) limit);
                return run;
            }
        }
    }

    // Rounding within the binade [2^e, 2^(e+1)) of the position: every sum that stays in it is
    // rounded to a whole multiple of its unit u = 2^(e-52), so it adds the increment rounded to
    // a multiple of u (unless the increment lies exactly halfway, where the rounding to even
    // depends on the position).
    if (! (position >= 0x1.0p-900))
        return run;
    uint64_t bits;
    std::memcpy (&bits, &position, sizeof (bits));
    const int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    const uint64_t p = (bits & ((uint64_t { 1 } << 52) - 1)) | (uint64_t { 1 } << 52); // position / u
    const double r = increment * powerOfTwo (52 - e);                                  // increment / u
    if (! (r < twoTo53))
        return run;
    const double whole = std::floor (r);
    const double part = r - whole;
    if (part == 0.5)
        return run;
    const uint64_t d = (uint64_t) whole + (part > 0.5 ? 1 : 0);
    // Each sum stays in the binade while p + k d <= 2^53 - 1.
    const uint64_t room = d > 0 ? ((uint64_t) twoTo53 - 1 - p) / d : (uint64_t) limit;
    run.step = (double) d * powerOfTwo (e - 52);
    run.count = (int) std::min<uint64_t> (room, (uint64_t) limit);
    return run;
}

//==============================================================================
// Where a voice's samples go: Sinks take the interpolated input, the squared envelope and
// the amplitude of one sample (put) or four (put4) at the chunk's index j.

// Straight to a stereo row output.
struct StereoSink
{
    static constexpr bool needsSignal = true;
    float* left;
    float* right;
    float panLeft, panRight;

    void put (int j, float y0, float y1, float env, float amp) noexcept
    {
        left[j] += y0 * env * panLeft * amp;
        right[j] += y1 * env * panRight * amp;
    }

    void put4 (int j, Lanes y0, Lanes y1, Lanes env, Lanes amp) noexcept
    {
        storeLanes (left + j, loadLanes (left + j) + y0 * env * panLeft * amp);
        storeLanes (right + j, loadLanes (right + j) + y1 * env * panRight * amp);
    }
};

// Straight to a mono row output: half the sum of the two sides.
struct MonoSink
{
    static constexpr bool needsSignal = true;
    float* left;
    float panLeft, panRight;

    void put (int j, float y0, float y1, float env, float amp) noexcept
    {
        left[j] += 0.5f * (y0 * env * panLeft * amp + y1 * env * panRight * amp);
    }

    void put4 (int j, Lanes y0, Lanes y1, Lanes env, Lanes amp) noexcept
    {
        storeLanes (left + j, loadLanes (left + j) + 0.5f * (y0 * env * panLeft * amp + y1 * env * panRight * amp));
    }
};

// A row without output: the voice only advances.
struct SilentSink
{
    static constexpr bool needsSignal = false;
    void put (int, float, float, float, float) noexcept {}
    void put4 (int, Lanes, Lanes, Lanes, Lanes) noexcept {}
};

// A filtered voice's slot in its group, for the filters and the output pass.
struct GroupSink
{
    static constexpr bool needsSignal = true;
    float* y; // &group.y[register][0][lane of the voice's left side]
    float* env;
    float* amp;

    void put (int j, float y0, float y1, float e, float a) noexcept
    {
        y[j * 4] = y0;
        y[j * 4 + 1] = y1;
        env[j] = e;
        amp[j] = a;
    }

    void put4 (int j, Lanes y0, Lanes y1, Lanes e, Lanes a) noexcept
    {
        const Lanes low = __builtin_shufflevector (y0, y1, 0, 4, 1, 5);
        const Lanes high = __builtin_shufflevector (y0, y1, 2, 6, 3, 7);
        float* p = y + j * 4;
        std::memcpy (p, &low, 2 * sizeof (float));
        std::memcpy (p + 4, reinterpret_cast<const float*> (&low) + 2, 2 * sizeof (float));
        std::memcpy (p + 8, &high, 2 * sizeof (float));
        std::memcpy (p + 12, reinterpret_cast<const float*> (&high) + 2, 2 * sizeof (float));
        storeLanes (env + j, e);
        storeLanes (amp + j, a);
    }

    void clear (int j) noexcept { y[j * 4] = y[j * 4 + 1] = 0.0f; }
};

// The span of the chunk a voice sounded in, relative to the chunk start.
struct Span
{
    int from = 0, to = 0;
};

enum class EnvelopePhase
{
    attack,
    hold,
    decay
};

// Four samples at a time over a stretch that meets no event: at most `groups` groups, each
// ending before the end of the sample and, in the decay, with the envelope above 0. Returns
// the groups done; the position, envelope position and fade advance by as many samples.
template <EnvelopePhase phase, bool fading, bool wholeSteps, typename Sink>
int runQuiet (Sink sink, int j, int groups, double& position, double step, double lastStart, const float* in0, const float* in1,
              int32_t& envPos, int32_t& fade, int32_t attack, int32_t hold, int32_t decay, float amp0) noexcept
{
    const IntLanes laneIndex = { 0, 1, 2, 3 };
    const Lanes attackLanes = broadcast ((float) attack), decayLanes = broadcast ((float) decay);
    const Lanes ampLanes = broadcast (amp0);
    const DoubleLanes laneSteps = DoubleLanes { 0.0, 1.0, 2.0, 3.0 } * step;
    const double groupStep = 4.0 * step;

    double p = position;
    IntLanes k = envPos + laneIndex;
    IntLanes f = fade - laneIndex;
    const int idx0 = (int) p;
    int idx = idx0;
    const Lanes frac = broadcast ((float) (p - (double) idx));
    if constexpr (wholeSteps)
    {
        // position + m is exact here and stays below lastStart = frames - 1 for m below
        // lastStart - trunc (position), so the end of the sample bounds the groups at once.
        groups = std::min<int64_t> (groups, ((int64_t) lastStart - idx) / 4);
    }

    int g = 0;
    for (; g < groups; ++g, j += 4)
    {
        if constexpr (! wholeSteps)
            if (! (p + 3.0 * step < lastStart))
                break;

        Lanes env;
        if constexpr (phase == EnvelopePhase::attack)
        {
            env = __builtin_convertvector(k, Lanes) / attackLanes;
        }
        else if constexpr (phase == EnvelopePhase::hold)
        {
            env = broadcast (1.0f);
        }
        else
        {
            env = 1.0f - __builtin_convertvector(k - attack - hold, Lanes) / decayLanes;
            if (env[0] <= 0.0f || env[1] <= 0.0f || env[2] <= 0.0f || env[3] <= 0.0f)
                break;
        }

        Lanes amp = ampLanes;
        if constexpr (fading)
            amp = ampLanes * __builtin_convertvector(f, Lanes) / (float) fadeLength;

        Lanes y0 {}, y1 {};
        if constexpr (Sink::needsSignal)
        {
            if constexpr (wholeSteps)
            {
                // Four neighbouring frames at one fraction.
                const Lanes a0 = loadLanes (in0 + idx), b0 = loadLanes (in0 + idx + 1);
                const Lanes a1 = loadLanes (in1 + idx), b1 = loadLanes (in1 + idx + 1);
                y0 = a0 + frac * (b0 - a0);
                y1 = a1 + frac * (b1 - a1);
            }
            else
            {
                const DoubleLanes pos = p + laneSteps;
                const IntLanes at = __builtin_convertvector(pos, IntLanes);
                const Lanes fr = __builtin_convertvector(pos - __builtin_convertvector(at, DoubleLanes), Lanes);
                const Lanes a0 = { in0[at[0]], in0[at[1]], in0[at[2]], in0[at[3]] };
                const Lanes b0 = { in0[at[0] + 1], in0[at[1] + 1], in0[at[2] + 1], in0[at[3] + 1] };
                const Lanes a1 = { in1[at[0]], in1[at[1]], in1[at[2]], in1[at[3]] };
                const Lanes b1 = { in1[at[0] + 1], in1[at[1] + 1], in1[at[2] + 1], in1[at[3] + 1] };
                y0 = a0 + fr * (b0 - a0);
                y1 = a1 + fr * (b1 - a1);
            }
        }
        sink.put4 (j, y0, y1, env * env, amp);

        if constexpr (! wholeSteps)
            p += groupStep;
        idx += 4;
        k += 4;
        if constexpr (fading)
            f -= 4;
    }

    position = wholeSteps ? p + (double) (4 * g) : p;
    envPos += 4 * g;
    if constexpr (fading)
        fade -= 4 * g;
    return g;
}

template <EnvelopePhase phase, bool fading, typename Sink>
int runQuietSteps (bool wholeSteps, Sink& sink, int j, int groups, double& position, double step, double lastStart,
                   const float* in0, const float* in1, int32_t& envPos, int32_t& fade, int32_t attack, int32_t hold,
                   int32_t decay, float amp0) noexcept
{
    if (wholeSteps)
        return runQuiet<phase, fading, true> (sink, j, groups, position, step, lastStart, in0, in1, envPos, fade, attack, hold,
                                              decay, amp0);
    return runQuiet<phase, fading, false> (sink, j, groups, position, step, lastStart, in0, in1, envPos, fade, attack, hold,
                                           decay, amp0);
}

template <EnvelopePhase phase, typename Sink>
int runQuietFade (bool fading, bool wholeSteps, Sink& sink, int j, int groups, double& position, double step, double lastStart,
                  const float* in0, const float* in1, int32_t& envPos, int32_t& fade, int32_t attack, int32_t hold, int32_t decay,
                  float amp0) noexcept
{
    if (fading)
        return runQuietSteps<phase, true> (wholeSteps, sink, j, groups, position, step, lastStart, in0, in1, envPos, fade, attack,
                                           hold, decay, amp0);
    return runQuietSteps<phase, false> (wholeSteps, sink, j, groups, position, step, lastStart, in0, in1, envPos, fade, attack,
                                        hold, decay, amp0);
}

// Control of one voice over the block samples c0..c1: delay, end of sample, stop and fade,
// envelope, interpolation and pitch glide, handing each sample to the sink.
template <typename Sink>
Span runVoice (SamplerVoice& v, float amp0, int c0, int c1, Sink& sink) noexcept
{
    const auto& src = v.useReversed ? v.sample->reversed : v.sample->audio;
    const float* in0 = src.getReadPointer (0);
    const float* in1 = src.getReadPointer (1);
    const double lastStart = (double) (src.getNumSamples() - 1);

    int i = c0;
    const int skip = std::min (c1 - c0, v.delay);
    v.delay -= skip;
    i += skip;
    Span span;
    span.from = i - c0;

    const int32_t attack = v.attack, hold = v.hold, decay = v.decay;
    double position = v.position, increment = v.increment;
    float pitch = v.pitch, glideStep = v.glideStep;
    int32_t envPos = v.envPos, fade = v.fade, stopAt = v.stopAt;
    bool active = true;
    PositionRun run;

    while (i < c1)
    {
        // Four samples at a time over stretches without events.
        if (glideStep == 0.0f && c1 - i >= 4)
        {
            if (run.count < 4)
                run = positionRun (position, increment, c1 - i);

            int groups = std::min (run.count, c1 - i) / 4;
            if (stopAt >= 0)
                groups = std::min (groups, std::max (stopAt - i, 0) / 4);
            if (fade >= 0)
                groups = std::min (groups, fade / 4);
            const int32_t k = envPos;
            groups = std::min (groups, (std::numeric_limits<int32_t>::max() - k) / 4);

            if (groups > 0)
            {
                const bool fading = fade >= 0;
                const bool wholeSteps = run.step == 1.0;
                const int j = i - c0;
                int done;
                if (k < attack)
                {
                    done = runQuietFade<EnvelopePhase::attack> (fading, wholeSteps, sink, j, std::min (groups, (attack - k) / 4),
                                                                position, run.step, lastStart, in0, in1, envPos, fade, attack,
                                                                hold, decay, amp0);
                }
                else if (hold >= 0 && k >= attack + hold)
                {
                    done = runQuietFade<EnvelopePhase::decay> (fading, wholeSteps, sink, j, groups, position, run.step, lastStart,
                                                               in0, in1, envPos, fade, attack, hold, decay, amp0);
                }
                else
                {
                    done = runQuietFade<EnvelopePhase::hold> (
                        fading, wholeSteps, sink, j, hold >= 0 ? std::min (groups, (attack + hold - k) / 4) : groups, position,
                        run.step, lastStart, in0, in1, envPos, fade, attack, hold, decay, amp0);
                }
                run.count -= 4 * done;
                i += 4 * done;
                if (done > 0)
                    continue;
            }
        }

        // One sample.
        if (position >= lastStart)
        {
            active = false;
            break;
        }

        if (stopAt >= 0 && i >= stopAt)
        {
            fade = fadeLength;
            stopAt = -1;
        }

        float amp = amp0;
        if (fade >= 0)
        {
            if (fade == 0)
            {
                active = false;
                break;
            }
            amp = amp0 * (float) fade / (float) fadeLength;
            --fade;
        }

        // The end test belongs to the decay alone: the attack starts from 0 and plays on.
        const int32_t k = envPos;
        if (envPos < std::numeric_limits<int32_t>::max())
            ++envPos;
        float env = 1.0f;
        if (k < attack)
        {
            env = (float) k / (float) attack;
        }
        else if (hold >= 0 && k >= attack + hold)
        {
            env = 1.0f - (float) (k - attack - hold) / (float) decay;
            if (env <= 0.0f)
            {
                active = false;
                break;
            }
        }

        float y0 = 0.0f, y1 = 0.0f;
        if constexpr (Sink::needsSignal)
        {
            const auto idx = (int) position;
            const float frac = (float) (position - (double) idx);
            y0 = in0[idx] + frac * (in0[idx + 1] - in0[idx]);
            y1 = in1[idx] + frac * (in1[idx + 1] - in1[idx]);
        }
        sink.put (i - c0, y0, y1, env * env, amp);

        position += increment;
        if (run.count > 0)
            --run.count;
        if (glideStep != 0.0f)
        {
            pitch += glideStep;
            if ((glideStep > 0.0f && pitch >= v.targetPitch) || (glideStep < 0.0f && pitch <= v.targetPitch))
            {
                pitch = v.targetPitch;
                glideStep = 0.0f;
            }
            increment = std::exp2 ((double) pitch / 12.0) * v.baseIncrement;
            run.count = 0;
        }
        ++i;
    }

    span.to = i - c0;

    v.position = position;
    v.increment = increment;
    v.pitch = pitch;
    v.glideStep = glideStep;
    v.envPos = envPos;
    v.fade = fade;
    v.stopAt = stopAt;
    v.active = active;
    return span;
}

struct StageSetup
{
    int state; // index into SamplerVoice::filterState
    StageKind kind;
};

// Application order: the 24 dB slopes' extra stage runs before its own cut stage.
constexpr StageSetup stageOrder[numStages] = { { lowCut24Stage, StageKind::highPass },
                                               { lowCutStage, StageKind::highPass },
                                               { highCut24Stage, StageKind::lowPass },
                                               { highCutStage, StageKind::lowPass },
                                               { toneStage, StageKind::bell } };

bool stageOn (const SamplerVoice& v, int state, float& g, float& k, float& m) noexcept
{
    m = 0.0f;
    switch (state)
    {
        case lowCut24Stage:
            g = v.lowCutG;
            k = v.lowCutK2;
            return v.lowCutOn && v.lowCut24;
        case lowCutStage:
            g = v.lowCutG;
            k = v.lowCutK;
            return v.lowCutOn;
        case highCut24Stage:
            g = v.highCutG;
            k = v.highCutK2;
            return v.highCutOn && v.highCut24;
        case highCutStage:
            g = v.highCutG;
            k = v.highCutK;
            return v.highCutOn;
        default:
            g = v.toneG;
            k = v.toneK;
            m = v.toneM;
            return v.toneOn;
    }
}

// The drive of one register: gain and normalisation per lane, and the lanes it applies to.
struct DriveLanes
{
    Lanes gain {}, norm {}, mask {};
    bool on = false, all = false;

    Lanes apply (Lanes x) const noexcept
    {
        const Lanes driven = driveTanh (gain * x) * norm;
        return all ? driven : select (mask, driven, x);
    }
};

// One filter stage over the group's samples lo..hi in its first `registers` registers, side
// by side, so that their recurrences overlap. A register none of whose voices uses the stage
// passes through unchanged (its mask is 0) and its states are not kept.
template <StageKind kind, int registers, bool masked>
void runStage (VoiceGroup& group, int lo, int hi, const SvfLanes* c, const Lanes* mask, const Lanes* ic1In, const Lanes* ic2In,
               Lanes* ic1Out, Lanes* ic2Out) noexcept
{
    Lanes ic1[(size_t) registers], ic2[(size_t) registers];
    for (int r = 0; r < registers; ++r)
    {
        ic1[r] = ic1In[r];
        ic2[r] = ic2In[r];
    }
    for (int j = lo; j < hi; ++j)
        for (int r = 0; r < registers; ++r)
        {
            const Lanes x = loadLanes (group.y[r][j]);
            const Lanes filtered = c[r].process<kind> (x, ic1[r], ic2[r]);
            storeLanes (group.y[r][j], masked ? select (mask[r], filtered, x) : filtered);
        }
    for (int r = 0; r < registers; ++r)
    {
        ic1Out[r] = ic1[r];
        ic2Out[r] = ic2[r];
    }
}

// The same stage with two registers in each 256-bit register on processors with AVX2: the
// recurrences are the same per lane, only twice as many run in one instruction. The baseline
// build targets SSE2, so this copy is compiled for AVX2 on its own and chosen at run time.
typedef float WideLanes __attribute__ ((vector_size (32)));

__attribute__ ((target ("avx2"), always_inline)) inline WideLanes joinLanes (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}

__attribute__ ((target ("avx2"), always_inline)) inline Lanes lowLanes (WideLanes v) noexcept
{
    return __builtin_shufflevector (v, v, 0, 1, 2, 3);
}

__attribute__ ((target ("avx2"), always_inline)) inline Lanes highLanes (WideLanes v) noexcept
{
    return __builtin_shufflevector (v, v, 4, 5, 6, 7);
}

template <StageKind kind, int registers, bool masked>
__attribute__ ((target ("avx2"))) void runStageWide (VoiceGroup& group, int lo, int hi, const SvfLanes* c, const Lanes* mask,
                                                     Lanes* ic1Io, Lanes* ic2Io) noexcept
{
    static_assert (registers >= 2);
    constexpr int pairs = registers / 2;
    constexpr bool odd = (registers % 2) != 0;
    constexpr auto n = (size_t) pairs;
    WideLanes a1[n], a2[n], a3[n], k[n], m[n], on[n], ic1[n], ic2[n];
    for (int p = 0; p < pairs; ++p)
    {
        const auto& c0 = c[2 * p];
        const auto& c1 = c[2 * p + 1];
        a1[p] = joinLanes (c0.a1, c1.a1);
        a2[p] = joinLanes (c0.a2, c1.a2);
        a3[p] = joinLanes (c0.a3, c1.a3);
        k[p] = joinLanes (c0.k, c1.k);
        m[p] = joinLanes (c0.m, c1.m);
        on[p] = joinLanes (mask[2 * p], mask[2 * p + 1]);
        ic1[p] = joinLanes (ic1Io[2 * p], ic1Io[2 * p + 1]);
        ic2[p] = joinLanes (ic2Io[2 * p], ic2Io[2 * p + 1]);
    }
    constexpr int last = registers - 1;
    Lanes lastIc1 = ic1Io[last], lastIc2 = ic2Io[last];
    for (int j = lo; j < hi; ++j)
    {
        for (int p = 0; p < pairs; ++p)
        {
            const WideLanes x = joinLanes (loadLanes (group.y[2 * p][j]), loadLanes (group.y[2 * p + 1][j]));
            WideLanes y = svfStep<kind> (x, ic1[p], ic2[p], a1[p], a2[p], a3[p], k[p], m[p]);
            if constexpr (masked)
                y = on[p] > 0.0f ? y : x;
            storeLanes (group.y[2 * p][j], lowLanes (y));
            storeLanes (group.y[2 * p + 1][j], highLanes (y));
        }
        if constexpr (odd)
        {
            const Lanes x = loadLanes (group.y[last][j]);
            const Lanes y = svfStep<kind> (x, lastIc1, lastIc2, c[last].a1, c[last].a2, c[last].a3, c[last].k, c[last].m);
            storeLanes (group.y[last][j], masked ? select (mask[last], y, x) : y);
        }
    }
    for (int p = 0; p < pairs; ++p)
    {
        ic1Io[2 * p] = lowLanes (ic1[p]);
        ic1Io[2 * p + 1] = highLanes (ic1[p]);
        ic2Io[2 * p] = lowLanes (ic2[p]);
        ic2Io[2 * p + 1] = highLanes (ic2[p]);
    }
    if constexpr (odd)
    {
        ic1Io[last] = lastIc1;
        ic2Io[last] = lastIc2;
    }
}

const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
std::atomic<bool> wideAllowed { true };

bool useWide() noexcept
{
    return hasAvx2 && wideAllowed.load (std::memory_order_relaxed);
}

// With every voice of the group in the stage no lane needs passing through; the lanes of
// empty slots carry zeros, which the stage leaves at zero.
template <StageKind kind, bool masked>
void runStageOn (int registers, VoiceGroup& group, int lo, int hi, const SvfLanes* c, const Lanes* mask, Lanes* ic1,
                 Lanes* ic2) noexcept
{
    if (registers >= 2 && useWide())
    {
        if (registers == 2)
            runStageWide<kind, 2, masked> (group, lo, hi, c, mask, ic1, ic2);
        else if (registers == 3)
            runStageWide<kind, 3, masked> (group, lo, hi, c, mask, ic1, ic2);
        else
            runStageWide<kind, 4, masked> (group, lo, hi, c, mask, ic1, ic2);
        return;
    }
    switch (registers)
    {
        case 1:
            runStage<kind, 1, masked> (group, lo, hi, c, mask, ic1, ic2, ic1, ic2);
            break;
        case 2:
            runStage<kind, 2, masked> (group, lo, hi, c, mask, ic1, ic2, ic1, ic2);
            break;
        case 3:
            runStage<kind, 3, masked> (group, lo, hi, c, mask, ic1, ic2, ic1, ic2);
            break;
        default:
            runStage<kind, 4, masked> (group, lo, hi, c, mask, ic1, ic2, ic1, ic2);
            break;
    }
}

template <StageKind kind>
void runStageOn (bool masked, int registers, VoiceGroup& group, int lo, int hi, const SvfLanes* c, const Lanes* mask, Lanes* ic1,
                 Lanes* ic2) noexcept
{
    if (masked)
        runStageOn<kind, true> (registers, group, lo, hi, c, mask, ic1, ic2);
    else
        runStageOn<kind, false> (registers, group, lo, hi, c, mask, ic1, ic2);
}

// The drive of one register over the group's samples lo..hi, in a loop of its own: its
// samples are independent, and a short loop keeps many of them in flight.
void runDrive (VoiceGroup& group, int r, int lo, int hi, const DriveLanes& d) noexcept
{
    int j = lo;
    for (; j + 2 <= hi; j += 2)
    {
        const Lanes x0 = loadLanes (group.y[r][j]), x1 = loadLanes (group.y[r][j + 1]);
        storeLanes (group.y[r][j], d.apply (x0));
        storeLanes (group.y[r][j + 1], d.apply (x1));
    }
    for (; j < hi; ++j)
        storeLanes (group.y[r][j], d.apply (loadLanes (group.y[r][j])));
}

// The drive of registers r and r + 1 side by side in 256-bit registers (see runStageWide).
__attribute__ ((target ("avx2"))) void runDriveWide (VoiceGroup& group, int r, int lo, int hi, const DriveLanes& d0,
                                                     const DriveLanes& d1) noexcept
{
    const WideLanes gain = joinLanes (d0.gain, d1.gain), norm = joinLanes (d0.norm, d1.norm);
    const WideLanes mask = joinLanes (d0.all ? broadcast (1.0f) : d0.mask, d1.all ? broadcast (1.0f) : d1.mask);
    const WideLanes low = { -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f };
    const WideLanes high = { 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f };
    for (int j = lo; j < hi; ++j)
    {
        const WideLanes x = joinLanes (loadLanes (group.y[r][j]), loadLanes (group.y[r + 1][j]));
        // clampToNine's operations, minps and maxps, in their 256-bit form.
        const WideLanes clamped = __builtin_ia32_maxps256 (low, __builtin_ia32_minps256 (high, gain * x));
        const WideLanes driven = pn::tanhOfTwice (0.5f * clamped) * norm;
        const WideLanes y = mask > 0.0f ? driven : x;
        storeLanes (group.y[r][j], lowLanes (y));
        storeLanes (group.y[r + 1][j], highLanes (y));
    }
}

// Filters, tone and drive of the group's voices.
void filterGroup (VoiceGroup& group, int chunkLength) noexcept
{
    const int count = group.count;
    const int registers = (count + 1) / 2;
    int lo = chunkLength, hi = 0;
    for (int s = 0; s < count; ++s)
    {
        lo = std::min (lo, group.from[s]);
        hi = std::max (hi, group.to[s]);
    }
    for (int s = count; s < 2 * registers; ++s)
        for (int j = lo; j < hi; ++j)
            group.y[s / 2][j][(s % 2) * 2] = group.y[s / 2][j][(s % 2) * 2 + 1] = 0.0f;

    // The drive of each register.
    DriveLanes drives[groupRegisters];
    for (int s = 0; s < count; ++s)
    {
        const auto& v = *group.voice[s];
        const int r = s / 2, lane = (s % 2) * 2;
        if (! (v.drive > 0.01f))
            continue;
        auto& d = drives[r];
        d.on = true;
        d.gain[lane] = d.gain[lane + 1] = v.drive + 1.0f;
        d.norm[lane] = d.norm[lane + 1] = v.driveNorm;
        d.mask[lane] = d.mask[lane + 1] = 1.0f;
    }
    for (auto& d : drives)
        d.all = d.mask[0] > 0.0f && d.mask[1] > 0.0f && d.mask[2] > 0.0f && d.mask[3] > 0.0f;

    for (const auto& stage : stageOrder)
    {
        SvfLanes c[groupRegisters];
        Lanes mask[groupRegisters] = {}, ic1[groupRegisters] = {}, ic2[groupRegisters] = {};
        int used = 0; // registers up to the last one using the stage
        bool masked = false;
        for (int s = 0; s < count; ++s)
        {
            float g, k, m;
            if (! stageOn (*group.voice[s], stage.state, g, k, m))
            {
                masked = true;
                continue;
            }
            const int r = s / 2, lane = (s % 2) * 2;
            const auto& state = group.voice[s]->filterState[(size_t) stage.state];
            used = r + 1;
            c[r].set (s % 2, g, k, m);
            mask[r][lane] = mask[r][lane + 1] = 1.0f;
            ic1[r][lane] = state[0];
            ic2[r][lane] = state[1];
            ic1[r][lane + 1] = state[2];
            ic2[r][lane + 1] = state[3];
        }
        if (used == 0)
            continue;

        if (stage.kind == StageKind::highPass)
            runStageOn<StageKind::highPass> (masked, used, group, lo, hi, c, mask, ic1, ic2);
        else if (stage.kind == StageKind::lowPass)
            runStageOn<StageKind::lowPass> (masked, used, group, lo, hi, c, mask, ic1, ic2);
        else
            runStageOn<StageKind::bell> (masked, used, group, lo, hi, c, mask, ic1, ic2);

        for (int s = 0; s < count; ++s)
        {
            float g, k, m;
            if (! stageOn (*group.voice[s], stage.state, g, k, m))
                continue;
            const int r = s / 2, lane = (s % 2) * 2;
            group.voice[s]->filterState[(size_t) stage.state] = { ic1[r][lane], ic2[r][lane], ic1[r][lane + 1],
                                                                  ic2[r][lane + 1] };
        }
    }

    int r = 0;
    if (useWide())
    {
        for (; r + 1 < registers; r += 2)
        {
            if (drives[r].on && drives[r + 1].on)
                runDriveWide (group, r, lo, hi, drives[r], drives[r + 1]);
            else if (drives[r].on || drives[r + 1].on)
                runDrive (group, drives[r].on ? r : r + 1, lo, hi, drives[drives[r].on ? r : r + 1]);
        }
    }
    for (; r < registers; ++r)
        if (drives[r].on)
            runDrive (group, r, lo, hi, drives[r]);
}

// Output of one filtered voice from its group slot.
template <typename Sink>
void outputFromGroup (const VoiceGroup& group, int s, Sink& sink) noexcept
{
    const auto& y = group.y[s / 2];
    const int lane = (s % 2) * 2;
    const float* env = group.env[s];
    const float* amp = group.amp[s];
    int j = group.from[s];
    const int to = group.to[s];
    for (; j + 4 <= to; j += 4)
    {
        // Transpose four samples of the register into the voice's left and right lanes.
        const Lanes r0 = loadLanes (y[j]), r1 = loadLanes (y[j + 1]), r2 = loadLanes (y[j + 2]), r3 = loadLanes (y[j + 3]);
        Lanes t0, t1;
        if (lane == 0)
        {
            t0 = __builtin_shufflevector (r0, r1, 0, 4, 1, 5);
            t1 = __builtin_shufflevector (r2, r3, 0, 4, 1, 5);
        }
        else
        {
            t0 = __builtin_shufflevector (r0, r1, 2, 6, 3, 7);
            t1 = __builtin_shufflevector (r2, r3, 2, 6, 3, 7);
        }
        const Lanes y0 = __builtin_shufflevector (t0, t1, 0, 1, 4, 5);
        const Lanes y1 = __builtin_shufflevector (t0, t1, 2, 3, 6, 7);
        sink.put4 (j, y0, y1, loadLanes (env + j), loadLanes (amp + j));
    }
    for (; j < to; ++j)
        sink.put (j, y[j][lane], y[j][lane + 1], env[j], amp[j]);
}
} // namespace

void clearRowBuffers (RowBuffers& buffers) noexcept
{
    buffers.left.fill (nullptr);
    buffers.right.fill (nullptr);
}

SamplerEngine::SamplerEngine()
    : SamplerEngine (DefaultSamples {})
{
}

SamplerEngine::SamplerEngine (const DefaultSamples& defaultSamples)
    : renderScratch (std::make_unique<SamplerRenderScratch>())
{
    for (size_t r = 0; r < (size_t) pn::numRows; ++r)
    {
        rowGain[r].store (1.0f);
        stopRow[r].store (false);
        rowSampleRaw[r].store (nullptr);
    }

    for (int r = 0; r < pn::numRows; ++r)
    {
        if (auto sample = defaultSamples[(size_t) r])
        {
            rowSamples[(size_t) r] = finishedSample (std::move (sample));
            rowSampleRaw[(size_t) r].store (rowSamples[(size_t) r].get());
        }
    }
}

SamplerEngine::~SamplerEngine() = default;

void SamplerEngine::setRowSample (int row, SampleDataPtr sample)
{
    if (row < 0 || row >= pn::numRows || sample == nullptr)
        return;

    auto ready = finishedSample (std::move (sample));
    if (ready == nullptr)
        return;

    const auto r = (size_t) row;
    auto previous = std::move (rowSamples[r]);
    rowSamples[r] = std::move (ready);

    // The pointer goes out before the stop flag: a voice that the audio thread starts from
    // the old pointer can only start before the flag is raised, so the next takeStopFlags
    // ends it. The phase read after the flag tells which audio block may still read the
    // old sample; it is released only after that block has ended.
    rowSampleRaw[r].store (rowSamples[r].get());
    stopRow[r].store (true);
    if (previous != nullptr)
        retired.push_back ({ std::move (previous),
                             retireClock != nullptr ? retireClock->now() : juce::Time::getMillisecondCounter(),
                             audioPhase.load() });
}

SampleDataPtr SamplerEngine::getRowSample (int row) const
{
    return row >= 0 && row < pn::numRows ? rowSamples[(size_t) row] : nullptr;
}

void SamplerEngine::purgeRetired (uint32_t nowMs, uint32_t maxAgeMs)
{
    const uint64_t phase = audioPhase.load (std::memory_order_acquire);
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [=] (const RetiredSample& entry) {
                                       const uint64_t blockEnd = entry.audioPhase + (entry.audioPhase & 1u);
                                       return (uint32_t) (nowMs - entry.retiredAtMs) > maxAgeMs && phase >= blockEnd;
                                   }),
                   retired.end());
}

void SamplerEngine::setSampleRate (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
}

void SamplerEngine::stopAllVoices() noexcept
{
    for (auto& v : voices)
        v.active = false;
}

void SamplerEngine::takeStopFlags() noexcept
{
    // Sequentially consistent, before the flags: a retirement that still saw the phase
    // even has raised its flag before this block takes the flags.
    audioPhase.store (audioPhase.load (std::memory_order_relaxed) | 1u);
    // A flag that reads false is left alone: the read is as ordered as the exchange, and a
    // flag raised after it is taken by the next block. Reading first spares a locked exchange
    // per row and block.
    for (int r = 0; r < pn::numRows; ++r)
        if (stopRow[(size_t) r].load() && stopRow[(size_t) r].exchange (false))
            stopRowVoices (r);
}

void SamplerEngine::stopRowVoices (int row) noexcept
{
    for (auto& v : voices)
        if (v.row == row)
            v.active = false;
}

void SamplerEngine::startVoice (int row, float velocity, int delay, float pitch, int gate) noexcept
{
    if (row < 0 || row >= pn::numRows)
        return;

    const auto* s = rowSampleRaw[(size_t) row].load();
    if (s == nullptr || s->audio.getNumSamples() <= 0 || s->audio.getNumChannels() < 2)
        return;

    const auto& p = rowParams[(size_t) row];
    const double sr = sampleRate;
    const int e = std::max (delay, 0);
    const int64_t startAt = clock + e;
    const bool gated = gate >= 0;

    // A sample without a usable rate (or a pitch that is not a number) starts nothing.
    const double baseIncrement = std::exp2 ((double) std::clamp (p.tune, -24.0f, 24.0f) / 12.0) * s->sourceRate / sr;
    const float targetPitch = std::clamp (pitch, -48.0f, 48.0f);
    if (! (baseIncrement > 0.0 && baseIncrement < 1.0e6) || ! std::isfinite (targetPitch))
        return;

    // The closed hat chokes an open hat that has rung for at least 35 ms.
    if (row == closedHatRow)
    {
        const auto chokeAfter = (int64_t) std::trunc (chokeSeconds * sr);
        for (auto& v : voices)
            if (v.active && v.row == openHatRow && v.fade < 0 && startAt - v.startTime >= chokeAfter)
                requestStop (v, e);
    }

    // Gated rows play mono legato; the glide starts from the most recently started voice.
    bool hasPrevious = false;
    float previousPitch = 0.0f;
    if (gated)
    {
        int64_t latestStart = std::numeric_limits<int64_t>::min();
        for (auto& v : voices)
        {
            if (! v.active || v.row != row || v.fade >= 0)
                continue;
            if (! hasPrevious || v.startTime > latestStart)
            {
                hasPrevious = true;
                latestStart = v.startTime;
                previousPitch = v.pitch;
            }
            if (startAt - v.startTime >= 0)
                requestStop (v, e);
        }
    }

    // At most four voices of a row sound at the new voice's start: the one furthest into its sample
    // there fades from that sample on. Voices are judged where they will be at that sample, not
    // where the block began, so that the choice does not depend on the block size.
    int sounding = 0;
    SamplerVoice* furthest = nullptr;
    double furthestPosition = 0.0;
    for (auto& v : voices)
    {
        if (! v.active || v.row != row || v.fade >= 0 || (v.stopAt >= 0 && v.stopAt <= e))
            continue;
        ++sounding;
        const double position = v.position + v.increment * (double) std::max (e - v.delay, 0);
        if (furthest == nullptr || position > furthestPosition || (position == furthestPosition && v.serial < furthest->serial))
        {
            furthest = &v;
            furthestPosition = position;
        }
    }
    if (sounding >= maxVoicesPerRow && furthest != nullptr)
        requestStop (*furthest, e);

    SamplerVoice* voice = nullptr;
    for (auto& v : voices)
        if (! v.active)
        {
            voice = &v;
            break;
        }
    if (voice == nullptr)
    {
        voice = &voices[0];
        for (auto& v : voices)
            if (v.gain < voice->gain)
                voice = &v;
    }

    const int frames = s->audio.getNumSamples();

    auto& v = *voice;
    v.sample = s;
    v.useReversed = p.reverse && s->reversed.getNumSamples() == frames && s->reversed.getNumChannels() >= 2;
    // Single precision, as the fraction itself is: 90 % of 10 frames is frame 9, not 8.99999.
    v.position = (double) ((float) frames * std::clamp (p.start, 0.0f, 0.9f));
    v.baseIncrement = baseIncrement;
    v.targetPitch = targetPitch;

    const int32_t glideSamples = msToSamples (p.glideMs, sr);
    if (gated && hasPrevious && glideSamples > 0 && std::abs (previousPitch - targetPitch) > 0.001f)
    {
        v.pitch = previousPitch;
        v.glideStep = (targetPitch - previousPitch) / (float) glideSamples;
    }
    else
    {
        v.pitch = targetPitch;
        v.glideStep = 0.0f;
    }
    v.increment = std::exp2 ((double) v.pitch / 12.0) * baseIncrement;

    const float sens = std::clamp (p.velSens, 0.0f, 1.0f);
    v.gain = std::pow (1.0f - sens + sens * std::clamp (velocity, 0.0f, 1.0f), 1.6f);

    v.envPos = 0;
    v.attack = msToSamples (p.attackMs, sr);
    if (gated)
        v.hold = std::max (gate - v.attack, 0);
    else
        v.hold = p.holdMs >= 1000.0f ? -1 : msToSamples (p.holdMs, sr);
    v.decay = std::max (msToSamples (std::max (p.decayMs, 1.0f), sr), 1);

    const double panAngle = ((double) std::clamp (p.pan, -1.0f, 1.0f) + 1.0) * juce::MathConstants<double>::pi / 4.0;
    v.panLeft = (float) (std::cos (panAngle) * juce::MathConstants<double>::sqrt2);
    v.panRight = (float) (std::sin (panAngle) * juce::MathConstants<double>::sqrt2);

    v.drive = std::clamp (p.drive, 0.0f, 1.0f) * 8.0f;
    v.driveNorm = v.drive > 0.01f ? 1.0f / std::tanh (v.drive + 1.0f) : 1.0f;

    v.lowCutOn = p.lowCutHz > 21.0f;
    v.highCutOn = p.highCutHz < 19900.0f;
    v.lowCut24 = p.lowCut24;
    v.highCut24 = p.highCut24;
    v.lowCutG = prewarp (p.lowCutHz, sr);
    v.highCutG = prewarp (p.highCutHz, sr);
    v.lowCutK = resonanceK (p.lowCutRes, p.lowCut24);
    v.highCutK = resonanceK (p.highCutRes, p.highCut24);
    v.lowCutK2 = v.highCutK2 = slope24FirstStageK;

    v.toneOn = std::abs (p.toneGainDb) > 0.05f;
    if (v.toneOn)
    {
        const float a = std::pow (10.0f, std::clamp (p.toneGainDb, -24.0f, 24.0f) / 40.0f);
        v.toneG = prewarp (p.toneFreqHz, sr);
        v.toneK = 1.0f / (std::clamp (p.toneQ, 0.1f, 12.0f) * a);
        v.toneM = (a * a - 1.0f) * v.toneK;
    }
    else
    {
        v.toneG = v.toneK = v.toneM = 0.0f;
    }

    for (auto& stage : v.filterState)
        stage.fill (0.0f);
    v.delay = e;
    v.row = row;
    v.startTime = startAt;
    v.serial = nextSerial++;
    v.fade = -1;
    v.stopAt = -1;
    v.active = true;
}

int64_t SamplerEngine::voiceLengthBound (int row, float pitch, int gate) const noexcept
{
    if (row < 0 || row >= pn::numRows)
        return 0;
    const auto* s = rowSampleRaw[(size_t) row].load();
    if (s == nullptr || s->audio.getNumSamples() <= 0 || s->audio.getNumChannels() < 2)
        return 0;

    // The same quantities as startVoice.
    const auto& p = rowParams[(size_t) row];
    const double sr = sampleRate;
    const bool gated = gate >= 0;
    const double baseIncrement = std::exp2 ((double) std::clamp (p.tune, -24.0f, 24.0f) / 12.0) * s->sourceRate / sr;
    const float targetPitch = std::clamp (pitch, -48.0f, 48.0f);
    if (! (baseIncrement > 0.0 && baseIncrement < 1.0e6) || ! std::isfinite (targetPitch))
        return 0;

    // A gated voice may glide from any pitch; the slowest rate is then at the lowest.
    const double slowest = std::exp2 ((double) (gated ? -48.0f : targetPitch) / 12.0) * baseIncrement;
    const int frames = s->audio.getNumSamples();
    const double start = (double) ((float) frames * std::clamp (p.start, 0.0f, 0.9f));
    int64_t bound = (int64_t) std::ceil (std::max (0.0, (double) (frames - 1) - start) / slowest) + 2;

    const int32_t attack = msToSamples (p.attackMs, sr);
    const int32_t hold = gated ? std::max (gate - attack, 0) : (p.holdMs >= 1000.0f ? -1 : msToSamples (p.holdMs, sr));
    const int32_t decay = std::max (msToSamples (std::max (p.decayMs, 1.0f), sr), 1);
    if (hold >= 0)
        bound = std::min (bound, (int64_t) attack + hold + decay + 2);
    return bound;
}

void SamplerEngine::render (const RowBuffers& rowBuffers, int numSamples) noexcept
{
    const int n = std::max (numSamples, 0);
    auto& scratch = *renderScratch;

    // Which voice of the pool a hit took depends on where the blocks began (a voice that ends
    // within a block is free only in the next one); the order they started in does not.
    for (int index = 0; index < numVoices; ++index)
    {
        int k = index;
        for (; k > 0 && voices[scratch.order[k - 1]].serial > voices[(size_t) index].serial; --k)
            scratch.order[k] = scratch.order[k - 1];
        scratch.order[k] = (uint8_t) index;
    }

    for (int c0 = 0; c0 < n; c0 += chunkSize)
    {
        const int c1 = std::min (n, c0 + chunkSize);
        const int length = c1 - c0;

        // The filtered voices into their groups; a full group is filtered at once.
        int numGroups = 0, count = 0;
        for (int index = 0; index < numVoices; ++index)
        {
            auto& v = voices[(size_t) index];
            scratch.slotOf[index] = 0;
            if (! v.active)
                continue;
            if (v.sample == nullptr || v.row < 0 || v.row >= pn::numRows)
            {
                v.active = false;
                continue;
            }
            if (! isFiltered (v))
                continue;

            auto& group = scratch.groups[numGroups];
            const float amp0 = rowGain[(size_t) v.row].load (std::memory_order_relaxed) * v.gain * outputScale;
            GroupSink sink { &group.y[count / 2][0][(count % 2) * 2], group.env[count], group.amp[count] };
            const auto span = runVoice (v, amp0, c0, c1, sink);
            if (span.to <= span.from)
                continue;

            for (int j = 0; j < span.from; ++j)
                sink.clear (j);
            for (int j = span.to; j < length; ++j)
                sink.clear (j);
            group.voice[count] = &v;
            group.from[count] = span.from;
            group.to[count] = span.to;
            scratch.slotOf[index] = (int8_t) (1 + numGroups * groupSize + count);
            if (++count == groupSize)
            {
                group.count = count;
                filterGroup (group, length);
                ++numGroups;
                count = 0;
            }
        }
        if (count > 0)
        {
            scratch.groups[numGroups].count = count;
            filterGroup (scratch.groups[numGroups], length);
        }

        // Every voice's output in the order the voices started.
        for (const int index : scratch.order)
        {
            auto& v = voices[(size_t) index];
            const int slot = scratch.slotOf[index] - 1;
            if (slot < 0 && ! (v.active && ! isFiltered (v)))
                continue;

            const auto row = (size_t) v.row;
            float* outL = rowBuffers.left[row];
            float* outR = rowBuffers.right[row];
            const bool mono = outR == nullptr || outR == outL;

            if (slot >= 0)
            {
                if (outL == nullptr)
                    continue;
                const auto& group = scratch.groups[slot / groupSize];
                if (mono)
                {
                    MonoSink sink { outL + c0, v.panLeft, v.panRight };
                    outputFromGroup (group, slot % groupSize, sink);
                }
                else
                {
                    StereoSink sink { outL + c0, outR + c0, v.panLeft, v.panRight };
                    outputFromGroup (group, slot % groupSize, sink);
                }
                continue;
            }

            const float amp0 = rowGain[row].load (std::memory_order_relaxed) * v.gain * outputScale;
            if (outL == nullptr)
            {
                SilentSink sink;
                runVoice (v, amp0, c0, c1, sink);
            }
            else if (mono)
            {
                MonoSink sink { outL + c0, v.panLeft, v.panRight };
                runVoice (v, amp0, c0, c1, sink);
            }
            else
            {
                StereoSink sink { outL + c0, outR + c0, v.panLeft, v.panRight };
                runVoice (v, amp0, c0, c1, sink);
            }
        }
    }

    for (auto& v : voices)
        if (v.active && v.stopAt >= 0)
            v.stopAt = std::max (v.stopAt - n, 0);

    clock += n;
    audioPhase.store ((audioPhase.load (std::memory_order_relaxed) | 1u) + 1u, std::memory_order_release);
}

bool SamplerEngine::hasWideFilters() noexcept
{
    return hasAvx2;
}

void SamplerEngine::allowWideFilters (bool allowed) noexcept
{
    wideAllowed.store (allowed, std::memory_order_relaxed);
}

void SamplerEngine::advance (int numSamples) noexcept
{
    const int n = std::max (numSamples, 0);
    for (int c0 = 0; c0 < n; c0 += chunkSize)
    {
        const int c1 = std::min (n, c0 + chunkSize);
        for (auto& v : voices)
        {
            if (! v.active)
                continue;
            if (v.sample == nullptr || v.row < 0 || v.row >= pn::numRows)
            {
                v.active = false;
                continue;
            }
            SilentSink sink;
            runVoice (v, 0.0f, c0, c1, sink);
        }
    }

    for (auto& v : voices)
        if (v.active && v.stopAt >= 0)
            v.stopAt = std::max (v.stopAt - n, 0);
    clock += n;
}
