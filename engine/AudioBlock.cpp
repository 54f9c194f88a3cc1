/*
 * Passes the sample rate on, then empties each block's audio and MIDI.
 */
#include "engine/PindrelProcessor.h"

// Placeholder until scheduling lands: renders silence.
void PindrelProcessor::prepareToPlay (double rate, int)
{
    sampleRate = rate;
    sampler.setSampleRate (rate);
    // Also resets filter states and the cached cutoff, so coefficients follow the new rate.
    drumBus.prepare (rate);
}

void PindrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}
