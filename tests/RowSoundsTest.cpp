#include "AnalysisFixtures.h"
#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File testFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("row-sounds");
    dir.createDirectory();
    return dir;
}

// A 16-bit PCM WAV written by hand, so that any sample rate can be stored.
juce::File writeWav (const juce::String& name, int channels, uint32_t rate, int frames, std::function<float (int, int)> fn = {})
{
    juce::MemoryOutputStream out;
    const uint32_t dataBytes = (uint32_t) (frames * channels * 2);
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (uint32_t) channels * 2));
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.writeShort ((short) juce::roundToInt ((fn ? fn (i, c) : 0.25f) * 32767.0f));

    auto file = testFolder().getChildFile (name);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

juce::MemoryBlock flacData (int channels, double rate, int frames)
{
    juce::MemoryBlock block;
    {
        // The inner scope destroys the writer, which finishes the FLAC stream and releases the
        // memory stream, before the block is returned. Returning from inside it could hand back
        // incomplete data.
        juce::FlacAudioFormat flac;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream, rate, (unsigned int) channels, 16, {}, 0));
        if (writer == nullptr)
        {
            // The writer owns the stream only once it has been created, so on failure it has to be
            // freed here.
            delete stream;
            return {};
        }
        juce::AudioBuffer<float> audio (channels, frames);
        // A ramp that repeats every 100 frames, with channel 1 lower by 0.1: frame 50 holds 50 /
        // 200 = 0.25 on the left and 0.15 on the right.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, (float) (i % 100) / 200.0f - (float) c * 0.1f);
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }
    return block;
}
} // namespace

TEST (RowSounds, RowSoundParamsFollowTheParameters)
{
    const std::pair<const char*, int> columns[] = { { "tune", 0 },      { "start", 1 },     { "attack", 2 },   { "hold", 3 },
                                                    { "decay", 4 },     { "lowcut", 5 },    { "highcut", 6 },  { "drive", 7 },
                                                    { "pan", 8 },       { "vel", 9 },       { "reverse", 10 }, { "glide", 11 },
                                                    { "lcres", 14 },    { "hcres", 15 },    { "lcslope", 16 }, { "hcslope", 17 },
                                                    { "tonefreq", 18 }, { "tonegain", 19 }, { "toneq", 20 } };
    for (const auto& [suffix, column] : columns)
        EXPECT_EQ (rowParameterIndex (suffix), column) << suffix;

    PindrelProcessor p;
    const RowSoundParams defaults = p.getRowSoundParams (3);
    const RowSoundParams plain;
    EXPECT_EQ (defaults.holdMs, plain.holdMs);
    EXPECT_EQ (defaults.decayMs, plain.decayMs);
    EXPECT_EQ (defaults.velSens, 1.0f);
    EXPECT_EQ (defaults.lowCutHz, 20.0f);
    EXPECT_EQ (defaults.highCutHz, 20000.0f);
    EXPECT_EQ (defaults.toneQ, 1.0f);

    auto set = [&p] (const char* suffix, float v) { p.setParameterPlain (PindrelProcessor::getRowParameterId (3, suffix), v); };
    set ("tune", -5.0f);
    set ("start", 40.0f);
    set ("attack", 12.0f);
    set ("hold", 200.0f);
    set ("decay", 900.0f);
    set ("lowcut", 150.0f);
    set ("highcut", 5000.0f);
    set ("lcres", 50.0f);
    set ("hcres", 25.0f);
    set ("lcslope", 1.0f);
    set ("hcslope", 0.0f);
    set ("tonefreq", 2000.0f);
    set ("tonegain", -6.0f);
    set ("toneq", 2.0f);
    set ("drive", 30.0f);
    set ("pan", -40.0f);
    set ("vel", 60.0f);
    set ("reverse", 1.0f);
    set ("glide", 80.0f);

    const auto r = p.getRowSoundParams (3);
    EXPECT_FLOAT_EQ (r.tune, -5.0f);
    EXPECT_FLOAT_EQ (r.start, 0.4f);
    EXPECT_NEAR (r.attackMs, 12.0f, 0.05f);
    EXPECT_FLOAT_EQ (r.holdMs, 200.0f);
    EXPECT_FLOAT_EQ (r.decayMs, 900.0f);
    EXPECT_FLOAT_EQ (r.lowCutHz, 150.0f);
    EXPECT_FLOAT_EQ (r.highCutHz, 5000.0f);
    EXPECT_FLOAT_EQ (r.lowCutRes, 0.5f);
    EXPECT_FLOAT_EQ (r.highCutRes, 0.25f);
    EXPECT_TRUE (r.lowCut24);
    EXPECT_FALSE (r.highCut24);
    EXPECT_FLOAT_EQ (r.toneFreqHz, 2000.0f);
    EXPECT_FLOAT_EQ (r.toneGainDb, -6.0f);
    EXPECT_FLOAT_EQ (r.toneQ, 2.0f);
    EXPECT_FLOAT_EQ (r.drive, 0.3f);
    EXPECT_FLOAT_EQ (r.pan, -0.4f);
    EXPECT_FLOAT_EQ (r.velSens, 0.6f);
    EXPECT_TRUE (r.reverse);
    EXPECT_FLOAT_EQ (r.glideMs, 80.0f);

    EXPECT_EQ (p.getRowSoundParams (2).tune, 0.0f);
    EXPECT_EQ (p.getRowSoundParams (12).holdMs, 1000.0f);

    // A host automating a value to NaN or infinity gets the defaults, never a NaN sample position.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        for (const auto& [suffix, column] : columns)
            p.parameters.getRawParameterValue (PindrelProcessor::getRowParameterId (5, suffix))->store (bad);
        const auto q = p.getRowSoundParams (5);
        for (const float v : { q.tune, q.start, q.attackMs, q.holdMs, q.decayMs, q.lowCutHz, q.highCutHz, q.lowCutRes,
                               q.highCutRes, q.toneFreqHz, q.toneGainDb, q.toneQ, q.drive, q.pan, q.velSens, q.glideMs })
            EXPECT_TRUE (std::isfinite (v));
        EXPECT_EQ (q.start, 0.0f);
    }
}

