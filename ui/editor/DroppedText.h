#pragma once

#include <juce_core/juce_core.h>

namespace pn
{
// Only this many lines of a dropped text are read: each one may cost a file check on the
// message thread, and a drag asks again on every move.
constexpr int maxDroppedTextLines = 256;

// The existing files and folders a dropped text names, in order. A line names one when,
// trimmed, it is an absolute path, such a path in single or double quotes, or a file URI
// ("file:///p" or "file://localhost/p", percent-encoded UTF-8, as in a text/uri-list).
// Blank lines and lines starting with '#' are skipped; relative paths, other schemes, lines
// that are not well-formed UTF-8 and paths of maxPathBytes or more name nothing. Paths come
// back as pn::droppedPath makes them: absolute, with "." and ".." resolved against the root.
juce::StringArray filesNamedInDroppedText (const juce::String& text);

// Whether the text names at least one existing file or folder; stops at the first.
bool droppedTextNamesAFile (const juce::String& text);
} // namespace pn
