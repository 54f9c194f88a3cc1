#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The pill-shaped style display at the top of the window: the style name, an
// information line, arrows to step through the styles and the FEELS button.
// It holds no model: the editor writes its texts and answers its callbacks.
class PatternDisplay : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    PatternDisplay();

    std::function<void (int)> onStep; // -1 left arrow, +1 right arrow
    std::function<void()> onFeels;    // without it, FEELS does nothing
    bool feelsPressed = false;        // the feel menu is open; the editor clears it (setFeelsPressed)
    void setFeelsPressed (bool pressed);

    void setTexts (const juce::String& styleName, const juce::String& infoLine);
    const juce::String& getStyleName() const noexcept { return styleName; }
    const juce::String& getInfoLine() const noexcept { return infoLine; }

    juce::Rectangle<int> getFeelsButtonBounds() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The style name's font for a text area A px wide: 26 px, smaller for a long name, never below 17.
    juce::Font styleNameFont (float availableWidth) const;

private:
    juce::String styleName, infoLine;

    bool overArrow (int x) const noexcept { return x < 40 || x > getWidth() - 40; }
    float feelsTextWidth() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternDisplay)
};
