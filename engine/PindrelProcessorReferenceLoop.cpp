/*
 * Reads an audio loop, mixes it to mono, extracts its groove and installs that groove as the
 * processor's reference. The analysis takes its input as arguments and hands back one result with
 * the names, the groove, an error text or a cancelled mark; its own body writes no processor
 * member. Storing is a separate second step that sets the members, rebuilds playback and then
 * notifies. loadGrooveFromLoop runs both in turn.
 */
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

LoopAnalysis failed (LoopAnalysis result, const juce::String& error)
{
    result.error = error;
    return result;
}
} // namespace

LoopAnalysis PindrelProcessor::analyseLoopFile (const juce::File& file, double tempoHint,
                                                const std::function<bool()>& cancelled)
{
    LoopAnalysis result;
    result.fileName = file.getFileName();
    result.name = file.getFileNameWithoutExtension();
    const juce::String unreadable = "Pindrel can't read " + result.fileName + ". Use a WAV, AIFF or FLAC loop.";

    // A manager of its own, so that no thread shares the processor's. Opened without blocking and
    // checked through the opened descriptor (a FIFO or a device may be swapped in after any test by
    // path); a header may claim more frames than the file holds.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = pn::createRegularFileReader (formats, file);
    // The rate test is a negated range so that a NaN rate, which fails both comparisons, is
    // refused too.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || ! pn::isDecodableFrame (*reader)
        || ! (reader->sampleRate >= minLoopRate && reader->sampleRate <= maxLoopRate))
        return failed (result, unreadable);
    const auto fileFrames = pn::framesTheFileCanHold (*reader);
    if (fileFrames <= 0)
        return failed (result, unreadable);

    const double rate = reader->sampleRate;
    // At 44100 Hz the limit is 1764000 frames; a longer file is refused before the mono buffer is
    // allocated.
    if ((juce::int64) (rate * maxLoopSeconds) < fileFrames)
        return failed (result, "That's longer than a loop (40 seconds at most).");

    // At most 40 s at 384 kHz, so the length fits an int.
    int length = (int) fileFrames;
    // Channels past the second are ignored. Two channels get a gain of 0.5 each, so the sum can't
    // exceed the louder one's peak.
    const int mixed = (int) std::min (reader->numChannels, 2u);
    const float gain = 1.0f / (float) mixed;

    try
    {
        std::vector<float> mono ((size_t) length, 0.0f);
        juce::AudioBuffer<float> chunk (2, std::min (length, readChunkFrames));
        for (int pos = 0; pos < length; pos += chunk.getNumSamples())
        {
            // Polled once per chunk, and no longer once extraction starts. An empty function means
            // the work can't be cancelled.
            if (cancelled && cancelled())
            {
                result.cancelled = true;
                return result;
            }
            const int num = std::min (chunk.getNumSamples(), length - pos);
            chunk.clear(); // a reader that cannot decode its format's sample width writes nothing
            if (! reader->read (&chunk, 0, num, pos, true, true))
                return failed (result, unreadable);
            // This chunk and the rest are dropped: at the third chunk, length becomes 131072. At
            // the first it becomes 0, and the file is refused below.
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
            return failed (result, unreadable);
        result.groove = extractGroove (mono.data(), length, rate, tempoHint > 0.0 ? tempoHint : 130.0);
    }
    catch (const std::bad_alloc&)
    {
        return failed (result, unreadable);
    }

    if (! result.groove.valid)
        return failed (result, "Couldn't find a groove in " + result.fileName + ". Use a drum loop cut to whole bars.");
    return result;
}

double PindrelProcessor::loopTempoHint() const noexcept
{
    const double bpm = currentBpm.load();
    return bpm > 0.0 ? bpm : 130.0;
}

// Returns an empty string on success. A cancelled analysis carries no error either, so an empty
// result doesn't prove that a groove was stored.
juce::String PindrelProcessor::storeLoopAnalysis (const LoopAnalysis& analysis)
{
    if (analysis.cancelled || analysis.error.isNotEmpty() || ! analysis.groove.valid)
        return analysis.error;

    grooveReference = analysis.groove;
    grooveReferenceName = analysis.name;
    // A swing of 0.55 is set as 55; without a measured swing the parameter keeps its value.
    if (analysis.groove.hasSwing)
        setParameterPlain (pn::ids::swing, (float) (analysis.groove.swing * 100.0));
    rebuildPlayback();
    notifyModelChanged (pn::patternChanged | pn::presetChanged);
    return {};
}

juce::String PindrelProcessor::loadGrooveFromLoop (const juce::File& file)
{
    return storeLoopAnalysis (analyseLoopFile (file, loopTempoHint()));
}