TEST (RowSounds, LoaderRefusesBadFilesAndKeepsTheRowSound)
{
    PindrelProcessor p;
    const auto before = p.sampler.getRowSample (0);

    const auto folder = testFolder();
    const auto empty = folder.getChildFile ("empty.wav");
    empty.replaceWithData ("", 0);
    const auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("not a sound at all");
    const auto noFrames = writeWav ("noframes.wav", 2, 44100, 0);
    const auto fifo = folder.getChildFile ("kick.wav");
    fifo.deleteFile();
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const juce::File refused[] = { folder.getChildFile ("missing.wav"),
                                   folder,
                                   empty,
                                   text,
                                   noFrames,
                                   fifo,
                                   writeWav ("slow.wav", 1, 4000, 1000),
                                   writeWav ("fast.wav", 1, 400000, 1000),
                                   writeWav ("tooslow.wav", 1, 7999, 1000),
                                   writeWav ("toofast.wav", 1, 384001, 1000) };
    for (const auto& file : refused)
    {
        auto result = std::async (std::launch::async, [&p, file] { return p.loadRowSample (0, file); });
        if (result.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            // Unblock a reader stuck on the FIFO before failing.
            const int fd = open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close (fd);
            FAIL() << "loading blocked: " << file.getFileName();
        }
        EXPECT_FALSE (result.get()) << file.getFileName();
        EXPECT_EQ (p.sampler.getRowSample (0), before) << file.getFileName();
    }
    EXPECT_TRUE (p.sampler.retired.empty());
    EXPECT_FALSE (p.sampler.stopRow[0].load());

    const auto good = writeWav ("good.wav", 1, 8000, 100);
    EXPECT_FALSE (p.loadRowSample (12, good));
    EXPECT_FALSE (p.loadRowSample (-1, good));
    EXPECT_TRUE (p.loadRowSample (0, good));
    EXPECT_TRUE (p.loadRowSample (1, writeWav ("edge.wav", 1, 384000, 100)));
    fifo.deleteFile();
}

TEST (RowSounds, LoaderReadsAtMostTwentySecondsOnTwoChannels)
{
    PindrelProcessor p;
    const auto stereo =
        writeWav ("long.wav", 2, 44100, 44100 * 30, [] (int i, int c) { return c == 0 ? 0.5f : (i == 0 ? -0.5f : 0.0f); });
    ASSERT_TRUE (p.loadRowSample (5, stereo));
    const auto s = p.sampler.getRowSample (5);
    EXPECT_EQ (s->audio.getNumChannels(), 2);
    EXPECT_EQ (s->audio.getNumSamples(), 882000);
    EXPECT_EQ (s->reversed.getNumSamples(), 882000);
    EXPECT_EQ (s->sourceRate, 44100.0);
    EXPECT_EQ (s->name, "long");
    EXPECT_EQ (s->source, stereo.getFullPathName());
    EXPECT_NEAR (s->audio.getSample (0, 10), 0.5f, 1e-4f);
    EXPECT_NEAR (s->audio.getSample (1, 0), -0.5f, 1e-4f);
    EXPECT_NEAR (s->reversed.getSample (1, 881999), -0.5f, 1e-4f);
    EXPECT_EQ (p.sampler.rowSampleRaw[5].load(), s.get());
    EXPECT_TRUE (p.sampler.stopRow[5].load());

    const auto mono = writeWav ("mono.wav", 1, 22050, 1000, [] (int i, int) { return (float) i / 2000.0f; });
    ASSERT_TRUE (p.loadRowSample (6, mono));
    const auto m = p.sampler.getRowSample (6);
    EXPECT_EQ (m->audio.getNumChannels(), 2);
    EXPECT_EQ (m->audio.getNumSamples(), 1000);
    for (int i : { 0, 1, 500, 999 })
        EXPECT_EQ (m->audio.getSample (0, i), m->audio.getSample (1, i));
    EXPECT_NEAR (m->audio.getSample (1, 500), 0.25f, 1e-4f);
}

