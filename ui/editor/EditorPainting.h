#pragma once

#include "ui/editor/EditorLayout.h"
#include "ui/look/FontBank.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's own painting: the rack background (drawn once into a cached
// image), the beat counter in the header strip and the file-drop hint. All of
// it draws from the layout and plain values; none of it reads the processor.
// Coordinates are unscaled editor units.

// What the background shows beyond the layout's rectangles.
struct BackgroundContent
{
    int selectedRow = 0;     // colour of the sound strip's LED
    bool playVisible = true; // part of the cache key

    juce::String makerLine { "NEMORRA AUDIO " + middleDot + " GROOVE ENGINE" };
    juce::String lengthCaption { "LENGTH" };
    juce::String soundsCaption { "SOUNDS" };
    std::array<juce::String, 4> knobCaptions { "ENVELOPE", "FILTER", "MIX", "TIMING" };
    juce::String dragCaption { "DRAG" };
    juce::String outCaption { "OUT" };
};

// The static background, layer by layer.
void drawHeader (juce::Graphics& g, const EditorLayout& layout, const BackgroundContent& content);

void drawMetalPlate (juce::Graphics& g, juce::Rectangle<float> area, bool leftPlate);
void drawEngravedDivider (juce::Graphics& g, float x, float top, float bottom);

// The two halves of the logo word as outlines ("PIN" at the origin, "DREL"
// after it), built once per process.
const juce::Path& getLogoGlyphs (int index);
void drawLogo (juce::Graphics& g, juce::Point<float> position, juce::Colour speckColour);

//==============================================================================
// Background cache. The image holds at most this many pixels; above it the
// cache is rendered at a lower scale and drawn scaled up.
constexpr double maxBackgroundPixels = 16.8e6;

// The scale the cache is rendered at for a wanted pixel scale.
float backgroundCacheScale (int width, int height, float pixelScale);

// Changes whenever the background would be drawn differently.
juce::String backgroundKeyFor (const EditorLayout& layout, float pixelScale, const BackgroundContent& content);

// Renders the whole background into a new image at the given pixel scale
// (lowered by backgroundCacheScale when needed).
juce::Image renderBackground (const EditorLayout& layout, const BackgroundContent& content, float pixelScale);

// The editor's paint(): rebuilds backgroundImage when its key changed (or it is
// missing) at the context's physical pixel scale, then draws it. When only the
// selected row changed, just the LED's corner of the image is drawn again.
// Returns true when it rebuilt (all or part of) the image.
bool paintBackground (juce::Graphics& g, juce::Image& backgroundImage, juce::String& backgroundKey, const EditorLayout& layout,
                      const BackgroundContent& content);

//==============================================================================
// Beat counter. playPosition is the play position in beats, or negative when
// stopped or when the song chain plays another slot than the edited one.
double lcdPlayPosition (double playheadBeats, int songPosition, int playingEntrySlot, int modelSlot);

struct LcdReadout
{
    int litCell = -1; // 0-7, -1 when stopped
    juce::String counter { "-.-" };
};

LcdReadout lcdReadout (double playPosition);

// The eight beat cells inside the header strip (never narrower than 0).
std::array<juce::Rectangle<float>, 8> lcdCells (juce::Rectangle<float> strip);

void drawLcd (juce::Graphics& g, juce::Rectangle<int> headerStrip, double playPosition);

//==============================================================================
// The hint over the whole editor while files are dragged over it away from the
// grid's rows.
void drawDropHint (juce::Graphics& g, int width, int height);
