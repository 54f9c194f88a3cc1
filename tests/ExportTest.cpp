/*
 * Plays small hand-made grooves through the export code and compares the resulting audio, WAV and
 * MIDI files, names and folders with values worked out by hand. Tests of grooves start from
 * ExportRig, whose fixed tempo, neutral feel and constant samples make lengths, levels and ticks
 * predictable. Audio is checked in memory through render and peak, or read back from disk with the
 * framework's reader; MIDI files are read back through readMidi and notesOf. The tests share real
 * folders below the temporary directory, so each one clears or replaces what it uses, and those
 * that put something in the way of a folder remove it again before they end.
 */
#include "engine/OutputStage.h"
#include "engine/PindrelProcessor.h"
#include "sounds/AudioExport.h"
#include "sounds/MidiExport.h"
#include "sounds/PrivateFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// At the rig's 130 BPM one beat is 48000 * 60 / 130 = 22153.846 samples, not a whole number, so
// positions have to be rounded from the beat and not summed from rounded beats.
constexpr double rate = 48000.0;

// Fills both channels with one value, so the peak of a rendered stretch tells directly whether the
// sample sounds there and at what gain. The reversed data is prepared last, after the frames have
// their final values.
std::shared_ptr<pn::SampleData> constantSample (int frames, float value)
{
    auto s = makeSampleData();
    s->audio.setSize (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (c, i, value);
    s->prepareReversed();
    return s;
}

// A processor with an empty two-bar pattern, straight and unaccented feel, and on every row a
// one-second constant sample (0.5, which the sampler plays at 0.3 for a full-velocity hit).
struct ExportRig
{
    PindrelProcessor p;

    // Assigning an empty Pattern drops whatever groove the processor starts with, so only hits
    // added by a test can sound. The tempo must stay at 130 for sampleOfBeat to hold; tests that
    // change it compare names or tempo events instead.
    ExportRig()
    {
        p.pattern = Pattern {};
        p.setParameterPlain ("swing", 50.0f);
        p.setParameterPlain ("humanize", 0.0f);
        p.setParameterPlain ("accent", 50.0f);
        p.currentBpm.store (130.0);
        // All rows share this one sample. A test that needs another length or level on a row
        // replaces it there with setRowSample and leaves the other rows as they are.
        const auto sample = constantSample ((int) rate, 0.5f);
        for (int r = 0; r < pn::numRows; ++r)
            p.sampler.setRowSample (r, sample);
    }

    // Returns a reference into the live pattern so that a caller can set more of the step in the
    // same statement, as in rig.hit (7, 31, 100).rolls = 3. Only the velocity is written; the
    // step's other fields keep their values. Row and step are not range-checked, so they must lie
    // inside the pattern's arrays.
    Step& hit (int row, int step, int velocity = 127)
    {
        auto& s = p.pattern.steps[(size_t) row][(size_t) step];
        s.velocity = (uint8_t) velocity;
        return s;
    }

    // Row -1 renders the full mix, and a row index from 0 renders that row's stem alone.
    juce::AudioBuffer<float> render (int row)
    {
        juce::AudioBuffer<float> out;
        p.renderOffline (out, row, rate);
        return out;
    }
};

// Takes fractional beats and rounds once at the end: beat 7 is 155076.92, so sample 155077. The
// tempo is written into the formula and is not read from the processor.
int64_t sampleOfBeat (double beat)
{
    return std::llround (beat * (rate * 60.0 / 130.0));
}

// Largest absolute value over all channels in the half-open range from..to; a negative end means
// the end of the buffer. An empty range gives 0, which would pass a silence check without looking
// at anything, so callers must give a range that holds samples and lies inside the buffer.
float peak (const juce::AudioBuffer<float>& b, int from = 0, int to = -1)
{
    if (to < 0)
        to = b.getNumSamples();
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            m = std::max (m, std::abs (b.getSample (c, i)));
    return m;
}

// Compares exactly, with no tolerance, because the tests that use it claim the same result sample
// for sample. The sizes are compared first, which also keeps the loops from reading past the end
// of the second buffer.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

// Builds the per-user path independently instead of asking pn::privateTempFolder, so comparing an
// exported file's path with it also checks the folder's name and place.
juce::File privatePath()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("Pindrel-" + juce::String ((juce::uint64) geteuid()));
}

// Removes what an earlier run left under the same name, so counts of files and numbered names
// start from nothing. Two folders needed at the same time must have different names.
juce::File freshFolder (const juce::String& name)
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export-tests").getChildFile (name);
    dir.deleteRecursively();
    dir.createDirectory();
    return dir;
}

// Holds the first track only. Unless ok is true the other fields keep their defaults, which is why
// tests assert ok before they look at events where a failed read could be taken for an empty
// track.
struct ReadMidi
{
    bool ok = false;
    int timeFormat = 0;
    int numTracks = 0;
    juce::MidiMessageSequence track;
};

ReadMidi readMidi (const juce::String& path)
{
    ReadMidi r;
    juce::FileInputStream in { juce::File (path) };
    juce::MidiFile file;
    // Passing false stops the framework from adding note-offs for notes that lack one, so a
    // note-off left out by the export is not papered over while reading.
    if (! in.openedOk() || ! file.readFrom (in, false))
        return r;
    r.ok = true;
    r.timeFormat = file.getTimeFormat();
    r.numTracks = file.getNumTracks();
    if (r.numTracks > 0)
        r.track = *file.getTrack (0);
    // Links each note-on to its note-off. The end tick in notesOf comes from this link, and a
    // note-on without one reads as ending at tick 0.
    r.track.updateMatchedPairs();
    return r;
}

// One note as read back, in file ticks and with channels counted from 1. Equality includes the end
// tick, so comparing two lists checks lengths as well as starts.
struct NoteOn
{
    int tick, channel, note, velocity, offTick;
    bool operator== (const NoteOn& o) const
    {
        return tick == o.tick && channel == o.channel && note == o.note && velocity == o.velocity && offTick == o.offTick;
    }
};

// GoogleTest finds this operator through the namespace of NoteOn and uses it to print the notes of
// a failed comparison; it has to stay in the same namespace as the type.
std::ostream& operator<< (std::ostream& os, const NoteOn& n)
{
    return os << "{" << n.tick << ", ch " << n.channel << ", " << n.note << ", v " << n.velocity << ", off " << n.offTick << "}";
}