TEST (RowSounds, ParseBuiltInSampleId)
{
    struct Case
    {
        const char* text;
        bool ok;
        int kit, drum;
    };
    const Case cases[] = {
        { "builtin:0/0", true, 0, 0 },
        { "builtin:4/7", true, 4, 7 },
        { "builtin:1/5", true, 1, 5 },
        { "builtin:04/07", true, 4, 7 },
        { "builtin:2x/3y", true, 2, 3 },
        { "builtin:5/0", false, 0, 0 },
        { "builtin:0/8", false, 0, 0 },
        { "builtin:1/2/3", false, 0, 0 },
        { "builtin:-1/2", false, 0, 0 },
        { "builtin:1/-2", false, 0, 0 },
        { "builtin:3", false, 0, 0 },
        { "builtin:", false, 0, 0 },
        { "builtin:/", false, 0, 0 },
        { "builtin:a/b", false, 0, 0 },
        { "Builtin:1/2", false, 0, 0 },
        { "kit:1/2", false, 0, 0 },
        { "/home/x/builtin:1/2", false, 0, 0 },
        { "", false, 0, 0 },
        { "builtin:99999999999/1", false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        int kit = -9, drum = -9;
        EXPECT_EQ (parseBuiltInSampleId (c.text, kit, drum), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ (kit, c.kit) << c.text;
            EXPECT_EQ (drum, c.drum) << c.text;
        }
    }
}

TEST (RowSounds, KitCacheIsSharedAndDecodedOnce)
{
    std::vector<SampleDataPtr> seen (8);
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back ([&seen, t] { seen[t] = builtInKitSample (2, 6); });
        for (auto& t : threads)
            t.join();
    }
    for (const auto& s : seen)
        EXPECT_EQ (s, seen[0]);

    PindrelProcessor a, b;
    for (int r = 0; r < pn::numRows; ++r)
        EXPECT_EQ (a.sampler.getRowSample (r), b.sampler.getRowSample (r)) << r;

    const auto s = builtInKitSample (1, 5);
    EXPECT_EQ (s->name, "Dubplate Open Hat");
    EXPECT_EQ (s->source, "builtin:1/5");
    EXPECT_EQ (s->audio.getNumChannels(), 2);
    EXPECT_GT (s->audio.getNumSamples(), 0);
    EXPECT_EQ (s->reversed.getNumSamples(), s->audio.getNumSamples());
    EXPECT_EQ (builtInKitSample (9, -3), builtInKitSample (4, 0));
    EXPECT_EQ (builtInDrumSound (9, 7), builtInKitSample (4, 3));
    EXPECT_EQ (builtInDrumSound (11, -1), builtInKitSample (0, 2));
#if ! PINDREL_HAS_RESOURCES
    EXPECT_EQ (s->audio.getNumSamples(), 64);
    EXPECT_EQ (s->sourceRate, 48000.0);
#else
    // Every embedded kit sound is found by its file name and decodes to real audio.
    for (int kit = 0; kit < pn::numBuiltInKits; ++kit)
        for (int drum = 0; drum < pn::numKitDrums; ++drum)
        {
            const auto sound = builtInKitSample (kit, drum);
            EXPECT_GT (sound->audio.getNumSamples(), 2000) << sound->name;
            EXPECT_EQ (sound->sourceRate, 48000.0) << sound->name;
            // The quieter rows peak well below full scale, far above the fallback's silence.
            EXPECT_GT (sound->audio.getMagnitude (0, 0, sound->audio.getNumSamples()), 0.05f) << sound->name;
        }
#endif
}

