#include "sounds/AudioExport.h"

#include "engine/ParallelJobs.h"
#include "sounds/FolderHandle.h"
#include "sounds/MidiExport.h"
#include "sounds/NewFolder.h"

#include "engine/FileChecks.h"
#include "engine/LoopSampler.h"
#include "engine/OutputStage.h"
#include "engine/PindrelProcessor.h"
#include "sounds/PrivateFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
constexpr int openHatRow = SamplerEngine::openHatRow;
constexpr int closedHatRow = SamplerEngine::closedHatRow;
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
// fast as its release (180 ms) and those of its low cut, which runs in double precision, as its
// poles (the cutoff x 2 pi / sqrt 2 per second); this many of their time constants leave less than
// 1e-8 of a difference.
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

#if defined(__SSE2__)
// to24Bits of four floats: the product rounds to an integer by the current rounding mode, to
// nearest even as the framework's magic number does, and a NaN gives 0 as it does there.
inline __m128i to24Bits (__m128 x) noexcept
{
    const __m128d scale = _mm_set1_pd (2147483647.0);
    const __m128i low = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (x), scale));
    const __m128i high = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (x, x)), scale));
    const __m128i value = _mm_srai_epi32 (_mm_unpacklo_epi64 (low, high), 8);
    const __m128i top = _mm_castps_si128 (_mm_cmpge_ps (x, _mm_set1_ps (1.0f)));
    const __m128i bottom = _mm_castps_si128 (_mm_cmple_ps (x, _mm_set1_ps (-1.0f)));
    const __m128i notANumber = _mm_castps_si128 (_mm_cmpunord_ps (x, x));
    const __m128i clamped =
        _mm_or_si128 (_mm_and_si128 (top, _mm_set1_epi32 (8388607)), _mm_and_si128 (bottom, _mm_set1_epi32 (-8388608)));
    return _mm_or_si128 (_mm_andnot_si128 (_mm_or_si128 (_mm_or_si128 (top, bottom), notANumber), value), clamped);
}
#endif

// One frame as a WAV file holds it: left then right, three little-endian bytes each. Eight bytes
// are stored, the last two to be overwritten by the next frame (or left in the slack after the end).
inline void storeFrame (char* destination, int32_t left, int32_t right) noexcept
{
    const uint64_t word = ((uint64_t) (uint32_t) left & 0xffffffu) | (((uint64_t) (uint32_t) right & 0xffffffu) << 24);
    std::memcpy (destination, &word, sizeof (word));
}

// n frames of the two channels as the data of a 24-bit stereo WAV file, the same bytes as the
// framework's writer makes from the floats; two bytes of slack after them.
void packFrames (const float* left, const float* right, int n, char* destination) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
    {
        alignas (16) int32_t l[4], r[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (l), to24Bits (_mm_loadu_ps (left + i)));
        _mm_store_si128 (reinterpret_cast<__m128i*> (r), to24Bits (_mm_loadu_ps (right + i)));
        for (int k = 0; k < 4; ++k)
            storeFrame (destination + 6 * (i + k), l[k], r[k]);
    }
#endif
    for (; i < n; ++i)
        storeFrame (destination + 6 * i, to24Bits (left[i]), to24Bits (right[i]));
}

uint32_t readLittleEndian32 (const uint8_t* p) noexcept
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

void writeLittleEndian32 (uint8_t* p, uint32_t v) noexcept
{
    for (int k = 0; k < 4; ++k)
        p[k] = (uint8_t) (v >> (8 * k));
}

// The framework's header of a 24-bit stereo WAV file with the metadata, written for no samples
// and then given the sizes of dataBytes of them: the RIFF size at its start and the data chunk's
// at its end. Empty when the writer refuses or the sizes do not fit a RIFF file.
juce::MemoryBlock wavHeader (double sampleRate, const juce::StringPairArray& metadata, uint64_t dataBytes)
{
    juce::MemoryBlock header;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (header, false), sampleRate, 2, 24, metadata, 0));
        if (writer == nullptr)
            return {};
    }
    auto* bytes = static_cast<uint8_t*> (header.getData());
    const size_t size = header.getSize();
    if (size < 20 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + size - 8, "data", 4) != 0
        || readLittleEndian32 (bytes + size - 4) != 0 || dataBytes > 0xffffffffu - readLittleEndian32 (bytes + 4))
        return {};
    writeLittleEndian32 (bytes + 4, readLittleEndian32 (bytes + 4) + (uint32_t) dataBytes);
    writeLittleEndian32 (bytes + size - 4, (uint32_t) dataBytes);
    return header;
}
} // namespace

