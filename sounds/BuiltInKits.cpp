/*
 * Supplies the kit drum sounds and a synthesised sub bass as stereo samples. A row is mapped to a
 * drum, the drum is looked up in a cache under one mutex, and a miss finds the embedded FLAC by
 * file name and decodes it. The bass skips the cache and is generated frame by frame on each
 * request. Kit sounds carry a "builtin:" source id that the parser at the end turns back into
 * indices, while the bass is told apart by having no source.
 */
#include "sounds/BuiltInKits.h"

#include "engine/Pattern.h"

#include <juce_audio_formats/juce_audio_formats.h>

#if PINDREL_HAS_RESOURCES
#include "PindrelResources.h"
#endif

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// The order is part of the data: indices go into source ids, and the names form the resource file
// names, so reordering changes what an existing id means.
const char* const kitNames[pn::numBuiltInKits] = { "Pirate Radio", "Dubplate", "Warehouse", "Rave Tape", "Basement" };
const char* const drumNames[pn::numKitDrums] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Shaker", "Perc" };

constexpr int silentFrames = 64;
constexpr double maxSeconds = 20.0;
const char* const builtInBassName = "Built-in Sub Bass";

// The lock guards both the entries and the flag. A null entry means not decoded yet.
struct KitCache
{
    std::mutex lock;
    std::array<std::array<SampleDataPtr, pn::numKitDrums>, pn::numBuiltInKits> entries;
    bool exitHandlerRegistered = false;
};

KitCache& kitCache()
{
    static KitCache cache;
    return cache;
}

// The embedded file "<kit> - <drum>.flac", found through the resource table's original
// file names so that the lookup does not depend on how identifiers are mangled.
const char* findKitResource (int kit, int drum, int& numBytes)
{
    numBytes = 0;
#if PINDREL_HAS_RESOURCES
    const juce::String fileName = juce::String (kitNames[kit]) + " - " + drumNames[drum] + ".flac";
    for (int i = 0; i < PindrelResources::namedResourceListSize; ++i)
    {
        const char* resource = PindrelResources::namedResourceList[i];
        const char* original = PindrelResources::getNamedResourceOriginalFilename (resource);
        if (original != nullptr && fileName == juce::String::fromUTF8 (original))
            return PindrelResources::getNamedResource (resource, numBytes);
    }
#else
    juce::ignoreUnused (kit, drum);
#endif
    return nullptr;
}
} // namespace

juce::String pn::builtInKitName (int kit)
{
    return kit >= 0 && kit < numBuiltInKits ? juce::String (kitNames[kit]) : juce::String();
}

juce::String pn::kitDrumName (int drum)
{
    return drum >= 0 && drum < numKitDrums ? juce::String (drumNames[drum]) : juce::String();
}

std::shared_ptr<pn::SampleData> decodeBuiltInKitSample (int kit, int drum, const void* flacData, size_t numBytes)
{
    // Clamped before the name and source are built, so kit 9 with drum 2 yields "Basement Clap"
    // and "builtin:4/2".
    kit = juce::jlimit (0, pn::numBuiltInKits - 1, kit);
    drum = juce::jlimit (0, pn::numKitDrums - 1, drum);

    auto sample = makeSampleData();
    sample->name = pn::builtInKitName (kit) + " " + pn::kitDrumName (drum);
    sample->source = "builtin:" + juce::String (kit) + "/" + juce::String (drum);

    bool decoded = false;
    if (flacData != nullptr && numBytes > 0)
    {
        juce::FlacAudioFormat flac;
        // The stream reads flacData in place without copying, so the data must stay valid until
        // the reader is gone. The reader owns the stream, and a failed creation deletes it.
        std::unique_ptr<juce::AudioFormatReader> reader (
            flac.createReaderFor (new juce::MemoryInputStream (flacData, numBytes, false), true));
        if (reader != nullptr && reader->lengthInSamples > 0 && reader->numChannels > 0 && reader->sampleRate >= 8000.0
            && reader->sampleRate <= 384000.0)
        {
            // Limited in 64 bits before the cast to int; at 44100 Hz the cap of 20 seconds is
            // 882000 frames.
            const auto frames =
                (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * maxSeconds));
            sample->audio.setSize (2, frames);
            if (reader->read (&sample->audio, 0, frames, 0, true, true))
            {
                if (reader->numChannels == 1)
                    sample->audio.copyFrom (1, 0, sample->audio, 0, 0, frames);
                sample->sourceRate = reader->sampleRate;
                decoded = true;
            }
        }
    }

    // Also replaces a buffer that was already sized when the read failed. The name and source stay
    // those of the requested sound.
    if (! decoded)
    {
        sample->audio.setSize (2, silentFrames);
        sample->audio.clear();
        sample->sourceRate = 48000.0;
    }

    sample->prepareReversed();
    return sample;
}

SampleDataPtr builtInKitSample (int kit, int drum)
{
    kit = juce::jlimit (0, pn::numBuiltInKits - 1, kit);
    drum = juce::jlimit (0, pn::numKitDrums - 1, drum);

    auto& cache = kitCache();
    // Held through the decode, so two callers asking for the same new sound get one sample, and
    // other callers wait meanwhile.
    const std::lock_guard<std::mutex> hold (cache.lock);
    auto& entry = cache.entries[(size_t) kit][(size_t) drum];
    if (entry != nullptr)
        return entry;

    int numBytes = 0;
    const char* data = findKitResource (kit, drum, numBytes);
    entry = decodeBuiltInKitSample (kit, drum, data, data != nullptr ? (size_t) std::max (numBytes, 0) : 0);

    // Registered after the first sample exists, so the release runs before the framework's
    // leak counters go away at exit.
    if (! cache.exitHandlerRegistered)
    {
        cache.exitHandlerRegistered = true;
        std::atexit (destroyBuiltInKitCache);
    }
    return entry;
}

