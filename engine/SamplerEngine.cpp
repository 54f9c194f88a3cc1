#include "engine/SamplerEngine.h"

#include "sounds/BuiltInKits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int maxVoicesPerRow = 4;
constexpr int fadeLength = 256;
constexpr float outputScale = 0.6f;
constexpr int closedHatRow = 4;
constexpr int openHatRow = 5;
constexpr double chokeSeconds = 0.035;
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

// One trapezoidal state-variable stage; a1..a3 are constant over a voice's block.
struct Svf
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 0.0f;

    Svf (float g, float kIn) noexcept : k (kIn)
    {
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    // Returns band; low in `low`.
    inline float tick (float x, float& ic1, float& ic2, float& low) const noexcept
    {
        const float t = x - ic2;
        const float band = a1 * ic1 + a2 * t;
        low = ic2 + a2 * ic1 + a3 * t;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return band;
    }

    inline float highPass (float x, float* s) const noexcept
    {
        float low;
        const float band = tick (x, s[0], s[1], low);
        return x - k * band - low;
    }

    inline float lowPass (float x, float* s) const noexcept
    {
        float low;
        tick (x, s[0], s[1], low);
        return low;
    }

    inline float bell (float x, float* s, float m) const noexcept
    {
        float low;
        return x + m * tick (x, s[0], s[1], low);
    }
};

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
} // namespace

void clearRowBuffers (RowBuffers& buffers) noexcept
{
    buffers.left.fill (nullptr);
    buffers.right.fill (nullptr);
}

SamplerEngine::SamplerEngine()
{
    for (size_t r = 0; r < (size_t) pn::numRows; ++r)
    {
        rowGain[r].store (1.0f);
        stopRow[r].store (false);
        rowSampleRaw[r].store (nullptr);
    }

    for (int r = 0; r < pn::numRows; ++r)
    {
        if (auto sample = builtInDrumSound (r, 0))
        {
            rowSamples[(size_t) r] = finishedSample (std::move (sample));
            rowSampleRaw[(size_t) r].store (rowSamples[(size_t) r].get());
        }
    }
}

void SamplerEngine::setRowSample (int row, SampleDataPtr sample)
{
    if (row < 0 || row >= pn::numRows || sample == nullptr)
        return;

    auto ready = finishedSample (std::move (sample));
    if (ready == nullptr)
        return;

    const auto r = (size_t) row;
    if (rowSamples[r] != nullptr)
        retired.push_back ({ std::move (rowSamples[r]), juce::Time::getMillisecondCounter() });
    rowSamples[r] = std::move (ready);

    // The pointer goes out before the stop flag: a voice that the audio thread starts
    // from the old pointer can only start before the flag is raised, so the next
    // takeStopFlags ends it long before the retired sample is released.
    rowSampleRaw[r].store (rowSamples[r].get(), std::memory_order_release);
    stopRow[r].store (true, std::memory_order_release);
}

SampleDataPtr SamplerEngine::getRowSample (int row) const
{
    return row >= 0 && row < pn::numRows ? rowSamples[(size_t) row] : nullptr;
}

void SamplerEngine::purgeRetired (uint32_t nowMs, uint32_t maxAgeMs)
{
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [=] (const RetiredSample& entry) { return (uint32_t) (nowMs - entry.retiredAtMs) > maxAgeMs; }),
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
    for (int r = 0; r < pn::numRows; ++r)
        if (stopRow[(size_t) r].exchange (false, std::memory_order_acq_rel))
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

    const auto* s = rowSampleRaw[(size_t) row].load (std::memory_order_acquire);
    if (s == nullptr || s->audio.getNumSamples() <= 0 || s->audio.getNumChannels() < 2)
        return;

    const auto& p = rowParams[(size_t) row];
    const double sr = sampleRate;
    const int e = std::max (delay, 0);
    const int64_t startAt = clock + e;
    const bool gated = gate >= 0;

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

    // At most four sounding voices per row: the one furthest into its sample fades out.
    int sounding = 0;
    SamplerVoice* furthest = nullptr;
    for (auto& v : voices)
    {
        if (! v.active || v.row != row || v.fade >= 0)
            continue;
        ++sounding;
        if (furthest == nullptr || v.position > furthest->position)
            furthest = &v;
    }
    if (sounding >= maxVoicesPerRow && furthest != nullptr)
    {
        furthest->fade = fadeLength;
        furthest->stopAt = -1;
    }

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
    const double baseIncrement = std::exp2 ((double) std::clamp (p.tune, -24.0f, 24.0f) / 12.0) * s->sourceRate / sr;
    const float targetPitch = std::clamp (pitch, -48.0f, 48.0f);
    if (! (baseIncrement > 0.0 && baseIncrement < 1.0e6) || ! std::isfinite (targetPitch))
        return;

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
    v.fade = -1;
    v.stopAt = -1;
    v.active = true;
}