// Keeps the order of the track, which the expected lists rely on. A note-on with velocity 0 counts
// as a note-off and is not listed.
std::vector<NoteOn> notesOf (const juce::MidiMessageSequence& track)
{
    std::vector<NoteOn> notes;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (m.isNoteOn())
            notes.push_back ({ juce::roundToInt (m.getTimeStamp()), m.getChannel(), m.getNoteNumber(), m.getVelocity(),
                               juce::roundToInt (track.getTimeOfMatchingKeyUp (i)) });
    }
    return notes;
}

// End-of-track is the last event and nothing lies outside 0..its time.
void expectTrackEndsLast (const juce::MidiMessageSequence& track, int endTick)
{
    // A failed ASSERT returns from this helper only, here before the last event is fetched from an
    // empty track; the calling test carries on.
    ASSERT_GT (track.getNumEvents(), 0);
    const auto& last = track.getEventPointer (track.getNumEvents() - 1)->message;
    EXPECT_TRUE (last.isEndOfTrackMetaEvent());
    EXPECT_EQ (juce::roundToInt (last.getTimeStamp()), endTick);
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const double t = track.getEventPointer (i)->message.getTimeStamp();
        EXPECT_GE (t, 0.0);
        EXPECT_LE (t, (double) endTick);
    }
}
} // namespace

//==============================================================================
TEST (ExportAudio, TwoBarLoopHasItsLengthAndLoopChunk)
{
    ExportRig rig;
    rig.hit (0, 0);

    const auto mix = rig.render (-1);
    // 177230.77 rounds up to 177231. Rounding one beat first and multiplying by eight would give
    // 177232, a sample too long.
    const int expected = (int) std::llround (48000.0 * 60.0 / 130.0 * 8.0);
    EXPECT_EQ (expected, 177231);
    EXPECT_EQ (mix.getNumChannels(), 2);
    EXPECT_EQ (mix.getNumSamples(), expected);

    const auto files = rig.p.createDragFiles (3, true);
    ASSERT_EQ (files.size(), 1);
    const juce::File wav (files[0]);
    EXPECT_EQ (wav.getParentDirectory().getFileName(), "Pindrel 2-Step 130bpm A loop");
    EXPECT_EQ (wav.getParentDirectory().getParentDirectory(), privatePath().getChildFile ("Pindrel export"));
    EXPECT_EQ (wav.getFileName(), "Pindrel 2-Step 130bpm A.wav");

    juce::WavAudioFormat format;
    // The reader takes over the stream, and the true argument deletes the stream as well if the
    // file cannot be read as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, expected);
    const auto& meta = reader->metadataValues;
    EXPECT_EQ (meta.getValue ("acid beats", ""), "8");
    EXPECT_FLOAT_EQ (meta.getValue ("acid tempo", "").getFloatValue(), 130.0f);
    EXPECT_EQ (meta.getValue ("acid one shot", ""), "0");
    EXPECT_EQ (meta.getValue ("acid root set", ""), "0");
    EXPECT_EQ (meta.getValue ("acid stretch", ""), "1");
    EXPECT_EQ (meta.getValue ("acid disk based", ""), "0");
    EXPECT_EQ (meta.getValue ("acidizer flag", ""), "1");
    EXPECT_EQ (meta.getValue ("acid numerator", ""), "4");
    EXPECT_EQ (meta.getValue ("acid denominator", ""), "4");

    // The hit at the loop start reads back at its 24-bit level.
    juce::AudioBuffer<float> back (2, 16);
    // One step of 24-bit audio is about 1.2e-7, so the tolerance of 1e-6 allows for the conversion
    // yet still shows a fade or a gain change at the very first sample.
    reader->read (&back, 0, 16, 0, true, true);
    EXPECT_NEAR (back.getSample (0, 0), 0.3f, 1.0e-6f);
    EXPECT_NEAR (back.getSample (1, 15), 0.3f, 1.0e-6f);
}

TEST (ExportAudio, LoopChunkBeatsAndTempo)
{
    // Beats halves go to the even neighbour; no tempo, or no whole beat, gives no chunk.
    const struct
    {
        // Beats are samples / 48000 * tempo / 60. The cases give 2.5, 3.5 and 2.21 beats, written
        // as 2, 4 and 2; the last one gives 0.21, which rounds to no beat at all.
        int samples;
        double tempo;
        const char* beats;
    } cases[] = { { 120000, 60.0, "2" }, { 168000, 60.0, "4" }, { 48000, 132.5, "2" }, { 48000, 0.0, "" }, { 10000, 60.0, "" } };

    const auto dir = freshFolder ("acid");
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> audio (2, c.samples);
        audio.clear();
        const auto file = dir.getChildFile ("loop.wav");
        // Each case writes to the same path, so this also checks that an existing file is
        // replaced. A longer leftover from the case before would show up in the length read back.
        ASSERT_TRUE (writeWavWithAcid (audio, 48000.0, c.tempo, file)) << c.samples;
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.samples);
        EXPECT_EQ (reader->metadataValues.getValue ("acid beats", ""), juce::String (c.beats)) << c.samples << " " << c.tempo;
        if (*c.beats != 0)
        {
            // The stored tempo is the one passed in, not one worked back from the rounded beats: 2
            // beats in 48000 samples would be 120 BPM, while 132.5 is expected.
            EXPECT_FLOAT_EQ (reader->metadataValues.getValue ("acid tempo", "").getFloatValue(), (float) c.tempo);
        }
    }

    // Refusals leave no file behind, and a folder in the way survives.
    juce::AudioBuffer<float> audio (2, 100);
    audio.clear();
    EXPECT_FALSE (writeWavWithAcid (audio, 48000.0, 120.0, dir.getChildFile ("missing").getChildFile ("x.wav")));
    EXPECT_FALSE (dir.getChildFile ("missing").exists());
    dir.getChildFile ("folder.wav").createDirectory();
    EXPECT_FALSE (writeWavWithAcid (audio, 48000.0, 120.0, dir.getChildFile ("folder.wav")));
    EXPECT_TRUE (dir.getChildFile ("folder.wav").isDirectory());
    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_FALSE (writeWavWithAcid (empty, 48000.0, 120.0, dir.getChildFile ("empty.wav")));
    EXPECT_FALSE (dir.getChildFile ("empty.wav").exists());
}

