#include "ui/widgets/ExportTile.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

ExportTile::ExportTile (int k, const juce::String& t, juce::Colour c)
    : kind (k),
      title (t),
      colour (c)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void ExportTile::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool over = isMouseOver();
    drawKeyCap (g, { 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f) }, false, colour, over, dragStarted,
                4.0f);

    const bool midi = kind <= 1;
    const float i = juce::jmin (juce::jmax (w - 24.0f, 0.0f), 18.0f);
    drawIcon (g, midi ? "din" : "wave", { 12.0f, 0.0f, i, h }, midi ? Palette::ledLime : Palette::hot);

    const float gap = juce::jmin (juce::jmax (w - 24.0f, 0.0f) - i, 8.0f);
    g.setFont (condensedFont (11.0f).withExtraKerningFactor (0.08f));
    drawGlowText (g, title, { 12.0f + i + gap, 0.0f, juce::jmax (w - 24.0f, 0.0f) - i - gap, h },
                  juce::Justification::centredLeft, withAlphaFraction (Palette::text, over ? 1.0 : 0.9), 0.8f);
}
