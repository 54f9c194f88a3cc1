#pragma once

#include "engine/GrooveGenerator.h"
#include "engine/LoopAnalysis.h"
#include "engine/ModelChange.h"
#include "engine/Pattern.h"
#include "engine/SampleData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class PindrelProcessor;

// The window's narrow face on the processor: the queries and commands the
// editor calls, the parameter tree for attachments and model listener
// registration. The only ui/ code that sees the processor's own header; the
// widgets see neither (they get values through setters and report wishes
// through callbacks that the editor wires to these commands).
class EditorModel
{
public:
    explicit EditorModel (PindrelProcessor& processor);

    // The processor as the framework's processor, for the editor's base.
    static juce::AudioProcessor& asAudioProcessor (PindrelProcessor& processor) noexcept;

    //==============================================================================
    // Framework side
    juce::AudioProcessor& audioProcessor() noexcept;
    juce::AudioProcessorValueTreeState& parameters() noexcept;
    juce::AudioProcessor::WrapperType wrapperType() const noexcept;
    bool isStandalone() const noexcept;
    bool isKnownPluginHost() const noexcept; // any wrapper but standalone and undefined

    // A parameter of the tree, or nullptr.
    juce::RangedAudioParameter* findParameter (const juce::String& id) const;
    // The identifier of a row's parameter: row key, "_" and the suffix ("kick" for rows outside 0-11).
    static juce::String rowParameterId (int row, const juce::String& suffix);

    //==============================================================================
    // Change notices
    void setOnModelChanged (std::function<void()> callback);
    void addModelListener (pn::ModelListener* listener);
    void removeModelListener (pn::ModelListener* listener);
    void notifyModelChanged (uint32_t changeMask = pn::allChanged);

    // The instance's millisecond clock, which the window's expiries and lights read.
    juce::uint32 now() const;

    //==============================================================================
    // Pattern and rows
    const Pattern& pattern() const noexcept;
    // A widget's edit of one row's steps, written into the live pattern (no notice: the editor
    // rebuilds playback and refreshes what the edit touched).
    void setRowSteps (int row, const RowSteps& steps) noexcept;
    int bars() const;
    bool isRowInUse (int row) const noexcept;
    int rowKind (int row) const noexcept; // 0 drum, 1 pitched "Bass"; 0 outside 0-11
    bool isNoteRow (int row) const noexcept { return rowKind (row) == 1; }
    int rowDivision (int row) const noexcept;
    juce::String rowName (int row) const;
    RowMask lockedRows() const noexcept;
    bool isRowLocked (int row) const noexcept;
    void setRowLocked (int row, bool locked); // also clears the held flag
    bool isRowMuted (int row) const noexcept;
    bool isRowSolo (int row) const noexcept;
    bool isRowFocused (int row) const noexcept;
    bool isRowSilent (int row) const;
    // Muting also ends the row's solo and takes it out of the focus set.
    void setRowMuted (int row, bool muted);
    void setRowSolo (int row, bool solo);
    // Ctrl-click adds or removes the row; a plain click focuses it alone (or ends focus).
    void focusRow (int row, bool several);
    // Sets the row's division and its steps already converted to it; false when unchanged.
    bool setRowDivision (int row, int division, const RowSteps& converted);
    bool canAddTrack() const noexcept;

    // Row sound
    juce::String rowSampleName (int row) const;
    SampleDataPtr rowSample (int row) const; // none outside 0-11
    float rowGain (int row) const noexcept;
    void setRowGain (int row, float gain) noexcept;
    float ghostAmount (int row) const noexcept; // 0 outside 0-11
    // Stores the amount and asks the processor's timer to regenerate the row; false when unchanged.
    bool setGhostAmount (int row, float amount) noexcept;
    void audition (int row, int pitch, float velocity) noexcept;
    void useBuiltInSound (int row);
    bool loadRowSample (int row, const juce::File& file);
    juce::String audioFileWildcard() const; // every format the processor reads
    void resetRowParameters (int row);
    int grooveKey() const noexcept;

