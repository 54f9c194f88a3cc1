/*
 * Wraps a note number into a table of twelve names, so -1 gives "B".
 */
#include "sounds/RootNotes.h"

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((note % 12) + 12) % 12];
}
