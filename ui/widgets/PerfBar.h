#pragma once

#include "ui/widgets/GrooveRefBox.h"

#include <array>
#include <functional>

// The strip under the macro faders that switches between PATTERNS (slots A-H
// played live) and SONG (a chain of slots), with the reference-loop box at its
// right end. It shows what the editor gives it and reports wishes through
// callbacks.
class PerfBar : public juce::Component,
                public juce::TooltipClient
{
public:
    PerfBar();

    std::function<void (const juce::String&)> onStatus;
    GrooveRefBox grooveBox;
    std::function<void()> onLayout; // after every resized, so the editor can place its controls beside the bar

    std::function<void (int slot)> onSlotClicked;
    std::function<void (bool on)> onSongModeWanted;

    // What the bar shows.
    struct View
    {
        bool songMode = false;
        int modelSlot = 0;
        int pendingSlot = -1;
        std::array<bool, 8> used {};
    };
    void setView (const View& view);
    const View& getView() const noexcept { return view; }

    juce::String getTooltip() override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    View view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerfBar)
};
