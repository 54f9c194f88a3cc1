#pragma once

#include "engine/Pattern.h"
#include "ui/widgets/CellImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The main drawing surface: one lane of step cells for every shown row under a
// 16 px header of beat ticks and bar numbers. It shows a copy of the live
// pattern that the editor hands it, edits that copy during a gesture and
// reports every change through its callbacks; it never touches the processor.
//
// After each change of a row's steps the callbacks run in this order:
//   onStepsEdited (row, steps)  the row's 128 steps as they now are; the editor
//                               writes them into the live pattern
//   onAudition (row, level, pitch)  only for edits that sound (a new drum hit,
//                               a new note, a wheel pitch change); the editor
//                               stores the pitch, then the level, in the row's
//                               audition atomics
//   onEdit (row)                the editor rebuilds playback and refreshes
class StepGrid : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    StepGrid();
    ~StepGrid() override;

    //==============================================================================
    // Model state, set by the editor. A setter repaints only when what it holds
    // changes (the playhead: when a drawn playhead step moves).

    // The live pattern: bars, per-row division and kind (1 = pitched), steps.
    void setPattern (const Pattern& pattern);
    const Pattern& getPattern() const noexcept { return pattern; }

    // The grid playhead in beats from the pattern start; below 0 when stopped
    // or another slot plays.
    void setPlayheadBeat (double beats);
    double getPlayheadBeat() const noexcept { return playheadBeat; }

    // Rows that are not heard (out of use, muted, or another row soloed):
    // they are drawn dimmed.
    void setSilentRows (const std::array<bool, pn::numRows>& silent);

    // Row names, for the drop highlight's "Drop to use as ..." text.
    void setRowNames (const std::array<juce::String, pn::numRows>& names);

    //==============================================================================
    // Set by the editor (it repaints after changing them).
    int firstVisibleBar = 0;                                 // first bar shown, 0 or 2
    int visibleBars = 2;                                     // bars shown: 1 for a 1-bar pattern, else 2
    int fileDragRow = -1;                                    // row under a file drag (drop highlight), -1 none
    bool fileDragOverAll = false;                            // files dragged over the editor outside the grid
    std::vector<int> displayRows { 0, 1, 2, 3, 4, 5, 6, 7 }; // rows shown, top to bottom
    int expandedIndex = -1;                                  // display index under which the gap opens, -1 none
    int expandedGap = 0;                                     // height of that gap in px

    // The clock the tooltip's pause after an edit is measured on, in milliseconds; set by the
    // editor to the instance's clock (the framework's millisecond counter when empty).
    std::function<juce::uint32()> clock;

    // Callbacks, set by the editor; each is tested before it is called.
    std::function<void (int row, const RowSteps& steps)> onStepsEdited;
    std::function<void (int row, float level, int pitch)> onAudition;
    std::function<void (int row)> onEdit;

    //==============================================================================
    // Gesture state, from a mouse down to its mouse up.
    int dragRow = -1;       // row of the running paint or note-length gesture
    int dragStep = -1;      // last step painted by the running paint gesture
    int noteDragStart = -1; // start step of the note being lengthened, -1 when painting

    // Time selection (display indexes and beats; the editor reads and moves it).
    int selectionTop = -1; // -1 = no selection
    int selectionBottom = -1;
    int selectionAnchor = -1;
    double selectionStartBeat = 0.0; // end exclusive
    double selectionEndBeat = 0.0;
    double anchorStartBeat = 0.0;
    double anchorEndBeat = 0.0;
    bool selecting = false;

    bool paintAdds = true;                         // the paint gesture adds (true) or erases hits
    std::array<int, pn::numRows> lastNotePitch {}; // pitch of the next note drawn per row

    //==============================================================================
    // Drops the selection (and repaints) when there is one.
    void clearSelection();

    // The rows (row numbers) of the selection, top to bottom; empty without one.
    std::vector<int> getSelectedRows() const;

    // Velocity of a hit the grid creates on the row.
    static int defaultVelocityForRow (int row) noexcept;

    // A note's name as the bars show it: pitch 0 (MIDI note 60) is "C3";
    // without the octave just the letter ("C#").
    static juce::String noteName (int pitch, bool withOctave);

    //==============================================================================
    // Geometry in the grid's own pixels (the editor and the velocity lane use it).
    static constexpr int headerHeight = 16;

    float rowHeight() const noexcept;
    float rowTop (int displayIndex) const noexcept;
    int rowIndexAtY (int y) const noexcept;         // display index, -1 in the gap or with no rows
    int displayIndexOfRow (int row) const noexcept; // -1 when not shown
    int visibleSteps (int row) const noexcept;
    int stepAtX (int row, int x) const noexcept; // absolute step under x
    juce::Rectangle<float> columnBounds (int displayIndex, int column, int columns) const noexcept;
    juce::Rectangle<float> cellBounds (int displayIndex, int column, int columns, int stepsPerBar) const noexcept;
    juce::Range<float> cellSpanX (int row, int column) const noexcept;

    // The cell geometry itself, for a grid of the given width: a column's cell
    // (its x and width; y and height 0), and the column under x (clamped into
    // the row). The velocity lane lines its bars up with these.
    static juce::Rectangle<float> cellColumn (float gridWidth, int column, int columns, int stepsPerBar) noexcept;
    static int columnAtX (int x, int gridWidth, int columns) noexcept;

    //==============================================================================
    // The tooltip: empty until tooltipPauseMs have passed since the last edit made here.
    juce::String getTooltip() override;
    static constexpr juce::uint32 tooltipPauseMs = 2000;

    // Where the grid's tooltip may go: `tip` (grid coordinates) moved off the row under the
    // pointer, below it when it fits inside `area`, else above it; unchanged when the pointer is
    // not over a row or the tip misses the row.
    juce::Rectangle<int> placeTooltip (juce::Rectangle<int> tip, juce::Rectangle<int> area) const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    // The shown row and step under a point of a press or wheel; false outside
    // the rows, in the header or gap, or beyond the row's length.
    bool locate (juce::Point<int> pos, int& displayIndex, int& row, int& step) const noexcept;

    // The band of a shown row, with what its cells' drawing reaches past it.
    juce::Rectangle<int> rowArea (int displayIndex) const noexcept;
    void repaintRow (int row);
    // What moving the playhead from one beat position to another changes on screen.
    void addPlayheadAreas (juce::RectangleList<int>& areas, double from, double to) const;

    // Reports a changed row through the callbacks (nothing when it is unchanged).
    void commitRow (int row, const RowSteps& before, bool audition, float level, int pitch);
    void endGesture() noexcept;

    juce::uint32 now() const;

    Pattern pattern;
    double playheadBeat = -1.0;
    std::optional<juce::Point<int>> pointer; // over the grid, from its mouse events
    juce::uint32 lastEditTime = 0;
    bool editedSinceStart = false;
    std::array<bool, pn::numRows> silentRows {};
    std::array<juce::String, pn::numRows> rowNames;
    CellImageCache cellImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepGrid)
};
