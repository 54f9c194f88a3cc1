#pragma once

#include "engine/Pattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The strip the editor opens under the selected grid row. Its right part shows
// one bar per visible step of the row, lined up with the grid's cells, and
// edits the row's hits in one of three modes: VELOCITY (1..127), NUDGE (timing
// offset -20..+20 ms) and PITCH (-12..+12 semitones, drum rows only). Its left
// part is a control panel: title, mode tabs, REPEAT and, in PITCH mode, the
// groove KEY, TUNE TO KEY and the root-note read-out.
//
// It never touches the model: the editor hands it the row, its steps, the
// grid's columns, the key and the root notes through the setters, and answers
// the callbacks below (each is tested before it is called).
class VelocityLane : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    VelocityLane();
    ~VelocityLane() override;

    int panelWidth = 222; // width of the control panel; set by the layout

    //==============================================================================
    // Notices.
    // After a value edit, a typed value, a press in the bar area, the opening
    // of the value box or a repeat item: the editor rebuilds playback, refreshes
    // the row's header and repaints the grid.
    std::function<void (int row)> onChange;
    // After TUNE TO KEY changed the row's tune.
    std::function<void (int row)> onTuneChanged;

    // Wishes.
    // The row's steps after an edit, before the matching onChange; the editor
    // writes them into the live pattern.
    std::function<void (int row, const RowSteps& steps)> onStepsEdited;
    // Sound the row: the editor stores the pitch, then the level.
    std::function<void (int row, float level, int pitch)> onAudition;
    // KEY menu: the groove key, -1 (none) or 0-11.
    std::function<void (int key)> onKeyChosen;
    // Sound-note menu: the row's manual root pitch class, -1 for Pindrel's own reading.
    std::function<void (int row, int pitchClass)> onSetManualRoot;
    // TUNE TO KEY: set the row's tune parameter ("<row key>_tune") to the value,
    // already snapped to 0.1 semitone within +-24, notifying the host inside one
    // change gesture, and audition the row (pitch 0, level 0.85) while stopped.
    // False when the parameter could not be found (no onTuneChanged follows).
    std::function<bool (int row, float tune)> onTuneToKey;

    // The lane's menus open inside this component (the editor) when it is set.
    juce::Component::SafePointer<juce::Component> menuParent;

    //==============================================================================
    enum Mode
    {
        velocityMode = 0,
        nudgeMode = 1,
        pitchMode = 2
    };

    // The row shown, and whether it is pitched (no PITCH page: a PITCH lane
    // falls back to VELOCITY).
    void setRow (int row, bool pitched);
    int getRow() const noexcept { return row; }
    int getMode() const noexcept { return mode; }
    void setMode (int newMode);

    void setRowName (const juce::String& displayName);
    // The pattern's bars, the row's division code and its live steps.
    void setRowSteps (int bars, int division, const RowSteps& steps);
    const RowSteps& getRowSteps() const noexcept { return steps; }
    // The row is not heard (muted, out of use or another row soloed): drawn dimmed.
    void setSilent (bool silent);

    // Where the grid's cells lie: the grid's left edge in the lane's pixels
    // (grid x - lane x in the parent), its width, and the bars it shows.
    void setGridColumns (int gridLeft, int gridWidth, int firstVisibleBar, int visibleBars);

    // The groove key (-1 or 0-11).
    void setKey (int key);
    // The row's root notes: the detected root as a MIDI note (the manual root
    // in the octave from 48 when one is set; -1 without a reading), whether the
    // reading is only a best guess, the manual pitch class (-1 none) and the
    // played root (root + tune; -1 without a reading).
    void setRootNotes (float detectedRoot, bool bestGuess, int manualRoot, float playedRoot);

    //==============================================================================
    void updateTooltip();
    // Closes the inline value box, writing its value when apply is set.
    void finishValueEntry (bool apply);
    bool isEnteringValue() const noexcept { return valueEditor != nullptr; }

    // Tab 0-2 or the REPEAT button (3).
    juce::Rectangle<int> layoutButtons (int index) const noexcept;
    int stepAtX (float x) const noexcept;
    int velocityAtY (float y) const noexcept;
    int pitchAtY (float y) const noexcept;
    // The step's value in the current mode; 0 outside the row.
    int getValue (int step) const noexcept;
    // Writes a hit's value in the current mode (nothing on an empty step).
    void setValue (int step, int value);
    static juce::String valueText (int v);

    // The played root lies within 0.3 semitone of the key's pitch class.
    bool isInKey() const noexcept;
    // The tune that gives the root the key's pitch class (TUNE TO KEY).
    static float tuneForKey (int key, float root) noexcept;

    // The menus, built as items with actions, shown asynchronously.
    juce::PopupMenu buildRepeatMenu();
    juce::PopupMenu buildKeyMenu();
    juce::PopupMenu buildSoundNoteMenu();
    void showRepeatMenu();
    void showKeyMenu();
    void showSoundNoteMenu();
    // A menu anchored to an area of the lane.
    juce::PopupMenu::Options menuOptions (juce::Rectangle<int> area);

    static void drawLaneButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, bool highlighted,
                                bool on, float textHeight = 8.5f);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;
    // The tooltip for a point of the lane: the zone's text, else the mode's.
    juce::String getTooltipAt (juce::Point<float> position);

private:
    int rowLength() const noexcept;
    int stepsPerBarOfRow() const noexcept;
    int firstVisibleStep() const noexcept;
    int visibleSteps() const noexcept;
    juce::Range<float> cellSpanX (int column) const noexcept; // in the lane's pixels
    bool hasHit (int step) const noexcept;
    bool hasPitchTab() const noexcept { return ! rowPitched; }

    void panelPress (const juce::MouseEvent&);
    void tuneToKey();
    void audition (float level, int pitch);
    // Reports the row when its steps differ from before.
    void commit (const RowSteps& before);
    void changed();
    void openValueBox (int step);

    void paintPanel (juce::Graphics&);
    void paintBars (juce::Graphics&);

public:
    float playedRoot = -1.0f; // the row's played root as last set, -1 none

private:
    int row = 0;
    int mode = velocityMode;
    int dragStep = -1;
    int dragValue = 0;
    int dragHitStep = -1;
    int dragStartX = 0;
    int dragStartOffset = 0;
    int lastAuditionPitch = 0;
    int pressStep = -1;
    int pressValue = 0;
    std::unique_ptr<juce::TextEditor> valueEditor;
    int valueEntryStep = -1;

    bool rowPitched = false;
    bool silent = false;
    juce::String rowName { "Kick" };
    int bars = 2;
    int division = 1;
    RowSteps steps {};

    int gridLeft = 0;
    int gridWidth = 0;
    int firstVisibleBar = 0;
    int visibleBars = 2;

    int grooveKey = -1;
    float detectedRoot = -1.0f;
    bool rootBestGuess = false;
    int manualRoot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityLane)
};
