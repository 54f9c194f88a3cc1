#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text button that reports right clicks through a callback instead of
// pressing: a right press, its drag and its release never click the button.
class RightClickButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightClickButton)
};
