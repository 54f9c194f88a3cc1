#include "ui/widgets/PatternDisplay.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

PatternDisplay::PatternDisplay()
{
    setTooltip ("Groove Style: Use the arrows to browse the styles, or click FEELS to pick one of the built-in Feels.");
}

void PatternDisplay::setTexts (const juce::String& newStyleName, const juce::String& newInfoLine)
{
    if (newStyleName == styleName && newInfoLine == infoLine)
        return;
    styleName = newStyleName;
    infoLine = newInfoLine;
    repaint();
}

juce::Rectangle<int> PatternDisplay::getFeelsButtonBounds() const
{
    const int w = getWidth();
    const float fw = condensedFont (9.5f).withExtraKerningFactor (0.08f).getStringWidthFloat ("FEELS") + 24.0f;
    const int a = juce::jmin (w, 40);
    const float x = (float) (10 + a + juce::jmax (w - a - juce::jmin (w - a, 40) - 20, 0)) - fw;
    return { (int) std::lround (x), 13, (int) std::lround (fw), 18 };
}

void PatternDisplay::mouseDown (const juce::MouseEvent& e)
{
    const int x = e.getPosition().x;
    if (x < 40)
    {
        if (onStep)
            onStep (-1);
    }
    else if (x > getWidth() - 40)
    {
        if (onStep)
            onStep (1);
    }
    else if (getFeelsButtonBounds().contains (e.getPosition()) && onFeels)
    {
        feelsPressed = true;
        repaint();
        onFeels();
    }
}

// A plain rendering: the body, arrows, the lit display and both texts.
void PatternDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff161a1c));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);
    drawIcon (g, "left", { 0.0f, 0.0f, juce::jmin (w, 40.0f), h }, Palette::ledLime);
    drawIcon (g, "right", { w - 40.0f, 0.0f, 40.0f, h }, Palette::ledLime);

    if (w > 80.0f && h > 16.0f)
        drawLcdScreen (g, { 40.0f, 8.0f, w - 80.0f, h - 16.0f }, 3.0f);

    const float s = juce::jmax (h - 22.0f, 0.0f);
    g.setColour (Palette::lcdInk);
    g.setFont (condensedFontExact (26.0f));
    g.drawFittedText (styleName, juce::Rectangle<float> (50.0f, 11.0f, juce::jmax (w - 160.0f, 0.0f), 0.6f * s).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.9f);
    g.setFont (monoFont (11.0f));
    g.drawFittedText (infoLine,
                      juce::Rectangle<float> (50.0f, 0.6f * s + 11.0f, juce::jmax (w - 100.0f, 0.0f), 0.4f * s).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.85f);

    const auto feels = getFeelsButtonBounds().toFloat();
    g.drawRoundedRectangle (feels.reduced (0.5f), 3.0f, 1.2f);
    g.setFont (condensedFont (9.5f));
    g.drawText ("FEELS", feels, juce::Justification::centred);
}
