#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pn
{
class FolderHandle;
}

// Writes the first two channels of the buffer (a mono buffer on both) as a 24-bit stereo WAV file
// at the given rate, with a loop chunk of the beats and tempo when both are above 0; replaces the
// target. True only when every sample was written and the file was flushed and closed whole; a
// failed write leaves no file behind. An empty buffer writes nothing.
bool writeWavWithAcid (const juce::AudioBuffer<float>& audio, double sampleRate, double tempo, const juce::File& file);
// The same, into the named file of a folder held open.
bool writeWavWithAcid (const juce::AudioBuffer<float>& audio, double sampleRate, double tempo, const pn::FolderHandle& folder,
                       const juce::String& name);

// parent / name emptied (links inside are removed, never followed) and created. Returns a default
// File when the name is not a single plain file name or the folder cannot be made empty.
juce::File makeFreshFolder (const juce::File& parent, const juce::String& name);
