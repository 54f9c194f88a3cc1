#include "engine/PindrelProcessor.h"

#include "engine/FileChecks.h"
#include "engine/GrooveExtraction.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double minLoopRate = 8000.0;
constexpr double maxLoopRate = 384000.0;
constexpr double maxLoopSeconds = 40.0;
constexpr int readChunkFrames = 65536;
} // namespace

juce::String PindrelProcessor::loadGrooveFromLoop (const juce::File& file)
{
    const juce::String unreadable = "Pindrel can't read " + file.getFileName() + ". Use a WAV, AIFF or FLAC loop.";

    // Opened without blocking and checked through the opened descriptor (a FIFO or a device may be
    // swapped in after any test by path); a header may claim more frames than the file holds.
    const auto reader = pn::createRegularFileReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || ! pn::isDecodableFrame (*reader)
        || ! (reader->sampleRate >= minLoopRate && reader->sampleRate <= maxLoopRate))
        return unreadable;
    const auto fileFrames = pn::framesTheFileCanHold (*reader);
    if (fileFrames <= 0)
        return unreadable;

    const double rate = reader->sampleRate;
    if ((juce::int64) (rate * maxLoopSeconds) < fileFrames)
        return "That's longer than a loop (40 seconds at most).";

    // At most 40 s at 384 kHz, so the length fits an int.
    int length = (int) fileFrames;
    const int mixed = (int) std::min (reader->numChannels, 2u);
    const float gain = 1.0f / (float) mixed;

    GrooveReference ref;
    try
    {
        std::vector<float> mono ((size_t) length, 0.0f);
        juce::AudioBuffer<float> chunk (2, std::min (length, readChunkFrames));
        for (int pos = 0; pos < length; pos += chunk.getNumSamples())
        {
            const int num = std::min (chunk.getNumSamples(), length - pos);
            chunk.clear(); // a reader that cannot decode its format's sample width writes nothing
            if (! reader->read (&chunk, 0, num, pos, true, true))
                return unreadable;
            if (pn::readerRanDry (*reader, chunk, num))
            {
                length = pos;
                break;
            }
            for (int ch = 0; ch < mixed; ++ch)
            {
                const float* in = chunk.getReadPointer (ch);
                float* out = mono.data() + pos;
                for (int i = 0; i < num; ++i)
                    out[i] += std::isfinite (in[i]) ? in[i] * gain : 0.0f;
            }
        }
        if (length <= 0)
            return unreadable;
        const double bpm = currentBpm.load();
        ref = extractGroove (mono.data(), length, rate, bpm > 0.0 ? bpm : 130.0);
    }
    catch (const std::bad_alloc&)
    {
        return unreadable;
    }

    if (! ref.valid)
        return "Couldn't find a groove in " + file.getFileName() + ". Use a drum loop cut to whole bars.";

    grooveReference = ref;
    grooveReferenceName = file.getFileNameWithoutExtension();
    if (ref.hasSwing)
        setParameterPlain (pn::ids::swing, (float) (ref.swing * 100.0));
    rebuildPlayback();
    notifyModelChanged (pn::patternChanged | pn::presetChanged);
    return {};
}
