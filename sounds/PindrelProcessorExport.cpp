#include "sounds/AudioExport.h"

#include "engine/ParallelJobs.h"
#include "sounds/FolderHandle.h"
#include "sounds/MidiExport.h"
#include "sounds/NewFolder.h"

#include "engine/FileChecks.h"
#include "engine/OutputStage.h"
#include "engine/PindrelProcessor.h"
#include "sounds/PrivateFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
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

// How long the drum bus takes to forget its state: differences in its detector shrink at least as
// fast as its release (180 ms) and those of its low cut as its poles (the cutoff x 2 pi / sqrt 2 per
// second); this many of their time constants leave less than 1e-8 of a difference.
constexpr double busTimeConstants = 18.42;

double busSettleSeconds (const DrumBus& bus) noexcept
{
    double seconds = 0.0;
    if (bus.glue > 0.0f)
        seconds += busTimeConstants * 0.18;
    if (bus.lowCutHz > 0.0f)
        seconds +=
            busTimeConstants
            / (juce::MathConstants<double>::twoPi * std::max (1.0, (double) bus.lowCutHz) / juce::MathConstants<double>::sqrt2);
    return seconds;
}

// Where the render of the loop's first pass can begin instead of at 0: the latest block start,
// at least `settle` samples before the loop's end, that no voice of the first pass reaches (each
// voice bounded by SamplerEngine::voiceLengthBound, with a block to spare). The sampler is idle
// there in a render from 0 as well, so from that point on it renders the same bits; 0 when there
// is no such point.
int64_t preRollStart (const SamplerEngine& engine, const PlaybackEvents& events, double samplesPerBeat, int64_t numFrames,
                      int64_t settle)
{
    const int64_t latest = (numFrames - settle) / renderBlock * renderBlock;
    if (latest <= 0)
        return 0;

    std::vector<int64_t> starts, reach;
    starts.reserve (events.size());
    reach.reserve (events.size());
    int64_t furthest = std::numeric_limits<int64_t>::min();
    for (const auto& e : events)
    {
        const auto start = (int64_t) std::llround (e.time * samplesPerBeat);
        const int gate = e.lengthBeats > 0.0 ? std::max (1, (int) std::lround (e.lengthBeats * samplesPerBeat)) : -1;
        furthest = std::max (furthest, start + engine.voiceLengthBound (e.row, (float) (e.note + e.pitchOffset), gate));
        starts.push_back (start);
        reach.push_back (furthest);
    }

    size_t before = starts.size();
    for (int64_t candidate = latest; candidate > 0; candidate -= renderBlock)
    {
        while (before > 0 && starts[before - 1] >= candidate)
            --before;
        if (before == 0 || reach[before - 1] + renderBlock <= candidate)
            return candidate;
    }
    return 0;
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

// The drag-out folder inside the private temporary folder.
pn::FolderHandle exportBaseFolder()
{
    return pn::privateTempSubfolder ("Pindrel export");
}

// A 24-bit sample as the framework's WAV writer makes it from a float: the float scaled to 32 bits
// (rounded half to even, clamped at full scale), then its top 24 bits.
inline int32_t to24Bits (float sample) noexcept
{
    const double x = (double) sample;
    if (x <= -1.0)
        return -8388608;
    if (x >= 1.0)
        return 8388607;
    // The framework's rounding: the low word of the double once 1.5 x 2^52 is added.
    const double shifted = 2147483647.0 * x + 6755399441055744.0;
    int64_t bits;
    std::memcpy (&bits, &shifted, sizeof (bits));
    return (int32_t) (uint32_t) (uint64_t) bits >> 8;
}

// The WAV writer that does the header and the loop chunk, fed 32-bit samples that are already
// 24-bit values shifted up: its conversion then only packs the bytes. The float conversion is one
// tight loop here rather than the framework's per-sample clamp and round in writeFromFloatArrays.
bool writeSamples (juce::AudioFormatWriter& writer, const float* left, const float* right, int numSamples)
{
    constexpr int chunk = 4096;
    std::vector<int> memory ((size_t) (2 * chunk));
    int* channels[] = { memory.data(), memory.data() + chunk };
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            channels[0][i] = (int) ((uint32_t) to24Bits (left[start + i]) << 8);
            channels[1][i] = (int) ((uint32_t) to24Bits (right[start + i]) << 8);
        }
        if (! writer.write (const_cast<const int**> (channels), n))
            return false;
    }
    return true;
}
} // namespace

