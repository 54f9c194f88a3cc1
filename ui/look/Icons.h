#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws one of the named line icons, unscaled, centred in the rectangle:
// "heart", "heartOn", "lock", "reroll", "dice", "play", "chevron", "dragout",
// "left", "right", "plusbox", "undo", "redo", "bin", "double", "din", "wave",
// "notes", "keys", "knob", "split". Any other name draws nothing.
void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);

// Draws the instrument symbol of drum rows 0-7 (kick, snare, clap, rim, closed
// hat, open hat, shaker, perc), or a generic one for any other row, scaled to
// the smaller side of the rectangle.
void drawInstrumentIcon (juce::Graphics& g, int row, juce::Rectangle<float> area, juce::Colour colour);
