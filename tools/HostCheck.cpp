// Headless VST3 host check: loads the built Pindrel.vst3 through JUCE's own VST3
// hosting and checks what a real host sees.
//
//   pindrel_hostcheck --bundle <path/Pindrel.vst3> [--write <folder>]
//
// With --write it leaves the 8 bars it rendered as a WAV and a MIDI file in the folder. Opening the
// editor needs a window manager on the display (tools/with-window-manager.sh); without one that
// check is skipped. The plug-in runs in a private HOME whose window settings say the first-run
// tips were seen and whose update cache holds today's check, so the editor asks no address.

#include "engine/ParameterLayout.h"
#include "tests/X11Display.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>

namespace juce
{
// The framework's dispatch step (the Linux message loop); the editor check pumps with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The tally behind the exit code. check() raises it and main raises it once more when no instance
// loads; a skipped check leaves it alone, so a run without a window manager can still return 0.
int failures = 0;

// A HOME of the check's own for as long as it lives.
struct PrivateHome
{
    // Order matters here: the old HOME is read in the initialiser, the two files are written, and
    // setenv comes last, so code that looks up HOME later finds the folder already filled. main
    // builds this before it loads the plug-in for that reason.
    PrivateHome()
        : previous (std::getenv ("HOME"))
    {
        // Takes a name that does not exist yet in the temporary folder, so files left by an
        // earlier run are not picked up.
        home =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pindrel-hostcheck", "", false);
        const auto folder = home.getChildFile (".config/Nemorra Audio/Pindrel");
        // The folder has to exist before the two writes below, which do not create missing
        // parents.
        folder.createDirectory();
        folder.getChildFile ("Settings.xml").replaceWithText ("<PindrelSettings firstRunTipsDone=\"1\"/>\n");
        folder.getChildFile ("update.txt").replaceWithText (juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + "\r\n\r\n\r\n");
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    // Runs after the plug-in instance and the format object in main are gone, because those are
    // declared later. Moving the declaration in main would delete the folder while the plug-in may
    // still use it.
    ~PrivateHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }
    // Empty when HOME was not set; the destructor tests for that before it restores the variable.
    juce::String previous;
    juce::File home;
};

// Runs the message loop by hand for at least the given time, since no other loop runs in this
// program. It handles pending messages back to back and sleeps 1 ms only when the queue is empty.
// A slow message handler can make it return late.
void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Prints one line per check and carries on after a failure, so one run reports as much as it can.
// Code that depends on a condition has to test it again itself, as checkParameters does with the
// parameter count.
void check (bool ok, const juce::String& what)
{
    std::cout << (ok ? "  ok    " : "  FAIL  ") << what << "\n";
    if (! ok)
        ++failures;
}

// A processor holding the instrument's own parameter layout, as the reference
// for what the host must see.
struct ReferenceProcessor : juce::AudioProcessor
{
    // Building the tree registers the layout's parameters with this processor, so getParameters()
    // lists them in layout order. The overrides below are the least a processor has to define;
    // this one is never played.
    ReferenceProcessor()
        : tree (*this, nullptr, "Pindrel", createParameterLayout())
    {
    }
    const juce::String getName() const override { return "Reference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

// Tells the parameters added by the VST3 wrapper from the instrument's own by name alone. An
// instrument parameter called "Bypass" or starting with "MIDI CC " would be counted on the wrong
// side and shift the comparison in checkParameters.
bool isWrapperParameter (juce::AudioProcessorParameter* p)
{
    const auto name = p->getName (100);
    return name == "Bypass" || name.startsWith ("MIDI CC ");
}

// Returns null and prints the reason on failure, but does not count it: the caller has to. main
// raises failures itself, checkState does it through check().
std::unique_ptr<juce::AudioPluginInstance> loadInstance (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (desc, 48000.0, 512, error);
    if (instance == nullptr)
        std::cout << "  could not create an instance: " << error << "\n";
    return instance;
}

void checkDescription (const juce::PluginDescription& desc)
{
    std::cout << "Description\n";
    check (desc.name == "Pindrel", "name is Pindrel (" + desc.name + ")");
    check (desc.manufacturerName == "Nemorra Audio", "maker is Nemorra Audio (" + desc.manufacturerName + ")");
    check (desc.category == "Instrument|Drum", "category is Instrument|Drum (" + desc.category + ")");
    check (desc.isInstrument, "is an instrument");
    // The expected version is compiled into this tool, so tool and bundle have to come from the
    // same build version to pass.
    check (desc.version == PINDREL_VERSION_TEXT, juce::String ("version ") + PINDREL_VERSION_TEXT + " (" + desc.version + ")");
}

void checkBusesAndMidi (juce::AudioPluginInstance& plugin)
{
    std::cout << "Buses and MIDI\n";
    check (plugin.acceptsMidi(), "accepts MIDI");
    check (plugin.producesMidi(), "produces MIDI");
    check (plugin.getBusCount (true) == 0, "no input buses");

    // In bus order: the main mix first, then one bus per drum row. The loop compares by index, so
    // a reordered bus fails even if its name is still present somewhere.
    const char* names[] = { "Main",   "Kick", "Snare",   "Clap",     "Rim",      "Closed Hat", "Open Hat",
                            "Shaker", "Perc", "Track 9", "Track 10", "Track 11", "Track 12" };
    check (plugin.getBusCount (false) == 13, "13 output buses (" + juce::String (plugin.getBusCount (false)) + ")");
    // The smaller count bounds the loop, so a plug-in with too few buses fails the count check
    // above instead of making getBus return null here.
    for (int i = 0; i < juce::jmin (13, plugin.getBusCount (false)); ++i)
    {
        auto* bus = plugin.getBus (false, i);
        check (bus->getName() == names[i] && bus->getNumberOfChannels() == 2 && bus->isEnabled(),
               "output bus " + juce::String (i) + " is stereo \"" + names[i] + "\" (" + bus->getName() + ", "
                   + juce::String (bus->getNumberOfChannels()) + " channels)");
    }
}

// Compares what the host sees with a ReferenceProcessor built from the same
// createParameterLayout(), pairing parameters by position. One inserted or missing parameter
// therefore shows up as a run of mismatches from that point on.
void checkParameters (juce::AudioPluginInstance& plugin)
{
    std::cout << "Parameters\n";
    ReferenceProcessor reference;
    const auto& expected = reference.getParameters();

    juce::Array<juce::AudioProcessorParameter*> own;
    int wrapperCount = 0;
    for (auto* p : plugin.getParameters())
    {
        if (isWrapperParameter (p))
            ++wrapperCount;
        else
            own.add (p);
    }
    // The comparison uses pn::numParameters while the 266 in the message is plain text, so a
    // change to the number of parameters needs the message changed too.
    check (own.size() == pn::numParameters, "266 own parameters (" + juce::String (own.size()) + ")");
    check (wrapperCount > 0, "the wrapper's Bypass and MIDI CC parameters counted apart (" + juce::String (wrapperCount) + ")");

    int mismatches = 0;
    for (int i = 0; i < juce::jmin (own.size(), expected.size()); ++i)
    {
        auto* got = own[i];
        auto* want = expected[i];
        const auto wantText = want->getText (want->getDefaultValue(), 1024);
        const auto gotText = got->getText (got->getDefaultValue(), 1024);
        // The defaults are normalised values from 0 to 1 that have passed through the plug-in
        // interface, so they are compared with a small tolerance; names, labels and texts have to
        // match exactly.
        const bool same = got->getName (1024) == want->getName (1024)
                          && std::abs (got->getDefaultValue() - want->getDefaultValue()) < 1e-6f && gotText == wantText
                          && got->getLabel() == want->getLabel();
        // Counts each mismatch but prints the first ten: with 12 mismatches the last two appear
        // only in the total below.
        if (! same && ++mismatches <= 10)
            std::cout << "    #" << i << " host sees \"" << got->getName (1024) << "\" default " << got->getDefaultValue()
                      << " \"" << gotText << "\" label \"" << got->getLabel() << "\"; expected \"" << want->getName (1024)
                      << "\" " << want->getDefaultValue() << " \"" << wantText << "\" \"" << want->getLabel() << "\"\n";
    }
    check (mismatches == 0, "names, defaults, labels and default texts in order (" + juce::String (mismatches) + " differ)");

    // Fixed names at fixed positions. The loop above cannot notice a reordered layout, because the
    // reference would be reordered in the same way; these lines can. The size test keeps the
    // indices in range.
    if (own.size() == pn::numParameters)
    {
        check (own[13]->getName (100) == "Kick Tune", "parameter 13 is Kick Tune");
        check (own[264]->getName (100) == "Track 12 Tone Width", "parameter 264 is Track 12 Tone Width");
        check (own[265]->getName (100) == "Preview Tempo", "the last is Preview Tempo");
        check (own[0]->getText (own[0]->getDefaultValue(), 100) == "2-Step", "style shows 2-Step");
        check (own[1]->getText (own[1]->getDefaultValue(), 100) == "2 bars", "length shows 2 bars");
        check (own[16]->getText (own[16]->getDefaultValue(), 100) == "Full", "kick hold shows Full");
    }
}

// A host transport playing from bar 1 at a fixed tempo, advanced by the renderer.
struct HostPlayHead : juce::AudioPlayHead
{
    // Derives the time and the beat position from samplePosition, which render() sets before each
    // block. At 125 BPM and 48 kHz a beat is 23040 samples, so sample 46080 gives a position of
    // 2.0 quarter notes.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        info.setPpqPosition ((double) samplePosition * bpm / (60.0 * sampleRate));
        info.setPpqPositionOfLastBarStart (0.0);
        return info;
    }

    double bpm = 125.0;
    double sampleRate = 48000.0;
    bool playing = true;
    juce::int64 samplePosition = 0;
};

// The result of one render(). The MIDI time stamps are samples counted from the start of the
// rendering, not seconds or ticks, and peak covers both channels of main.
struct Rendered
{
    juce::AudioBuffer<float> main;
    juce::MidiMessageSequence midi;
    float peak = 0.0f;
};

// Renders `numSamples` samples of the main output and collects the MIDI the plug-in sends.
Rendered render (juce::AudioPluginInstance& plugin, int blockSize, juce::int64 numSamples, bool playing)
{
    // The play head lives on this stack frame, so the plug-in must be given a null one before the
    // function returns; otherwise it would keep a dangling pointer.
    HostPlayHead head;
    plugin.setPlayHead (&head);
    plugin.prepareToPlay (head.sampleRate, blockSize);

    // One stopped block first ends whatever an earlier rendering left sounding.
    {
        head.playing = false;
        juce::AudioBuffer<float> flush (plugin.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer discarded;
        plugin.processBlock (flush, discarded);
    }
    head.playing = playing;

    Rendered out;
    out.main.setSize (2, (int) numSamples);
    out.main.clear();
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 done = 0; done < numSamples; done += blockSize)
    {
        // The last block may be shorter: 48000 samples in blocks of 512 end with one of 384. Eight
        // bars are 737280 samples, which both 512 and 2048 divide evenly.
        const int n = (int) std::min<juce::int64> (blockSize, numSamples - done);
        // Shrinks the buffer for a short last block without reallocating it.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        // The buffer carries MIDI both ways, so events sent in the previous block would otherwise
        // go back in as input.
        midi.clear();
        head.samplePosition = done;
        plugin.processBlock (buffer, midi);
        // The buffer holds the channels of all output buses one after the other. The main bus
        // comes first, so its stereo pair is channels 0 and 1.
        for (int ch = 0; ch < 2; ++ch)
            out.main.copyFrom (ch, (int) done, buffer, ch, 0, n);
        for (const auto m : midi)
        {
            // The event's position counts from the start of its block. Adding the block's start
            // makes it independent of the block size: offset 100 in the block starting at 1536
            // becomes 1636, the same value a 2048 block starting at 0 gives.
            auto message = m.getMessage();
            message.setTimeStamp ((double) (done + m.samplePosition));
            out.midi.addEvent (message);
        }
    }
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    out.peak = out.main.getMagnitude (0, out.main.getNumSamples());
    return out;
}

// Turns an event into its time stamp and raw bytes in hex. sameMidi compares these texts, so the
// same note one sample later counts as different.
juce::String describe (const juce::MidiMessageSequence& s, int index)
{
    const auto& m = s.getEventPointer (index)->message;
    return juce::String (m.getTimeStamp()) + " " + juce::String::toHexString (m.getRawData(), m.getRawDataSize());
}

bool sameMidi (const juce::MidiMessageSequence& a, const juce::MidiMessageSequence& b, juce::String& firstDifference)
{
    // Runs to the longer length, so an event that one side lacks is reported as "none" instead of
    // being passed over. firstDifference stays untouched when the two match.
    for (int i = 0; i < std::max (a.getNumEvents(), b.getNumEvents()); ++i)
    {
        if (i >= a.getNumEvents() || i >= b.getNumEvents() || describe (a, i) != describe (b, i))
        {
            firstDifference = "event " + juce::String (i) + ": "
                              + (i < a.getNumEvents() ? describe (a, i) : juce::String ("none")) + " vs "
                              + (i < b.getNumEvents() ? describe (b, i) : juce::String ("none"));
            return false;
        }
    }
    return true;
}

void writeRendering (const Rendered& r, const juce::File& folder, const juce::String& name)
{
    folder.createDirectory();
    const auto wavFile = folder.getChildFile (name + ".wav");
    // An output stream on an existing file appends to it, so the old file has to go first; the
    // same holds for the MIDI file below.
    wavFile.deleteFile();
    if (auto stream = std::unique_ptr<juce::FileOutputStream> (wavFile.createOutputStream()))
    {
        juce::WavAudioFormat wav;
        if (auto writer = std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0)))
        {
            // From here the writer owns the stream and deletes it. The release has to wait until a
            // writer exists: when createWriterFor fails, the unique_ptr still has to free the
            // stream.
            stream.release();
            writer->writeFromAudioSampleBuffer (r.main, 0, r.main.getNumSamples());
        }
    }