bool writeWavWithAcid (const juce::AudioBuffer<float>& audio, double sampleRate, double tempo, const pn::FolderHandle& folder,
                       const juce::String& name)
{
    const int numSamples = audio.getNumSamples();
    if (audio.getNumChannels() < 1 || numSamples <= 0 || ! (sampleRate >= 1.0 && sampleRate <= 1.0e6))
        return false;

    auto stream = folder.createFile (name);
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    auto* out = stream.get();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (out, sampleRate, 2, 24, acidMetadata (numSamples, sampleRate, tempo), 0));
    if (writer == nullptr)
    {
        stream.reset();
        folder.removeFile (name);
        return false;
    }
    stream.release(); // the writer owns it now

    bool written = writeSamples (*writer, audio.getReadPointer (0),
                                 audio.getReadPointer (std::min (1, audio.getNumChannels() - 1)), numSamples);

    // The header goes out with the final sizes and the stream is flushed while its state can still be
    // read; the file must then have the length written once the writer has closed it. No sync to
    // disk: a full disk shows as a failed write or a short file.
    written = writer->flush() && written;
    out->flush();
    written = written && ! out->hasFailed();
    const auto expectedSize = out->getPosition();
    writer.reset();

    written = written && folder.fileSize (name) == expectedSize;
    if (! written)
        folder.removeFile (name);
    return written;
}

bool writeWavWithAcid (const juce::AudioBuffer<float>& audio, double sampleRate, double tempo, const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
        return false;
    return writeWavWithAcid (audio, sampleRate, tempo, pn::FolderHandle::open (file.getParentDirectory()), file.getFileName());
}

