#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One named starting point: a style, a length and the seven generator and feel knobs,
// each in its parameter's own units.
struct BuiltInFeel
{
    juce::String name;
    int style = 0;  // "style" choice index
    int length = 1; // "bars" choice index: 1 = 2 bars, 2 = 4 bars
    float swing = 58.0f;
    float density = 50.0f;
    float ghosts = 50.0f;
    float skip = 50.0f;
    float variation = 35.0f;
    float humanize = 20.0f;
    float accent = 60.0f;
};

// The thirteen feels in menu order; built once, never changed.
const std::vector<BuiltInFeel>& builtInFeels();