TEST (RowSounds, KitSoundsDecodeFromFlac)
{
    const auto monoData = flacData (1, 44100.0, 3000);
    ASSERT_GT (monoData.getSize(), 0u);
    const auto mono = decodeBuiltInKitSample (3, 4, monoData.getData(), monoData.getSize());
    EXPECT_EQ (mono->name, "Rave Tape Closed Hat");
    EXPECT_EQ (mono->source, "builtin:3/4");
    // The sample keeps the rate of its data instead of being converted to 48000, so players must
    // read sourceRate.
    EXPECT_EQ (mono->sourceRate, 44100.0);
    ASSERT_EQ (mono->audio.getNumSamples(), 3000);
    EXPECT_EQ (mono->audio.getNumChannels(), 2);
    EXPECT_NEAR (mono->audio.getSample (0, 50), 0.25f, 1e-3f);
    EXPECT_EQ (mono->audio.getSample (1, 50), mono->audio.getSample (0, 50));
    // Frame 50 of 3000 is found at 2999 - 50 = 2949 in the reversed copy.
    EXPECT_EQ (mono->reversed.getSample (0, 2999 - 50), mono->audio.getSample (0, 50));

    const auto stereoData = flacData (2, 48000.0, 500);
    const auto stereo = decodeBuiltInKitSample (0, 0, stereoData.getData(), stereoData.getSize());
    EXPECT_EQ (stereo->name, "Pirate Radio Kick");
    EXPECT_NEAR (stereo->audio.getSample (1, 50), 0.15f, 1e-3f);

    // It opens with the real FLAC marker, so a check of the first four bytes alone would let it
    // through.
    const char garbage[] = "fLaC but not really";
    for (const auto& [data, size] : { std::pair<const void*, size_t> { garbage, sizeof (garbage) }, { nullptr, 0 } })
    {
        // Unreadable and missing data both give a usable sample, never null: 64 silent stereo
        // frames at 48 kHz that still carry the right name and source.
        const auto silent = decodeBuiltInKitSample (4, 7, data, size);
        EXPECT_EQ (silent->name, "Basement Perc");
        EXPECT_EQ (silent->source, "builtin:4/7");
        EXPECT_EQ (silent->audio.getNumSamples(), 64);
        EXPECT_EQ (silent->audio.getNumChannels(), 2);
        EXPECT_EQ (silent->audio.getMagnitude (0, 64), 0.0f);
        EXPECT_EQ (silent->sourceRate, 48000.0);
        EXPECT_EQ (silent->reversed.getNumSamples(), 64);
    }
}

