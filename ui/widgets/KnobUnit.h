#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One labelled rotary knob bound to one parameter. A plain record: its owner
// adds the slider and the label to itself. The attachment is declared last so
// that it goes first: it refers to the slider.
struct KnobUnit
{
    KnobUnit() = default;
    ~KnobUnit() { attachment.reset(); }

    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (KnobUnit)
};
