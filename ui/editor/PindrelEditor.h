#pragma once

#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorModel.h"
#include "ui/editor/LoopAnalysisWorker.h"
#include "ui/editor/UpdateChecker.h"
#include "ui/look/PindrelLookAndFeel.h"
#include "ui/widgets/ExportTile.h"
#include "ui/widgets/KnobUnit.h"
#include "ui/widgets/LaneRow.h"
#include "ui/widgets/MacroFader.h"
#include "ui/widgets/PatternDisplay.h"
#include "ui/widgets/PerfBar.h"
#include "ui/widgets/RackBackdrop.h"
#include "ui/widgets/RightClickButton.h"
#include "ui/widgets/SoundView.h"
#include "ui/widgets/StepGrid.h"
#include "ui/widgets/TipsOverlay.h"
#include "ui/widgets/VelocityLane.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class PindrelProcessor;

// Styles one knob and adds it to the editor: rotary with horizontal and
// vertical drag, a read-only 54 x 15 text box below, the tooltip on the slider
// and the caption centred in the label.
void addKnob (juce::Component& editor, KnobUnit& knob, const juce::String& caption, const juce::String& tooltip);

// A slider attachment for the parameter, or none when the tree has no such
// parameter. Assigning the result replaces (and deletes) the old attachment.
std::unique_ptr<juce::SliderParameterAttachment> makeSliderAttachment (juce::AudioProcessorValueTreeState& parameters,
                                                                       const juce::String& parameterId, juce::Slider& slider);

