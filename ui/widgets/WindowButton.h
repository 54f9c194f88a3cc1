#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The close or minimise button of a window's title bar, drawn as a thin glyph on a
// rounded wash while the mouse is over it. Its name is "close" or "minimise".
class WindowButton : public juce::Button
{
public:
    explicit WindowButton (bool isClose);

    const bool isClose;

    // Public, so that pictures of the look can show it in any state.
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButton)
};
