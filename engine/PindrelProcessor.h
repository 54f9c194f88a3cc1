#pragma once

#include "engine/DrumBus.h"
#include "engine/FeelRenderer.h"
#include "engine/GrooveGenerator.h"
#include "engine/GrooveReference.h"
#include "engine/LoopAnalysis.h"
#include "engine/ModelChange.h"
#include "engine/ParameterLayout.h"
#include "engine/Pattern.h"
#include "engine/ProcessorModel.h"
#include "engine/SamplerEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct KitLoadResult
{
    juce::StringArray loaded;       // "Row: file name" per filled row, in filling order
    juce::StringArray unrecognised; // file names that matched no row
};

// A change of the MIDI Trigger gate inside one block.
struct TriggerGateChange
{
    // Counted from the start of the block, so it has no meaning once that block is done.
    int samplePosition = 0;
    bool anyHeld = false;
};

struct PendingNoteOff
{
    int note = 0;
    int channel = 10;
    int samplesLeft = -1; // -1 = free
    uint32_t serial = 0;  // the order in which the notes began
};

// Draws a row seed 0..2147483646 from this thread's own randomly seeded generator.
uint32_t randomSeed();

// "A A B+Fill"
juce::String songChainToText (const std::vector<SongChainEntry>& chain);

// Fixed General MIDI percussion note of each row (36 for any other row).
int rowMidiNote (int row) noexcept;