// The file holds the bytes the framework's writer makes from the same floats: full scale, beyond
// it, halves of the last bit, tiny and random values.
TEST (ExportAudio, SamplesAreTheFrameworksBytes)
{
    // 5003 frames are no multiple of a usual block size, so conversion done in blocks also has to
    // get a short last block right.
    juce::AudioBuffer<float> audio (2, 5003);
    juce::Random random (11);
    const float special[] = { 0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1.5f,
                              -2.0f,
                              0.99999994f,
                              -0.99999994f,
                              0.5f / 8388608.0f,
                              1.5f / 8388608.0f,
                              -0.5f / 8388608.0f,
                              1.0e-30f };
    // The special values are shifted by one position on the second channel, so swapped channels
    // would change the bytes. The random values run from -1.2 to 1.2, which puts about one in six
    // beyond full scale.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, i < 12 ? special[(i + ch) % 12] : random.nextFloat() * 2.4f - 1.2f);

    const auto file = freshFolder ("bytes").getChildFile ("loop.wav");
    // 5003 samples at 125 BPM are 0.22 of a beat, which rounds to none.
    ASSERT_TRUE (writeWavWithAcid (audio, 48000.0, 125.0, file));

    // Under one beat: no loop chunk, so the framework's file is the whole expectation.
    const juce::StringPairArray metadata;
    juce::MemoryBlock expected;
    {
        // The inner block matters: the header gets its final sizes and the memory block its final
        // length only when the writer and its stream are destroyed, so the expected bytes are
        // complete after the closing brace and not before.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (expected, false), 48000.0, 2, 24, metadata, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromFloatArrays (audio.getArrayOfReadPointers(), 2, audio.getNumSamples()));
    }
    juce::MemoryBlock actual;
    ASSERT_TRUE (file.loadFileAsData (actual));
    EXPECT_TRUE (actual == expected);
}

// The lowest volume setting means silence and not a gain of -30 dB, in the mix and in a stem
// alike. A tenth of a decibel above it sound is back, and -6 dB gives the plain gain 10^(-6/20),
// so 0.3 becomes about 0.150.
TEST (ExportAudio, VolumeAtMinus30IsSilent)
{
    ExportRig rig;
    rig.hit (0, 0);
    rig.hit (1, 4);

    rig.p.setParameterPlain ("volume", -30.0f);
    EXPECT_EQ (peak (rig.render (-1)), 0.0f);
    EXPECT_EQ (peak (rig.render (1)), 0.0f);

    rig.p.setParameterPlain ("volume", -29.9f);
    EXPECT_GT (peak (rig.render (-1)), 0.0f);

    rig.p.setParameterPlain ("volume", -6.0f);
    EXPECT_NEAR (peak (rig.render (0)), 0.3f * std::pow (10.0f, -0.3f), 1.0e-6f);
}

TEST (ExportAudio, StemsBypassBusAndClipTheMixPassesThem)
{
    ExportRig rig;
    rig.hit (0, 0);
    rig.p.sampler.rowGain[0].store (4.0f); // 0.3 x 4 = 1.2, above full scale

    // Both dry renders are taken before the bus is set up, because the later comparisons use them
    // as the reference. The same hit peaks at 1.2 in the stem, above full scale, and at softClip
    // (1.2) in the mix, which shows that only the mix is clipped.
    const auto dryStem = rig.render (0);
    const auto dryMix = rig.render (-1);
    EXPECT_NEAR (peak (dryStem), 1.2f, 1.0e-5f);
    EXPECT_NEAR (peak (dryMix), pn::softClip (1.2f), 1.0e-5f);

    rig.p.setParameterPlain ("bus_lowcut", 120.0f);
    rig.p.setParameterPlain ("bus_glue", 100.0f);
    rig.p.setParameterPlain ("bus_drive", 100.0f);
    EXPECT_TRUE (sameAudio (rig.render (0), dryStem));
    const auto busMix = rig.render (-1);
    EXPECT_FALSE (sameAudio (busMix, dryMix));
    EXPECT_LE (peak (busMix), 1.0f);

    // Split outputs inside a host: the mix skips the bus; the standalone program always runs it.
    rig.p.splitOutputs.store (true);
    EXPECT_TRUE (sameAudio (rig.render (-1), dryMix));

    // The type is picked up by the next processor constructed on this thread, so it must be set
    // before the rig is made and put back straight after; otherwise processors made later would
    // count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ExportRig standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (standalone.p.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // The second rig starts from its own defaults, so the hit, gain and bus settings are all
    // repeated. Only then can its mix match the first rig's bus mix sample for sample, although
    // split outputs are on here.
    standalone.hit (0, 0);
    standalone.p.sampler.rowGain[0].store (4.0f);
    standalone.p.setParameterPlain ("bus_lowcut", 120.0f);
    standalone.p.setParameterPlain ("bus_glue", 100.0f);
    standalone.p.setParameterPlain ("bus_drive", 100.0f);
    standalone.p.splitOutputs.store (true);
    EXPECT_TRUE (sameAudio (standalone.render (-1), busMix));
}

TEST (ExportAudio, HitInTheLastBeatRingsIntoTheLoopStart)
{
    ExportRig rig;
    rig.hit (0, 28); // beat 7 of 8; the one-second sample outlasts the loop end by 25846 samples

    const auto stem = rig.render (0);
    const int loop = stem.getNumSamples();
    const auto start = sampleOfBeat (7.0);
    // Start 155077 plus 48000 samples less the loop's 177231 gives 25846: that much of the tail
    // wraps round to the loop start. The silence check begins just after it and stops before the
    // hit itself.
    const int tailEnd = (int) (start + 48000 - loop);
    EXPECT_NEAR (peak (stem, 0, 4800), 0.3f, 1.0e-6f); // the first 100 ms
    EXPECT_GT (std::abs (stem.getSample (0, 4799)), 0.29f);
    EXPECT_EQ (peak (stem, tailEnd + 1, (int) start), 0.0f); // silence until the hit
    EXPECT_GT (std::abs (stem.getSample (0, (int) start)), 0.29f);
    EXPECT_EQ (stem.getSample (0, (int) start - 1), 0.0f);

    // The mix has to wrap the tail as the stem does; a loop that began without it would lose the
    // end of the sound at each repeat.
    const auto mix = rig.render (-1);
    EXPECT_NEAR (peak (mix, 0, 4800), 0.3f, 1.0e-6f);
}

