/*
 * Paints a rounded style selector and turns mouse presses into calls to its two callbacks. Texts
 * arrive through setTexts and the pressed look of FEELS through setFeelsPressed, and both repaint
 * only on a change. Hover is not stored: mouseMove and mouseExit just ask for a repaint, and paint
 * works it out from the current mouse position. The FEELS rectangle is computed in one place, so
 * drawing, cursor and clicks agree on it.
 */
#include "ui/widgets/PatternDisplay.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

namespace
{
using Rect = juce::Rectangle<float>;

// Both measures and draws the FEELS label, so the button's width follows its text.
juce::Font feelsFont()
{
    return condensedFont (9.5f).withExtraKerningFactor (0.08f);
}
} // namespace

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

void PatternDisplay::setFeelsPressed (bool pressed)
{
    if (feelsPressed == pressed)
        return;
    feelsPressed = pressed;
    repaint();
}

float PatternDisplay::feelsTextWidth() const
{
    // The 24 px are 6 before the text and 18 after it, where the triangle spans 12.5 to 5.5 px
    // from the right edge.
    return feelsFont().getStringWidthFloat ("FEELS") + 24.0f;
}

juce::Rectangle<int> PatternDisplay::getFeelsButtonBounds() const
{
    const int w = getWidth();
    const float fw = feelsTextWidth();
    const int a = juce::jmin (w, 40);
    // Puts the right edge 50 px from the component's, 10 inside the lit screen: at w = 500 it is
    // 10 + 40 + 400 = 450. Below w = 100 the last term stays at 0 instead of going negative.
    const float x = (float) (10 + a + juce::jmax (w - a - juce::jmin (w - a, 40) - 20, 0)) - fw;
    return { (int) std::lround (x), 13, (int) std::lround (fw), 18 };
}

juce::Font PatternDisplay::styleNameFont (float available) const
{
    auto font = condensedFontExact (26.0f).withExtraKerningFactor (0.04f);
    const float width = font.getStringWidthFloat (styleName);
    // Text width grows with font height, so 400 px of text in 300 gets 26 * 300 / 400 = 19.5. At
    // 600 px it would need 13 and stops at 17, leaving the rest to drawFittedText.
    if (width > available && width > 0.0f)
        font = font.withHeight (juce::jmax (26.0f * available / width, 17.0f));
    return font;
}

//==============================================================================
void PatternDisplay::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool pointing = overArrow (p.x) || getFeelsButtonBounds().contains (p);
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PatternDisplay::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void PatternDisplay::mouseDown (const juce::MouseEvent& e)
{
    const int x = e.getPosition().x;
    // Keep these limits equal to overArrow's, or the hand cursor and the clicks disagree.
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
        // Set before the callback, so a handler that calls setFeelsPressed (false) at once has the
        // last word.
        feelsPressed = true;
        repaint();
        onFeels();
    }
}

//==============================================================================
void PatternDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The height the two text rows share, 60% name and 40% information, inside 11 px margins: h =
    // 62 gives 40, so the name runs from 11 to 35 and the line below it to 51.
    const float s = juce::jmax (h - 22.0f, 0.0f);
    const bool over = isMouseOver (false);
    const auto mouse = getMouseXYRelative();

    // Body
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (0.0f, 2.0f, w, h, h / 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff23272a), 0.0f, 0.0f, juce::Colour (0xff111315), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, h / 2.0f, 1.0f);
    // The highlight covers only the straight part between the round ends, and a display too narrow
    // to have one gets none.
    if (w - 0.8f * h > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (0.4f * h, 1.0f, w - 0.8f * h, 1.0f);
    }

    // Arrows
    const bool overLeft = over && mouse.x < 40, overRight = over && mouse.x > getWidth() - 40;
    drawIcon (g, "left", { 0.0f, 0.0f, juce::jmin (w, 40.0f), h }, overLeft ? Palette::ledLime.brighter (0.3f) : Palette::ledLime);
    drawIcon (g, "right", { w - 40.0f, 0.0f, 40.0f, h }, overRight ? Palette::ledLime.brighter (0.3f) : Palette::ledLime);

    // The lit display
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (38.0f, 6.0f, juce::jmax (w - 76.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f), 4.0f);
    drawLcdScreen (g, { 40.0f, 8.0f, juce::jmax (w - 80.0f, 0.0f), juce::jmax (h - 16.0f, 0.0f) }, 3.0f);

    const auto feels = getFeelsButtonBounds();
    // Leaves 8 px between name and button: at w = 500 with a 60 px button it is 332, so the name
    // ends at 382 and FEELS starts at 390.
    const float available = juce::jmax (w - 100.0f - ((float) feels.getWidth() + 8.0f), 0.0f);
    g.setFont (styleNameFont (available));
    g.setColour (Palette::lcdInk);
    g.drawFittedText (styleName, Rect (50.0f, 11.0f, available, 0.6f * s).toNearestInt(), juce::Justification::centredLeft, 1,
                      0.9f);

    // FEELS
    const auto fr = feels.toFloat();
    const bool hover = over && feels.contains (mouse);
    juce::Colour content;
    // Holding the mouse on the button also shows it pressed, even when feelsPressed is false.
    if (feelsPressed || (hover && isMouseButtonDown()))
    {
        g.setColour (Palette::lcdInk.withAlpha ((juce::uint8) 0xeb));
        g.fillRoundedRectangle (fr, 3.0f);
        content = Palette::ledLime;
    }
    else
    {
        if (hover)
        {
            g.setColour (Palette::lcdInk.withAlpha (0.16f));
            g.fillRoundedRectangle (fr, 3.0f);
        }
        g.setColour (Palette::lcdInk.withAlpha (hover ? 1.0f : 0.8f));
        g.drawRoundedRectangle (fr.getX() + 0.5f, 13.5f, fr.getWidth() - 1.0f, 17.0f, 3.0f, hover ? 1.6f : 1.2f);
        content = Palette::lcdInk.withAlpha (hover ? 1.0f : 0.85f);
    }
    g.setColour (content);
    g.setFont (feelsFont());
    g.drawText ("FEELS", Rect (fr.getX() + 6.0f, 13.0f, fr.getWidth() - 6.0f, 18.0f), juce::Justification::centredLeft);
    const float cx = fr.getRight() - 9.0f;
    juce::Path triangle;
    // Points up while feelsPressed is set, down otherwise.
    if (feelsPressed)
        triangle.addTriangle (cx - 3.5f, 24.5f, cx + 3.5f, 24.5f, cx, 20.0f);
    else
        triangle.addTriangle (cx - 3.5f, 20.5f, cx + 3.5f, 20.5f, cx, 25.0f);
    g.fillPath (triangle);

    // Information line
    g.setFont (monoFont (11.0f).withExtraKerningFactor (0.1f));
    g.setColour (Palette::lcdInk.withAlpha ((juce::uint8) 0xd9));
    g.drawFittedText (infoLine, Rect (50.0f, 0.6f * s + 11.0f, juce::jmax (w - 100.0f, 0.0f), 0.4f * s).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.85f);
}
