/*
 * Paints a metal panel behind another component and follows that component's size by listening to
 * it.
 */
#include "ui/widgets/RackBackdrop.h"

#include "ui/look/DrawingKit.h"

RackBackdrop::RackBackdrop (juce::Component& componentToFill)
    : filled (&componentToFill)
{
    componentToFill.addComponentListener (this);
    setBounds (componentToFill.getLocalBounds());
}

// The filled component may be destroyed first; the pointer is then null and there is no listener
// to remove.
RackBackdrop::~RackBackdrop()
{
    if (auto* c = filled.getComponent())
        c->removeComponentListener (this);
}

void RackBackdrop::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // The origin stays at 0, 0 because the bounds are in the filled component's own coordinates,
    // so a mere move changes nothing.
    setBounds (0, 0, component.getWidth(), component.getHeight());
}

void RackBackdrop::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> all (0.0f, 0.0f, w, h);

    // The opaque gradient goes first, since the textures, wear marks and screws are layered over
    // it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a444b), 0.0f, 0.0f, juce::Colour (0xff22282c), 0.0f, h, false));
    g.fillRect (all);

    tileTexture (g, getGrainTexture(), all, 0, 0, 0.6f);
    tileTexture (g, getPanelTexture(), all, 40, 0, 1.0f);
    drawWearMarks (g, all, 14, 23);

    g.setColour (juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x1a));
    g.fillRect (0.0f, 0.0f, w, 1.0f);

    for (const auto p : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> (w - 10.0f, 10.0f),
                          juce::Point<float> (10.0f, h - 10.0f), juce::Point<float> (w - 10.0f, h - 10.0f) })
        drawScrew (g, p, 4.5f, 2.7f);
}
