#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One of the four tiles along the bottom of the window that drag the groove
// out as MIDI or audio files. The editor supplies the files through
// `createFiles` and the with-feel flag through `bakeSwing`.
class ExportTile : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    ExportTile (int kind, const juce::String& title, juce::Colour colour);

    std::function<bool()> bakeSwing;
    std::function<void (const juce::String&)> onStatus;
    // Writes the files of this tile's kind for dragging; the written paths.
    std::function<juce::StringArray (int kind, bool withFeel)> createFiles;

    int getKind() const noexcept { return kind; }
    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    const int kind;
    const juce::String title;
    const juce::Colour colour;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportTile)
};