juce::File makeFreshFolder (const juce::File& parent, const juce::String& name)
{
    if (parent == juce::File())
        return {};
    const auto folder = pn::FolderHandle::open (parent).subfolder (name, true);
    return folder.isOpen() ? folder.getPath() : juce::File();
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
    // pass is the result. Of the first pass only its end is rendered: from a point the sampler is
    // idle at, early enough for the bus to settle before the second pass. Voices only ever add into
    // the block being rendered, so each block is finished when its render returns. The blocks are
    // rendered into segments, and each full segment is finished at once.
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
    const auto settle = withBus ? (int64_t) std::ceil (busSettleSeconds (bus) * renderRate) : 0;
    const int first = (int) preRollStart (*engine, events, samplesPerBeat, numFrames, settle);
    engine->clock = first;

    const float gain = pn::volumeGain (volumeValue != nullptr ? volumeValue->load() : 0.0f);
    out.setSize (2, numFrames);
    float* outChannels[2] = { out.getWritePointer (0), out.getWritePointer (1) };

    constexpr int segmentBlocks = 64;
    constexpr int segmentLength = segmentBlocks * renderBlock;
    // Two segments: with the bus on, the sampler renders one while a second thread finishes the
    // other (the bus is one long recurrence, as dear as a good part of the sampler's work). One
    // thread finishes them all in order, so the result is the same as finishing each in turn here.
    std::vector<float> segmentMemory ((size_t) (4 * segmentLength));
    auto segmentChannel = [&] (int segment, int channel) {
        return segmentMemory.data() + (2 * (segment & 1) + channel) * segmentLength;
    };

    // A rendered segment holding the render's samples start..end-1: the bus (its state runs on
    // from one segment to the next), then, in the second pass, the volume and clip into the output.
    auto finishSegment = [&] (int segment, int start, int end) {
        float* segmentLeft = segmentChannel (segment, 0);
        float* segmentRight = segmentChannel (segment, 1);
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

    struct Finished
    {
        int segment = 0, start = 0, end = 0;
    };
    std::mutex handOverLock;
    std::condition_variable handedOver;
    bool waiting = false, done = false;
    Finished next;
    std::thread finisher;
    if (withBus)
        finisher = std::thread ([&] {
            juce::ScopedNoDenormals finisherNoDenormals;
            std::unique_lock<std::mutex> lock (handOverLock);
            for (;;)
            {
                handedOver.wait (lock, [&] { return waiting || done; });
                if (! waiting)
                    return;
                const auto job = next;
                lock.unlock();
                finishSegment (job.segment, job.start, job.end);
                lock.lock();
                waiting = false;
                handedOver.notify_all();
            }
        });
    // Hands a segment over once the finisher is free, which also frees the other segment.
    auto handOver = [&] (int segment, int start, int end) {
        if (! finisher.joinable())
        {
            finishSegment (segment, start, end);
            return;
        }
        std::unique_lock<std::mutex> lock (handOverLock);
        handedOver.wait (lock, [&] { return ! waiting; });
        next = { segment, start, end };
        waiting = true;
        handedOver.notify_all();
    };
    auto waitForFinisher = [&] {
        if (! finisher.joinable())
            return;
        {
            std::unique_lock<std::mutex> lock (handOverLock);
            handedOver.wait (lock, [&] { return ! waiting; });
            done = true;
            handedOver.notify_all();
        }
        finisher.join();
    };
    int segment = 0;
    int segmentStart = first;

    RowBuffers buffers;

    auto position = [&] (int cycle, double time) {
        return (int64_t) std::llround (((double) cycle * loopBeats + time) * samplesPerBeat);
    };
    const auto chokeAfter = (int64_t) std::trunc (chokeSeconds * renderRate);

    // Events are in time order, so each pass walks its list once with its own index.
    jassert (std::is_sorted (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; }));
    size_t nextEvent[2] = { 0, 0 };
    size_t nextChoke[2] = { 0, 0 };

    for (int s = first; s < total; s += renderBlock)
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

        float* left = segmentChannel (segment, 0) + (s - segmentStart);
        float* right = segmentChannel (segment, 1) + (s - segmentStart);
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
            handOver (segment++, segmentStart, s + n);
            segmentStart = s + n;
        }
    }
    waitForFinisher();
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

void PindrelProcessor::renderOfflineMany (std::vector<juce::AudioBuffer<float>>& out, const std::vector<int>& rows, double rate)
{
    out.resize (rows.size());
    pn::runInParallel ((int) rows.size(), [&] (int i) { renderOffline (out[(size_t) i], rows[(size_t) i], rate); });
}

namespace
{
// A row (-1: the mix) to render into the named file of a folder.
struct AudioFileJob
{
    int row;
    const pn::FolderHandle* folder;
    juce::String name;
};

// Renders and writes the jobs a few at a time; whether each file was written, in their order.
std::vector<bool> renderAndWrite (PindrelProcessor& p, const std::vector<AudioFileJob>& jobs, double rate, double tempo)
{
    std::vector<char> written (jobs.size(), 0);
    pn::runInParallel ((int) jobs.size(), [&] (int i) {
        const auto& job = jobs[(size_t) i];
        juce::AudioBuffer<float> audio;
        p.renderOffline (audio, job.row, rate);
        written[(size_t) i] = writeWavWithAcid (audio, rate, tempo, *job.folder, job.name) ? 1 : 0;
    });
    return std::vector<bool> (written.begin(), written.end());
}
} // namespace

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
    if (! base.isOpen())
        return written;

    const auto stem = exportFileStem();
    const double rate = renderRateOf (sampleRate);
    const double tempo = renderTempoOf (currentBpm.load());

    if (kind == 1)
    {
        const auto folder = base.subfolder (stem + " MIDI rows", true);
        if (! folder.isOpen())
            return written;
        for (int r = 0; r < pn::numRows; ++r)
        {
            if (! isRowExportable (r))
                continue;
            const auto name = rowExportFileName (r, ".mid");
            if (pn::writeMidiSequence (makeRowMidiSequence (r, withFeel), folder, name))
                written.add (folder.fileFor (name).getFullPathName());
        }
        return written;
    }

    const auto folder = base.subfolder (stem + (kind == 2 ? " stems" : " loop"), true);
    if (! folder.isOpen())
        return written;
    std::vector<AudioFileJob> jobs;
    if (kind == 2)
    {
        for (int r = 0; r < pn::numRows; ++r)
            if (isRowExportable (r))
                jobs.push_back ({ r, &folder, rowExportFileName (r, ".wav") });
    }
    else
    {
        jobs.push_back ({ -1, &folder, stem + ".wav" });
    }
    const auto results = renderAndWrite (*this, jobs, rate, tempo);
    for (size_t i = 0; i < jobs.size(); ++i)
        if (results[i])
            written.add (folder.fileFor (jobs[i].name).getFullPathName());
    return written;
}

