#include "sounds/AudioExport.h"

#include "engine/FileChecks.h"
#include "engine/OutputStage.h"
#include "engine/PindrelProcessor.h"
#include "sounds/PrivateFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int renderBlock = 256;
constexpr int openHatRow = SamplerEngine::openHatRow;
constexpr int closedHatRow = SamplerEngine::closedHatRow;
constexpr double chokeSeconds = SamplerEngine::chokeSeconds;
// Longest loop rendered: far beyond 16 chain entries of 4 bars at any usual tempo, short of
// buffers that would exhaust memory at a broken host tempo.
constexpr double maxRenderSeconds = 15.0 * 60.0;

double renderRateOf (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
}

double renderTempoOf (double bpm) noexcept
{
    return bpm > 0.0 && std::isfinite (bpm) ? bpm : 130.0;
}

juce::StringPairArray acidMetadata (int numSamples, double sampleRate, double tempo)
{
    juce::StringPairArray metadata;
    if (! (tempo > 0.0 && std::isfinite (tempo)))
        return metadata;

    // Halves go to the even neighbour.
    const double beats = std::nearbyint ((double) numSamples / sampleRate * tempo / 60.0);
    if (! (beats > 0.0 && beats < 2147483647.0))
        return metadata;

    metadata.set (juce::WavAudioFormat::acidOneShot, "0");
    metadata.set (juce::WavAudioFormat::acidRootSet, "0");
    metadata.set (juce::WavAudioFormat::acidStretch, "1");
    metadata.set (juce::WavAudioFormat::acidDiskBased, "0");
    metadata.set (juce::WavAudioFormat::acidizerFlag, "1");
    metadata.set (juce::WavAudioFormat::acidBeats, juce::String ((juce::int64) beats));
    metadata.set (juce::WavAudioFormat::acidNumerator, "4");
    metadata.set (juce::WavAudioFormat::acidDenominator, "4");
    metadata.set (juce::WavAudioFormat::acidTempo, juce::String (tempo, 3));
    return metadata;
}

// A folder inside the drag-out folder of the private temporary folder.
juce::File exportBaseFolder()
{
    return pn::privateTempSubfolder ("Pindrel export");
}
} // namespace

bool writeWavWithAcid (const juce::AudioBuffer<float>& audio, double sampleRate, double tempo, const juce::File& file)
{
    const int numSamples = audio.getNumSamples();
    if (audio.getNumChannels() < 1 || numSamples <= 0 || ! (sampleRate >= 1.0 && sampleRate <= 1.0e6))
        return false;
    if (file == juce::File() || file.isDirectory())
        return false;

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (! stream->openedOk())
        return false;
    if (! stream->setPosition (0) || ! stream->truncate().wasOk())
    {
        stream.reset();
        file.deleteFile();
        return false;
    }

    juce::WavAudioFormat wav;
    auto* out = stream.get();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (out, sampleRate, 2, 24, acidMetadata (numSamples, sampleRate, tempo), 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return false;
    }
    stream.release(); // the writer owns it now

    const float* channels[] = { audio.getReadPointer (0), audio.getReadPointer (std::min (1, audio.getNumChannels() - 1)) };
    bool written = writer->writeFromFloatArrays (channels, 2, numSamples);

    // The header goes out with the final sizes and the stream is flushed while its state can still be
    // read; the file on disk must then have the length written once the writer has closed it.
    written = writer->flush() && written;
    out->flush();
    written = written && out->getStatus().wasOk();
    const auto expectedSize = out->getPosition();
    writer.reset();

    written = written && file.getSize() == expectedSize;
    if (! written)
        file.deleteFile();
    return written;
}

juce::File makeFreshFolder (const juce::File& parent, const juce::String& name)
{
    if (parent == juce::File() || ! pn::isPlainFileName (name))
        return {};

    const auto child = pn::childOf (parent, name);
    if (child.exists() || child.isSymbolicLink())
        child.deleteRecursively (false);
    if (child.isSymbolicLink() || ! child.createDirectory().wasOk() || ! child.isDirectory())
        return {};
    if (child.getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 0)
        return {};
    return child;
}

