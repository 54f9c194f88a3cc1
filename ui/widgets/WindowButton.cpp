/*
 * Paints a fixed-size glyph centred in the button, over a wash that appears on hover or press;
 * clicks are left to juce::Button.
 */
#include "ui/widgets/WindowButton.h"

#include "ui/look/Palette.h"

WindowButton::WindowButton (bool close)
    : juce::Button (close ? "close" : "minimise"),
      isClose (close)
{
}

void WindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Inset by 2 pixels a side; the clamp stops a button under 4 pixels from giving a negative
    // size.
    const juce::Rectangle<float> r (2.0f, 2.0f, (float) juce::jmax (getWidth() - 4, 0), (float) juce::jmax (getHeight() - 4, 0));
    const auto centre = r.getCentre();
    const float cx = centre.x, cy = centre.y;

    if (highlighted || down)
    {
        // A press outranks hover, so the wash deepens from 0.35 to 0.55 while held.
        g.setColour (withAlphaFraction (isClose ? Palette::hot : Palette::outline, down ? 0.55 : 0.35));
        g.fillRoundedRectangle (r, 4.0f);
    }

    g.setColour (highlighted ? Palette::text : Palette::textSecondary);
    constexpr float thickness = 1.4f;
    if (isClose)
    {
        // Both glyphs span 9 pixels whatever the button's size.
        g.drawLine (cx - 4.5f, cy - 4.5f, cx + 4.5f, cy + 4.5f, thickness);
        g.drawLine (cx - 4.5f, cy + 4.5f, cx + 4.5f, cy - 4.5f, thickness);
    }
    else
    {
        g.drawLine (cx - 4.5f, cy + 0.5f, cx + 4.5f, cy + 0.5f, thickness);
    }
}