juce::String PindrelProcessor::createRowDragFile (int row, bool midi, bool withFeel)
{
    if (row < 0 || row >= pn::numRows)
        return {};

    const auto base = exportBaseFolder();
    const auto folder = base.subfolder ("rows", false);
    if (! folder.isOpen())
        return {};

    const auto name = rowExportFileName (row, midi ? ".mid" : ".wav");
    bool ok = false;
    if (midi)
    {
        ok = pn::writeMidiSequence (makeRowMidiSequence (row, withFeel), folder, name);
    }
    else
    {
        const double rate = renderRateOf (sampleRate);
        juce::AudioBuffer<float> audio;
        renderOffline (audio, row, rate);
        ok = writeWavWithAcid (audio, rate, renderTempoOf (currentBpm.load()), folder, name);
    }
    return ok ? folder.fileFor (name).getFullPathName() : juce::String();
}

juce::File PindrelProcessor::exportAll (const juce::File& parent, bool withFeel)
{
    if (parent == juce::File() || ! parent.isDirectory())
        return {};
    const auto parentFolder = pn::FolderHandle::open (parent);
    if (! parentFolder.isOpen())
        return {};

    const auto stem = exportFileStem();
    // Every file is written once, in its place, through the descriptors of the folders made here.
    auto made = pn::NewFolder::make (parentFolder, stem);
    if (! made.isOpen())
        return {};
    const auto& folder = made.handle();
    // A failed export leaves nothing of its own behind: no truncated file that claims its full
    // length. Only what it made goes; whatever else is in its folders by then stays.
    const auto fail = [&made] {
        made.discard();
        return juce::File();
    };

    const auto* stems = made.makeSubfolder ("Audio stems");
    const auto* midiRows = made.makeSubfolder ("MIDI per row");
    if (stems == nullptr || midiRows == nullptr)
        return fail();

    // The loop and the stems render and write side by side; the MIDI files follow.
    std::vector<AudioFileJob> jobs { { -1, &folder, stem + ".wav" } };
    for (int r = 0; r < pn::numRows; ++r)
        if (isRowExportable (r))
            jobs.push_back ({ r, stems, rowExportFileName (r, ".wav") });
    for (const auto& job : jobs)
        made.willWrite (*job.folder, job.name);
    for (const bool ok : renderAndWrite (*this, jobs, renderRateOf (sampleRate), renderTempoOf (currentBpm.load())))
        if (! ok)
            return fail();

    made.willWrite (folder, stem + ".mid");
    if (! pn::writeMidiSequence (makeGrooveMidiSequence (withFeel), folder, stem + ".mid"))
        return fail();
    for (int r = 0; r < pn::numRows; ++r)
    {
        if (! isRowExportable (r))
            continue;
        const auto name = rowExportFileName (r, ".mid");
        made.willWrite (*midiRows, name);
        if (! pn::writeMidiSequence (makeRowMidiSequence (r, withFeel), *midiRows, name))
            return fail();
    }
    return folder.getPath();
}

juce::File PindrelProcessor::dragFolder (int kind)
{
    const auto folder = pn::privateTempFolder();
    if (folder == juce::File())
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    if (kind == 0)
        return folder.getChildFile ("Pindrel"); // writeMidiFile's folder
    const auto base = folder.getChildFile ("Pindrel export"); // exportBaseFolder
    return kind < 0 ? base.getChildFile ("rows") : base;
}
