#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The drop zone for a reference drum loop at the right end of the pattern bar.
// It shows the groove the editor gives it and reports what the user wants:
// a loop to analyse or the groove cleared.
class GrooveRefBox : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    GrooveRefBox();

    std::function<void (const juce::String&)> onStatus;
    std::function<void (const juce::File&)> onLoopChosen;
    std::function<void()> onClear;

    // What the box shows: no groove, or the loop's name and its swing (0 for none).
    void setGroove (bool valid, const juce::String& name, float swingPercent);

    void paint (juce::Graphics&) override;

private:
    bool grooveValid = false;
    juce::String grooveName;
    float grooveSwing = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveRefBox)
};
