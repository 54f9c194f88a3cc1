#include "ui/widgets/SoundView.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

SoundView::SoundView() = default;

void SoundView::setRow (int newRow)
{
    row = juce::jlimit (0, 11, newRow);
    hoveredHandle = draggedHandle = -1;
    repaint();
}

void SoundView::setViewMode (int mode)
{
    viewMode = mode == 1 ? 1 : 0;
    hoveredHandle = draggedHandle = -1;
    repaint();
}

void SoundView::setSampleName (const juce::String& name)
{
    if (name == sampleName)
        return;
    sampleName = name;
    repaint();
}

// A plain rendering: the screen, its grid and the page's caption.
void SoundView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (Palette::lcdDark);
    g.fillRoundedRectangle (area, 6.0f);

    g.setColour (juce::Colour (0xff0c2012));
    for (int i = 1; i < 4; ++i)
    {
        g.fillRect (0.0f, std::floor (area.getHeight() * (float) i / 4.0f), area.getWidth(), 1.0f);
        g.fillRect (std::floor (area.getWidth() * (float) i / 4.0f), 0.0f, 1.0f, area.getHeight());
    }

    g.setColour (juce::Colour (0xff4f8f2e));
    g.setFont (condensedFont (11.0f));
    const juce::String caption = sampleName.isEmpty() ? juce::String ("NO SAMPLE")
                                                      : (viewMode == 0 ? "ENVELOPE  " : "FILTER  ") + sampleName.toUpperCase();
    g.drawText (caption, area.reduced (14.0f, 4.0f), juce::Justification::centred);

    drawScanlines (g, area, 0.18f);
    g.setColour (juce::Colour (0xff030507));
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
}