    //==============================================================================
    // Commands
    void generate();
    bool fill();
    bool vary();
    void stepHistory (int delta);
    bool canStepHistory (int delta) const noexcept;
    void undo();
    void redo();
    bool canUndo() const noexcept;
    bool canRedo() const noexcept;
    void switchSlot (int slot);
    int modelSlot() const noexcept;
    int songPosition() const noexcept;   // the playing chain entry, -1 none
    int songEntrySlot (int index) const; // that entry's slot, -1 outside the chain
    void rebuildPlayback();
    // A new seed for a drum row 0-7 and that row alone rewritten, locked or not.
    void rerollRow (int row);

    void setSongMode (bool on);
    bool isSongMode() const noexcept;
    int pendingSlot() const noexcept;
    bool isSlotUsed (int slot) const noexcept;
    // The used slot nearest to this one (lower first on a tie), -1 when there is none.
    int findNearestUsedSlot (int slot) const;
    // False (and nothing changed) for the only slot in use; clearing the slot being edited goes
    // to the nearest used one first.
    bool clearSlot (int slot);
    void storeCurrentSlot();
    // The slot being edited, as it is now, copied whole into another slot (tells the listeners).
    void copyCurrentSlotTo (int slot);
    const std::vector<SongChainEntry>& songChain() const noexcept;
    // The whole chain at once, cut to 16 steps with its slots clamped to A-H; the playback is
    // rebuilt, and an empty chain ends song mode (tells the listeners).
    void setSongChain (std::vector<SongChainEntry> chain);
    // A fresh odd seed for the song's fills; the next chain commit renders them.
    void newSongFills();

    // Reference loop, read and analysed on any thread (no model touched), then stored on this one:
    // storing answers the analysis' error text, empty on success.
    static LoopAnalysis analyseLoop (const juce::File& file, double tempoHint, const std::function<bool()>& cancelled);
    double loopTempoHint() const noexcept;
    juce::String storeLoopAnalysis (const LoopAnalysis& analysis);
    void clearGroove();
    bool hasGroove() const noexcept;
    juce::String grooveName() const;
    float grooveSwingPercent() const noexcept; // 0 without swing

    // Drag-out files: the written paths.
    juce::StringArray createDragFiles (int kind, bool withFeel);
    juce::String createRowDragFile (int row, bool midi, bool withFeel);
    bool isRowExportable (int row) const;
    int exportableRowCount() const;
    juce::String dragFolder (int kind) const; // kind -1: a row's file

    //==============================================================================
    // Transport and outputs
    double playheadBeats() const noexcept;
    double gridPlayhead() const;
    bool isPreviewPlaying() const noexcept;
    void setPreviewPlaying (bool on) noexcept;
    // Whether audio can sound: a plug-in always has its host; the standalone needs a device.
    bool hasAudioOutput() const noexcept;
    bool splitOutputs() const noexcept;
    void setSplitOutputs (bool on) noexcept;
    bool midiTrigger() const noexcept;
    void setMidiTrigger (bool on) noexcept;

    //==============================================================================
    // Lane rows, sound strip and velocity lane
    bool hasRowSample (int row) const noexcept;
    // Moves the row's steps by -1 or +1 within its length (tells the listeners).
    void rotateRow (int row, int steps);
    // Tracks 9-12: the custom name, trimmed and cut to 24 characters (tells the listeners).
    void setTrackName (int row, const juce::String& name);
    // Tracks 9-12: takes the track out of use and resets everything it had, in the live
    // pattern and every slot, so nothing of it reaches the next track (tells the listeners).
    void removeTrack (int row);
    void setGrooveKey (int key); // -1 or 0-11 (tells the listeners)
    float detectRootNote (int row);
    bool isRootNoteBestGuess (int row);
    int manualRootNote (int row) const;
    void setManualRootNote (int row, int pitchClass);
    float playedRootNote (int row);
    // Sets the row's "tune" parameter, snapped, in one change gesture; false without one.
    bool setRowTune (int row, float semitones);

