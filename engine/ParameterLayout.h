#pragma once

#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace pn
{
constexpr int numRowParameters = 21;
static_assert (numRowParameters == (int) std::size (rowParamSuffixes), "the layout has one column per RowParam");
constexpr int numParameters = 266;

// Row keys ("kick" ... "t12") and the fixed display names used in parameter names.
const juce::StringArray& rowKeys();
const juce::StringArray& rowDisplayNames();
} // namespace pn

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (const juce::String& id, const juce::String& name,
                                                                 float defaultValue);
juce::NormalisableRange<float> makeCentredRange (float start, float end, float interval, float centre);

juce::String formatMilliseconds (float v);
juce::String formatHertz (float v);

const juce::StringArray& getStyleNames();
const juce::StringArray& getBarsChoices();

// The 21 per-row suffixes in column order of the processor's cached row values.
const juce::StringArray& rowParameterSuffixes();

// Index of a suffix in rowParameterSuffixes(), or -1.
int rowParameterIndex (const juce::String& suffix);

namespace pn
{
// Readers of the custom value texts. Each turns every text its parameter
// shows back into a value that shows the same text; plain numbers work too.
float parseMilliseconds (const juce::String& text);
float parseHertz (const juce::String& text);
float parsePan (const juce::String& text);
} // namespace pn