class PindrelProcessor : public juce::AudioProcessor,
                         private juce::Timer,
                         public pn::GrooveModel,
                         public pn::GrooveHistory,
                         public pn::UndoSnapshots,
                         public pn::PresetInfo,
                         public pn::TransportState,
                         public pn::PlaybackHandOver,
                         public pn::RootNoteCache
{
public:
    // These two are array sizes fixed at compile time, so filling gateChanges and pendingNoteOffs
    // never allocates; code that adds entries has to stop at the limit.
    static constexpr int maxGateChanges = 512;
    static constexpr int numPendingNoteOffs = 64;
    // The number of events a list can take before it has to allocate. The constructor reserves it
    // for four lists per slot.
    static constexpr int eventReserve = 4608;

    PindrelProcessor();
    ~PindrelProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Pindrel"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override { audioPrepared.store (false); }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.5; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The processor timer; public so that tests can drive it tick by tick, and hold its own ticks
    // (it stays stopped until the processor is gone).
    void timerCallback() override;
    void holdTimer() { stopTimer(); }

    // Every wait and expiry of this instance and its window reads this clock.
    pn::Clock millisecondClock;

    //==============================================================================
    // Lifecycle and change notification
    // Tells the model listeners (and onModelChanged) what changed (pn::ModelChange bits), on the
    // message thread: called on another thread, the notice is posted. Inside a ModelChangeBatch the
    // bits are gathered and told once when the outermost batch ends.
    void notifyModelChanged (uint32_t changeMask = pn::allChanged);
    void postModelChangedAsync (uint32_t changeMask = pn::allChanged);
    void addModelListener (pn::ModelListener* listener);
    void removeModelListener (pn::ModelListener* listener);
    int getNumModelListeners() const noexcept { return modelListeners.size(); }

    // Gathers the notices of one action (message thread), so listeners hear of it once it is whole.
    class ModelChangeBatch
    {
    public:
        explicit ModelChangeBatch (PindrelProcessor& p)
            : processor (p)
        {
            ++processor.changeBatchDepth;
        }
        ~ModelChangeBatch();
        JUCE_DECLARE_NON_COPYABLE (ModelChangeBatch)

    private:
        PindrelProcessor& processor;
    };

    void syncGeneratorMirrors();

    // Parameters
    static juce::String getRowParameterId (int row, const juce::String& suffix);
    void resetRowParameters (int row);
    float getParameterValue (const juce::String& id) const;
    void setParameterPlain (const juce::String& id, float plainValue);

    // Rows and tracks
    juce::String getRowName (int row) const;
    bool isRowSilent (int row) const;
    RowMask getSilentRows() const;
    bool isAnyRowFocused() const;
    int addTrack (int kind);
    int duplicateRow (int row);

    // Generation and history
    int getStyle() const;
    int getBars() const;
    RowMask getLockMask() const;
    void generate();
    bool fill();
    bool vary();
    void applyFillAndVarySeeds();
    void regenerate();
    void stepHistory (int delta);
    juce::String getHistoryName() const;
    // The kept name, empty on failure; the reason goes to failureMessage when given.
    juce::String keepAsPreset (juce::String* failureMessage = nullptr);
    GeneratorSettings makeGeneratorSettings() const;
    FeelSettings makeFeelSettings() const;

    // Playback data
    void rebuildPlayback();

    // Slots and song
    void storeCurrentSlot();
    // The record the slot being edited holds: the live pattern, seeds, locks and held flags.
    PatternSlot currentSlotRecord() const;
    Pattern getStoredSlotPattern (int slot) const;
    Pattern getSlotPattern (int slot) const;
    Pattern getSlotFillPattern (int slot) const;
    // The tick calls this when currentSlot no longer equals modelSlot, so the model follows a slot
    // change about one timer period, 33 ms, behind.
    void switchSlot (int slot);
    void queueSlot (int slot);
    int findNearestUsedSlot (int slot) const;
    bool clearSlot (int slot);
    void setSongMode (bool on);
    double getSongLengthBeats() const;
    double getGridPlayhead() const;

    // Editing and focus
    void rotateRow (int row, int steps);
    void duplicateRange (const juce::Array<int>& rows, double fromBeat, double toBeat, double offsetBeats);
    void focusRow (int row);
    void clearRowFocus();
    void toggleRowFocus (int row);
    // Runs first in each tick, before the lock mask is read for regenerating rows.
    void dropFocusIfLocksChanged();

    // Row sounds
    RowSoundParams getRowSoundParams (int row) const noexcept;
    bool loadRowSample (int row, const juce::File& file);
    void useBuiltInSound (int row);
    void setBuiltInKit (int kit);
    KitLoadResult loadKitFromFiles (const juce::StringArray& paths);

    // Root notes
    float detectRootNote (int row);
    bool isRootNoteBestGuess (int row);
    int manualRootNote (int row) const;
    void setManualRootNote (int row, int pitchClass);
    float playedRootNote (int row);

    // Reference loop, in two steps. Reading and analysing touches no model and runs on any thread:
    // `cancelled`, asked before every chunk read, stops it (a cancelled result). Storing runs on the
    // message thread: the groove, its name and swing, the playback and one notice; it answers the
    // analysis' error text, empty on success. loadGrooveFromLoop runs both in the caller.
    static LoopAnalysis analyseLoopFile (const juce::File& file, double tempoHint,
                                         const std::function<bool()>& cancelled = {});
    double loopTempoHint() const noexcept; // the tempo in use, 130 while there is none
    juce::String storeLoopAnalysis (const LoopAnalysis& analysis);
    juce::String loadGrooveFromLoop (const juce::File& file);

    // State and undo
    juce::ValueTree writeState (bool extended);
    void readState (const juce::ValueTree& tree, bool extended);
    juce::String stateAsXmlText();
    uint64_t stateHash() const;
    void updateUndoHistory();
    void restoreSnapshot (const juce::String& snapshot);
    // The UNDO and REDO actions on the snapshot stacks.
    void undo();
    void redo();

    // Feels and presets
    void applyFeel (int index);
    // An empty message once saved, else what went wrong; saved under a name that the byte bound
    // of the name rule cut, "Saved preset: " and the name kept, and why.
    juce::String savePreset (const juce::String& name, const juce::File& folder);
    juce::String loadPreset (const juce::File& file);
    juce::String currentPresetFile();
    juce::String stepPreset (int delta);

    // Export
    // asClip: times as a clip placed once holds them (see appendExportEvents), for the MIDI files.
    double buildExportEvents (const FeelSettings& feel, const RowMask& excluded, PlaybackEvents& out, bool asClip = false) const;
    void addTempoAndMeter (juce::MidiMessageSequence& sequence) const;
    juce::String writeMidiFile (bool withFeel);
    bool writeRowMidiFile (int row, bool withFeel, const juce::File& target);
    juce::MidiMessageSequence makeGrooveMidiSequence (bool withFeel) const;
    juce::MidiMessageSequence makeRowMidiSequence (int row, bool withFeel) const;
    juce::String exportFileStem() const;
    bool isRowExportable (int row) const;
    void renderOffline (juce::AudioBuffer<float>& out, int row, double rate);
    // renderOffline for each of the rows (-1: the full mix) on a few threads at once, into `out` in
    // the order of the rows (buffers already there are reused); each the same as its render alone.
    void renderOfflineMany (std::vector<juce::AudioBuffer<float>>& out, const std::vector<int>& rows, double rate);
    juce::StringArray createDragFiles (int kind, bool withFeel);
    juce::String createRowDragFile (int row, bool midi, bool withFeel);
    // Where the drag files of a kind (0-3; -1: a row's file) go, for messages: the temporary
    // folder itself when the private folder cannot be had there.
    static juce::File dragFolder (int kind);
    juce::String rowExportFileName (int row, const juce::String& extension) const;
    juce::File exportAll (const juce::File& parent, bool withFeel);

    //==============================================================================
    // The model. The named parts (engine/ProcessorModel.h) are bases: the groove, slots and song,
    // the history, the undo snapshots, the preset, the transport, the playback hand-over and the
    // root-note cache. Fields are written on the message thread unless their declaration says otherwise.
    juce::AudioProcessorValueTreeState parameters;
    SamplerEngine sampler;
    int builtInKit = 0;

    // Called before the model listeners on every notice; kept for tests and simple hosts of the model.
    std::function<void()> onModelChanged;
    // The audio formats sample and loop loading read (for file choosers and drop filters).
    const juce::AudioFormatManager& getFormatManager() const noexcept { return formatManager; }

    // Current plain values of the per-row parameters (RowParam order); the audio thread reads them.
    std::array<std::array<std::atomic<float>*, pn::numRowParameters>, pn::numRows> rowParameterValues {};
    // The generator controls as the timer last saw them (GeneratorControl order); -1 before the first tick.
    std::array<std::atomic<float>, pn::numGeneratorControls> generatorMirrors;
    // Bits of rows to generate again; any thread may raise them, the timer takes them.
    std::atomic<int> rowRegenerateMask { 0 };
    // Audition requests: the message thread writes, the audio thread takes them.
    std::array<std::atomic<float>, pn::numRows> auditionVelocity;
    std::array<std::atomic<int>, pn::numRows> auditionPitch;
    // Message thread writes when it publishes the playback: whether each row plays pitched notes.
    std::array<std::atomic<bool>, pn::numRows> rowPitched;

    // Audio thread only: MIDI input, the trigger gate, the preview clock and the pending note-offs.
    std::array<bool, 128> heldNotes {};
    int heldNoteCount = 0;
    std::array<TriggerGateChange, maxGateChanges> gateChanges {};
    int numGateChanges = 0;
    double sampleRate = 48000.0;
    double previewBeats = 0.0;
    std::array<PendingNoteOff, numPendingNoteOffs> pendingNoteOffs {};
    uint32_t noteOffSerial = 0; // audio thread

private:
    juce::AudioFormatManager formatManager;
    DrumBus drumBus;
    juce::ListenerList<pn::ModelListener> modelListeners;
    int changeBatchDepth = 0;
    uint32_t batchedChanges = 0;
    // The locks a focus set, and the user's own locks it gives back when it ends.
    RowMask focusLockSnapshot {}, savedLocks {};

    // Audio thread only.
    bool gateOpenAtBlockStart = false;
    bool triggerGateActive = false;
    bool hostWasPlaying = false;

    // Raises the timer's flags on every parameter change, from whatever thread makes it.
    struct ParameterWatch : juce::AudioProcessorParameter::Listener
    {
        explicit ParameterWatch (PindrelProcessor& p)
            : processor (p)
        {
        }
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}
        PindrelProcessor& processor;
    };
    ParameterWatch parameterWatch { *this };
    // Raised on every parameter change; the timer takes it before it reads the generator controls
    // and the row feel, so that an idle tick reads none of them.
    std::atomic<bool> parametersTouched { true };
    // The timer ticks every 33 ms while anything happens, and slows to 250 ms once a second has
    // passed with the transport stopped and nothing to do; a notice or a parameter change on the
    // message thread brings it back at once, anything else on the next slow tick.
    static constexpr int activeTimerMs = 33, idleTimerMs = 250, ticksBeforeIdle = 30;
    int idleTicks = 0;
    void wakeTimer();

    // Timer state: row swing and nudge as last seen.
    struct RowFeel
    {
        float swing = 0.0f, nudge = 0.0f;
    };
    std::array<RowFeel, pn::numRows> lastRowFeel {};

    // The parameters the audio thread reads each block.
    std::atomic<float>* tempoValue = nullptr;
    juce::RangedAudioParameter* tempoParameter = nullptr;
    std::atomic<float>* volumeValue = nullptr;
    std::atomic<float>* busLowCutValue = nullptr;
    std::atomic<float>* busGlueValue = nullptr;
    std::atomic<float>* busDriveValue = nullptr;

    // When the undo history takes a snapshot.
    int undoTickCount = 0;
    int undoSettleCount = 0;
    uint64_t undoStateHash = 0;

    // Expires with the processor: asynchronous notices check it.
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);

    static BusesProperties makeBusesProperties();
    // The samples of the first built-in kit, which the sampler starts with.
    static SamplerEngine::DefaultSamples defaultRowSamples();
    void runTimerTick();
    void followParameters (bool& generatorChanged, bool& feelChanged);
    // Whether the undo history has anything to look at this tick: a reset, an edit, a pending
    // drag or a change that is still settling.
    bool undoCheckDue() const noexcept;
    void tellModelListeners (uint32_t changeMask);
    void pushHistory();

    // Scheduling (audio thread)
    void playSlot (int slot, double fromBeat, double toBeat, double blockStartBeat, double samplesPerBeat, int numSamples,
                   juce::MidiBuffer& midi) noexcept;
    void playSong (double fromBeat, double toBeat, double blockStartBeat, double samplesPerBeat, int numSamples,
                   juce::MidiBuffer& midi) noexcept;
    void triggerHit (const PlaybackEvent& event, int offset, double samplesPerBeat, juce::MidiBuffer& midi) noexcept;
    void sendDueNoteOffs (juce::MidiBuffer& midi, int numSamples) noexcept;
    void sendNoteOffsDueBy (juce::MidiBuffer& midi, int lastSample) noexcept;
    void flushPendingNoteOffs (juce::MidiBuffer& midi, int position) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PindrelProcessor)
};
