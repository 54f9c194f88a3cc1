#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace pn
{
// Whether the path names a regular file. Sample and loop readers open only those: a FIFO or a
// device named like an audio file would block the reader or never end.
inline bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// Whether a reader's frames are ones the framework's readers can walk: a header claiming 0-bit
// samples divides by a zero frame size, and frames wider than the readers' work buffer are read
// 0 at a time for ever.
inline bool isDecodableFrame (const juce::AudioFormatReader& reader)
{
    return reader.numChannels >= 1 && reader.numChannels <= 64 && reader.bitsPerSample >= 8 && reader.bitsPerSample <= 32;
}

// The entry name inside folder. File::getChildFile reads a name starting with '~' as a path from the
// home folder; "./" keeps such a name (a user's "~chill" preset) inside folder.
inline juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile ("./" + name);
}
} // namespace pn