TEST (ExportAudio, OpenHatStemIsChokedAsInTheMix)
{
    // The closed hat's sample is silent, so the mix of the two hat rows is the open hat alone,
    // choked by the engine itself; the open-hat stem must match it sample for sample.
    struct Case
    {
        int openOffsetMs, closedOffsetMs;
        bool closedMuted;
        bool choked;
    };
    const Case cases[] = {
        { 0, 0, false, true },     // closed hat a beat after the open hat
        { -20, 20, false, true },  // 40 ms apart on the same step
        { -20, 14, false, false }, // 34 ms: the open hat rings on
        { 0, 0, true, false },     // closed hat muted
    };

    for (const auto& c : cases)
    {
        ExportRig rig;
        // Two seconds are long enough that the open hat is still sounding when the closed hat
        // comes, a beat later at most, so silence after that point can only come from the choke.
        // It also ends before the loop does, so no tail wraps into the start.
        rig.p.sampler.setRowSample (5, constantSample (2 * (int) rate, 0.5f));
        rig.p.sampler.setRowSample (4, constantSample (1000, 0.0f));
        // Cases with offsets put both hats on step 4, where only the offsets separate them; the
        // others put the closed hat on step 8, a beat later.
        const bool sameStep = c.openOffsetMs != 0 || c.closedOffsetMs != 0;
        rig.hit (5, 4).offset = (int8_t) c.openOffsetMs;
        rig.hit (4, sameStep ? 4 : 8).offset = (int8_t) c.closedOffsetMs;
        rig.p.rowMuted[4] = c.closedMuted;

        const auto stem = rig.render (5);
        const auto mix = rig.render (-1);
        EXPECT_TRUE (sameAudio (stem, mix)) << c.openOffsetMs << " " << c.closedOffsetMs;

        const double beatsPerMs = 130.0 / 60000.0;
        // 20 ms are 20 * 130 / 60000 = 0.0433 of a beat, so the closed hat of the second case
        // falls at beat 1.0433, sample 23114.
        const auto closedAt = sampleOfBeat ((sameStep ? 1.0 : 2.0) + c.closedOffsetMs * beatsPerMs);
        // The window opens 260 samples, about 5.4 ms, after the closed hat, which leaves room for
        // a short fade-out. With the check just before the closed hat it pins the cut to that
        // moment.
        const float after = peak (stem, (int) closedAt + 260, (int) closedAt + 1000);
        if (c.choked)
        {
            EXPECT_GT (std::abs (stem.getSample (0, (int) closedAt - 1)), 0.29f);
            EXPECT_EQ (after, 0.0f) << c.openOffsetMs << " " << c.closedOffsetMs;
        }
        else
        {
            EXPECT_NEAR (after, 0.3f, 1.0e-6f) << c.openOffsetMs << " " << c.closedOffsetMs;
        }
    }
}

//==============================================================================
TEST (ExportNames, StemsAndRowFileNames)
{
    ExportRig rig;
    auto& p = rig.p;
    EXPECT_EQ (p.exportFileStem(), "Pindrel 2-Step 130bpm A");
    EXPECT_EQ (p.rowExportFileName (0, ".wav"), "01 Kick - Pindrel 2-Step 130bpm A.wav");
    EXPECT_EQ (p.rowExportFileName (11, ".mid"), "12 Track 12 - Pindrel 2-Step 130bpm A.mid");
    // Rows run from 0 to 11. A row outside them gets an empty name, not a made-up one.
    EXPECT_EQ (p.rowExportFileName (12, ".mid"), "");

    p.setParameterPlain ("style", 1.0f);
    p.currentBpm.store (132.5);
    p.modelSlot = 2;
    // The tempo is rounded to a whole number for the name, so 132.5 reads 133, and slot index 2
    // gives the letter C.
    EXPECT_EQ (p.exportFileStem(), "Pindrel 4x4 Garage 133bpm C");

    p.setParameterPlain ("style", 4.0f);
    p.currentBpm.store (130.0);
    p.songMode.store (true);
    EXPECT_EQ (p.exportFileStem(), "Pindrel Broken - Breakbeat 130bpm C"); // no chain yet
    p.songChain = { { 0, false } };
    EXPECT_EQ (p.exportFileStem(), "Pindrel Broken - Breakbeat 130bpm song");

    // Track names are user text: they stay one visible name inside the folder.
    const struct
    {
        const char* name;
        const char* expected;
    } tracks[] = { { "Sub", "09 Sub - " },
                   { "../../etc/passwd", "09 etcpasswd - " },
                   { ".hidden", "09 hidden - " },
                   { "a\nb\tc", "09 abc - " },
                   { "///", "09 Track 9 - " },
                   { " . . x", "09 x - " },
                   // Direction marks and separators would make the name read otherwise.
                   { "kick\xe2\x80\xaegnp\xe2\x80\x8f\xe2\x81\xa6.exe\xe2\x80\xa8\xc2\x85", "09 kickgnp.exe - " } };
    p.pattern.inUse[8] = true;
    for (const auto& t : tracks)
    {
        p.rowNames[8] = juce::String::fromUTF8 (t.name);
        const auto name = p.rowExportFileName (8, ".wav");
        EXPECT_TRUE (name.startsWith (t.expected)) << name;
        EXPECT_FALSE (name.containsChar ('/'));
    }

    // The limit counts bytes, not characters: each of these 300 letters takes two bytes in UTF-8,
    // so 600 bytes have to be shortened to fit the 255 that common file systems allow for one
    // name.
    p.rowNames[8] = juce::String::repeatedString (juce::String::charToString (0xe9), 300);
    EXPECT_LE (p.rowExportFileName (8, ".wav").getNumBytesAsUTF8(), 255u);
}

