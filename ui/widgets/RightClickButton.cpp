#include "ui/widgets/RightClickButton.h"

void RightClickButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    juce::TextButton::mouseDown (e);
}

// A right-button drag would otherwise show the button pressed under the mouse.
void RightClickButton::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    juce::TextButton::mouseDrag (e);
}

void RightClickButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    juce::TextButton::mouseUp (e);
}
