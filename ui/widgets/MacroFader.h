#pragma once

#include "ui/widgets/KnobUnit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One of the large knobs across the top of the window, with a glowing caption
// and value readout in a well under it. The editor sets the caption, the
// slider's properties and the attachment.
class MacroFader : public juce::Component
{
public:
    MacroFader();
    ~MacroFader() override;

    int maxKnobSize = 76; // largest side of the knob square; the layout may change it
    juce::Slider slider;
    juce::String caption;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    // The well of caption and readout under the knob, 30 px high and at most 104 wide.
    juce::Rectangle<int> panelBounds() const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void macroFaderValueChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroFader)
};