//==============================================================================
TEST (ExportMidi, GrooveFileReadsBack)
{
    ExportRig rig;
    auto& p = rig.p;
    rig.hit (0, 0, 100);
    rig.hit (0, 8, 80);
    rig.hit (4, 2, 90);
    rig.hit (1, 4, 127); // muted: absent
    p.rowMuted[1] = true;
    p.pattern.inUse[8] = true; // a bass track: absent from the groove file
    p.pattern.kind[8] = 1;
    p.pattern.insertHit (8, 4, 2, -24, 100);
    rig.hit (7, 31, 100).rolls = 3; // a roll in the last 120 ticks

    const auto path = p.writeMidiFile (false);
    ASSERT_TRUE (path.isNotEmpty());
    const juce::File file (path);
    EXPECT_EQ (file.getParentDirectory(), privatePath().getChildFile ("Pindrel"));
    EXPECT_EQ (file.getFileName(), "Pindrel 2-Step 130bpm A.mid");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Big-endian header fields: a length of 6, format 1, one track and 0x03c0 = 960 ticks per
    // quarter note. A 1/16 step is therefore 240 ticks and the two bars are 7680.
    const uint8_t header[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xc0, 'M', 'T', 'r', 'k' };
    ASSERT_GE (bytes.getSize(), sizeof (header));
    EXPECT_EQ (std::memcmp (bytes.getData(), header, sizeof (header)), 0);

    const auto midi = readMidi (path);
    ASSERT_TRUE (midi.ok);
    EXPECT_EQ (midi.timeFormat, 960);
    EXPECT_EQ (midi.numTracks, 1);

    const auto& first = midi.track.getEventPointer (0)->message;
    EXPECT_TRUE (first.isTrackNameEvent());
    EXPECT_EQ (first.getTextFromTextMetaEvent(), "Pindrel 2-Step");
    bool tempoSeen = false, meterSeen = false;
    for (int i = 0; i < midi.track.getNumEvents(); ++i)
    {
        const auto& m = midi.track.getEventPointer (i)->message;
        if (m.isTempoMetaEvent())
        {
            tempoSeen = true;
            EXPECT_EQ (m.getTimeStamp(), 0.0);
            // Tempo is stored in whole microseconds, so the expected value is 461538 of them and
            // not the exact 60 / 130 seconds; the tolerance is tight enough to tell the two apart.
            EXPECT_NEAR (m.getTempoSecondsPerQuarterNote(), 0.461538, 1.0e-9);
        }
        if (m.isTimeSignatureMetaEvent())
        {
            meterSeen = true;
            int num = 0, den = 0;
            m.getTimeSignatureInfo (num, den);
            EXPECT_EQ (num, 4);
            EXPECT_EQ (den, 4);
            EXPECT_EQ (m.getMetaEventData()[2], 1);
            EXPECT_EQ (m.getMetaEventData()[3], 96);
        }
    }
    EXPECT_TRUE (tempoSeen);
    EXPECT_TRUE (meterSeen);

    // The roll's strokes are 80 ticks apart at 1, 0.8 and 0.6 of the hit; a stroke ends where the
    // next begins, and the last note-off (7720) is cut at the end of the track.
    const std::vector<NoteOn> expected = { { 0, 10, 36, 100, 120 },     { 480, 10, 42, 90, 600 },   { 1920, 10, 36, 80, 2040 },
                                           { 7440, 10, 60, 100, 7520 }, { 7520, 10, 60, 80, 7560 }, { 7600, 10, 60, 60, 7640 } };
    // A plain hit lasts 120 ticks. The roll's own note-offs come 120 ticks after its strokes, at
    // 7560, 7640 and 7720, but reading pairs a note-on with whatever comes next on that pitch, a
    // note-off or a new note-on. The strokes therefore read as ending at 7520, 7560 and 7640.
    EXPECT_EQ (notesOf (midi.track), expected);
    expectTrackEndsLast (midi.track, 7680);

    // Without feel the file does not depend on swing, humanize, nudges or offsets.
    p.setParameterPlain ("swing", 75.0f);
    p.setParameterPlain ("humanize", 100.0f);
    p.pattern.steps[0][8].offset = 15;
    // The second file gets the same name and replaces the first, which is why the first one's
    // bytes were loaded into memory beforehand.
    const auto again = p.writeMidiFile (false);
    juce::MemoryBlock bytesAgain;
    ASSERT_TRUE (juce::File (again).loadFileAsData (bytesAgain));
    EXPECT_EQ (bytesAgain, bytes);
    EXPECT_NE (notesOf (readMidi (p.writeMidiFile (true)).track), expected);

    // Soloing the bass track leaves a groove file without notes.
    p.rowSolo[8] = true;
    // Solo silences the drum rows while the bass row stays out of the groove file by its kind. The
    // file is still written and still spans the two bars, so it keeps its place in a host's
    // timeline.
    const auto solo = readMidi (p.writeMidiFile (false));
    EXPECT_TRUE (notesOf (solo.track).empty());
    expectTrackEndsLast (solo.track, 7680);
}

TEST (ExportMidi, TempoEvent)
{
    const struct
    {
        double bpm;
        int micros;
    } cases[] = { { 130.0, 461538 }, { 0.0, 461538 }, { -5.0, 461538 }, { 132.5, 452830 }, { 120.0, 500000 } };
    ExportRig rig;
    for (const auto& c : cases)
    {
        // A tempo of zero or below falls back to 130 BPM, which also avoids a division by zero.
        // 60000000 / 132.5 = 452830.19 is stored as 452830.
        rig.p.currentBpm.store (c.bpm);
        juce::MidiMessageSequence seq;
        rig.p.addTempoAndMeter (seq);
        ASSERT_EQ (seq.getNumEvents(), 2);
        const auto* data = seq.getEventPointer (0)->message.getRawData();
        EXPECT_EQ (data[1], 0x51);
        // The raw event is 0xff, 0x51, the length 3 and then the microseconds per quarter note
        // with the highest byte first; 120 BPM gives 500000, which is 07 a1 20 in hex.
        EXPECT_EQ ((data[3] << 16) | (data[4] << 8) | data[5], c.micros) << c.bpm;
        EXPECT_TRUE (seq.getEventPointer (1)->message.isTimeSignatureMetaEvent());
    }
}

