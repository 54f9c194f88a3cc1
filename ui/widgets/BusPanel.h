#pragma once

#include "ui/widgets/KnobUnit.h"

#include <array>

// The BUS button's tooltip for split outputs on or off.
juce::String busTooltipText (bool splitOutputsOn);

// The drum-bus pop-up: LOW CUT, GLUE and DRIVE bound to the bus parameters of
// the tree it is given. Shown in a call-out box that owns it.
class BusPanel : public juce::Component
{
public:
    explicit BusPanel (juce::AudioProcessorValueTreeState& parameters);

    std::array<KnobUnit, 3> knobs;

    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusPanel)
};
