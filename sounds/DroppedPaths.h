#pragma once

#include <juce_core/juce_core.h>

namespace pn
{
// The system's PATH_MAX: the longest path it takes, its terminating zero included.
constexpr int maxPathBytes = 4096;

// A path from a drop, made fit for a juce::File, or an empty string when it names nothing: it must
// be well-formed UTF-8, start at the root and be shorter than maxPathBytes. Repeated "/" collapse
// and "." and ".." segments resolve against the root as the system resolves them ("/.." is "/"),
// in one pass. The framework's own clean-up is quadratic in runs of "/" and "/.", and reads
// "/../x" as a path from the working folder or the home folder.
juce::String droppedPath (const juce::String& path);

// droppedPath of each, in order, leaving out those that name nothing.
juce::StringArray droppedPaths (const juce::StringArray& paths);

// The last part of a dropped path for a message, or an empty string when it is not well-formed
// UTF-8; at most maxBytes bytes of it, cut at a character.
juce::String droppedFileName (const juce::String& path, int maxBytes = 255);
} // namespace pn