TEST (ExportMidi, RowFileNotesAndLengths)
{
    ExportRig rig;
    auto& p = rig.p;
    p.pattern.inUse[8] = true;
    p.pattern.kind[8] = 1;
    // The arguments are row, step, length in steps, pitch relative to note 60 and velocity. Step 4
    // is tick 960, two steps are 480 ticks, and the note ends one tick early: note 36 from 960 to
    // 1439.
    p.pattern.insertHit (8, 4, 2, -24, 100); // beat 1, half a beat
    p.pattern.insertHit (8, 28, 4, 3, 64);   // beat 7, a beat; 20 ms late it would pass the loop end
    p.pattern.steps[8][28].offset = 20;
    rig.hit (0, 0, 127).pitch = 5; // drum rows play note 60 on channel 1
    p.rowMuted[8] = true;          // a row file ignores mute

    const auto dir = freshFolder ("row-midi");
    const auto bass = dir.getChildFile ("bass.mid");
    ASSERT_TRUE (p.writeRowMidiFile (8, false, bass));
    auto midi = readMidi (bass.getFullPathName());
    ASSERT_TRUE (midi.ok);
    EXPECT_EQ (midi.track.getEventPointer (0)->message.getTextFromTextMetaEvent(), "Track 9");
    const std::vector<NoteOn> expected = { { 960, 1, 36, 100, 1439 }, { 6720, 1, 63, 64, 7679 } };
    EXPECT_EQ (notesOf (midi.track), expected);
    expectTrackEndsLast (midi.track, 7680);

    // With feel the hit offset moves the last note 41.6 ticks later; its end is cut at the loop end.
    ASSERT_TRUE (p.writeRowMidiFile (8, true, bass));
    midi = readMidi (bass.getFullPathName());
    // 20 ms are 20 * 130 / 60000 * 960 = 41.6 ticks, so the start moves from 6720 to 6761.6,
    // rounded to 6762. The full length would end near 7721, past the loop, and is cut to 7680.
    const std::vector<NoteOn> late = { { 960, 1, 36, 100, 1439 }, { 6762, 1, 63, 64, 7680 } };
    EXPECT_EQ (notesOf (midi.track), late);
    expectTrackEndsLast (midi.track, 7680);

    const auto kick = dir.getChildFile ("kick.mid");
    ASSERT_TRUE (p.writeRowMidiFile (0, false, kick));
    const std::vector<NoteOn> kickNotes = { { 0, 1, 60, 127, 120 } };
    EXPECT_EQ (notesOf (readMidi (kick.getFullPathName()).track), kickNotes);

    EXPECT_FALSE (p.writeRowMidiFile (12, false, dir.getChildFile ("none.mid")));
    // A missing parent folder is not created, and a folder standing where the file should go is
    // refused and left in place.
    EXPECT_FALSE (p.writeRowMidiFile (0, false, dir.getChildFile ("missing").getChildFile ("k.mid")));
    EXPECT_FALSE (p.writeRowMidiFile (0, false, dir));
    EXPECT_TRUE (dir.isDirectory());

    // Exportable: in use, heard and with a hit inside the row's length.
    EXPECT_TRUE (p.isRowExportable (0));
    EXPECT_FALSE (p.isRowExportable (8)); // muted
    EXPECT_FALSE (p.isRowExportable (1)); // empty
    rig.hit (1, 40);                      // beyond two bars of 1/16
    EXPECT_FALSE (p.isRowExportable (1));
    EXPECT_FALSE (p.isRowExportable (9)); // not in use
    EXPECT_FALSE (p.isRowExportable (-1));
}

// A clip dropped once holds every hit where the feel put it: one pulled before the start sits at
// tick 0 (not at the clip's last tick), one pushed past the end keeps a tick before the end, and
// in a song a hit pulled before its pattern's start lands at the end of the pattern before.
TEST (ExportMidi, HitsMovedAcrossTheClipEdgesStayInsideIt)
{
    ExportRig rig;
    auto& p = rig.p;
    rig.hit (0, 0, 127).offset = -10;  // the first downbeat, 10 ms (20.8 ticks) early
    rig.hit (0, 16, 100).offset = -10; // bar 2's downbeat, early
    p.pattern.division[1] = 3;         // the Snare in 1/32: its last step is 120 ticks from the end
    rig.hit (1, 63, 90).offset = 20;
    p.setParameterPlain ("snare_nudge", 40.0f); // 60 ms (124.8 ticks) late: past the end
    // In ticks, 7680 for the two bars. The early second downbeat lands at 3840 - 20.8 = 3819, and
    // the late Snare at 7560 + 124.8 = 7684.8, beyond the end, so it is pulled back to 7679.
    const int end = 2 * 4 * 960;

    // Returns the start ticks in track order and checks on the way that each note has a positive
    // length and ends inside the clip. A note moved to the last tick still needs that one tick to
    // sound.
    auto onTicks = [&] (const juce::MidiMessageSequence& track, int trackEnd) {
        std::vector<int> on;
        for (const auto& n : notesOf (track))
        {
            on.push_back (n.tick);
            EXPECT_GT (n.offTick, n.tick) << n;
            EXPECT_LE (n.offTick, trackEnd) << n;
        }
        expectTrackEndsLast (track, trackEnd);
        return on;
    };
    EXPECT_EQ (onTicks (readMidi (p.writeMidiFile (true)).track, end), (std::vector<int> { 0, 3819, end - 1 }));
    const auto dir = freshFolder ("clip-edges");
    const auto kick = dir.getChildFile ("kick.mid");
    ASSERT_TRUE (p.writeRowMidiFile (0, true, kick));
    EXPECT_EQ (onTicks (readMidi (kick.getFullPathName()).track, end), (std::vector<int> { 0, 3819 }));

    // Without feel nothing moves.
    EXPECT_EQ (onTicks (readMidi (p.writeMidiFile (false)).track, end), (std::vector<int> { 0, 3840, end - 120 }));

    // Song A A: the second A's early downbeat closes the first, the first's late Snare opens the second.
    p.songChain = { { 0, false }, { 0, false } };
    p.songMode.store (true);
    // Inside the song the first Snare keeps its true place, 7684.8 or end + 5, because another
    // pattern follows. Only the clip's outer edges clamp: the first downbeat to 0 and the last
    // Snare to 2 * end - 1.
    EXPECT_EQ (onTicks (readMidi (p.writeMidiFile (true)).track, 2 * end),
               (std::vector<int> { 0, 3819, end - 21, end + 5, end + 3819, 2 * end - 1 }));
    dir.deleteRecursively();
}

