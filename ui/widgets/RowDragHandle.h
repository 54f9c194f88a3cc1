#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The handle at the right end of a row header that drags the row out as a
// WAV stem (or MIDI with Shift). The owner supplies the file through
// `createFile` and the with-feel flag through `bakeSwing`.
class RowDragHandle : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit RowDragHandle (int row);

    std::function<bool()> bakeSwing;
    std::function<void (const juce::String&)> onStatus;
    // Writes the row's drag file; its path, or empty.
    std::function<juce::String (int row, bool midi, bool withFeel)> createFile;

    int getRow() const noexcept { return row; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    const int row;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowDragHandle)
};