TEST (RowSounds, BuiltInBass)
{
    const auto bass = builtInBassSound();
    EXPECT_EQ (bass->name, "Built-in Sub Bass");
    EXPECT_TRUE (bass->source.isEmpty());
    EXPECT_EQ (bass->sourceRate, 48000.0);
    // 120000 frames at 48 kHz are 2.5 seconds.
    ASSERT_EQ (bass->audio.getNumSamples(), 120000);
    // Each call builds a new object, unlike the cached kit sounds, so pointers from two calls must
    // not be compared for sameness.
    EXPECT_NE (builtInBassSound(), bass);

    // The generator's own phase advances before each sample.
    auto expected = [] (int i) {
        const double phase = juce::MathConstants<double>::twoPi * 65.406 / 48000.0 * (i + 1);
        // The envelope uses i while the phase uses i + 1. At frame 0 the attack factor is 0, so
        // the sound starts from silence although its phase has already moved.
        const double t = i / 48000.0;
        return std::tanh ((std::sin (phase) + 0.18 * std::sin (2.0 * phase)) * 1.4) * std::exp (-0.45 * t)
               * std::min (t / 0.004, 1.0) * 0.85;
    };
    // The attack lasts 0.004 s, or 192 frames, so its factor is 0 at frame 0, 0.5 at 96 and 1 at
    // 192. The last two frames lie between the attack and the final fade.
    for (int i : { 0, 96, 192, 5000, 60000 })
    {
        EXPECT_NEAR (bass->audio.getSample (0, i), expected (i), 1e-4) << i;
        EXPECT_EQ (bass->audio.getSample (1, i), bass->audio.getSample (0, i));
    }

    // The last 96 frames fade out linearly; shorter sounds fade over their whole length.
    const auto ones = synthesiseBuiltInSample (1.0, [] (int, double) { return 1.0f; });
    EXPECT_EQ (ones->audio.getSample (0, 48000 - 97), 1.0f);
    // The fade factor is the number of frames left divided by 96: still 96 / 96 = 1 here, 0.5 with
    // 48 left, and 1 / 96 on the last frame, so it never quite reaches zero.
    EXPECT_EQ (ones->audio.getSample (0, 48000 - 96), 1.0f);
    EXPECT_FLOAT_EQ (ones->audio.getSample (1, 48000 - 48), 0.5f);
    EXPECT_NEAR (ones->audio.getSample (0, 47999), 1.0f / 96.0f, 1e-6f);
    const auto shortOne = synthesiseBuiltInSample (0.001, [] (int, double) { return 1.0f; });
    // 0.001 s is 48 frames, fewer than the fade, so the divisor becomes 48 and frame 24 gets 24 /
    // 48 = 0.5.
    ASSERT_EQ (shortOne->audio.getNumSamples(), 48);
    EXPECT_EQ (shortOne->audio.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (shortOne->audio.getSample (0, 24), 0.5f);
}

TEST (RowSounds, BuiltInSoundsAndKitSwitch)
{
    PindrelProcessor p;
    // Kind 1 makes a pitched track that starts with the bass, and kind 0 a drum track. New tracks
    // take the rows after the first eight.
    const int bassRow = p.addTrack (1);
    const int drumRow = p.addTrack (0);
    ASSERT_EQ (bassRow, 8);
    ASSERT_EQ (drumRow, 9);
    EXPECT_EQ (p.sampler.getRowSample (bassRow)->name, "Built-in Sub Bass");
    const auto bass = p.sampler.getRowSample (bassRow);
    const auto unusedTrack = p.sampler.getRowSample (11);

    p.pattern.kind[2] = 1; // a pitched row among the first eight
    // Writing kind directly changes no sound; the kit switch is what reads it and gives row 2 the
    // bass. Kit 9 is clamped to 4.
    p.setBuiltInKit (9);
    EXPECT_EQ (p.builtInKit, 4);
    for (int r = 0; r < pn::numDrumRows; ++r)
    {
        if (r == 2)
            continue;
        EXPECT_EQ (p.sampler.getRowSample (r), builtInKitSample (4, r)) << r;
    }
    EXPECT_EQ (p.sampler.getRowSample (2)->name, "Built-in Sub Bass");
    // The added bass row keeps its very object, so a kit switch does not replace the sound of a
    // pitched track.
    EXPECT_EQ (p.sampler.getRowSample (bassRow), bass);
    EXPECT_EQ (p.sampler.getRowSample (drumRow), builtInKitSample (4, 3));
    // Row 11 has not been added as a track, so the switch must leave its sample alone.
    EXPECT_EQ (p.sampler.getRowSample (11), unusedTrack);

    p.setBuiltInKit (-2);
    EXPECT_EQ (p.builtInKit, 0);
    p.pattern.kind[2] = 0;
    // Row 2 still held the bass after the second switch. This call picks by the current kind and
    // kit, so it now gets drum 2 of kit 0.
    p.useBuiltInSound (2);
    EXPECT_EQ (p.sampler.getRowSample (2), builtInKitSample (0, 2));
    p.useBuiltInSound (12); // ignored
}

TEST (RowSounds, LoaderCleansValuesAFloatFileCanHold)
{
    {
        PindrelProcessor p;
        const auto before = p.sampler.getRowSample (2);
        for (const auto& f : analysis_fixtures::writeUnwalkableFiles (testFolder()))
        {
            EXPECT_FALSE (p.loadRowSample (2, f)) << f.getFileName();
            EXPECT_EQ (p.sampler.getRowSample (2), before);
        }
        // A width the reader cannot decode is refused, not loaded as silence.
        EXPECT_FALSE (p.loadRowSample (2, analysis_fixtures::writeSilent12BitWav (testFolder().getChildFile ("twelve.wav"))));
        EXPECT_EQ (p.sampler.getRowSample (2), before);
    }

    const auto file = testFolder().getChildFile ("broken-float.wav");
    file.deleteFile();
    {
        juce::AudioBuffer<float> audio (1, 8);
        const float values[] = { 0.5f,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 1.0e9f,
                                 -1.0e9f,
                                 2.0f,
                                 -0.25f };
        for (int i = 0; i < 8; ++i)
            audio.setSample (0, i, values[i]);
        juce::WavAudioFormat wav;
        auto* stream = file.createOutputStream().release();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, 8);
    }

    PindrelProcessor p;
    ASSERT_TRUE (p.loadRowSample (3, file));
    const auto s = p.sampler.getRowSample (3);
    const float expected[] = { 0.5f, 0.0f, 0.0f, 0.0f, 1000.0f, -1000.0f, 2.0f, -0.25f };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (s->audio.getSample (ch, i), expected[i]) << ch << " " << i;
            EXPECT_EQ (s->reversed.getSample (ch, 7 - i), expected[i]) << ch << " " << i;
        }
}
