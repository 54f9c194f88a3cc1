#pragma once

#include "ui/widgets/FileDragSource.h"

#include <functional>

// One of the four tiles along the bottom of the window that drag the groove out as MIDI or audio
// files. The editor supplies the files through `createFiles`, how many rows can be exported
// through `countExportableRows` and the with-feel flag through `bakeSwing`.
class ExportTile : public FileDragSource
{
public:
    ExportTile (int kind, const juce::String& title, juce::Colour colour);

    // Writes the files of this tile's kind for dragging; the written paths.
    std::function<juce::StringArray (int kind, bool withFeel)> createFiles;
    // The rows that are heard and have hits; with any, a kind short of its files failed to write.
    std::function<int()> countExportableRows;
    // The folder the kind's files go in, named when they cannot be written.
    std::function<juce::String (int kind)> getDragFolder;

    int getKind() const noexcept { return kind; }
    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDrag (const juce::MouseEvent&) override;

private:
    const int kind;
    const juce::String title;
    const juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportTile)
};