void PindrelProcessor::renderOffline (juce::AudioBuffer<float>& out, int row, double rate)
{
    juce::ScopedNoDenormals noDenormals;

    const double renderRate = renderRateOf (rate);
    const double bpm = renderTempoOf (currentBpm.load());
    const double samplesPerBeat = renderRate * 60.0 / bpm;
    const bool fullMix = row < 0;

    auto feel = makeFeelSettings();
    feel.tempo = bpm;

    RowMask excluded {};
    if (fullMix)
        excluded = getSilentRows();
    else
        for (int r = 0; r < pn::numRows; ++r)
            excluded[(size_t) r] = r != row;

    PlaybackEvents events;
    events.reserve (eventReserve);
    const double loopBeats = buildExportEvents (feel, excluded, events);

    // The open-hat stem plays without the closed hat, whose hits still choke it.
    PlaybackEvents chokes;
    if (row == openHatRow && ! isRowSilent (closedHatRow))
    {
        RowMask onlyClosedHat;
        onlyClosedHat.fill (true);
        onlyClosedHat[(size_t) closedHatRow] = false;
        buildExportEvents (feel, onlyClosedHat, chokes);
    }

    const double loopSamples = samplesPerBeat * loopBeats;
    if (! (loopSamples >= 0.5 && loopSamples <= maxRenderSeconds * renderRate))
    {
        out.setSize (2, 0);
        return;
    }
    const int numFrames = (int) std::llround (loopSamples);
    const int total = 2 * numFrames;

    auto engine = std::make_unique<SamplerEngine>();
    engine->setSampleRate (renderRate);
    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto i = (size_t) r;
        if (auto sample = sampler.getRowSample (r))
        {
            engine->setRowSample (r, std::move (sample));
        }
        else
        {
            engine->rowSamples[i] = nullptr;
            engine->rowSampleRaw[i].store (nullptr);
        }
        engine->rowGain[i].store (sampler.rowGain[i].load());
        engine->rowParams[i] = getRowSoundParams (r);
    }

    // The loop renders twice, so that tails of hits near its end ring into its start; the second
    // pass is the result. Voices only ever add into the block being rendered, so each block is
    // finished when its render returns. The blocks are rendered into segments, and each full
    // segment is finished at once.
    const bool withBus = fullMix && (! splitOutputs.load() || wrapperType == wrapperType_Standalone);
    DrumBus bus;
    if (withBus)
    {
        bus.prepare (renderRate);
        const float lowCut = busLowCutValue != nullptr ? busLowCutValue->load() : 0.0f;
        bus.lowCutHz = lowCut < 1.0f ? 0.0f : lowCut;
        bus.glue = (busGlueValue != nullptr ? busGlueValue->load() : 0.0f) / 100.0f;
        bus.drive = (busDriveValue != nullptr ? busDriveValue->load() : 0.0f) / 100.0f;
    }
    const float gain = pn::volumeGain (volumeValue != nullptr ? volumeValue->load() : 0.0f);
    out.setSize (2, numFrames);
    float* outChannels[2] = { out.getWritePointer (0), out.getWritePointer (1) };

    constexpr int segmentBlocks = 64;
    constexpr int segmentLength = segmentBlocks * renderBlock;
    std::vector<float> segmentMemory ((size_t) (2 * segmentLength));
    float* segmentLeft = segmentMemory.data();
    float* segmentRight = segmentLeft + segmentLength;

    // A rendered segment holding the render's samples start..end-1: the bus (its state runs on
    // from one segment to the next), then, in the second pass, the volume and clip into the output.
    auto finishSegment = [&] (int start, int end) {
        if (withBus)
            bus.process (segmentLeft, segmentRight, end - start);
        const int from = std::max (start, numFrames);
        const float* work[2] = { segmentLeft, segmentRight };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* src = work[ch] - start;
            float* dst = outChannels[ch] - numFrames;
            if (fullMix)
                pn::volumeAndClip (src, dst, from, end, gain);
            else
                for (int i = from; i < end; ++i)
                    dst[i] = src[i] * gain;
        }
    };
    int segmentStart = 0;

    RowBuffers buffers;

    auto position = [&] (int cycle, double time) {
        return (int64_t) std::llround (((double) cycle * loopBeats + time) * samplesPerBeat);
    };
    const auto chokeAfter = (int64_t) std::trunc (chokeSeconds * renderRate);

    // Events are in time order, so each pass walks its list once with its own index.
    jassert (std::is_sorted (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; }));
    size_t nextEvent[2] = { 0, 0 };
    size_t nextChoke[2] = { 0, 0 };

    for (int s = 0; s < total; s += renderBlock)
    {
        const int n = std::min (renderBlock, total - s);
        engine->takeStopFlags();

        for (int m = 0; m < 2; ++m)
        {
            for (; nextEvent[m] < events.size(); ++nextEvent[m])
            {
                const auto& e = events[nextEvent[m]];
                const auto a = position (m, e.time);
                if (a >= s + n)
                    break;
                if (a < s)
                    continue;
                const int gate = e.lengthBeats > 0.0 ? std::max (1, (int) std::lround (e.lengthBeats * samplesPerBeat)) : -1;
                engine->startVoice (e.row, e.velocity, (int) (a - s), (float) (e.note + e.pitchOffset), gate);
            }
        }

        for (int m = 0; m < 2; ++m)
        {
            for (; nextChoke[m] < chokes.size(); ++nextChoke[m])
            {
                const auto a = position (m, chokes[nextChoke[m]].time);
                if (a >= s + n)
                    break;
                if (a < s)
                    continue;
                const int at = (int) (a - s);
                for (auto& v : engine->voices)
                    if (v.active && v.row == openHatRow && v.fade < 0 && engine->clock + at - v.startTime >= chokeAfter)
                        if (v.stopAt < 0 || v.stopAt > at)
                            v.stopAt = at;
            }
        }

        float* left = segmentLeft + (s - segmentStart);
        float* right = segmentRight + (s - segmentStart);
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        for (int r = 0; r < pn::numRows; ++r)
        {
            buffers.left[(size_t) r] = left;
            buffers.right[(size_t) r] = right;
        }
        engine->render (buffers, n);

        if (s + n - segmentStart == segmentLength || s + n == total)
        {
            finishSegment (segmentStart, s + n);
            segmentStart = s + n;
        }
    }
}