    // Actions, keys and drops
    bool isRowHeld (int row) const noexcept;
    void setRowHeld (int row, bool held) noexcept; // a plain field write: notify afterwards
    bool isAnyRowFocused() const;
    // The live pattern's bar count alone (1, 2 or 4); the "bars" parameter is the caller's.
    void setPatternBars (int bars) noexcept;
    uint32_t fillSeed() const noexcept;
    uint32_t varySeed() const noexcept;
    void setFillSeed (uint32_t seed) noexcept;
    void setVarySeed (uint32_t seed) noexcept;
    void applyFillAndVarySeeds();
    bool historyEntryHasName() const; // the current groove-history entry is kept under a name
    // The kept name, empty on failure; then allNamesTaken tells whether every hearted name was
    // taken (reason holds the processor's text for that) rather than the file failing to write.
    juce::String keepAsPreset (bool& allNamesTaken, juce::String& reason);
    juce::File exportAll (const juce::File& parent, bool withFeel); // the folder written, none on failure
    void duplicateRange (const std::vector<int>& rows, double fromBeat, double toBeat, double offsetBeats);
    void queueSlot (int slot);
    bool isHostPlaying() const noexcept;
    struct KitLoad
    {
        juce::StringArray loaded;       // "Row: sample" per filled row
        juce::StringArray unrecognised; // file names that matched no row
    };
    KitLoad loadKitFromFiles (const juce::StringArray& paths);

    // Refresh: tracks, the LCD, the tick's polled state
    int addTrack (int kind);    // the new row, -1 when all twelve are in use
    int duplicateRow (int row); // the copy's row, -1 when none is free
    double songLengthBeats() const;
    double currentBpm() const noexcept;
    bool hostTempoKnown() const noexcept;
    int currentSlot() const noexcept;
    juce::String songChainText() const;
    bool hasPendingSnapshot() const noexcept; // an undo step not yet on the stack
    juce::String presetName() const;
    juce::String currentPresetFile();

    //==============================================================================
    // Presets, feels and kits (the presets folder and its files are the processor's and
    // sounds/' own; failures come back as the message to show, empty on success)
    juce::File presetsFolder() const;
    juce::Array<juce::File> listPresets (const juce::File& folder) const;       // directly in the folder
    juce::Array<juce::File> listPresetFolders (const juce::File& folder) const; // visible sub-folders
    int countPresets (const juce::File& folder) const;                          // in the whole tree
    // Creates the folder named by the text in the presets folder; created is that folder on success.
    juce::String createPresetFolder (const juce::String& name, juce::File& created);
    juce::String setPresetsFolder (const juce::File& folder);
    int movePresets (const juce::File& source, const juce::File& target); // the number moved
    // The name a preset or preset folder typed as text is saved under; empty when refused.
    static juce::String presetNameFromText (const juce::String& text);
    juce::String savePreset (const juce::String& name, const juce::File& folder); // none: the presets folder
    // Whether the typed name was cut at the byte bound of preset names (which the 60-character
    // rule does not let the user foresee).
    static bool presetNameIsCutToBytes (const juce::String& typed);
    juce::String loadPreset (const juce::File& file);
    juce::String stepPreset (int delta);
    // The folder the save dialog last saved into, empty for the presets folder itself.
    juce::String lastSaveFolder() const;
    void setLastSaveFolder (const juce::String& folder);

    static int numBuiltInFeels();
    static juce::String builtInFeelName (int index); // empty outside the table
    static int builtInFeelStyle (int index);         // -1 outside the table
    static bool isBuiltInFeelName (const juce::String& name);
    void applyFeel (int index);

    static int numBuiltInKits() noexcept;
    static juce::String builtInKitName (int kit); // the kit index clamped to the kits
    int builtInKit() const noexcept;
    void setBuiltInKit (int kit);
    // The name of the groove history entry at the history index, empty without one.
    juce::String currentHistoryName() const;
    float parameterValue (const juce::String& id) const; // plain value, 0 for an unknown id

private:
    PindrelProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (EditorModel)
};
