/*
 * Lays a rotary knob above a 30 px well that shows its caption and value. The slider has no text
 * box, so a value change repaints the component and the paint code asks the slider for its text.
 * Knob layout and well both reserve those 30 px and must change together.
 */
#include "ui/widgets/MacroFader.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

MacroFader::MacroFader()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // A 270 degree sweep centred on twelve o'clock; the last argument stops a drag at either end.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity (200);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.onValueChange = [this] { macroFaderValueChanged(); };
    addAndMakeVisible (slider);
}

// The attachment refers to the slider: it goes first, after a held knob is let go.
MacroFader::~MacroFader()
{
    releaseSliderDrag (slider);
    attachment.reset();
}

// The readout under the knob shows the new value.
void MacroFader::macroFaderValueChanged()
{
    repaint();
}

void MacroFader::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = juce::jmax (0, juce::jmin (h - 30, juce::jmin (w, maxKnobSize))); // no knob below the readout's height
    const int d = c / 2;
    // Centre at 47% of the height above the well, but never so high that the top is cut off: h =
    // 130 with c = 76 gives 47, so the knob spans 9 to 85.
    const int y0 = juce::jmax (d, (47 * h - 1410) / 100);
    slider.setBounds (w / 2 - d, y0 - d, c, c);
}

juce::Rectangle<int> MacroFader::panelBounds() const noexcept
{
    const int w = getWidth(), h = getHeight();
    const int pw = juce::jmin (w, 104);
    // Below 30 px the well overhangs top and bottom equally: h = 20 gives y = -5.
    return { (w - pw) / 2, h >= 30 ? h - 30 : (h - 30) / 2, pw, 30 };
}

void MacroFader::paint (juce::Graphics& g)
{
    const auto panel = panelBounds().toFloat();
    drawInsetPanel (g, panel, 3.0f);

    const float textWidth = juce::jmax (panel.getWidth() - 8.0f, 0.0f);
    g.setFont (condensedFont (10.5f).withExtraKerningFactor (0.12f));
    drawGlowText (g, caption, { panel.getX() + 4.0f, panel.getY() + 2.0f, textWidth, 14.0f }, juce::Justification::centredBottom,
                  Palette::ledLime, 1.0f);

    g.setFont (condensedFont (10.5f).withExtraKerningFactor (0.06f));
    drawGlowText (g, slider.getTextFromValue (slider.getValue()), { panel.getX() + 4.0f, panel.getY() + 16.0f, textWidth, 12.0f },
                  juce::Justification::centredTop, Palette::ledLime, 1.0f);

    drawGlassSheen (g, panel, 3.0f);
}
