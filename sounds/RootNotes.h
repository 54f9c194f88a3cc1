#pragma once

#include <juce_core/juce_core.h>

// Name of the pitch class of a note number ("C" ... "B"); negative numbers work too.
juce::String noteName (int note);
