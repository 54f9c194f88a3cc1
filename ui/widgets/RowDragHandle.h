#pragma once

#include "ui/widgets/FileDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The handle at the right end of a row header that drags the row out as a WAV stem (or MIDI
// with Shift held as the drag starts). The owner supplies the file through `createFile`, the
// row's state through `isExportable` and `getRowName`, and the with-feel flag through `bakeSwing`.
class RowDragHandle : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit RowDragHandle (int row);

    std::function<bool()> bakeSwing; // unset: with feel
    std::function<void (const juce::String&)> onStatus;
    // Writes the row's drag file; its path, or empty.
    std::function<juce::String (int row, bool midi, bool withFeel)> createFile;
    // Whether the row is heard and has a hit inside the pattern length; unset: it is.
    std::function<bool (int row)> isExportable;
    std::function<juce::String (int row)> getRowName;
    // The folder the drag file goes in, named when it cannot be written.
    std::function<juce::String()> getDragFolder;
    // Starts the system's drag; the framework's by default.
    pn::FileDragStarter startDrag = pn::startFileDrag;

    int getRow() const noexcept { return row; }
    bool isDragStarted() const noexcept { return dragStarted; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void setDragStarted (bool started);
    void say (const juce::String& text) const;

    const int row;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowDragHandle)
};
