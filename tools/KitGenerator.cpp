// Writes the forty built-in kit sounds as "<Kit> - <Drum>.flac" into a folder:
//     pindrel_kitgen <folder>
// The output is the same byte for byte on every run.

#include "tools/KitSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Renders, encodes and writes one sound at a time, and stops at the first failure with exit code
// 1; files written before that stay in the folder. Wrong usage gives 2.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: pindrel_kitgen <output folder>\n");
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // A folder that already exists counts as success, and files of the same names in it are
    // replaced.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "Couldn't create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    size_t totalBytes = 0;
    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        for (int drum = 0; drum < kitgen::numDrums; ++drum)
        {
            const auto sound = kitgen::renderSound (kit, drum);
            juce::MemoryBlock data;
            const auto name = kitgen::fileName (kit, drum);
            const auto file = folder.getChildFile (juce::String::fromUTF8 (name.c_str()));

            // Encoding comes first, so a sound that fails to encode leaves an existing file
            // untouched.
            if (! kitgen::encodeFlac (sound, data) || ! file.replaceWithData (data.getData(), data.getSize()))
            {
                std::fprintf (stderr, "Couldn't write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }

            // The largest absolute sample over the sound's channels, for the printed line alone.
            // Full scale is 8388608, or 2 to the power 23: a peak of 4194304 prints as -6.02 dBFS,
            // and a silent sound as minus infinity.
            int32_t peak = 0;
            for (const auto& ch : sound.channels)
                for (auto v : ch)
                    peak = std::max (peak, std::abs (v));

            totalBytes += data.getSize();
            std::printf ("%-28s %d ch %7.1f ms  peak %6.2f dBFS  %7zu bytes\n", name.c_str(), (int) sound.channels.size(),
                         1000.0 * (double) sound.numFrames() / kitgen::sampleRate, 20.0 * std::log10 ((double) peak / 8388608.0),
                         data.getSize());
        }
    }

    std::printf ("total %zu bytes\n", totalBytes);
    return 0;
}
