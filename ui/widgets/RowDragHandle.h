#pragma once

#include "ui/widgets/FileDragSource.h"

#include <functional>

// The handle at the right end of a row header that drags the row out as a WAV stem (or MIDI
// with Shift held as the drag starts). The owner supplies the file through `createFile`, the
// row's state through `isExportable` and `getRowName`, and the with-feel flag through `bakeSwing`.
class RowDragHandle : public FileDragSource
{
public:
    explicit RowDragHandle (int row);

    // Writes the row's drag file; its path, or empty.
    std::function<juce::String (int row, bool midi, bool withFeel)> createFile;
    // Whether the row is heard and has a hit inside the pattern length; unset: it is.
    std::function<bool (int row)> isExportable;
    std::function<juce::String (int row)> getRowName;
    // The folder the drag file goes in, named when it cannot be written.
    std::function<juce::String()> getDragFolder;

    int getRow() const noexcept { return row; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDrag (const juce::MouseEvent&) override;

private:
    const int row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowDragHandle)
};
