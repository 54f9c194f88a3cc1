#include "engine/PindrelProcessor.h"
#include "engine/FileChecks.h"
#include "sounds/BuiltInKits.h"

#include <cmath>

namespace
{
constexpr double minFileRate = 8000.0;
constexpr double maxFileRate = 384000.0;
constexpr double maxFileSeconds = 20.0;

// A float file may hold NaN, infinities or absurd levels; once in a filter's state they would
// silence the bus for good. Non-finite values become 0 and levels stay within 60 dB over full scale.
void removeUnplayableValues (juce::AudioBuffer<float>& audio)
{
    constexpr float limit = 1000.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* data = audio.getWritePointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            data[i] = std::isfinite (data[i]) ? juce::jlimit (-limit, limit, data[i]) : 0.0f;
    }
}
} // namespace

bool PindrelProcessor::loadRowSample (int row, const juce::File& file)
{
    if (row < 0 || row >= pn::numRows)
        return false;

    // Opened without blocking and checked through the opened descriptor, not by a path test
    // before the open: the name may be swapped for a FIFO or a device in between.
    const auto reader = pn::createRegularFileReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || ! pn::isDecodableFrame (*reader)
        || ! (reader->sampleRate >= minFileRate && reader->sampleRate <= maxFileRate))
        return false;

    // A header may claim more than the file holds; a header-only file has no frames at all.
    const auto frames =
        (int) std::min<juce::int64> ((juce::int64) (reader->sampleRate * maxFileSeconds), pn::framesTheFileCanHold (*reader));
    if (frames <= 0)
        return false;
    try
    {
        auto sample = makeSampleData();
        // Read in chunks into a buffer that grows with what the file really gives.
        constexpr int chunkFrames = 65536;
        juce::AudioBuffer<float> chunk (2, std::min (frames, chunkFrames));
        sample->audio.setSize (2, chunk.getNumSamples());
        int done = 0;
        while (done < frames)
        {
            const int num = std::min (chunk.getNumSamples(), frames - done);
            chunk.clear(); // a reader that cannot decode its format's sample width writes nothing
            if (! reader->read (&chunk, 0, num, done, true, true))
                return false;
            if (pn::readerRanDry (*reader, chunk, num))
                break;
            if (done + num > sample->audio.getNumSamples())
                sample->audio.setSize (2, std::min (frames, std::max (done + num, sample->audio.getNumSamples() * 2)), true);
            for (int ch = 0; ch < 2; ++ch)
                sample->audio.copyFrom (ch, done, chunk, ch, 0, num);
            done += num;
        }
        if (done <= 0)
            return false;
        sample->audio.setSize (2, done, true);
        if (reader->numChannels == 1)
            sample->audio.copyFrom (1, 0, sample->audio, 0, 0, done);
        removeUnplayableValues (sample->audio);
        sample->sourceRate = reader->sampleRate;
        sample->name = file.getFileNameWithoutExtension();
        sample->source = file.getFullPathName();
        sample->prepareReversed();
        sampler.setRowSample (row, std::move (sample));
        notifyModelChanged (pn::soundsChanged);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

SamplerEngine::DefaultSamples PindrelProcessor::defaultRowSamples()
{
    return builtInKitRowSounds (0);
}

void PindrelProcessor::useBuiltInSound (int row)
{
    if (row < 0 || row >= pn::numRows)
        return;
    sampler.setRowSample (row, pattern.kind[(size_t) row] == 1 ? builtInBassSound() : builtInDrumSound (row, builtInKit));
    notifyModelChanged (pn::soundsChanged);
}

void PindrelProcessor::setBuiltInKit (int kit)
{
    const ModelChangeBatch batch (*this);
    notifyModelChanged (pn::soundsChanged);
    builtInKit = juce::jlimit (0, pn::numBuiltInKits - 1, kit);
    for (int row = 0; row < pn::numDrumRows; ++row)
        useBuiltInSound (row);
    for (int row = pn::numDrumRows; row < pn::numRows; ++row)
        if (pattern.inUse[(size_t) row] && pattern.kind[(size_t) row] != 1)
            sampler.setRowSample (row, builtInDrumSound (row, builtInKit));
}
