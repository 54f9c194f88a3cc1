/*
 * Creates empty two-channel samples and derives the reversed copy from the audio.
 */
#include "engine/SampleData.h"

void pn::SampleData::prepareReversed()
{
    // Only sizes are compared, not the contents.
    if (reversed.getNumSamples() == audio.getNumSamples() && reversed.getNumChannels() == audio.getNumChannels())
        return;
    reversed.makeCopyOf (audio);
    reversed.reverse (0, reversed.getNumSamples());
}

std::shared_ptr<pn::SampleData> makeSampleData()
{
    auto s = std::make_shared<pn::SampleData>();
    s->audio.setSize (2, 0);
    s->reversed.setSize (2, 0);
    return s;
}
