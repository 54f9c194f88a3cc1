#include "ui/widgets/GrooveRefBox.h"

#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

GrooveRefBox::GrooveRefBox() = default;

void GrooveRefBox::setGroove (bool valid, const juce::String& name, float swingPercent)
{
    if (valid == grooveValid && name == grooveName && swingPercent == grooveSwing)
        return;
    grooveValid = valid;
    grooveName = name;
    grooveSwing = swingPercent;
    repaint();
}

// A plain rendering: the well, a dashed drop zone and the two lines.
void GrooveRefBox::paint (juce::Graphics& g)
{
    auto inner = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (grooveValid ? juce::Colour (0xff3d454b) : juce::Colour (0xff0b0d0c));
    g.fillRoundedRectangle (inner, 5.0f);

    juce::Path outline;
    outline.addRoundedRectangle (inner.reduced (4.5f), 3.0f);
    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (withAlphaFraction (Palette::ledLime, 0.35));
    g.fillPath (dashed);

    const auto text = inner.reduced (14.0f, 5.0f);
    g.setColour (Palette::ledLime);
    g.setFont (condensedFont (12.0f).withExtraKerningFactor (0.08f));
    g.drawText (grooveValid ? "GROOVE FROM " + grooveName.toUpperCase() : juce::String ("LOAD GROOVE"),
                text.withTrimmedBottom (text.getHeight() / 2.0f), juce::Justification::bottomLeft);
    g.setColour (withAlphaFraction (Palette::text, 0.8));
    g.setFont (semiBoldFont (10.0f));
    g.drawFittedText (
        grooveValid ? juce::String ("Accents and feel on") : juce::String ("Drop a drum loop here, or click to choose one"),
        text.withTrimmedTop (text.getHeight() / 2.0f + 3.0f).toNearestInt(), juce::Justification::topLeft, 1, 0.85f);
}