juce::String PindrelProcessor::rowExportFileName (int row, const juce::String& extension) const
{
    if (row < 0 || row >= pn::numRows)
        return {};

    auto name = pn::safeFileNamePart (getRowName (row));
    if (name.isEmpty())
        name = pn::rowDisplayNames()[row];
    return juce::String (row + 1).paddedLeft ('0', 2) + " " + name + " - " + exportFileStem() + extension;
}

juce::StringArray PindrelProcessor::createDragFiles (int kind, bool withFeel)
{
    juce::StringArray written;
    if (kind < 0 || kind > 3)
        return written;

    if (kind == 0)
    {
        const auto path = writeMidiFile (withFeel);
        if (path.isNotEmpty())
            written.add (path);
        return written;
    }

    const auto base = exportBaseFolder();
    if (base == juce::File())
        return written;

    const auto stem = exportFileStem();
    const double rate = renderRateOf (sampleRate);
    const double tempo = renderTempoOf (currentBpm.load());

    if (kind == 1)
    {
        const auto folder = makeFreshFolder (base, stem + " MIDI rows");
        if (folder == juce::File())
            return written;
        for (int r = 0; r < pn::numRows; ++r)
        {
            if (! isRowExportable (r))
                continue;
            const auto file = folder.getChildFile (rowExportFileName (r, ".mid"));
            if (writeRowMidiFile (r, withFeel, file))
                written.add (file.getFullPathName());
        }
    }
    else if (kind == 2)
    {
        const auto folder = makeFreshFolder (base, stem + " stems");
        if (folder == juce::File())
            return written;
        juce::AudioBuffer<float> audio;
        for (int r = 0; r < pn::numRows; ++r)
        {
            if (! isRowExportable (r))
                continue;
            const auto file = folder.getChildFile (rowExportFileName (r, ".wav"));
            renderOffline (audio, r, rate);
            if (writeWavWithAcid (audio, rate, tempo, file))
                written.add (file.getFullPathName());
        }
    }
    else
    {
        const auto folder = makeFreshFolder (base, stem + " loop");
        if (folder == juce::File())
            return written;
        const auto file = folder.getChildFile (stem + ".wav");
        juce::AudioBuffer<float> audio;
        renderOffline (audio, -1, rate);
        if (writeWavWithAcid (audio, rate, tempo, file))
            written.add (file.getFullPathName());
    }
    return written;
}

juce::String PindrelProcessor::createRowDragFile (int row, bool midi, bool withFeel)
{
    if (row < 0 || row >= pn::numRows)
        return {};

    const auto base = exportBaseFolder();
    if (base == juce::File())
        return {};
    const auto folder = base.getChildFile ("rows");
    if (folder.isSymbolicLink() || ! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};

    const auto file = folder.getChildFile (rowExportFileName (row, midi ? ".mid" : ".wav"));
    bool ok = false;
    if (midi)
    {
        ok = writeRowMidiFile (row, withFeel, file);
    }
    else
    {
        const double rate = renderRateOf (sampleRate);
        juce::AudioBuffer<float> audio;
        renderOffline (audio, row, rate);
        ok = writeWavWithAcid (audio, rate, renderTempoOf (currentBpm.load()), file);
    }
    return ok ? file.getFullPathName() : juce::String();
}

juce::File PindrelProcessor::exportAll (const juce::File& parent, bool withFeel)
{
    if (parent == juce::File() || ! parent.isDirectory())
        return {};

    const auto stem = exportFileStem();
    auto folder = parent.getChildFile (stem);
    for (int n = 2; folder.exists() || folder.isSymbolicLink(); ++n)
    {
        if (n > 9999)
            return {};
        folder = parent.getChildFile (stem + juce::String (n));
    }
    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};
    // A failed export leaves nothing behind: no truncated file that claims its full length.
    const auto fail = [&folder] {
        folder.deleteRecursively (false);
        return juce::File();
    };

    int exportableRows = 0;
    for (int r = 0; r < pn::numRows; ++r)
        if (isRowExportable (r))
            ++exportableRows;

    struct Job
    {
        int kind;
        const char* subfolder;
        int expectedFiles;
    };
    const Job jobs[] = { { 3, nullptr, 1 }, { 2, "Audio stems", exportableRows }, { 0, nullptr, 1 }, { 1, "MIDI per row", exportableRows } };

    for (const auto& job : jobs)
    {
        const auto target = job.subfolder != nullptr ? folder.getChildFile (job.subfolder) : folder;
        if (! target.createDirectory().wasOk() || ! target.isDirectory())
            return fail();

        const auto files = createDragFiles (job.kind, withFeel);
        if (files.size() != job.expectedFiles)
            return fail();
        for (const auto& path : files)
        {
            const juce::File source (path);
            const auto copy = pn::childOf (target, source.getFileName());
            if (! source.copyFileTo (copy) || copy.getSize() != source.getSize())
                return fail();
        }
    }
    return folder;
}
