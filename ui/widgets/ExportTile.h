#pragma once

#include "ui/widgets/FileDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One of the four tiles along the bottom of the window that drag the groove out as MIDI or audio
// files. The editor supplies the files through `createFiles`, how many rows can be exported
// through `countExportableRows` and the with-feel flag through `bakeSwing`.
class ExportTile : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    ExportTile (int kind, const juce::String& title, juce::Colour colour);

    std::function<bool()> bakeSwing; // unset: with feel
    std::function<void (const juce::String&)> onStatus;
    // Writes the files of this tile's kind for dragging; the written paths.
    std::function<juce::StringArray (int kind, bool withFeel)> createFiles;
    // The rows that are heard and have hits; with any, a kind short of its files failed to write.
    std::function<int()> countExportableRows;
    // The folder the kind's files go in, named when they cannot be written.
    std::function<juce::String (int kind)> getDragFolder;
    // Starts the system's drag; the framework's by default.
    pn::FileDragStarter startDrag = pn::startFileDrag;

    int getKind() const noexcept { return kind; }
    const juce::String& getTitle() const noexcept { return title; }
    bool isDragStarted() const noexcept { return dragStarted; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void setDragStarted (bool started);
    void say (const juce::String& text) const;

    const int kind;
    const juce::String title;
    const juce::Colour colour;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportTile)
};
