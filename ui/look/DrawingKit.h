#pragma once

#include <juce_graphics/juce_graphics.h>

// The shared painting functions of the hardware look. Each draws with the
// Graphics it is given, in that context's origin, clip and font, and leaves
// the context's state as it found it. Angles are radians clockwise from
// 12 o'clock.

void drawLed (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour);

// Process-wide textures, built once from fixed seeds on first use.
const juce::Image& getGrainTexture();
const juce::Image& getPanelTexture();

// The builders behind the cached textures; every call gives the same pixels.
juce::Image buildGrainTexture();
juce::Image buildPanelTexture();

// Tiles an image over the area, its tile grid anchored at (anchorX, anchorY),
// at the given opacity.
void tileTexture (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, int anchorX, int anchorY,
                  float opacity);

// Fills the area with a radial gradient from transparent at the centre (and up
// to clearFraction of the way) to the edge colour at edgePoint.
void fillVignette (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> centre, juce::Point<float> edgePoint,
                   float clearFraction, juce::Colour edge);

void drawWearMarks (juce::Graphics& g, juce::Rectangle<float> area, int count, int seed);
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
void drawTexturedPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, float corner);
void drawGlowPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour base, juce::Colour outline);
void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                   juce::Colour colour, float intensity);
void drawScanlines (juce::Graphics& g, juce::Rectangle<float> area, float opacity);
void drawKeyCap (juce::Graphics& g, juce::Rectangle<float> area, bool lit, juce::Colour litColour, bool highlighted, bool down,
                 float corner);
void drawInsetPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner);
void drawGlassSheen (juce::Graphics& g, juce::Rectangle<float> area, float corner);
void drawLcdScreen (juce::Graphics& g, juce::Rectangle<float> area, float corner);
void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float position, float startAngle, float endAngle, bool bipolar,
               bool chrome, bool enabled, juce::Colour fill);
void drawRackPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, float brightness);