bool writeWavWithAcid (const juce::AudioBuffer<float>& audio, double sampleRate, double tempo, const pn::FolderHandle& folder,
                       const juce::String& name)
{
    const int numSamples = audio.getNumSamples();
    if (audio.getNumChannels() < 1 || numSamples <= 0 || ! (sampleRate >= 1.0 && sampleRate <= 1.0e6))
        return false;

    // The framework's header, then the samples converted here in one tight loop and written in one
    // piece with it (pieces of 64 MiB for files longer than about six minutes at 48 kHz): the
    // framework's writer converts and writes a sample at a time through its own buffer.
    constexpr int bytesPerFrame = 6;
    const auto header = wavHeader (sampleRate, acidMetadata (numSamples, sampleRate, tempo), (uint64_t) numSamples * bytesPerFrame);
    if (header.isEmpty())
        return false;

    auto stream = folder.createFile (name);
    if (stream == nullptr)
        return false;

    constexpr int framesPerWrite = (64 << 20) / bytesPerFrame;
    juce::HeapBlock<char> buffer (header.getSize() + (size_t) std::min (numSamples, framesPerWrite) * bytesPerFrame + 2);
    std::memcpy (buffer.get(), header.getData(), header.getSize());
    const float* left = audio.getReadPointer (0);
    const float* right = audio.getReadPointer (std::min (1, audio.getNumChannels() - 1));
    size_t offset = header.getSize();
    bool written = true;
    for (int start = 0; start < numSamples && written; start += framesPerWrite)
    {
        const int n = std::min (framesPerWrite, numSamples - start);
        packFrames (left + start, right + start, n, buffer.get() + offset);
        written = stream->write (buffer.get(), offset + (size_t) n * bytesPerFrame);
        offset = 0;
    }

    // The stream is flushed while its state can still be read; the file must then have the length
    // written once it is closed. No sync to disk: a full disk shows as a failed write or a short file.
    stream->flush();
    written = written && ! stream->hasFailed();
    const auto expectedSize = stream->getPosition();
    stream.reset();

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
    jassert (std::is_sorted (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; }));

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

    auto makeSampler = [&] {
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
        return std::make_unique<LoopSampler> (std::move (engine), events, chokes, loopBeats, samplesPerBeat);
    };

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
    float* const left = out.getWritePointer (0);
    float* const right = out.getWritePointer (1);

    // Loop samples start..end-1 finished in place: through the bus (its state runs on from one call
    // to the next), then the volume and, on the mix, the clip.
    auto finish = [&] (DrumBus& through, int start, int end) {
        if (withBus)
            through.process (left + start, right + start, end - start);
        for (float* channel : { left, right })
        {
            if (fullMix)
                pn::volumeAndClip (channel, channel, start, end, gain);
            else
                for (int i = start; i < end; ++i)
                    channel[i] *= gain;
        }
    };
    constexpr int segmentLength = 64 * LoopSampler::blockSize;

    // The loop is the second of two passes, which samplers render as from the first pass's start
    // (see LoopSampler::startBefore); the mix of a loop of some seconds in two halves side by side.
    // The bus begins on the first pass's last seconds, as many as it takes to forget where it
    // began: a sampler on a thread of its own renders them, warms the bus on them and then
    // finishes the loop's segments in order as they come. A bus without memory (or none) is run
    // by each half on its segments.
    const auto warmUp = withBus ? (int64_t) std::ceil (busSettleSeconds (bus) * renderRate) : 0;
    struct Part
    {
        int from = 0, to = 0;
        int ready = 0; // rendered up to here, under readyLock
    };
    const bool halves = fullMix && numFrames >= (int) (4.0 * renderRate);
    Part parts[2] { { 0, halves ? numFrames / 2 : numFrames, 0 }, { halves ? numFrames / 2 : numFrames, numFrames, 0 } };
    for (auto& part : parts)
        part.ready = part.from;
    std::mutex readyLock;
    std::condition_variable segmentReady;

    auto renderPart = [&] (LoopSampler& loop, Part& part, DrumBus* ownBus) {
        loop.startBefore (numFrames + part.from);
        loop.render (numFrames + part.from, nullptr, nullptr);
        for (int s = part.from; s < part.to; s += segmentLength)
        {
            const int e = std::min (part.to, s + segmentLength);
            loop.render (numFrames + e, left + s, right + s);
            if (ownBus != nullptr)
            {
                finish (*ownBus, s, e);
                continue;
            }
            {
                const std::lock_guard<std::mutex> lock (readyLock);
                part.ready = e;
            }
            segmentReady.notify_all();
        }
    };

    std::vector<std::thread> threads;
    DrumBus secondBus = bus;
    if (parts[1].to > parts[1].from)
        threads.emplace_back ([&, loop = makeSampler()] {
            juce::ScopedNoDenormals partNoDenormals;
            renderPart (*loop, parts[1], warmUp == 0 ? &secondBus : nullptr);
        });
    if (warmUp > 0)
        threads.emplace_back ([&, firstPass = makeSampler()] {
            juce::ScopedNoDenormals finisherNoDenormals;
            const int64_t warmFrom = std::max<int64_t> (0, numFrames - warmUp);
            firstPass->startBefore (warmFrom);
            firstPass->render (warmFrom, nullptr, nullptr);
            std::vector<float> warm ((size_t) (2 * segmentLength));
            for (int64_t s = warmFrom; s < numFrames; s += segmentLength)
            {
                const int n = (int) std::min<int64_t> (segmentLength, numFrames - s);
                firstPass->render (s + n, warm.data(), warm.data() + segmentLength);
                bus.process (warm.data(), warm.data() + segmentLength, n);
            }
            for (auto& part : parts)
                for (int done = part.from; done < part.to;)
                {
                    int upTo = 0;
                    {
                        std::unique_lock<std::mutex> lock (readyLock);
                        segmentReady.wait (lock, [&] { return part.ready > done; });
                        upTo = part.ready;
                    }
                    finish (bus, done, upTo);
                    done = upTo;
                }
        });
    renderPart (*makeSampler(), parts[0], warmUp == 0 ? &bus : nullptr);
    for (auto& thread : threads)
        thread.join();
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
