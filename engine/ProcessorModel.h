#pragma once

#include "engine/FeelRenderer.h"
#include "engine/GrooveGenerator.h"
#include "engine/GrooveReference.h"
#include "engine/Pattern.h"
#include "engine/PlaybackSources.h"
#include "engine/SampleData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The named parts of the processor's model. PindrelProcessor derives from each, so its members
// reach the fields by their own names; a caller that needs one part takes it as that type
// (`const pn::GrooveModel& groove = processor;`). Fields are written on the message thread
// unless their declaration says otherwise.
namespace pn
{
// The groove being edited, its eight slots and the song chain.
struct GrooveModel
{
    Pattern pattern;
    std::array<uint32_t, numRows> rowSeeds {};
    RowMask rowLocked {}, rowMuted {}, rowSolo {}, rowHeld {}, rowFocused {};
    uint32_t fillSeed = 0;
    uint32_t varySeed = 0;
    std::array<juce::String, numRows> rowNames;
    // Message thread writes; atomic because a state save on a host thread (under the message lock) reads them.
    std::array<std::atomic<float>, numRows> rowGhostAmounts;
    // Key of the pitched rows, -1 for none.
    int grooveKey = -1;
    GrooveReference grooveReference;
    juce::String grooveReferenceName;

    // The slot the live pattern belongs to.
    int modelSlot = 0;
    std::array<PatternSlot, numSlots> slots {};
    // Written by the message thread (a switch) and by the audio thread (a queued switch at the loop end).
    std::atomic<int> currentSlot { 0 };
    // Written by the message thread (queue) and by the audio thread (taken at the loop end).
    std::atomic<int> pendingSlot { -1 };
    std::atomic<bool> songMode { false };
    // Written by the audio thread while the song plays; the message thread resets it to -1.
    std::atomic<int> songPosition { -1 };
    std::vector<SongChainEntry> songChain;
    int songFillSeed = 1;
};

// The GENERATE history of the slot being edited.
struct GrooveHistory
{
    std::vector<HistoryEntry> history;
    int historyIndex = -1;
};

// Undo and redo: snapshots of the model as state text.
struct UndoSnapshots
{
    std::vector<juce::String> undoStack, redoStack;
    juce::String undoBaseline, undoPending;
    // Raised by any thread that replaced the model (a state load); the timer takes it.
    std::atomic<bool> undoResetRequested { true };
    // Raised by every change notice, playback rebuild and parameter change (any thread); the undo
    // check takes it. The timer looks for a snapshot to take only while it is raised or a change is
    // settling, so an edit made by hand must be followed by a notice (notifyModelChanged).
    std::atomic<bool> modelEdited { true };
};

// Where the loaded preset came from.
struct PresetInfo
{
    juce::String presetName, presetFile, lastSaveFolder;
    // Preset-file cache: a result (also a miss) stays valid for this name and folder.
    juce::String presetFileCacheName, presetFileCacheResult, presetFileCacheFolder;
    uint32_t presetFileCacheTime = 0;
};

// Transport and output switches the audio thread reads every block.
struct TransportState
{
    // Written by the message thread (the preview button) and by the audio thread (stops it when the host plays).
    std::atomic<bool> previewPlaying { false };
    // Audio thread writes: whether the groove is sounding, and where.
    std::atomic<bool> playing { false };
    std::atomic<double> playheadBeats { -1.0 };
    // Audio thread writes: the tempo in use (the host's, else the preview tempo) and the host's transport.
    std::atomic<double> currentBpm { 130.0 };
    // Audio thread writes: set by the first block. Until then the tempo in use follows the
    // "tempo" parameter (the processor's parameter watch keeps currentBpm on it).
    std::atomic<bool> audioHasRun { false };
    // Written where the processor is prepared and released: whether a device or a host feeds it.
    std::atomic<bool> audioPrepared { false };
    std::atomic<bool> hostTempoKnown { false };
    std::atomic<bool> hostPlaying { false };
    // Message thread writes.
    std::atomic<bool> splitOutputs { false };
    std::atomic<bool> midiTrigger { false };
};

// The rendered events of every slot, handed from the message thread to the audio thread. The
// message thread writes the pending side under publishLock and raises playbackDirty; the audio
// thread takes them into the audio side with a try-lock. Only the audio thread touches the audio side.
struct PlaybackHandOver
{
    juce::SpinLock publishLock;
    std::array<PlaybackEvents, numSlots> pendingEvents, audioEvents;
    std::array<double, numSlots> pendingSlotBeats {}, audioSlotBeats {};
    std::array<PlaybackEvents, numSlots> pendingFillEvents, audioFillEvents;
    std::array<SongChainEntry, maxChainEntries> pendingChain {}, audioChain {};
    int pendingChainCount = 0, audioChainCount = 0;
    // Raised by the message thread after publishing, lowered by the audio thread when it took them.
    std::atomic<bool> playbackDirty { false };
    // Message thread writes: the live pattern's length in beats.
    std::atomic<double> liveLengthBeats { 8.0 };
    // Message thread writes under publishLock: the tempo the pending events were timed with; their
    // times hold the millisecond offsets (humanize, nudges, hit offsets) at that tempo.
    double playbackBpm = 0.0;
    // Audio thread: the tempo its lists are timed for, and the room it sorts them in when a block
    // plays at another tempo.
    double audioEventsBpm = 0.0;
    std::unique_ptr<EventSortScratch> audioSortScratch = std::make_unique<EventSortScratch>();

    // What the pending events were made from, published with them under publishLock.
    std::unique_ptr<PlaybackSources> pendingSources = std::make_unique<PlaybackSources>();
    // Audio thread: the sources it took over, the live pattern regenerated for the generator
    // controls it last read, those controls, and the lists they made stale (rendered again when
    // they next play). It renders nothing before its first take-over.
    std::unique_ptr<PlaybackSources> audioSources = std::make_unique<PlaybackSources>();
    std::unique_ptr<Pattern> audioLivePattern = std::make_unique<Pattern>();
    std::unique_ptr<Pattern> audioFillPattern = std::make_unique<Pattern>();
    RenderControls audioControls;
    std::array<bool, numSlots> audioEventsStale {}, audioFillsStale {};
    bool audioHasSources = false;
};

// Detected root notes per row sample, and the root notes the user set by hand.
struct RootNoteCache
{
    std::array<std::weak_ptr<const SampleData>, numRows> rootCacheSample;
    std::array<float, numRows> rootCacheNote {};
    std::array<bool, numRows> rootCacheGuess {};
    std::array<int, numRows> manualRoot {};
    std::array<juce::String, numRows> manualRootSource;
};
} // namespace pn