//==============================================================================
TEST (ExportSong, ChainExportsSixteenEntriesWithFillsAndChance)
{
    ExportRig rig;
    auto& p = rig.p;
    rig.hit (0, 0).chance = 50;
    rig.hit (1, 4);
    p.songChain.assign (20, { 0, false });
    p.songChain[5].fill = true;
    p.songMode.store (true);

    // Feel is switched off, so hits sit exactly on the grid and the kick times can be compared as
    // whole multiples of 8 beats without a tolerance.
    const auto feel = pn::exportFeel (p.makeFeelSettings(), false);
    PlaybackEvents events;
    EXPECT_DOUBLE_EQ (p.buildExportEvents (feel, RowMask {}, events), 16 * 8.0);

    // A stand-alone event with the same row, step and chance as the kick. Asking it passesChance
    // for each chain entry predicts which entries play the kick, which works because the outcome
    // depends on the event and the entry number and not on a fresh random draw.
    PlaybackEvent kick;
    kick.row = 0;
    kick.stepIndex = 0;
    kick.chance = 50;
    std::vector<double> kicks, expectedKicks;
    for (const auto& e : events)
    {
        // Chance has already been decided when the events are built, so what remains must play for
        // certain; a leftover 50 would let it be decided a second time.
        EXPECT_EQ (e.chance, 100);
        EXPECT_LT (e.time, 128.0);
        // Entry 5 covers beats 40 to 48 and plays a fill, which may change the kick, so it is left
        // out here and compared separately below.
        if (e.row == 0 && e.stepIndex == 0 && ! (e.time >= 40.0 && e.time < 48.0))
            kicks.push_back (e.time);
    }
    for (int i = 0; i < 16; ++i)
        if (i != 5 && kick.passesChance (i))
            expectedKicks.push_back (i * 8.0);
    EXPECT_EQ (kicks, expectedKicks);
    // Of the 15 entries compared, some must play the kick and some must skip it. Without these
    // bounds the lists could also agree if chance had no effect.
    EXPECT_GT (expectedKicks.size(), 2u);
    EXPECT_LT (expectedKicks.size(), 14u);

    // Entry 5 plays the fill variant of its slot.
    PlaybackEvents fill, fromChain;
    // The start beat 40 and the entry number 5 have to match the chain's, since times are shifted
    // by the one and chance is decided by the other.
    appendExportEvents (p.getSlotFillPattern (0), feel, RowMask {}, fill, 40.0, 5);
    for (const auto& e : events)
        if (e.time >= 40.0 && e.time < 48.0)
            fromChain.push_back (e);
    ASSERT_EQ (fromChain.size(), fill.size());
    for (size_t i = 0; i < fill.size(); ++i)
    {
        EXPECT_EQ (fromChain[i].time, fill[i].time);
        EXPECT_EQ (fromChain[i].row, fill[i].row);
    }

    const auto midi = readMidi (p.writeMidiFile (false));
    expectTrackEndsLast (midi.track, 128 * 960);
    EXPECT_TRUE (p.writeMidiFile (false).endsWith ("Pindrel 2-Step 130bpm song.mid"));

    const auto loop = p.createDragFiles (3, true);
    ASSERT_EQ (loop.size(), 1);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::FileInputStream (juce::File (loop[0])), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, std::llround (48000.0 * 60.0 / 130.0 * 128.0));
    EXPECT_EQ (reader->metadataValues.getValue ("acid beats", ""), "128");
}

TEST (ExportSong, RowIsExportableWhenAnyChainSlotPlaysIt)
{
    ExportRig rig;
    auto& p = rig.p;
    rig.hit (0, 0);
    // Edits live in the working pattern until they are stored, so this must come before slot A is
    // copied to slot B; otherwise the copy would miss the kick.
    p.storeCurrentSlot();
    p.slots[1] = p.slots[0];
    p.slots[1].pattern.steps[2][4].velocity = 100; // the clap plays only in slot B

    p.songMode.store (true);
    p.songChain = { { 0, false } };
    EXPECT_FALSE (p.isRowExportable (2));
    p.songChain = { { 0, false }, { 1, false } };
    EXPECT_TRUE (p.isRowExportable (2));
    const auto stems = p.createDragFiles (2, true);
    EXPECT_EQ (stems.size(), 2);

    // Entries after the sixteenth are not exported.
    p.songChain.assign (16, { 0, false });
    // The seventeenth entry is the only one that plays slot B, so the clap counts as absent from
    // the export although the chain contains it.
    p.songChain.push_back ({ 1, false });
    EXPECT_FALSE (p.isRowExportable (2));
    p.songMode.store (false);
    // With song mode off the pattern being edited decides, and its clap row is empty whatever the
    // chain holds.
    EXPECT_FALSE (p.isRowExportable (2));
}