    juce::MidiMessageSequence ticks;
    for (int i = 0; i < r.midi.getNumEvents(); ++i)
    {
        auto m = r.midi.getEventPointer (i)->message;
        // Samples to seconds to beats to ticks at the renderer's 48 kHz and 125 BPM. One beat of
        // 23040 samples becomes 960 ticks, so a tick is 24 samples. A change to the tempo or rate
        // in HostPlayHead has to be made here too.
        m.setTimeStamp (m.getTimeStamp() / 48000.0 * (125.0 / 60.0) * 960.0);
        ticks.addEvent (m);
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (ticks);
    const auto midFile = folder.getChildFile (name + ".mid");
    midFile.deleteFile();
    juce::FileOutputStream midStream (midFile);
    if (midStream.openedOk())
        file.writeTo (midStream);
    std::cout << "  wrote " << wavFile.getFullPathName() << " and " << midFile.getFullPathName() << "\n";
}

// The notes the twelve drum rows send. checkPlayback looks for a note anywhere in this list, so it
// does not test which row sent it.
const int rowNotes[] = { 36, 38, 39, 37, 42, 46, 70, 60, 40, 41, 43, 45 };

void checkPlayback (juce::AudioPluginInstance& plugin, const juce::File& writeFolder)
{
    std::cout << "Playing 8 bars at 125 BPM\n";
    // 32 beats of 0.48 s are 15.36 s, or 737280 samples.
    const auto eightBars = (juce::int64) std::llround (8 * 4 * 60.0 / 125.0 * 48000.0);
    const auto small = render (plugin, 512, eightBars, true);
    // The same instance plays the groove again with another block size. Since render() restarts
    // the transport at sample 0 and flushes old sound first, the two runs can be compared event by
    // event.
    const auto large = render (plugin, 2048, eightBars, true);

    check (small.peak > 0.01f, "audible (peak " + juce::String (small.peak) + ")");
    check (small.peak < 1.0f, "below full scale");
    juce::String difference;
    const bool same = sameMidi (small.midi, large.midi, difference);

    check (same, "blocks of 512 and 2048 send the same notes at the same samples " + difference);

    int drumNotes = 0, otherNotes = 0, noteOns = 0, noteOffs = 0;
    for (int i = 0; i < small.midi.getNumEvents(); ++i)
    {
        const auto& m = small.midi.getEventPointer (i)->message;
        if (m.isNoteOn())
            ++noteOns;
        // isNoteOff also accepts a note-on with velocity 0, and isNoteOn does not, so either way
        // of ending a note is counted as a note-off.
        if (m.isNoteOff())
            ++noteOffs;
        // JUCE counts MIDI channels from 1, so 10 is the usual drum channel. A channel 10 note
        // outside rowNotes raises neither counter; it is caught below because drumNotes then falls
        // short of the number of events.
        if (m.isNoteOnOrOff() && m.getChannel() == 10)
            drumNotes += std::find (std::begin (rowNotes), std::end (rowNotes), m.getNoteNumber()) != std::end (rowNotes) ? 1 : 0;
        else
            ++otherNotes;
    }
    check (noteOns > 32, "notes are sent (" + juce::String (noteOns) + " note-ons)");
    check (drumNotes == small.midi.getNumEvents() && otherNotes == 0, "drum notes carry the row notes on channel 10");
    // The rendering stops at a fixed sample, so a note still held there has no note-off in the
    // list. The allowance of 12 is one such note for each drum row.
    check (std::abs (noteOns - noteOffs) <= 12, "every note-on has its note-off (" + juce::String (noteOffs) + " note-offs)");

    // One second with the transport stopped. The peak has to be exactly zero, which works because
    // render() discards the block in which earlier sound ends.
    const auto stopped = render (plugin, 512, 48000, false);
    check (stopped.peak == 0.0f && stopped.midi.getNumEvents() == 0,
           "a stopped transport gives silence and no notes (" + juce::String (stopped.midi.getNumEvents()) + " events)");

    // A default File means no folder was asked for.
    if (writeFolder != juce::File())
        writeRendering (small, writeFolder, "pindrel-8-bars");
}

// Saves the state of the first instance, loads it into a second one and compares renderings, then
// the saved bytes. The order counts: original is rendered before any state is loaded back, and the
// broken blobs come last, so that they meet an instance holding a known state.
void checkState (juce::VST3PluginFormat& format, const juce::PluginDescription& desc, juce::AudioPluginInstance& first)
{
    std::cout << "State\n";
    juce::MemoryBlock saved;
    first.getStateInformation (saved);
    check (saved.getSize() > 1000, "the state holds the model (" + juce::String ((int) saved.getSize()) + " bytes)");

    auto second = loadInstance (format, desc);
    if (second == nullptr)
    {
        check (false, "a second instance loads");
        return;
    }
    const auto eightBars = (juce::int64) std::llround (8 * 4 * 60.0 / 125.0 * 48000.0);
    const auto original = render (first, 512, eightBars, true);

    // The second instance plays the restored groove at once, faster than real time: nothing waits
    // for its message thread, and it rendered the groove at its initial tempo, not the host's.
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = render (*second, 512, eightBars, true);
    // The first, which has been playing at the host's tempo, renders the same state at that tempo.
    first.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto reloaded = render (first, 512, eightBars, true);

    const auto compare = [] (const Rendered& a, const Rendered& b, const juce::String& what) {
        juce::String difference;
        // Two renderings without notes would match trivially, so at least one event is required;
        // the peak test below does the same for the audio.
        const bool sameNotes = a.midi.getNumEvents() > 0 && sameMidi (a.midi, b.midi, difference);
        check (sameNotes, what + " plays the same notes at the same samples " + difference);
        int differing = 0;
        juce::String firstDifference;
        // Exact comparison, with no tolerance. Both renderings have the same length, so a's sample
        // count is valid for b as well. The increment counts each difference, and the position is
        // noted for the first alone.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.main.getNumSamples(); ++i)
                if (a.main.getSample (ch, i) != b.main.getSample (ch, i) && differing++ == 0)
                    firstDifference = ", the first on channel " + juce::String (ch) + " at sample " + juce::String (i);
        check (a.peak > 0.01f && differing == 0, what + " plays the same audio sample for sample (" + juce::String (differing)
                                                     + " samples differ" + firstDifference + ")");
    };
    compare (original, restored, "the restored instance");
    compare (reloaded, restored, "a groove rendered at the host's tempo");

    juce::MemoryBlock again;
    second->getStateInformation (again);
    // Taken after the second instance has played, so rendering must not change the saved state by
    // even a byte.
    check (again == saved, "a fresh instance given the state gives it back identically");

    const char eightBytes[8] = { 'V', 'C', '2', '!', 4, 0, 0, 0 };
    second->setStateInformation (eightBytes, 8);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (20261221);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    second->setStateInformation (noise.getData(), (int) noise.getSize());
    juce::MemoryBlock after;
    second->getStateInformation (after);
    // Compares with the state loaded earlier, so a blob that reset the instance to its defaults
    // would fail here too.
    check (after == saved, "an 8-byte blob and a random blob change nothing");
}

// Plays 200 blocks of 512 samples, about 2.1 seconds, with no transport at all. Unlike render(),
// it measures the channels of all buses: 13 stereo buses make the 26 channels expected below.
void checkSilence (juce::AudioPluginInstance& plugin)
{
    std::cout << "Audio without a play head\n";
    plugin.setPlayHead (nullptr);
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    int events = 0;
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        events += midi.getNumEvents();
    }
    plugin.releaseResources();
    check (buffer.getNumChannels() == 26, "26 output channels (" + juce::String (buffer.getNumChannels()) + ")");
    check (peak == 0.0f, "silence (peak " + juce::String (peak) + ")");
    check (events == 0, "no MIDI (" + juce::String (events) + " events)");
}
// Opens the plug-in's editor ten times at each host scale, each time in a window on the desktop
// as a host embeds it, and closes it again.
void checkEditor (juce::AudioPluginInstance& plugin)
{
    std::cout << "Editor\n";
    check (plugin.hasEditor(), "has an editor");
    // Without a window manager this is a skip, not a failure, so the tool still works on a bare
    // display.
    if (! testing_helpers::windowManagerRunning())
    {
        std::cout << "  skipped opening it: embedding needs a window manager on the display\n";
        return;
    }

    for (const float scale : { 1.0f, 2.0f })
    {
        int opened = 0, sized = 0;
        juce::String sizes;
        for (int i = 0; i < 10; ++i)
        {
            // Returns the editor already open if there is one, so each round has to delete its
            // editor to get a new one in the next.
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
            if (editor == nullptr)
                continue;
            ++opened;
            juce::DocumentWindow window ("Pindrel host check", juce::Colours::black, juce::DocumentWindow::closeButton, false);
            window.setUsingNativeTitleBar (true);
            // Set before the window takes the editor, because the window fits itself to the
            // content's size.
            editor->setScaleFactor (scale);
            window.setContentNonOwned (editor.get(), true);
            window.addToDesktop();
            window.setVisible (true);
            pump (i == 0 ? 500 : 150);

            // The host's window takes the plug-in's 1280 x 800 at the scale it asked for.
            const auto size = editor->getBounds();
            if (i == 0)
                sizes = juce::String (size.getWidth()) + " x " + juce::String (size.getHeight());
            // At scale 2 the editor has to measure 2560 x 1600.
            if (size.getWidth() == juce::roundToInt (1280 * scale) && size.getHeight() == juce::roundToInt (800 * scale))
                ++sized;

            // The window only borrows the editor, so it has to let go before the editor is
            // deleted. The pump afterwards handles the messages the closing leaves behind.
            window.clearContentComponent();
            editor.reset();
            pump (50);
        }
        check (opened == 10, "opened 10 times at host scale " + juce::String (scale, 1) + " (" + juce::String (opened) + ")");
        // The second condition stops 0 of 0 from passing when no editor opened.
        check (sized == opened && opened > 0, "sized 1280 x 800 times the scale every time (" + sizes + ")");
        check (plugin.getActiveEditor() == nullptr, "no editor left open");
    }
}
// A click on the embedded editor's backdrop leaves the keyboard with the host: a key the editor
// does not use in a host (Space, the host's transport key) reaches the host's window after it.
void checkHostKeysAfterClick (juce::AudioPluginInstance& plugin)
{
    std::cout << "Keys after a click in the editor\n";
    testing_helpers::FakeInput input;
    if (! testing_helpers::windowManagerRunning() || ! input.available)
    {
        std::cout << "  skipped: it needs a window manager and the display's XTEST extension (libXtst)\n";
        return;
    }

    // What reaches the host's window (its content, the plug-in's view, or the window itself).
    struct Recorder : juce::KeyListener
    {
        // Returning false leaves the key unused, so it travels on as it would without the
        // recorder. The recorder listens on both the window and the editor, so one key press can
        // be stored twice; sawSpace() asks only whether it came at all.
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            keys.add (key);
            return false;
        }
        bool sawSpace() const
        {
            for (const auto& k : keys)
                if (k.getKeyCode() == juce::KeyPress::spaceKey)
                    return true;
            return false;
        }
        juce::Array<juce::KeyPress> keys;
    } recorder;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        check (false, "opened the editor");
        return;
    }
    {
        juce::DocumentWindow window ("Pindrel host check keys", juce::Colours::black, juce::DocumentWindow::closeButton, false);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.addToDesktop();
        window.setVisible (true);
        window.addKeyListener (&recorder);
        editor->addKeyListener (&recorder);
        window.toFront (true);
        // getPeer() is null until the window is on the desktop, so it is tested first.
        const auto focused = [&window] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); };
        // Focus arrives through the window manager some time after toFront, so this waits for it,
        // for about 5 seconds at most (100 times 50 ms).
        for (int i = 0; i < 100 && ! focused(); ++i)
            pump (50);
        pump (300);
        // Without focus the key would go to some other window and the result would say nothing
        // about the plug-in, so the check is skipped.
        if (! focused())
        {
            std::cout << "  skipped: the window manager gave the host's window no keyboard focus\n";
        }
        else
        {
            // The logo on the backdrop, in physical pixels.
            const auto at = editor->localPointToGlobal (juce::Point<int> (180, 70)).toFloat()
                            * (float) juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
            // Twice: the window manager's answer to the first click (focusing the host's window)
            // can come after the editor's, the second one it leaves alone.
            for (int i = 0; i < 2; ++i)
            {
                input.click (juce::roundToInt (at.x), juce::roundToInt (at.y));
                pump (500);
            }
            input.press ("space");
            // Stops as soon as the key is seen and gives up after about 10 seconds.
            for (int i = 0; i < 200 && ! recorder.sawSpace(); ++i)
                pump (50);
            check (recorder.sawSpace(), "Space reaches the host's window after a click on the editor's backdrop");
        }
        // The listeners come off while both components still exist, and the window lets go of the
        // editor before either is destroyed.
        editor->removeKeyListener (&recorder);
        window.removeKeyListener (&recorder);
        window.clearContentComponent();
    }
    editor.reset();
    pump (50);
}
} // namespace