void destroyBuiltInKitCache()
{
    auto& cache = kitCache();
    const std::lock_guard<std::mutex> hold (cache.lock);
    // Lets go of the cache's own references only; a later request would decode the sound again.
    for (auto& kit : cache.entries)
        for (auto& entry : kit)
            entry.reset();
}

std::array<SampleDataPtr, pn::numRows> builtInKitRowSounds (int kit)
{
    std::array<SampleDataPtr, pn::numRows> sounds;
    for (int r = 0; r < pn::numRows; ++r)
        sounds[(size_t) r] = builtInDrumSound (r, kit);
    return sounds;
}

int builtInDrumForRow (int row) noexcept
{
    // Row 9 takes entry 1, drum 3, the Rim. Rows outside the range fall through to drum 0.
    static constexpr int trackDrums[4] = { 7, 3, 6, 2 };
    if (row >= 0 && row < pn::numDrumRows)
        return row;
    if (row >= pn::numDrumRows && row < pn::numRows)
        return trackDrums[row - pn::numDrumRows];
    return 0;
}

SampleDataPtr builtInDrumSound (int row, int kit)
{
    return builtInKitSample (juce::jlimit (0, pn::numBuiltInKits - 1, kit), builtInDrumForRow (row));
}

SampleDataPtr builtInBassSound()
{
    return synthesiseBuiltInSample (2.5, subBassGenerator());
}

bool isBuiltInBassSound (const pn::SampleData& sample)
{
    return sample.source.isEmpty() && sample.name == builtInBassName;
}

std::shared_ptr<pn::SampleData> synthesiseBuiltInSample (double seconds, const SampleGenerator& generator)
{
    constexpr double rate = 48000.0;
    // The limit is applied before the cast, so a huge length cannot overflow int. The bass's 2.5
    // seconds give 120000 frames; zero, negative or NaN gives none.
    const int count = seconds > 0.0 ? (int) std::min (seconds * rate, rate * maxSeconds) : 0;

    auto sample = makeSampleData();
    sample->audio.setSize (2, count);
    sample->audio.clear();
    sample->sourceRate = rate;
    sample->name = builtInBassName;

    if (generator != nullptr)
    {
        auto* left = sample->audio.getWritePointer (0);
        auto* right = sample->audio.getWritePointer (1);
        for (int i = 0; i < count; ++i)
            left[i] = right[i] = generator (i, (double) i / rate);
    }

    // Ramps down the last 2 ms so the sound does not stop with a jump: gain runs from 1 to 1/96 on
    // the last frame. Shorter samples fade over their whole length.
    const int fade = std::min (count, 96);
    for (int k = 0; k < fade; ++k)
    {
        const int i = count - fade + k;
        const float g = 1.0f - (float) k / (float) fade;
        sample->audio.setSample (0, i, sample->audio.getSample (0, i) * g);
        sample->audio.setSample (1, i, sample->audio.getSample (1, i) * g);
    }
    return sample;
}

SampleGenerator subBassGenerator()
{
    // The phase lives in the closure and moves one 48000 Hz step per call, ignoring the frame
    // index, so frames must be requested once each and in order from a fresh generator.
    return [phase = 0.0] (int, double t) mutable {
        phase += juce::MathConstants<double>::twoPi * 65.406 / 48000.0;
        const double tone = std::tanh ((std::sin (phase) + 0.18 * std::sin (2.0 * phase)) * 1.4);
        // The attack reaches full level at frame 192, and the decay has fallen to about 0.41 after
        // 2 seconds.
        return (float) (tone * std::exp (-0.45 * t) * std::min (t / 0.004, 1.0) * 0.85);
    };
}

bool parseBuiltInSampleId (const juce::String& source, int& kit, int& drum)
{
    if (! source.startsWith ("builtin:"))
        return false;

    juce::StringArray parts;
    parts.addTokens (source.fromFirstOccurrenceOf (":", false, false), "/", {});
    if (parts.size() != 2)
        return false;

    // Leading decimal digits only: "-1" and "" read as no number and fail.
    auto leadingNumber = [] (const juce::String& text, unsigned int& value) {
        value = 0;
        int digits = 0;
        for (auto c : text)
        {
            if (c < '0' || c > '9')
                break;
            // Capping at each digit keeps the next multiplication within range however long the
            // number is, and the capped value still fails the range check below.
            value = std::min (value * 10u + (unsigned int) (c - '0'), 1000000u);
            ++digits;
        }
        return digits > 0;
    };

    // The limits are the last indices of the kit and drum tables and must follow their sizes. The
    // outputs are written only on success: "builtin:2/5" gives kit 2 and drum 5.
    unsigned int k = 0, d = 0;
    if (! leadingNumber (parts[0], k) || ! leadingNumber (parts[1], d) || k > 4u || d > 7u)
        return false;
    kit = (int) k;
    drum = (int) d;
    return true;
}
