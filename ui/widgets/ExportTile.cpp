/*
 * Paints a draggable key with an icon and a title, and turns a drag on it into files. Once the
 * pointer has moved far enough the files are written, the paths that exist are kept, and the drag
 * begins or the status callback hears why not. The drag-started flag of the base class both holds
 * off repeated writes and tints the tile.
 */
#include "ui/widgets/ExportTile.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

ExportTile::ExportTile (int k, const juce::String& t, juce::Colour c)
    : kind (juce::jlimit (0, 3, k)),
      title (t),
      colour (c)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void ExportTile::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool over = isMouseOver();
    const juce::Rectangle<float> body { 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f) };
    drawKeyCap (g, body, false, colour, over, isDragStarted(), 4.0f);
    if (isDragStarted())
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x1f));
        g.fillRoundedRectangle (body, 4.0f);
    }

    const bool midi = kind <= 1;
    // Icon, gap and title share, in that order, the width left after 12 pixels on either side: a
    // 40 pixel tile has 16 for the icon and none for the rest.
    const float i = juce::jmin (juce::jmax (w - 24.0f, 0.0f), 18.0f);
    drawIcon (g, midi ? "din" : "wave", { 12.0f, 0.0f, i, h }, midi ? Palette::ledLime : Palette::hot);

    const float gap = juce::jmin (juce::jmax (w - 24.0f, 0.0f) - i, 8.0f);
    g.setFont (condensedFont (11.0f).withExtraKerningFactor (0.08f));
    drawGlowText (g, title, { 12.0f + i + gap, 0.0f, juce::jmax (w - 24.0f, 0.0f) - i - gap, h },
                  juce::Justification::centredLeft, withAlphaFraction (Palette::text, over ? 1.0 : 0.9), 0.8f);
}

void ExportTile::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void ExportTile::mouseDrag (const juce::MouseEvent& e)
{
    if (isDragStarted() || e.getDistanceFromDragStart() <= 5)
        return;

    // The files are written once per gesture: the flag holds off every later drag event.
    setDragStarted (true);
    juce::StringArray kept;
    if (createFiles)
        for (const auto& path : createFiles (kind, withFeel()))
            if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
                kept.add (path);

    // A kind with rows to export is short of files only when writing failed.
    const int rows = countExportableRows ? countExportableRows() : 0;
    // Kinds 1 and 2 need a file per exportable row, the others a single one. With 3 rows and 2
    // files kept, kind 1 counts as failed while kind 0 goes on.
    const int needed = kind == 1 || kind == 2 ? rows : 1;
    if (rows > 0 && kept.size() < needed)
    {
        writeFailed (getDragFolder ? getDragFolder (kind) : juce::String());
    }
    else if (kept.isEmpty())
    {
        setDragStarted (false);
        say ("Nothing to export: every row is empty or muted.");
    }
    else
    {
        beginDrag (kept);
    }
}