// Exit codes: 0 when the checks pass, 1 when one fails or the bundle does not hold exactly one
// plug-in type, 2 for wrong usage. The checks share one instance, one after the other.
int main (int argc, char** argv)
{
    // Has to come first, since the JUCE objects below need its message manager. The variable has
    // the namespace's name, yet juce:: still works: a name before :: is looked up among namespaces
    // and types, not variables.
    juce::ScopedJuceInitialiser_GUI juce;
    testing_helpers::ignoreXErrors(); // as a host does; the plug-in's own framework installs none
    const PrivateHome privateHome;

    juce::String bundle, writeTo;
    // An option without a value after it, or an unknown one, is ignored. A lone --bundle thus
    // leaves the path empty and ends in the usage text.
    for (int i = 1; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--bundle" && i + 1 < argc)
            bundle = argv[++i];
        else if (juce::String (argv[i]) == "--write" && i + 1 < argc)
            writeTo = argv[++i];
    }

    // An absolute path replaces the working directory here. An empty one gives the working
    // directory itself, which exists, so the empty case needs its own test below.
    const juce::File bundleFile (juce::File::getCurrentWorkingDirectory().getChildFile (bundle));
    if (bundle.isEmpty() || ! bundleFile.exists())
    {
        std::cout << "usage: pindrel_hostcheck --bundle <Pindrel.vst3> [--write <folder>]\n";
        return 2;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundleFile.getFullPathName());
    if (types.size() != 1)
    {
        std::cout << "expected one plug-in type in " << bundleFile.getFullPathName() << ", found " << types.size() << "\n";
        return 1;
    }

    checkDescription (*types[0]);
    // The instance lives in this scope, so it is destroyed before the format that made it and
    // before the private HOME.
    if (auto plugin = loadInstance (format, *types[0]))
    {
        checkBusesAndMidi (*plugin);
        checkParameters (*plugin);
        checkSilence (*plugin);
        checkPlayback (*plugin,
                       writeTo.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (writeTo));
        checkState (format, *types[0], *plugin);
        checkEditor (*plugin);
        checkHostKeysAfterClick (*plugin);
    }
    else
    {
        ++failures;
    }

    std::cout << (failures == 0 ? "All host checks passed\n" : juce::String (failures) + " host checks failed\n");
    return failures == 0 ? 0 : 1;
}
