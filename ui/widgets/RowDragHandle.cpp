/*
 * Draws a row's drag grip and turns a pull of more than 4 pixels into a drag of a file out of the
 * window. The row is checked first, then its file is made, and then the drag begins or the failed
 * write is reported. The inherited started flag brightens the fill and blocks a second start.
 */
#include "ui/widgets/RowDragHandle.h"

#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

// A row of 12 becomes 11, which keeps the colour lookup in paint inside the table.
RowDragHandle::RowDragHandle (int r)
    : row (juce::jlimit (0, 11, r))
{
}

void RowDragHandle::paint (juce::Graphics& g)
{
    const auto colour = rowColours[(size_t) row];
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> inner { 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
    const bool over = isMouseOver();
    if (isDragStarted() || over)
    {
        g.setColour (withAlphaFraction (colour, isDragStarted() ? 0.3 : 0.15));
        g.fillRoundedRectangle (inner, 3.0f);
    }
    drawIcon (g, "dragout", inner, withAlphaFraction (colour, over ? 1.0 : 0.85));
}

void RowDragHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (isDragStarted() || e.getDistanceFromDragStart() <= 4)
        return;

    if (isExportable && ! isExportable (row))
    {
        const auto name = getRowName ? getRowName (row) : "Row " + juce::String (row + 1);
        say (name + " is empty or muted - nothing to drag");
        return;
    }

    // The file is written once per gesture: the flag holds off every later drag event.
    setDragStarted (true);
    const bool midi = e.mods.isShiftDown();
    const auto path = createFile ? createFile (row, midi, withFeel()) : juce::String();
    // An empty or relative path is caught before a File is built from it.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        writeFailed (getDragFolder ? getDragFolder() : juce::String());
    else
        beginDrag (juce::StringArray (path));
}
