#pragma once

#include "engine/GrooveReference.h"

#include <juce_core/juce_core.h>

// What reading and analysing a reference loop found: an error text for the status line, or the
// groove with the loop's names. Built on any thread; the processor stores it on the message thread.
struct LoopAnalysis
{
    juce::String error;    // empty on success
    bool cancelled = false; // the read stopped when asked to; nothing else is set
    GrooveReference groove;
    juce::String fileName; // with its extension
    juce::String name;     // without it: the groove's name
};