void SamplerEngine::render (const RowBuffers& rowBuffers, int numSamples) noexcept
{
    const int n = std::max (numSamples, 0);

    for (auto& v : voices)
    {
        if (! v.active)
            continue;
        if (v.sample == nullptr || v.row < 0 || v.row >= pn::numRows)
        {
            v.active = false;
            continue;
        }

        const auto& src = v.useReversed ? v.sample->reversed : v.sample->audio;
        const int frames = src.getNumSamples();
        const float* in0 = src.getReadPointer (0);
        const float* in1 = src.getReadPointer (1);
        const double lastStart = (double) (frames - 1);

        const auto r = (size_t) v.row;
        float* outL = rowBuffers.left[r];
        float* outR = rowBuffers.right[r];
        const bool mono = outR == nullptr || outR == outL;
        const float amp0 = rowGain[r].load (std::memory_order_relaxed) * v.gain * outputScale;

        int i = std::min (n, v.delay);
        v.delay -= i;

        const Svf lowCut (v.lowCutG, v.lowCutK), lowCut2 (v.lowCutG, v.lowCutK2);
        const Svf highCut (v.highCutG, v.highCutK), highCut2 (v.highCutG, v.highCutK2);
        const Svf tone (v.toneG, v.toneK);
        const bool lowCutOn = v.lowCutOn, highCutOn = v.highCutOn, toneOn = v.toneOn;
        const bool lowCut24 = v.lowCut24, highCut24 = v.highCut24;
        const bool driveOn = v.drive > 0.01f;
        const float driveGain = v.drive + 1.0f, driveNorm = v.driveNorm, toneM = v.toneM;
        const float panLeft = v.panLeft, panRight = v.panRight;
        const int32_t attack = v.attack, hold = v.hold, decay = v.decay;

        // Locals, so that the output writes cannot alias the voice's state.
        auto state = v.filterState;
        double position = v.position, increment = v.increment;
        float pitch = v.pitch, glideStep = v.glideStep;
        int32_t envPos = v.envPos, fade = v.fade, stopAt = v.stopAt;
        bool active = true;

        for (; i < n; ++i)
        {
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
            env *= env;

            const auto idx = (int) position;
            const float frac = (float) (position - (double) idx);
            float left = in0[idx] + frac * (in0[idx + 1] - in0[idx]);
            float right = in1[idx] + frac * (in1[idx + 1] - in1[idx]);

            if (lowCutOn)
            {
                if (lowCut24)
                {
                    left = lowCut2.highPass (left, &state[lowCut24Stage][0]);
                    right = lowCut2.highPass (right, &state[lowCut24Stage][2]);
                }
                left = lowCut.highPass (left, &state[lowCutStage][0]);
                right = lowCut.highPass (right, &state[lowCutStage][2]);
            }
            if (highCutOn)
            {
                if (highCut24)
                {
                    left = highCut2.lowPass (left, &state[highCut24Stage][0]);
                    right = highCut2.lowPass (right, &state[highCut24Stage][2]);
                }
                left = highCut.lowPass (left, &state[highCutStage][0]);
                right = highCut.lowPass (right, &state[highCutStage][2]);
            }
            if (toneOn)
            {
                left = tone.bell (left, &state[toneStage][0], toneM);
                right = tone.bell (right, &state[toneStage][2], toneM);
            }
            if (driveOn)
            {
                left = std::tanh (driveGain * left) * driveNorm;
                right = std::tanh (driveGain * right) * driveNorm;
            }

            if (outL != nullptr)
            {
                const float l = left * env * panLeft * amp;
                const float rr = right * env * panRight * amp;
                if (mono)
                    outL[i] += 0.5f * (l + rr);
                else
                {
                    outL[i] += l;
                    outR[i] += rr;
                }
            }

            position += increment;
            if (glideStep != 0.0f)
            {
                pitch += glideStep;
                if ((glideStep > 0.0f && pitch >= v.targetPitch) || (glideStep < 0.0f && pitch <= v.targetPitch))
                {
                    pitch = v.targetPitch;
                    glideStep = 0.0f;
                }
                increment = std::exp2 ((double) pitch / 12.0) * v.baseIncrement;
            }
        }

        v.filterState = state;
        v.position = position;
        v.increment = increment;
        v.pitch = pitch;
        v.glideStep = glideStep;
        v.envPos = envPos;
        v.fade = fade;
        v.active = active;
        v.stopAt = stopAt >= 0 ? std::max (stopAt - n, 0) : -1;
    }

    clock += n;
}
