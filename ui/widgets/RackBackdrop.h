#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rack-metal panel that fills another component (a dialog's content) from
// behind and follows its size.
class RackBackdrop : public juce::Component,
                     private juce::ComponentListener
{
public:
    // Listens to the component's moves and resizes and takes its full size.
    explicit RackBackdrop (juce::Component& componentToFill);
    ~RackBackdrop() override;

    void paint (juce::Graphics& g) override;

    // The component it fills, or null once that has gone.
    juce::Component* getFilledComponent() const noexcept { return filled.getComponent(); }

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::Component::SafePointer<juce::Component> filled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackBackdrop)
};