//==============================================================================
TEST (ExportFiles, DragFilesAndExportAll)
{
    ExportRig rig;
    auto& p = rig.p;
    rig.hit (0, 0);
    rig.hit (4, 2);
    p.pattern.inUse[8] = true;
    p.pattern.kind[8] = 1;
    // The slash has to vanish from the file name; left in, it would split the name into a folder
    // and a file.
    p.rowNames[8] = "Sub/Bass";
    p.pattern.insertHit (8, 4, 2, -24, 100);

    const auto rows = p.createDragFiles (1, false);
    EXPECT_EQ (rows.size(), 3);
    EXPECT_TRUE (rows.contains (
        privatePath()
            .getChildFile ("Pindrel export/Pindrel 2-Step 130bpm A MIDI rows/09 SubBass - Pindrel 2-Step 130bpm A.mid")
            .getFullPathName()));
    const auto stems = p.createDragFiles (2, true);
    EXPECT_EQ (stems.size(), 3);
    for (const auto& s : stems)
        EXPECT_TRUE (juce::File (s).existsAsFile());
    EXPECT_TRUE (p.createDragFiles (4, true).isEmpty());
    EXPECT_TRUE (p.createDragFiles (-1, true).isEmpty());

    // A fresh drag replaces the earlier files of its kind.
    p.rowMuted[4] = true;
    EXPECT_EQ (p.createDragFiles (2, true).size(), 2);
    // Counting the files in the folder shows that the stem of the row muted just now is gone. A
    // leftover would be dragged into a project or found beside stems it no longer belongs to.
    EXPECT_EQ (juce::File (stems[0]).getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2);
    p.rowMuted[4] = false;

    const auto single = p.createRowDragFile (8, true, false);
    EXPECT_EQ (single,
               privatePath().getChildFile ("Pindrel export/rows/09 SubBass - Pindrel 2-Step 130bpm A.mid").getFullPathName());
    EXPECT_TRUE (p.createRowDragFile (0, false, true).endsWith ("rows/01 Kick - Pindrel 2-Step 130bpm A.wav"));
    EXPECT_EQ (p.createRowDragFile (12, true, true), "");

    const auto parent = freshFolder ("export-all");
    const auto first = p.exportAll (parent, false);
    EXPECT_EQ (first, parent.getChildFile ("Pindrel 2-Step 130bpm A"));
    EXPECT_TRUE (first.getChildFile ("Pindrel 2-Step 130bpm A.wav").existsAsFile());
    EXPECT_TRUE (first.getChildFile ("Pindrel 2-Step 130bpm A.mid").existsAsFile());
    EXPECT_EQ (first.getChildFile ("Audio stems").getNumberOfChildFiles (juce::File::findFiles), 3);
    EXPECT_EQ (first.getChildFile ("MIDI per row").getNumberOfChildFiles (juce::File::findFiles), 3);
    // A folder already there is neither filled up nor replaced: the next export takes the same
    // name with a number, here A2 and then A3.
    EXPECT_EQ (p.exportAll (parent, false), parent.getChildFile ("Pindrel 2-Step 130bpm A2"));

    // Every row muted: the loop (silence) and the groove file, and empty row folders.
    p.rowMuted.fill (true);
    const auto muted = p.exportAll (parent, false);
    EXPECT_EQ (muted, parent.getChildFile ("Pindrel 2-Step 130bpm A3"));
    EXPECT_TRUE (muted.getChildFile ("Pindrel 2-Step 130bpm A.wav").existsAsFile());
    EXPECT_TRUE (muted.getChildFile ("Pindrel 2-Step 130bpm A.mid").existsAsFile());
    EXPECT_TRUE (muted.getChildFile ("Audio stems").isDirectory());
    EXPECT_EQ (muted.getChildFile ("Audio stems").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (muted.getChildFile ("MIDI per row").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    EXPECT_EQ (p.exportAll (parent.getChildFile ("not there"), false), juce::File());
    EXPECT_EQ (p.exportAll (muted.getChildFile ("Pindrel 2-Step 130bpm A.wav"), false), juce::File());

    // A drag folder that cannot be made fails the drags; EXPORT ALL writes its files in its own
    // folder and does without it.
    p.rowMuted.fill (false);
    const auto base = privatePath().getChildFile ("Pindrel export");
    base.deleteRecursively();
    // A plain file under the drag folder's name makes creating that folder impossible. It is
    // deleted at the end of the test, since later drags need the path.
    base.replaceWithText ("in the way");
    EXPECT_TRUE (p.createDragFiles (3, true).isEmpty());
    EXPECT_EQ (p.createRowDragFile (0, true, true), "");
    const auto withoutDragFolder = p.exportAll (parent, false);
    EXPECT_NE (withoutDragFolder, juce::File());
    EXPECT_EQ (withoutDragFolder.getChildFile ("Audio stems").getNumberOfChildFiles (juce::File::findFiles), 3);
    base.deleteFile();
}

TEST (ExportFiles, PrivateFolderIsRefusedUnlessItIsOurs)
{
    ExportRig rig;
    rig.hit (0, 0);
    auto& p = rig.p;
    const auto folder = privatePath();
    // Clears the path whether a folder, a file or a link stands there, so each case below starts
    // from nothing.
    auto reset = [&] {
        folder.deleteRecursively();
        folder.deleteFile();
    };

    reset();
    const auto path = p.writeMidiFile (true);
    EXPECT_TRUE (path.startsWith (folder.getFullPathName() + "/Pindrel/"));
    struct stat info
    {
    };
    // Unlike stat, lstat describes the entry itself and does not follow a link, so the mode
    // checked is that of the folder at this very path.
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // Looser but ours and not writable by others: tightened.
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (p.writeMidiFile (true).isNotEmpty());
    ::lstat (folder.getFullPathName().toRawUTF8(), &info);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // Runs each kind of export that goes through the private folder and expects an empty result.
    // The full export must still succeed, since it writes into the folder it is given.
    auto expectRefused = [&] (const char* what) {
        EXPECT_EQ (pn::privateTempFolder(), juce::File()) << what;
        EXPECT_EQ (p.writeMidiFile (true), "") << what;
        EXPECT_TRUE (p.createDragFiles (3, true).isEmpty()) << what;
        EXPECT_TRUE (p.createDragFiles (1, true).isEmpty()) << what;
        EXPECT_EQ (p.createRowDragFile (0, false, true), "") << what;
        EXPECT_NE (p.exportAll (freshFolder ("refused"), true), juce::File()) << what << ": needs no private folder";
    };

    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    expectRefused ("writable by others");

    reset();
    folder.replaceWithText ("a file");
    expectRefused ("regular file");

    reset();
    // The target belongs to the same user and has mode 0700, so it would pass the owner and mode
    // checks by itself; being reached through a link is the only reason left to refuse it.
    const auto elsewhere = freshFolder ("elsewhere");
    ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0700);
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder, true));
    expectRefused ("link");
    // A refusal has to come before anything is written, so the folder behind the link stays empty.
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Giving a folder to another user takes root rights, so this case runs only then and is passed
    // over in an ordinary run.
    if (geteuid() == 0)
    {
        reset();
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        expectRefused ("another user's");
    }

    // A temporary folder that is empty or not there.
    reset();
    // Read before the loop changes TMPDIR. The variable holds for the whole process, so it is put
    // back afterwards; otherwise later tests would look for their folders in the wrong place.
    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    for (const char* bad : { "", "/nonexistent/pindrel-tmp" })
    {
        setenv ("TMPDIR", bad, 1);
        EXPECT_EQ (pn::privateTempFolder(), juce::File()) << bad;
    }
    setenv ("TMPDIR", tmp.toRawUTF8(), 1);
    EXPECT_NE (pn::privateTempFolder(), juce::File());
}

TEST (ExportFiles, MakeFreshFolder)
{
    const auto parent = freshFolder ("fresh");
    const auto outside = freshFolder ("fresh-outside");
    outside.getChildFile ("keep.txt").replaceWithText ("keep");

    auto child = parent.getChildFile ("stems");
    child.createDirectory();
    child.getChildFile ("old.wav").replaceWithText ("old");
    child.getChildFile (".hidden").replaceWithText ("old");
    child.getChildFile ("sub").createDirectory();
    // The old folder contains a link to a folder outside it. Emptying must remove the link alone,
    // and keep.txt behind it shows whether the deletion went through it.
    ASSERT_TRUE (outside.createSymbolicLink (child.getChildFile ("link"), true));

    const auto fresh = makeFreshFolder (parent, "stems");
    EXPECT_EQ (fresh, child);
    EXPECT_TRUE (fresh.isDirectory());
    EXPECT_EQ (fresh.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());

    // A link in the folder's place is removed, not followed.
    ASSERT_TRUE (outside.createSymbolicLink (parent.getChildFile ("linked"), true));
    const auto replaced = makeFreshFolder (parent, "linked");
    EXPECT_FALSE (replaced.isSymbolicLink());
    EXPECT_TRUE (replaced.isDirectory());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());

    // The name must denote a direct child of the parent. The empty name and "." would mean the
    // parent itself, the ones with ".." lead out of it, and "a/b" goes a level deeper, so each is
    // refused before anything is deleted.
    for (const char* bad : { "", ".", "..", "../x", "a/b" })
        EXPECT_EQ (makeFreshFolder (parent, bad), juce::File()) << bad;
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
}
