#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

namespace pn
{
// One row sound. Immutable once it is shared: loaders finish it (both
// channels, reversed copy) before handing it to an engine.
struct SampleData
{
    juce::AudioBuffer<float> audio;
    juce::AudioBuffer<float> reversed;
    double sourceRate = 48000.0;
    juce::String name;
    juce::String source;

    // Makes `reversed` a reversed copy of `audio` when their lengths differ.
    void prepareReversed();
};
} // namespace pn

using SampleDataPtr = std::shared_ptr<const pn::SampleData>;

std::shared_ptr<pn::SampleData> makeSampleData();
