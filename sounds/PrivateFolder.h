#pragma once

#include "sounds/FolderHandle.h"

#include <juce_core/juce_core.h>

namespace pn
{
// This user's private temporary folder, <temporary folder>/Pindrel-<uid>, made with mode 0700 when
// missing; in the runtime folder (else the cache folder) instead when the temporary folder is
// neither sticky nor this user's own and closed to the group and others. Returns a default File
// when no such folder is usable or the name is taken by anything but a real directory (not a
// link) that belongs to this user and no one else can write.
juce::File privateTempFolder();
// The same folder held open by the descriptor it was checked through; not open when refused.
FolderHandle privateTempHandle();

// A folder of that name inside the private folder, created when missing; not open when either
// cannot be had or the name is not a single plain file name.
FolderHandle privateTempSubfolder (const juce::String& name);

// User text made part of a legal file name: the framework's illegal characters and those a name
// never keeps (pn::isHiddenNameCharacter) removed, no leading dots or blanks, at most maxBytes
// bytes of UTF-8. May come out empty.
juce::String safeFileNamePart (const juce::String& text, int maxBytes = 96);
} // namespace pn
