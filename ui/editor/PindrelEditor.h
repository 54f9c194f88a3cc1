/*
 * Declares a plug-in editor window that holds its processor by reference, so the processor has to
 * outlive the window.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PindrelProcessor;

// The instrument's window.
class PindrelEditor : public juce::AudioProcessorEditor
{
public:
    explicit PindrelEditor (PindrelProcessor& processor);
    ~PindrelEditor() override;

    void paint (juce::Graphics& g) override;

private:
    PindrelProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PindrelEditor)
};
