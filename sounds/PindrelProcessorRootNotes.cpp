/*
 * Finds the note a row's sample sounds at. A note set by hand wins over the detected one, but
 * counts only while the row still plays the source it was set for. Detected notes are cached per
 * row together with a guess flag, so the guess query runs detection first and then reads the flag.
 */
#include "engine/PindrelProcessor.h"
#include "engine/PitchDetection.h"

int PindrelProcessor::manualRootNote (int row) const
{
    if (row < 0 || row >= pn::numRows || manualRoot[(size_t) row] < 0)
        return -1;
    const auto sample = sampler.getRowSample (row);
    if (sample == nullptr || sample->source != manualRootSource[(size_t) row])
        return -1;
    return manualRoot[(size_t) row];
}

void PindrelProcessor::setManualRootNote (int row, int pitchClass)
{
    if (row < 0 || row >= pn::numRows)
        return;
    const auto ri = (size_t) row;
    if (const auto sample = sampler.getRowSample (row))
    {
        manualRoot[ri] = juce::jlimit (-1, 11, pitchClass);
        manualRootSource[ri] = pitchClass >= 0 ? sample->source : juce::String();
    }
    else
    {
        manualRoot[ri] = -1;
        manualRootSource[ri] = {};
    }
    notifyModelChanged (pn::soundsChanged);
}

float PindrelProcessor::detectRootNote (int row)
{
    if (row < 0 || row >= pn::numRows)
        return -1.0f;
    const auto sample = sampler.getRowSample (row);
    if (sample == nullptr)
        return -1.0f;

    const int manual = manualRootNote (row);
    // The pitch class lands in the octave that starts at 48, so 9 gives 57.
    if (manual >= 0)
        return (float) (manual + 48);

    const auto ri = (size_t) row;
    // The cache is keyed by the sample object itself, so a new sample at a reused address never matches.
    if (rootCacheSample[ri].lock() == sample)
        return rootCacheNote[ri];

    const auto& audio = sample->audio;
    // At most the first second is analysed; a shorter sample is used whole.
    const int count = std::min ((int) sample->sourceRate, audio.getNumSamples());
    const int channels = audio.getNumChannels();
    std::vector<float> mono ((size_t) std::max (count, 0), 0.0f);
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* data = audio.getReadPointer (ch);
        for (int i = 0; i < count; ++i)
            mono[(size_t) i] += data[i] / (float) channels;
    }

    bool guess = false;
    rootCacheNote[ri] = count > 0 ? detectPitch (mono.data(), count, sample->sourceRate, &guess) : -1.0f;
    rootCacheGuess[ri] = guess;
    // The cache does not keep a replaced sample alive. A failed detection (-1) is cached too, so
    // it is not repeated.
    rootCacheSample[ri] = sample;
    return rootCacheNote[ri];
}

bool PindrelProcessor::isRootNoteBestGuess (int row)
{
    if (row < 0 || row >= pn::numRows || manualRootNote (row) >= 0)
        return false;
    // This also brings the cache up to date, so the flag read below belongs to the current sample.
    if (detectRootNote (row) < 0.0f)
        return false;
    return rootCacheGuess[(size_t) row];
}

float PindrelProcessor::playedRootNote (int row)
{
    const float root = detectRootNote (row);
    if (root < 0.0f)
        return -1.0f;
    const auto* tune =
        row >= 0 && row < pn::numRows ? rowParameterValues[(size_t) row][(size_t) pn::index (pn::RowParam::tune)] : nullptr;
    // A root of 57 with a tune of -2 gives 55.
    return root + (tune != nullptr ? tune->load() : 0.0f);
}
