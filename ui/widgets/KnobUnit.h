#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Lets go of a slider the mouse still holds, so that its attachment ends the
// host's gesture before it goes (an attachment destroyed mid-drag never ends
// it). Slider::mouseUp reads nothing of its event.
inline void releaseSliderDrag (juce::Slider& slider)
{
    if (slider.getThumbBeingDragged() < 0)
        return;

    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                               juce::MouseInputSource::defaultTiltY, &slider, &slider, now, {}, now, 1, false);
    slider.mouseUp (up);
}

// One labelled rotary knob bound to one parameter. A plain record: its owner
// adds the slider and the label to itself. The attachment is declared last so
// that it goes first: it refers to the slider.
struct KnobUnit
{
    KnobUnit() = default;
    ~KnobUnit()
    {
        releaseSliderDrag (slider);
        attachment.reset();
    }

    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (KnobUnit)
};