// The instrument's window, in the plug-in and the standalone form alike. It
// builds and lays out every control, binds them to the parameter tree and
// carries the widgets' wishes to the model through EditorModel. Children's
// component IDs are their member names ("generateButton", "soundKnobs[3]").
class PindrelEditor : public juce::AudioProcessorEditor,
                      public juce::DragAndDropContainer,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      private juce::Timer
{
public:
    explicit PindrelEditor (PindrelProcessor& processor);
    ~PindrelEditor() override;

    // The standalone window's title bar, which the editor sets when it goes into that window.
    static constexpr int standaloneTitleBarHeight = 30;

    //==============================================================================
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void setScaleFactor (float newScale) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInTextDrag (const juce::String& text) override;
    void textDropped (const juce::String& text, int x, int y) override;

    //==============================================================================
    // Scale and standalone window
    void applyScale();
    void applyStandaloneWindowLimits();
    float getWindowScale() const noexcept { return windowScale; }
    void setWindowScale (float scale);
    float getHostScale() const noexcept { return hostScale; }

    // Selected row and its sound strip
    void selectRow (int row);
    void updateRowControls();
    int getSelectedRow() const noexcept { return selectedRow; }
    // The sample button's menu for the selected row (its items carry their actions).
    juce::PopupMenu buildSampleMenu();

    // Refresh from the model
    void refresh();
    void rebuildActiveRows();
    void addTrack();
    void duplicateTrack (int row);
    void updateLcdText();
    juce::String nothingChangedMessage (const juce::String& action) const;
    // Runs the refresh tick at once, as setStatus does (tests drive the tick with it).
    void refreshTickNow() { timerCallback(); }
    // Stops the refresh timer for good; tests that drive the tick themselves hold it.
    void holdTimer() { stopTimer(); }
    // The refresh tick's pace: activeRefreshMs while anything happens, quietRefreshMs once a
    // second of the instance clock has passed with the transport stopped and nothing changed. A
    // model notice, a parameter change or the mouse over the window brings it back at once.
    int getRefreshInterval() const noexcept { return refreshInterval; }
    static constexpr int activeRefreshMs = 33, quietRefreshMs = 250, quietAfterMs = 1000;
    // How often paint() rebuilt (all or part of) the background cache.
    int getBackgroundBuildCount() const noexcept { return backgroundBuilds; }
    static int getNumLiveEditors() noexcept;

    void setTooltipsEnabled (bool enabled);

    // First-run tips, help and the update notice (EditorHelp.cpp, EditorMenus.cpp)
    // Shows the four tips over the window (component ID "tipsOverlay"), replacing any shown.
    void showTips();
    // The HELP menu with its actions; showHelpMenu opens it at HELP.
    juce::PopupMenu buildHelpMenu();
    void showHelpMenu();
    // UPDATE TO and, after "Check For Updates Now", the status line, from the checker's result.
    void showUpdateNotice();
    const std::shared_ptr<pn::UpdateChecker>& getUpdateChecker() const noexcept { return updateChecker; }
    bool isBakeSwingOn() const { return bakeSwingToggle.getToggleState(); }

    //==============================================================================
    // Keys, focus and drops (EditorKeys.cpp, EditorDrops.cpp)
    bool keyPressed (const juce::KeyPress& key) override;
    bool runShortcut (const juce::KeyPress& key);
    // A key the host passed to the plug-in's view (ViewKeys.h); true when the editor used it. A
    // key-up is used when its key-down was.
    bool hostKey (const juce::KeyPress& key, bool keyDown);
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent&) override { wakeRefresh(); }
    void mouseDrag (const juce::MouseEvent&) override { wakeRefresh(); }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override { fileDragMove (files, x, y); }
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    // The common drop handler: one file on a grid row loads that row, anything else sorts a kit.
    void handleDroppedFiles (const juce::StringArray& paths, int x, int y);
    // Loads the file onto the row and, when it loaded, names it on the status line.
    bool loadRowSampleAndSay (int row, const juce::File& file);
    // The answer of chooseRowSample's chooser: row fixed at launch, the file chosen.
    void onRowSampleChosen (int row, const juce::File& file);

    // Actions (EditorActions.cpp)
    void heartCurrentGroove();
    juce::PopupMenu buildGenerateMenu();
    juce::PopupMenu buildClearMenu();
    // The answer of EXPORT ALL's folder chooser.
    void onExportFolderChosen (const juce::File& folder);

    // Presets, feels and kits (EditorMenus.cpp)
    // After a load: refreshes and reports the message, else what was loaded.
    void reportLoaded (const juce::String& message);
    // The preset arrows: the next or previous preset of the current one's folder, else of the presets folder.
    void stepOwnPreset (int delta);
    // The menus with their actions; show* opens them at their buttons.
    juce::PopupMenu buildPresetsMenu();
    juce::PopupMenu buildFeelsMenu();
    juce::PopupMenu buildKitMenu();
    void showPresetsMenu();
    void showFeelsMenu();
    void showKitMenu();
    // The dialogs (component IDs "saveDialog", "newFolderDialog", "movePresetsDialog"), each
    // replacing its open one; the new-folder dialog ends in the callback, given the folder
    // made or none.
    void showSavePresetDialog();
    void showNewFolderDialog (std::function<void (const juce::File&)> callback);
    // The answer of the presets-folder chooser: switches, or asks whether to move the presets.
    void changePresetsFolder (const juce::File& chosen);

    EditorModel& getModel() noexcept { return model; }
    // Reference loops are read and analysed here, off the message thread.
    LoopAnalysisWorker& getLoopAnalysisWorker() noexcept { return loopAnalysis; }
    const EditorLayout& getLayout() const noexcept { return layout; }

    //==============================================================================
    // The standalone window's constrainer: the editor's size limits scaled by
    // its transform, plus the window's frame. The framework of this version
    // has no constrainer that allows for a border, so this one reduces the
    // bounds by the frame, applies the limits and grows them again.
    class StandaloneWindowLimits : public juce::ComponentBoundsConstrainer
    {
    public:
        StandaloneWindowLimits();
        PindrelEditor* editor = nullptr;

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

private:
    friend class StandaloneWindowLimits;

    // Construction, by region (EditorConstruction.cpp)
    void buildHeader();
    void buildMacroFaders();
    void buildPerformanceRow();
    void buildSoundStrip();
    void buildGridSection();
    void buildBottomRows();
    void applyFormDifferences();

    // Handlers (EditorActions.cpp, EditorRows.cpp)
    void onStyleStep (int delta);
    void onLengthButton (int index);
    void onGenerate();
    void onGenerateRightClick();
    void onFill();
    void onFillRightClick();
    void onVary();
    void onVaryRightClick();
    void onPlay();
    void onUndo();
    void onRedo();
    void onSplitOutputs();
    void onMidiTrigger();
    void onBus();
    void closeBusCallOut();
    void onHoverText (const juce::String& text);
    void placeFillAndVaryButtons();
    void onLockRow();
    void onRerollRow();
    void onResetRowSound();
    void onSampleButton();
    void chooseRowSample();
    void onSoundPage();
    // The sound view: the row's parameters bound, and its sample and settings handed over.
    void bindSoundView (int row, bool noteRow);
    void updateSoundView();
    void onLevelChanged();
    void onGhostsChanged();
    void onRowEdited (int row);
    void setStatus (const juce::String& text);
    // The message of an earlier action goes (the mode text shows); every new gesture in the
    // window starts with this, so an action that succeeds without a word of its own leaves no
    // stale failure beside its result.
    void statusGivesWay();
    void refreshLaneRow (int row);

    // Lane rows, sound strip and velocity lane (EditorRows.cpp)
    void wireLaneRowWishes (LaneRow& row);
    void wireVelocityLane();
    void watchStripKnobDrags();
    bool isStripKnobDragged() const;
    // Hands the lane the selected row's steps, the grid's columns, the key and root notes.
    void refreshVelocityLane();
    // After a model change: selects the row again when its kind changed (knob 3 binds
    // "glide" or "hold"), then brings the lane up to date.
    void followSelectedRow();
    bool selectedRowKindChanged() const;
    void useBuiltInSound (int row);
    bool tuneRowToKey (int row, float tune);

    // Actions, keys and drops (EditorActions.cpp, EditorKeys.cpp, EditorDrops.cpp)
    void onGrooveBack();
    void onGrooveForward();
    void onHeart();
    void onDouble();
    void onClear();
    void onClearRightClick();
    void clearSelectedRow();
    void onBarsPage (int firstBar);
    juce::PopupMenu::Options menuOptionsAt (juce::Component& target);
    void onExportAll();
    static void grabFocusAsync (juce::Component::SafePointer<PindrelEditor> editor);
    static void giveKeysToHostAsync (juce::Component::SafePointer<PindrelEditor> editor);
    bool typingInHere() const; // a text field of this window holds the keyboard focus
    int dropRowAt (juce::Point<int> gridPoint) const; // the grid row a drop at that grid point goes to
    void toggleSelectedRowInFocus();
    void focusOnlySelectedRow();
    void duplicateSelectionForward();
    void clearSelectedSpan();
    void selectSlotFromKey (int slot);
    bool selectNeighbourRow (int delta);

    // Settings, tips and updates (EditorHelp.cpp, EditorMenus.cpp)
    void onTooltipsToggled();
    void onTipsFinished();
    static void closeTipsAsync (juce::Component::SafePointer<PindrelEditor> editor,
                                juce::Component::SafePointer<TipsOverlay> overlay);
    juce::Rectangle<int> tipTargetArea (int tip) const;
    void followUpdateChecker(); // the refresh tick's step: a new result shows its notice
    void onUpdateButton();
    void chooseWindowScale (double scale);

    // Menus and dialogs (EditorMenus.cpp)
    void addPresetFolderMenu (juce::PopupMenu& menu, const juce::File& folder, int depth);
    void showPresetsFolder();
    void choosePresetsFolder();
    void savePresetFromDialog (int result);
    void onSaveFolderChosen();
    void fillSaveFolderBox (juce::ComboBox& box);
    void createFolderFromDialog (int result);
    void movePresetsAndReport (int answer);
    void chooseBuiltInKit (int kit);
    void resetRowsToKit();
    void chooseKitFolder();
    std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message,
                                                   const juce::String& componentId);
    void openDialog (std::unique_ptr<juce::AlertWindow>& owner, std::unique_ptr<juce::AlertWindow> dialog,
                     void (PindrelEditor::*onResult) (int));

    void timerCallback() override;

    EditorLayoutInputs layoutInputs() const;
    double lcdPosition() const; // the beat counter's play position

    //==============================================================================
    // Members, in the order they are built.
    EditorModel model;
    PindrelLookAndFeel lookAndFeel;
    bool installedDefaultLookAndFeel = false;

    // Moves the grid's tooltip off the pointer's row; it outlives the tooltip window it hears.
    struct GridTooltipPlacement : juce::ComponentListener
    {
        explicit GridTooltipPlacement (PindrelEditor& e)
            : editor (e)
        {
        }
        void componentMovedOrResized (juce::Component& tip, bool wasMoved, bool wasResized) override;
        PindrelEditor& editor;
        bool placing = false;
    };
    GridTooltipPlacement gridTooltipPlacement { *this };
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    PatternDisplay patternDisplay;
    juce::ComboBox styleSelector, lengthSelector;
    std::unique_ptr<juce::ComboBoxParameterAttachment> styleAttachment, lengthAttachment;
    std::array<juce::TextButton, 3> lengthButtons;

    juce::TextButton grooveBackButton, grooveForwardButton, heartButton;
    RightClickButton generateButton;
    juce::TextButton playButton, kitButton, helpButton, updateButton;

    std::shared_ptr<pn::UpdateChecker> updateChecker = pn::getSharedUpdateChecker();
    int lastSeenUpdateCount = -1;
    bool manualUpdateCheck = false;

    std::unique_ptr<TipsOverlay> tipsOverlay;

    float hostScale = 1.0f;
    float windowScale = 1.0f;

    StandaloneWindowLimits standaloneLimits;
    juce::Component::SafePointer<juce::ResizableWindow> limitedWindow;
    juce::ComponentBoundsConstrainer* previousConstrainer = nullptr;
    bool windowPlaced = false;

    juce::Slider tempoSlider;
    std::unique_ptr<juce::SliderParameterAttachment> tempoAttachment;
    juce::String lcdKey;

    std::array<MacroFader, 7> macroFaders;

    RightClickButton fillButton, varyButton;
    juce::ToggleButton busButton;

    std::array<KnobUnit, 12> soundKnobs;
    KnobUnit levelKnob, ghostsKnob;

    juce::Rectangle<int> tabConnectorArea;
    std::array<juce::Rectangle<int>, 4> knobCaptionAreas;

    juce::TextButton lockButton, rerollButton, sampleButton, reverseButton, resetButton, envButton, filterButton;
    std::unique_ptr<juce::ButtonParameterAttachment> reverseAttachment;
    juce::Label rowNameLabel;
    SoundView soundView;

    int selectedRow = 0;
    int selectedRowKind = 0;    // the kind the strip was bound for
    int deferredSelection = -1; // a row selected during a strip knob drag, selected at its end
    juce::Rectangle<int> soundArea, macroArea, rowHeaderArea, gridArea, footerArea, presetArea, headerStrip;

    juce::Image backgroundImage;
    juce::String backgroundKey;
    juce::uint32 fillLitUntil = 0, varyLitUntil = 0;
    // The bus call-out and its panel are owned here, so that the destructor
    // can take them down before the look-and-feel and the attachments'
    // parameters go.
    std::unique_ptr<juce::Component> busPanel;
    std::unique_ptr<juce::CallOutBox> busCallOut;
    // Bus knob drags in progress; a close asked for meanwhile waits, hidden, for the last to end.
    int busKnobDrags = 0;
    bool busCloseWaiting = false;
    int lastPlayheadBeat = -2;
    std::array<std::unique_ptr<LaneRow>, 12> laneRows;

    StepGrid stepGrid;
    VelocityLane velocityLane;
    PerfBar perfBar;
    juce::uint64 lastLaneHash = 0, lastPerfBarHash = 0;

    std::array<juce::TextButton, 2> barsPageButtons;
    juce::TextButton addDrumTrackButton;
    RightClickButton clearButton;
    juce::TextButton undoButton, redoButton, doubleButton, presetsButton, presetBackButton, presetForwardButton;

    std::array<std::unique_ptr<ExportTile>, 4> exportTiles;

    juce::ToggleButton bakeSwingToggle, tooltipsToggle, splitOutputsToggle, midiTriggerToggle;
    juce::TextButton exportAllButton;

    juce::Label statusLabel, versionLabel;

    std::unique_ptr<juce::FileChooser> fileChooser;

    // The open dialogs, inside the window like its menus; each goes when its result arrives.
    std::unique_ptr<juce::AlertWindow> saveDialog, newFolderDialog, movePresetsDialog;
    std::function<void (const juce::File&)> onNewFolderCreated; // while the new-folder dialog is open
    juce::StringArray saveFolderPaths; // "" (the presets folder), then its sub-folders' full paths
    int saveFolderIndex = 0;
    juce::File pendingPresetsFolder; // while the move question is open
    juce::String statusText;
    juce::uint32 statusExpiry = 0;
    int statusPress = 0;  // the framework's press count when the message was set
    int statusSerial = 0; // counts the messages set
    // Hears every press and wheel turn in the window and its children (menus and call-outs
    // included) before the action they start says anything.
    struct StatusWatch : juce::MouseListener
    {
        explicit StatusWatch (PindrelEditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        PindrelEditor& editor;
    };
    StatusWatch statusWatch { *this };
    bool fileDragActive = false;

    //==============================================================================
    // Refresh (EditorRefresh.cpp)

    // The editor hears the processor's change notices through this member, which
    // also counts the editors alive.
    struct ModelNotices : pn::ModelListener
    {
        explicit ModelNotices (PindrelEditor& e);
        ~ModelNotices() override;
        void modelChanged (uint32_t changeMask) override;
        PindrelEditor& editor;
    };
    ModelNotices modelNotices { *this };

    // The plug-in forms leave the keys to the host (EditorKeys.cpp): the window takes key events
    // while a text field of it types, and none otherwise; typing that ends hands the focus back.
    struct HostKeys : juce::FocusChangeListener
    {
        explicit HostKeys (PindrelEditor& e);
        ~HostKeys() override;
        void globalFocusChanged (juce::Component* focused) override;
        // Key events for the window while a text field types, none otherwise.
        void update();
        PindrelEditor& editor;
        std::vector<int> usedKeys; // key codes the editor used on their way down, until they come up
        void* window = nullptr;    // the native window, and whether it takes key events
        bool takesKeys = true;
    };
    std::unique_ptr<HostKeys> hostKeys;

    // The preset file and whether it exists, asked of the processor at most once a
    // second (and again after a preset notice); the LCD and PRESETS share it.
    struct PresetFileCheck
    {
        bool valid = false;
        juce::uint32 time = 0;
        juce::String file;
        bool exists = false;
    };
    PresetFileCheck presetFileCheck;
    const PresetFileCheck& checkPresetFile (juce::uint32 now);

    // Parameter changes from any thread; the message thread's wake the tick at once, the others'
    // are seen on the next tick, however slow.
    struct ParameterNotices : juce::AudioProcessorListener
    {
        explicit ParameterNotices (PindrelEditor& e)
            : editor (e)
        {
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        PindrelEditor& editor;
        std::atomic<bool> touched { false };
    };
    ParameterNotices parameterNotices { *this };

    int refreshInterval = activeRefreshMs;
    juce::uint32 lastRefreshActivity = 0;
    bool tickChanged = false; // the running tick changed something it shows
    void wakeRefresh();
    void paceRefresh (juce::uint32 now, bool busy);

    // What the LCD texts are made of, as the last rebuild saw it.
    struct LcdInputs
    {
        int style = -1, slot = -1, bars = -1, length = -2;
        bool song = false, presetFileExists = false;
        double songBeats = -1.0, bpm = -1.0;
        juce::String presetName;
        bool operator== (const LcdInputs& o) const noexcept
        {
            return style == o.style && slot == o.slot && bars == o.bars && length == o.length && song == o.song
                   && presetFileExists == o.presetFileExists && songBeats == o.songBeats && bpm == o.bpm
                   && presetName == o.presetName;
        }
    };
    LcdInputs lcdInputs;

    std::vector<std::unique_ptr<RackBackdrop>> dialogBackdrops;
    int backgroundBuilds = 0;

    std::vector<int> rowsInUse() const;
    void updateDialogBackdrops();
    void updatePerfBar (juce::uint32 now);
    void wirePerfBar();
    void startLoopAnalysis (const juce::File& file);
    juce::uint64 velocityLaneHash();
    void showStatusLine (juce::uint32 now);
    void updateBusButton();
    void updateHeaderIcons (juce::uint32 now);

    // The last layout applied; the background painting reads its panels.
    EditorLayout layout;

    // Last, so that it goes first: closing the window cancels a running analysis and waits for it.
    LoopAnalysisWorker loopAnalysis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PindrelEditor)
};
