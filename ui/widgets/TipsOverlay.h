#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The first-run guide laid over the whole window: it dims everything but one highlighted
// area, shows a speech bubble with the tip's title, text, number and the buttons NEXT (GOT IT
// on the last tip) and SKIP TIPS, and leaves the highlighted area clickable. It keeps the
// keyboard focus so that Return, Right and Escape work; the owner fills `tips`, shows it and
// removes it in `onDone`.
class TipsOverlay : public juce::Component,
                    private juce::FocusChangeListener
{
public:
    struct Tip
    {
        juce::String title, text;
        std::function<juce::Rectangle<int>()> target; // in the overlay's coordinates, asked at every layout and paint
        int placement = 0;                            // 0 below the target, 1 to its right, 2 above it; others count as below
    };

    TipsOverlay();
    ~TipsOverlay() override;

    std::vector<Tip> tips;
    std::function<void()> onDone; // after the last tip, on SKIP TIPS and on Escape
    int index = 0;                // the tip shown

    // The current tip's target grown by 5 px; empty outside the list or without a target.
    juce::Rectangle<int> targetArea() const;
    juce::Rectangle<int> bubbleBounds() const;
    // Shows the next tip; past the last one it calls onDone, or without one hides the overlay.
    void nextTip();

    void resized() override;
    void paint (juce::Graphics&) override;
    // Clicks inside the highlight (and everywhere once the tips ended) reach what lies below.
    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::TextButton nextButton { "NEXT" }, skipButton { "SKIP TIPS" };

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool isShowingATip() const noexcept { return index >= 0 && index < (int) tips.size(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipsOverlay)
};
