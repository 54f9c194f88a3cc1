#pragma once

#include <juce_core/juce_core.h>

namespace pn
{
// This user's private temporary folder, <temporary folder>/Pindrel-<uid>, made with mode 0700 when
// missing. Returns a default File when the temporary folder is unusable or the name is taken by
// anything but a real directory (not a link) that belongs to this user and no one else can write.
juce::File privateTempFolder();

// A folder of that name inside the private folder, created when missing; a default File when either
// cannot be had or the name is not a single plain file name.
juce::File privateTempSubfolder (const juce::String& name);

// Whether the name is one plain path component: not empty, no "/", not "." or "..".
bool isPlainFileName (const juce::String& name);

// User text made part of a legal file name: the framework's illegal characters and control
// characters removed, no leading dots or blanks, at most maxBytes bytes of UTF-8. May come out empty.
juce::String safeFileNamePart (const juce::String& text, int maxBytes = 96);
} // namespace pn
