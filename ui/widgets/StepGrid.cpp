/*
 * Draws and edits a grid of drum hits and pitched notes. The mouse methods find a row and step
 * through locate, change the grid's own pattern and hand the row's former steps to commitRow,
 * which calls the callbacks and repaints if something changed. Setters compare new state with the
 * old, so that small areas are redrawn. Painting, hit testing and those areas share the geometry
 * built on rowTop and cellColumn, with columns counted from firstVisibleBar. A drag lives in
 * dragRow, noteDragStart and selecting until endGesture.
 */
#include "ui/widgets/StepGrid.h"

#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/CellImageCache.h"

#include <cmath>

namespace
{
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Kind 1 is a note row, whose hits have a length and a pitch; other rows are edited as drums. The
// row isn't checked and must be in range.
bool isPitched (const Pattern& p, int row) noexcept
{
    return p.kind[(size_t) row] == 1;
}

// The whole step under a beat position at a number of steps per beat; -1 when stopped.
int playheadStep (double beats, int stepsPerBeat) noexcept
{
    // Beat 1.3 at 4 steps per beat is step 5.
    return beats < 0.0 ? -1 : (int) std::floor (beats * stepsPerBeat);
}

// An empty step turned into a plain hit: roll 1, chance 100, no offsets.
void resetHitFields (Step& s) noexcept
{
    // The velocity is left to the caller: a velocity of 0 is what marks a step as empty.
    s.rolls = 1;
    s.chance = 100;
    s.offset = 0;
    s.pitch = 0;
}

// Mixed toward white in red, green and blue; the alpha stays.
juce::Colour towardWhite (juce::Colour c, float amount) noexcept
{
    return c.interpolatedWith (juce::Colours::white.withAlpha (c.getAlpha()), amount);
}

juce::Colour scaledRgb (juce::Colour c, float factor) noexcept
{
    // The casts don't clamp, so the factor must keep the channels at 255 or less; the callers use
    // factors below 1.
    return juce::Colour ((juce::uint8) juce::roundToInt (c.getRed() * factor),
                         (juce::uint8) juce::roundToInt (c.getGreen() * factor),
                         (juce::uint8) juce::roundToInt (c.getBlue() * factor), c.getAlpha());
}

} // namespace

StepGrid::StepGrid()
{
    const char* const drumNames[] = { "Kick", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Shaker", "Perc" };
    // The list must hold a name for each drum row. Later rows are numbered from one, so row index
    // 9 becomes "Track 10".
    for (int row = 0; row < pn::numRows; ++row)
        rowNames[(size_t) row] = row < pn::numDrumRows ? juce::String (drumNames[row]) : "Track " + juce::String (row + 1);

    setTooltip ("Click to add or remove a hit. Drag to paint multiple hits. Right-click to cycle between ghost, normal "
                "and accent hits. Alt-click to add a roll (skippy hats). Ctrl-click to cycle through chance settings "
                "(100%, 75%, 50% and 25%). Use the mouse wheel over a hit to adjust its velocity, or hold Shift while "
                "scrolling to adjust its chance. "
                "Lock a row to keep your edits when you press Generate.");

    // paint() covers every pixel with an opaque fill, so the parent need not
    // paint beneath the grid.
    setOpaque (true);
}

StepGrid::~StepGrid() = default;

//==============================================================================
void StepGrid::setPattern (const Pattern& p)
{
    if (pattern == p)
        return;

    // Only the rows whose steps, division or kind changed are drawn again, unless the bars did.
    const bool whole = pattern.bars != p.bars;
    // Compared before the assignment below, which overwrites the old rows.
    std::array<bool, pn::numRows> changed {};
    for (size_t r = 0; r < changed.size(); ++r)
        changed[r] = pattern.steps[r] != p.steps[r] || pattern.division[r] != p.division[r] || pattern.kind[r] != p.kind[r];

    pattern = p;
    // Another bar count can move the end of every row, so single rows aren't enough.
    if (whole)
    {
        repaint();
        return;
    }
    for (int r = 0; r < pn::numRows; ++r)
        if (changed[(size_t) r])
            repaintRow (r);
}

// Called as playback moves. The areas are found from the old and the new position, so a move
// within one step repaints nothing in that row.
void StepGrid::setPlayheadBeat (double beats)
{
    const double before = playheadBeat;
    playheadBeat = beats;

    juce::RectangleList<int> areas;
    addPlayheadAreas (areas, before, beats);
    // Merges touching areas into fewer repaints.
    areas.consolidate();
    for (const auto& area : areas)
        repaint (area);
}

void StepGrid::setSilentRows (const std::array<bool, pn::numRows>& silent)
{
    if (silentRows == silent)
        return;

    for (int r = 0; r < pn::numRows; ++r)
        if (silentRows[(size_t) r] != silent[(size_t) r])
            repaintRow (r);
    silentRows = silent;
}

void StepGrid::setRowNames (const std::array<juce::String, pn::numRows>& names)
{
    if (rowNames == names)
        return;

    // Only the drop highlight shows a name.
    if (fileDragRow >= 0 && fileDragRow < pn::numRows && rowNames[(size_t) fileDragRow] != names[(size_t) fileDragRow])
        repaintRow (fileDragRow);
    rowNames = names;
}

//==============================================================================
juce::Rectangle<int> StepGrid::rowArea (int displayIndex) const noexcept
{
    // The cells' glow reaches half a pixel past the row; anti-aliasing one more.
    const float top = rowTop (displayIndex);
    // Whole pixels, rounded outward and cut to the component, so no half-covered edge is left with
    // old drawing.
    return juce::Rectangle<float> (0.0f, top - 2.0f, (float) getWidth(), rowHeight() + 4.0f)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

void StepGrid::repaintRow (int row)
{
    // A row that isn't shown has no index and needs no repaint.
    if (const int index = displayIndexOfRow (row); index >= 0)
        repaint (rowArea (index));
}

// Must cover whatever paint draws differently for the two positions: header ticks, cell fills and
// playing notes. If paint gains another mark that follows the playhead, its area belongs here, or
// old drawing stays behind.
void StepGrid::addPlayheadAreas (juce::RectangleList<int>& areas, double from, double to) const
{
    const float width = (float) getWidth();

    // The header's playhead tick: the old and the new sixteenth's column.
    const int sixteenths = visibleBars * 16;
    const float d = width / (float) juce::jmax (sixteenths, 1);
    const auto tickColumn = [&] (double beats) {
        // A stopped playhead stays at -1 and isn't shifted by the first bar; columns before or
        // after the view are dropped below.
        return beats < 0.0 ? -1 : playheadStep (beats, 4) - 16 * firstVisibleBar;
    };
    const int oldTick = tickColumn (from), newTick = tickColumn (to);
    if (oldTick != newTick)
        for (const int c : { oldTick, newTick })
            if (c >= 0 && c < sixteenths)
                areas.add (juce::Rectangle<float> ((float) c * d - 1.0f, 0.0f, d + 5.0f, (float) headerHeight)
                               .getSmallestIntegerContainer());

    // Each row: the cell the playhead left and the one it entered, and on a note row the notes
    // whose playing state changed.
    for (int index = 0; index < (int) displayRows.size(); ++index)
    {
        const int row = displayRows[(size_t) index];
        if (row < 0 || row >= pn::numRows)
            continue;

        const int spb = stepsPerBar (pattern, row);
        // Four beats to the bar: 12 steps give 3 per beat, so beat 1.5 is step 4. The minimum of 1
        // keeps a bar of fewer than four steps from giving zero.
        const int perBeat = juce::jmax (spb / 4, 1);
        const int oldStep = playheadStep (from, perBeat), newStep = playheadStep (to, perBeat);
        if (oldStep == newStep)
            continue;

        const int columns = visibleSteps (row);
        const int firstStep = spb * firstVisibleBar;
        // A hit's glow doesn't depend on the playhead, so the cell and 1 px for its soft edges are
        // enough.
        for (const int step : { oldStep, newStep })
            if (step >= firstStep && step < firstStep + columns)
                areas.add (cellBounds (index, step - firstStep, columns, spb).expanded (1.0f).getSmallestIntegerContainer());

        if (! isPitched (pattern, row))
            continue;

        const int length = pattern.getRowLength (row);
        // Gives the start step of the note sounding at a step, or -1 when there is none or the
        // step is past the row's end.
        const auto covering = [&] (int step) { return step >= 0 && step < length ? findHitCoveringStep (pattern, row, step) : -1; };
        const int oldNote = covering (oldStep), newNote = covering (newStep);
        // Inside one long note the bar keeps its look, and only the cells added above change.
        if (oldNote == newNote)
            continue;

        for (const int start : { oldNote, newNote })
        {
            if (start < 0)
                continue;
            // The stored length may run past the row: start 14 and length 4 in a row of 16 end at
            // step 15.
            const int end = start + juce::jlimit (1, length - start, (int) pattern.steps[(size_t) row][(size_t) start].length) - 1;
            const int first = juce::jmax (start, firstStep) - firstStep;
            const int last = juce::jmin (end, firstStep + columns - 1) - firstStep;
            // A note can begin or end outside the view. The union of its first and last visible
            // cells also covers the gaps between them, as the bar does.
            if (first <= last)
                areas.add (cellBounds (index, first, columns, spb)
                               .getUnion (cellBounds (index, last, columns, spb))
                               .expanded (1.0f)
                               .getSmallestIntegerContainer());
        }
    }
}

//==============================================================================
void StepGrid::clearSelection()
{
    // A top of -1 means no selection. The whole grid is redrawn, as the hint label can lie outside
    // the selected rows.
    if (selectionTop == -1)
        return;

    selectionTop = -1;
    selectionBottom = -1;
    repaint();
}

// Turns the selected display positions into pattern rows, top to bottom. The limits matter when
// fewer rows are shown than when the selection was made.
std::vector<int> StepGrid::getSelectedRows() const
{
    std::vector<int> rows;
    if (selectionTop < 0)
        return rows;

    const int last = juce::jmin (selectionBottom, (int) displayRows.size() - 1);
    for (int i = juce::jmax (selectionTop, 0); i <= last; ++i)
        rows.push_back (displayRows[(size_t) i]);

    return rows;
}

// The letter takes a positive modulo (and the octave the matching floor), so a
// pitch below MIDI note 0 still names a note.
juce::String StepGrid::noteName (int pitch, bool withOctave)
{
    // Pitch counts semitones from note 60: 0 gives "C3". Pitch -61 makes m = -1 and pc = 11, so
    // the octave is -12 / 12 - 2 and the name "B-3".
    const int m = pitch + 60;
    const int pc = ((m % 12) + 12) % 12;
    juce::String name (noteNames[pc]);
    if (withOctave)
        name << ((m - pc) / 12 - 2);
    return name;
}

// Chosen by row number, not by name, so a renamed row keeps its value.
int StepGrid::defaultVelocityForRow (int row) noexcept
{
    switch (row)
    {
        case 0:
            return 115;
        case 1:
        case 2:
            return 110;
        case 4:
            return 88;
        case 6:
            return 60;
        default:
            return 90;
    }
}

//==============================================================================
float StepGrid::rowHeight() const noexcept
{
    // The open lane's gap is taken off before the rows share the height, so they shrink when it
    // opens. The result is zero or less when the component is too low; callers that divide by it
    // check that.
    const int gap = expandedIndex >= 0 ? expandedGap : 0;
    return (float) (getHeight() - headerHeight - gap) / (float) juce::jmax ((int) displayRows.size(), 1);
}

float StepGrid::rowTop (int displayIndex) const noexcept
{
    float y = (float) headerHeight + (float) displayIndex * rowHeight();
    // The gap lies below the expanded row, so that row stays in line with those above and only
    // later rows move down.
    if (expandedIndex >= 0 && expandedIndex < displayIndex)
        y += (float) expandedGap;
    return y;
}

// The inverse of rowTop. Returns -1 inside the lane gap, without rows or without height; a y above
// the first row gives row 0, so callers check the header themselves.
int StepGrid::rowIndexAtY (int y) const noexcept
{
    const int shown = (int) displayRows.size();
    const float h = rowHeight();
    if (shown == 0 || h <= 0.0f)
        return -1;

    float c = (float) (y - headerHeight);
    if (expandedIndex >= 0)
    {
        const float gapStart = h * (float) (expandedIndex + 1);
        const float gapEnd = gapStart + (float) expandedGap;
        if (c >= gapStart && c < gapEnd)
            return -1;
        // Takes the gap out again so that one division serves both parts. With 20 px rows, row 1
        // expanded and a gap of 60, the gap runs from 40 to 100, and 105 becomes 45, which is row
        // 2.
        if (c >= gapEnd)
            c -= (float) expandedGap;
    }

    // The limit catches rounding at the bottom edge, where the division could give one row too
    // many.
    return juce::jlimit (0, shown - 1, (int) (c / h));
}

int StepGrid::displayIndexOfRow (int row) const noexcept
{
    for (size_t i = 0; i < displayRows.size(); ++i)
        if (displayRows[i] == row)
            return (int) i;
    return -1;
}

int StepGrid::visibleSteps (int row) const noexcept
{
    return stepsPerBar (pattern, row) * visibleBars;
}

int StepGrid::stepAtX (int row, int x) const noexcept
{
    // columnAtX counts from the view's left edge; the steps of the bars scrolled past are added.
    // The result can lie beyond the row's length, which callers check.
    return columnAtX (x, getWidth(), visibleSteps (row)) + stepsPerBar (pattern, row) * firstVisibleBar;
}

int StepGrid::columnAtX (int x, int gridWidth, int columns) noexcept
{
    // At 640 px and 32 columns, x = 130 is column 6. An x outside the grid gives the first or last
    // column, so a drag may leave the component.
    return juce::jlimit (0, juce::jmax (columns - 1, 0), (x * columns) / juce::jmax (gridWidth, 1));
}

juce::Rectangle<float> StepGrid::columnBounds (int displayIndex, int column, int columns) const noexcept
{
    const float w = (float) getWidth() / (float) juce::jmax (columns, 1);
    // The full column without gaps; cellBounds gives the smaller area that is drawn.
    return { (float) column * w, rowTop (displayIndex), w, rowHeight() };
}

juce::Rectangle<float> StepGrid::cellBounds (int displayIndex, int column, int columns, int stepsPerBarOfRow) const noexcept
{
    return cellColumn ((float) getWidth(), column, columns, stepsPerBarOfRow)
        .withY (rowTop (displayIndex) + 2.5f)
        .withHeight (juce::jmax (rowHeight() - 5.0f, 0.0f));
}

// The horizontal part of a cell; y and height stay 0 for the caller to fill in.
juce::Rectangle<float> StepGrid::cellColumn (float gridWidth, int column, int columns, int stepsPerBarOfRow) noexcept
{
    const float w = gridWidth / (float) juce::jmax (columns, 1);
    // Dense grids get thinner gaps so that the cells keep some width.
    const float g = columns <= 40 ? 1.5f : 1.0f;
    float x = (float) column * w + g;
    float width = juce::jmax (w - 2.0f * g, 0.0f);

    const int s = juce::jmax (stepsPerBarOfRow, 1);
    if (column > 0)
    {
        // Extra space before a bar or beat, taken from the cell itself so that later columns don't
        // shift. At 640 px and 32 columns of 16 per bar, column 16 starts at 320 + 1.5 + 4 = 325.5
        // and is 13 px wide. Column 0 needs none.
        float e = 0.0f;
        if (column % s == 0)
            e = juce::jmin (width, 4.0f);
        else if (column % juce::jmax (s / 4, 1) == 0)
            e = juce::jmin (width, 2.0f);
        x += e;
        width -= e;
    }

    return { x, 0.0f, width, 0.0f };
}

juce::Range<float> StepGrid::cellSpanX (int row, int column) const noexcept
{
    // Display index 0 stands in for a real one, as a cell's x doesn't depend on it.
    const auto cell = cellBounds (0, column, visibleSteps (row), stepsPerBar (pattern, row));
    return { cell.getX(), cell.getRight() };
}

//==============================================================================
bool StepGrid::locate (juce::Point<int> pos, int& displayIndex, int& row, int& step) const noexcept
{
    // The three results may be used when this returns true. On false some of them can already be
    // changed.
    if (pos.x < 0 || pos.y < headerHeight || pos.x >= getWidth() || pos.y >= getHeight() || displayRows.empty())
        return false;

    displayIndex = rowIndexAtY (pos.y);
    if (displayIndex < 0)
        return false;

    row = displayRows[(size_t) displayIndex];
    if (row < 0 || row >= pn::numRows)
        return false;

    step = stepAtX (row, pos.x);
    // The view can show more bars than the row has steps; a click there hits nothing.
    return step < pattern.getRowLength (row);
}

// Ends an edit already made in the pattern; before is the row's state from before it. An unchanged
// row causes no callback, sound or repaint. Callers return right after this, as a callback may
// delete the grid.
void StepGrid::commitRow (int row, const RowSteps& before, bool audition, float level, int pitch)
{
    if (pattern.steps[(size_t) row] == before)
        return;

    // Checked again after each callback, since any of them may have deleted this component, and
    // its fields with it.
    juce::Component::SafePointer<StepGrid> safe (this);
    // The callback gets a copy, so its argument holds still even if it sets a new pattern
    // meanwhile.
    const RowSteps steps = pattern.steps[(size_t) row];

    if (onStepsEdited)
        onStepsEdited (row, steps);

    if (safe != nullptr && audition && onAudition)
        onAudition (row, level, pitch);

    if (safe != nullptr && onEdit)
        onEdit (row);

    if (safe != nullptr)
    {
        // Restarts the pause that getTooltip waits for.
        lastEditTime = now();
        editedSinceStart = true;
    }

    if (safe != nullptr)
        repaintRow (row);
}

void StepGrid::endGesture() noexcept
{
    // dragStep and paintAdds keep their values: they count only during a drum drag, and mouseDown
    // sets both when one starts.
    dragRow = -1;
    noteDragStart = -1;
    selecting = false;
}

void StepGrid::mouseDown (const juce::MouseEvent& e)
{
    // Clears what an earlier gesture may have left, so this press can't continue it.
    endGesture();

    int index = -1, row = -1, step = -1;
    if (! locate (e.getPosition(), index, row, step))
    {
        clearSelection();
        return;
    }

    const auto& mods = e.mods;
    const bool pitched = isPitched (pattern, row);

    // Shift with a press other than the right button starts a selection on a drum row. On a note
    // row it is ignored and the press edits notes.
    if (mods.isShiftDown() && ! mods.isRightButtonDown() && ! pitched)
    {
        // Beats per step, so that rows with different divisions share one selection. At 16 steps
        // per bar, step 5 covers beats 1.25 to 1.5.
        const double b = 4.0 / stepsPerBar (pattern, row);
        selecting = true;
        selectionAnchor = selectionTop = selectionBottom = index;
        selectionStartBeat = anchorStartBeat = step * b;
        selectionEndBeat = anchorEndBeat = (step + 1) * b;
        repaint();
        return;
    }

    clearSelection();

    auto& steps = pattern.steps[(size_t) row];
    const RowSteps before = steps;

    if (pitched)
    {
        const int covering = findHitCoveringStep (pattern, row, step);

        if (! mods.isRightButtonDown())
        {
            if (covering < 0)
            {
                // A new note takes the pitch last set by the wheel on this row and starts one step
                // long; mouseDrag then lengthens it.
                const int pitch = lastNotePitch[(size_t) row];
                pattern.insertHit (row, step, 1, pitch, 100);
                // The gesture is set up before commitRow, after which this object may be gone.
                dragRow = row;
                noteDragStart = step;
                commitRow (row, before, true, 0.8f, pitch);
                return;
            }

            // A press anywhere on a note removes it, as velocity 0 on its first step means no
            // note.
            steps[(size_t) covering].velocity = 0;
        }
        else if (covering >= 0)
        {
            auto& v = steps[(size_t) covering].velocity;
            // Ghost 45, normal 95, accent 124, then ghost again. The limits also sort values set
            // by the wheel: 50 goes to 95, 100 to 124 and 120 to 45.
            v = v < 60 ? 95 : (v < 110 ? 124 : 45);
        }

        commitRow (row, before, false, 0.0f, 0);
        return;
    }

    auto& s = steps[(size_t) step];
    const bool wasEmpty = s.velocity == 0;
    const bool cycling = mods.isRightButtonDown() || mods.isAltDown() || mods.isCtrlDown();

    // A step emptied earlier may keep stale rolls, chance or offsets; a hit
    // made on it by cycling starts from a plain hit.
    if (cycling && wasEmpty)
        resetHitFields (s);

    // With several modifiers at once, the right button wins over Alt, and Alt over Ctrl.
    if (mods.isRightButtonDown())
    {
        // An empty step starts as a ghost hit. The cycle never returns to 0, so a right-click
        // doesn't remove a hit.
        s.velocity = (uint8_t) (s.velocity == 0 ? 45 : s.velocity < 60 ? 95 : s.velocity < 110 ? 124 : 45);
    }
    else if (mods.isAltDown())
    {
        if (wasEmpty)
            s.velocity = (uint8_t) defaultVelocityForRow (row);
        // Goes 1, 2, 3 and back to 1. A step that was empty was just reset to 1 and so starts with
        // a roll of 2.
        s.rolls = (uint8_t) (s.rolls < 3 ? s.rolls + 1 : 1);
    }
    else if (mods.isCtrlDown())
    {
        if (wasEmpty)
            s.velocity = (uint8_t) defaultVelocityForRow (row);
        // Goes 100, 75, 50, 25 and back to 100; a value from the wheel such as 80 falls to the
        // next lower stage. A new hit starts at 75.
        s.chance = (uint8_t) (s.chance > 75 ? 75 : s.chance > 50 ? 50 : s.chance > 25 ? 25 : 100);
    }
    else
    {
        // The first step decides for the whole drag: starting on an empty step adds hits, starting
        // on a hit erases them.
        paintAdds = wasEmpty;
        s.velocity = (uint8_t) (paintAdds ? defaultVelocityForRow (row) : 0);
        resetHitFields (s);
        dragRow = row;
        dragStep = step;
        // Adding a hit plays it; removing one is silent.
        commitRow (row, before, paintAdds, (float) s.velocity / 127.0f, 0);
        return;
    }

    commitRow (row, before, false, 0.0f, 0);
}

void StepGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (selecting)
    {
        // Held inside the grid so that a pointer dragged out of it still extends the selection at
        // the edge.
        const int y = juce::jmax (17, juce::jmin (e.y, getHeight() - 1));
        const int shown = (int) displayRows.size();
        int index = rowIndexAtY (y);

        // In the lane gap: the row just below it (the last row when the gap is
        // at the bottom), however deep in the gap the pointer is.
        if (index < 0 && shown > 0 && rowHeight() > 0.0f && expandedIndex >= 0)
            index = juce::jmin (expandedIndex + 1, shown - 1);
        if (index < 0 || index >= shown)
            return;

        const int row = displayRows[(size_t) index];
        if (row < 0 || row >= pn::numRows)
            return;

        const int x = juce::jmax (0, juce::jmin (e.x, getWidth() - 1));
        // The selection stops at the row's last step even where the view goes on.
        const int step = juce::jmin (stepAtX (row, x), pattern.getRowLength (row) - 1);
        const double b = 4.0 / stepsPerBar (pattern, row);

        // Measured from the anchor in both directions, so dragging back past it works. From an
        // anchor of beats 1.25 to 1.5, a drag to beats 0.5 to 0.75 selects 0.5 to 1.5.
        selectionTop = juce::jmin (index, selectionAnchor);
        selectionBottom = juce::jmax (index, selectionAnchor);
        selectionStartBeat = juce::jmin (step * b, anchorStartBeat);
        selectionEndBeat = juce::jmax ((step + 1) * b, anchorEndBeat);
        repaint();
        return;
    }

    if (dragRow < 0)
        return;

    // The pattern may have been replaced under the gesture (undo, generate):
    // a row no longer shown, or no longer of the gesture's kind, ends it.
    const bool noteGesture = noteDragStart >= 0;
    if (dragRow >= pn::numRows || displayIndexOfRow (dragRow) < 0 || isPitched (pattern, dragRow) != noteGesture)
    {
        endGesture();
        return;
    }

    const int length = pattern.getRowLength (dragRow);
    const int step = stepAtX (dragRow, e.x);
    // Past the row's end the drag pauses and goes on when the pointer returns.
    if (step >= length)
        return;

    auto& steps = pattern.steps[(size_t) dragRow];
    const RowSteps before = steps;

    if (noteGesture)
    {
        const Step note = noteDragStart < length ? steps[(size_t) noteDragStart] : Step();

        // Re-inserting a note that is gone would bring it back.
        if (note.velocity == 0)
        {
            endGesture();
            return;
        }

        // From start 4 to step 7 the note is 4 long. Left of its start it keeps a length of 1.
        const int newLength = juce::jmax (step - noteDragStart + 1, 1);
        if (newLength == note.length)
            return;

        // Pitch and velocity come from the copy taken above, so the note keeps them at its new
        // length.
        pattern.insertHit (dragRow, noteDragStart, newLength, note.pitch, note.velocity);
    }
    else
    {
        if (step == dragStep)
            return;

        // Every step from the last painted one to this one: a fast pointer skips columns
        // between two motion events.
        const int from = dragStep >= 0 && dragStep < length ? dragStep : step;
        for (int i = juce::jmin (from, step); i <= juce::jmax (from, step); ++i)
        {
            // The last painted step is already done.
            if (i == dragStep)
                continue;
            auto& s = steps[(size_t) i];
            // While adding, hits that are already there take the row's default velocity too and
            // lose their rolls, chance and offsets.
            s.velocity = (uint8_t) (paintAdds ? defaultVelocityForRow (dragRow) : 0);
            resetHitFields (s);
        }
        dragStep = step;
    }

    // Dragging makes no sound; only the press that began the gesture did.
    commitRow (dragRow, before, false, 0.0f, 0);
}

void StepGrid::mouseUp (const juce::MouseEvent& e)
{
    endGesture();
    // Drags don't update the pointer, so it is brought up to date here for placeTooltip.
    pointer = e.getPosition();
}

void StepGrid::mouseMove (const juce::MouseEvent& e)
{
    pointer = e.getPosition();
}

void StepGrid::mouseEnter (const juce::MouseEvent& e)
{
    pointer = e.getPosition();
}

void StepGrid::mouseExit (const juce::MouseEvent&)
{
    // Without a pointer, placeTooltip leaves the tip where it is.
    pointer.reset();
}

//==============================================================================
juce::uint32 StepGrid::now() const
{
    // Milliseconds, from the replaceable clock if one is set, else from the system counter.
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

juce::String StepGrid::getTooltip()
{
    // The tip would open over the cells just drawn: it waits until editing has paused.
    if (editedSinceStart && now() - lastEditTime < tooltipPauseMs)
        return {};
    return juce::SettableTooltipClient::getTooltip();
}

// Moves a tip up or down, never sideways, when it would cover the row under the pointer. Both
// rectangles must be in this component's coordinates, as they are compared with rowTop.
juce::Rectangle<int> StepGrid::placeTooltip (juce::Rectangle<int> tip, juce::Rectangle<int> area) const
{
    if (! pointer.has_value())
        return tip;

    // Over the header or the lane gap there is no row to keep clear.
    const int index = pointer->y >= headerHeight ? rowIndexAtY (pointer->y) : -1;
    if (index < 0)
        return tip;

    const int top = (int) std::floor (rowTop (index));
    const int bottom = (int) std::ceil (rowTop (index) + rowHeight());
    if (tip.getBottom() <= top || tip.getY() >= bottom)
        return tip;

    // Below the row when it fits in the area, else above it, else on the side with more room.
    constexpr int gap = 8;
    // For a row from 100 to 120, a 40 px tip and an area from 0 to 150, below would end at 168, so
    // the tip goes above, to 52.
    const int below = bottom + gap, above = top - gap - tip.getHeight();
    if (below + tip.getHeight() <= area.getBottom())
        return tip.withY (below);
    if (above >= area.getY())
        return tip.withY (above);
    // Neither side fits: the tip may then reach out of the area, but the row stays uncovered.
    return tip.withY (area.getBottom() - bottom > top - area.getY() ? below : above);
}

void StepGrid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    int index = -1, row = -1, step = -1;
    if (! locate (e.getPosition(), index, row, step))
        return;

    // Some platforms turn a wheel movement with Shift held into a horizontal one, which would
    // otherwise be lost here.
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (delta == 0.0f)
        return;

    // One event is one stage, whatever the size of the movement.
    const int dir = delta > 0.0f ? 1 : -1;
    const bool shift = e.mods.isShiftDown();
    auto& steps = pattern.steps[(size_t) row];
    const RowSteps before = steps;

    if (isPitched (pattern, row))
    {
        const int covering = findHitCoveringStep (pattern, row, step);
        if (covering < 0)
            return;

        auto& note = steps[(size_t) covering];
        // Semitones, or octaves with Shift, up to three octaves either way. At the limit the row
        // stays unchanged, so commitRow plays nothing.
        const int pitch = juce::jlimit (-36, 36, note.pitch + dir * (shift ? 12 : 1));
        note.pitch = (int8_t) pitch;
        // The next note inserted on this row takes this pitch.
        lastNotePitch[(size_t) row] = pitch;
        commitRow (row, before, true, 0.8f, pitch);
        return;
    }

    auto& s = steps[(size_t) step];
    if (s.velocity == 0)
        return;

    // Snaps to multiples of 5 first: 73 goes down to 65 or up to 75. The lower limits of 5 and 1
    // keep the wheel from removing a hit.
    if (shift)
        s.chance = (uint8_t) juce::jlimit (5, 100, (s.chance / 5) * 5 + 5 * dir);
    else
        s.velocity = (uint8_t) juce::jlimit (1, 127, s.velocity + 6 * dir);

    commitRow (row, before, false, 0.0f, 0);
}

//==============================================================================
namespace
{
// A cell without a hit: its fill and a faint line along its top.
void drawCellBackground (juce::Graphics& g, juce::Rectangle<float> cell, juce::Colour fill, float r)
{
    g.setColour (fill);
    g.fillRoundedRectangle (cell, r);
    // The line runs between the rounded corners; a cell narrower than both has no room for it.
    if (cell.getWidth() > 2.0f * r)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        g.fillRect (cell.getX() + r, cell.getY(), cell.getWidth() - 2.0f * r, 1.0f);
    }
}

// What a drum hit's drawing depends on.
struct HitLook
{
    juce::Colour rowColour;
    int velocity = 0, chance = 100, rolls = 1, pitch = 0, offset = 0;
    bool onPlayhead = false, dimmed = false;
    float radius = 2.5f;

    // Two hits with equal keys share one cached image. A field added to HitLook that changes the
    // drawing must be packed in here, or a hit would be shown with another one's image.
    CellImageCache::Look key() const noexcept
    {
        // The low bits are 2 for hits and 1 for backgrounds, so the two can't share an image. The
        // offset goes in by sign alone, as the triangle shows just its direction. The pitch passes
        // through 8 bits so that a negative one can't spill over its neighbours: -1 becomes 255.
        // The radius is kept in eighths: 2.5 is 20.
        return { 2u | (onPlayhead ? 1u << 8 : 0u) | (dimmed ? 1u << 9 : 0u) | (juce::uint32) rolls << 12
                     | (juce::uint32) (offset < 0 ? 1 : offset > 0 ? 2 : 0) << 16,
                 rowColour.getARGB(),
                 (juce::uint32) velocity | (juce::uint32) chance << 8 | (juce::uint32) (juce::uint8) pitch << 16,
                 (juce::uint32) std::lround (radius * 8.0f), 0u, 0u };
    }
};

// A drum hit over its cell: glow, gradient body, highlight, chance cover and number, pitch
// offset, timing triangle and roll dividers. Reaches 3 px (the glow) past the cell.
void drawHit (juce::Graphics& g, juce::Rectangle<float> cell, const HitLook& h)
{
    const juce::Colour white = juce::Colours::white;
    const float r = h.radius;
    const bool dimmed = h.dimmed;
    // Strength of the hit: velocity 127 gives 1 and 45 about 0.48. Below about 24 it stays at
    // 0.35, so that soft hits remain visible.
    const float a = juce::jlimit (0.35f, 1.0f, (float) h.velocity / 127.0f * 0.8f + 0.2f);

    auto hit = h.rowColour.withMultipliedBrightness (0.45f + 0.55f * a).withMultipliedSaturation (0.75f + 0.25f * a);
    if (h.onPlayhead)
        hit = towardWhite (hit, 0.25f);
    // Last of the colour changes, as it acts on the alpha, which towardWhite keeps.
    if (dimmed)
        hit = withScaledAlpha (hit, 0.3);

    if (! dimmed)
    {
        // The glow grows with the square of the strength, from 0.28 at full velocity, so accents
        // stand out. Silent rows have none.
        g.setColour (withAlphaFraction (h.rowColour, 0.22 * a * a + 0.06));
        g.fillRoundedRectangle (cell.expanded (3.0f), r + 3.0f);
    }

    g.setGradientFill (
        juce::ColourGradient::vertical (towardWhite (hit, 0.22f * a), cell.getY(), scaledRgb (hit, 0.8696f), cell.getBottom()));
    g.fillRoundedRectangle (cell, r);

    g.setColour (withAlphaFraction (white, dimmed ? 0.1 : 0.45));
    g.fillRect (cell.getX() + 2.0f, cell.getY() + 1.0f, juce::jmax (cell.getWidth() - 4.0f, 0.0f), 1.0f);

    const auto textColour = withAlphaFraction (white, dimmed ? 0.3 : 0.85);
    const float strip = juce::jmin (0.45f * cell.getHeight(), 14.0f);
    // Up to 16 px the numbers would be unreadable and are left out; the cover, triangle and
    // dividers are still drawn.
    const bool wide = cell.getWidth() > 16.0f;
    const bool chanceShown = h.chance < 100 && wide;

    if (h.chance < 100)
    {
        g.setColour (Palette::window.withAlpha ((juce::uint8) 140));
        // Covers the share of the cell that stands for a miss, from the top: a chance of 75 covers
        // the upper quarter.
        g.fillRoundedRectangle (cell.withHeight (cell.getHeight() * (float) (100 - h.chance) / 100.0f), 2.0f);

        if (chanceShown)
        {
            g.setColour (textColour);
            g.setFont (condensedFont (juce::jmin (0.42f * cell.getWidth(), 10.0f)));
            g.drawText (juce::String (h.chance), cell.withHeight (strip), juce::Justification::centred, false);
        }
    }

    if (h.pitch != 0 && wide)
    {
        // Moves below the chance number when that is shown; otherwise it takes its place.
        const auto area = cell.withHeight (strip).translated (0.0f, chanceShown ? strip - 2.0f : 0.0f);
        g.setColour (textColour);
        g.setFont (condensedFont (juce::jmin (0.38f * cell.getWidth(), 9.5f)));
        g.drawText ((h.pitch > 0 ? "+" : "") + juce::String (h.pitch), area, juce::Justification::centred, false);
    }

    if (h.offset != 0)
    {
        const float k = juce::jmin (0.22f * cell.getWidth(), 5.0f);
        const float top = cell.getY() + 2.0f;
        juce::Path triangle;
        // A negative offset points left at the left edge, a positive one right at the right edge.
        if (h.offset < 0)
        {
            const float x = cell.getX() + 2.0f;
            triangle.addTriangle (x, top + k * 0.5f, x + k, top, x + k, top + k);
        }
        else
        {
            const float x = cell.getRight() - k - 2.0f;
            triangle.addTriangle (x, top, x, top + k, x + k, top + k * 0.5f);
        }
        g.setColour (withAlphaFraction (white, dimmed ? 0.3 : 0.9));
        g.fillPath (triangle);
    }

    if (h.rolls > 1)
    {
        g.setColour (Palette::window.withAlpha ((juce::uint8) 217));
        // Splits the cell into equal parts: 3 rolls in a 30 px cell put dividers around 10 and 20.
        for (int i = 1; i < h.rolls; ++i)
            g.fillRect (cell.getX() + (float) i * cell.getWidth() / (float) h.rolls - 1.0f, cell.getY() + 2.0f, 2.0f,
                        juce::jmax (cell.getHeight() - 4.0f, 0.0f));
    }
}

// How far a cell's drawing reaches past its column: the glow and anti-aliased edges.
constexpr float cellReach = 5.0f;
} // namespace

void StepGrid::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const double p = playheadBeat;
    const juce::Colour white = juce::Colours::white;
    // What lies outside the clip is skipped throughout, so the small areas from setPlayheadBeat
    // stay cheap.
    const auto clip = g.getClipBounds().toFloat();

    g.fillAll (juce::Colour (0xff0b0d0e));

    // Header: a tick per sixteenth, the bar numbers.
    if (clip.getY() < (float) headerHeight)
    {
        const int sixteenths = visibleBars * 16;
        const float d = width / (float) juce::jmax (sixteenths, 1);
        const float tickW = juce::jmin (0.4f * d, 6.0f);
        // Must agree with tickColumn in addPlayheadAreas, or the wrong column is repainted. A
        // stopped playhead gives -1, which matches no column.
        const int playSixteenth = p < 0.0 ? -1 : playheadStep (p, 4) - 16 * firstVisibleBar;

        g.setFont (condensedFont (10.0f));
        for (int c = 0; c < sixteenths; ++c)
        {
            // A bar number reaches 22 px right of its column's start.
            const float left = (float) c * d;
            if (left - cellReach > clip.getRight() || left + juce::jmax (d, 22.0f) + cellReach < clip.getX())
                continue;

            const bool onPlayhead = c == playSixteenth;
            const bool onBeat = c % 4 == 0;
            const float h = onPlayhead ? 8.0f : onBeat ? 6.0f : 3.0f;
            // Half of the 4 px that cellColumn takes from the first cell of a later bar, so the
            // tick stays over that cell's middle.
            const float centre = ((float) c + 0.5f) * d + (c > 0 && c % 16 == 0 ? 2.0f : 0.0f);

            g.setColour (onPlayhead ? Palette::lime : onBeat ? juce::Colour (0xff5d656b) : juce::Colour (0xff2a3034));
            g.fillRoundedRectangle (centre - tickW * 0.5f, 14.0f - h, tickW, h, 1.0f);

            if (c % 16 == 0)
            {
                g.setColour (Palette::textSecondary);
                g.drawText (juce::String (firstVisibleBar + c / 16 + 1),
                            juce::Rectangle<float> ((float) c * d + 2.0f, 0.0f, 20.0f, 11.0f), juce::Justification::topLeft,
                            false);
            }
        }
    }

    // Rows: only the cells whose drawing reaches into the clip, each from the cell images.
    const int shown = (int) displayRows.size();
    for (int index = 0; index < shown; ++index)
    {
        const int row = displayRows[(size_t) index];
        if (row < 0 || row >= pn::numRows)
            continue;

        const float top = rowTop (index);
        if (top - cellReach > clip.getBottom() || top + rowHeight() + cellReach < clip.getY())
            continue;

        const bool dimmed = silentRows[(size_t) row];
        const bool pitched = isPitched (pattern, row);
        const int spb = stepsPerBar (pattern, row);
        const int perBeat = juce::jmax (spb / 4, 1);
        const int columns = visibleSteps (row);
        const int firstStep = spb * firstVisibleBar;
        const int length = pattern.getRowLength (row);
        const int playStep = playheadStep (p, perBeat);
        const float r = columns <= 40 ? 2.5f : 1.5f;
        const auto rowColour = rowColours[(size_t) row];
        const auto& steps = pattern.steps[(size_t) row];

        const float w = width / (float) juce::jmax (columns, 1);
        // The range is widened by the reach, as a neighbour's glow can enter the clip although its
        // column doesn't.
        const int firstColumn = juce::jmax (0, (int) std::floor ((clip.getX() - cellReach) / w));
        const int lastColumn = juce::jmin (columns - 1, (int) std::floor ((clip.getRight() + cellReach) / w));

        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            const int stepIndex = firstStep + column;
            const auto cell = cellBounds (index, column, columns, spb);
            const bool onPlayhead = stepIndex == playStep;

            // Neighbouring beats alternate in shade: at 4 steps per beat, columns 0 to 3 and 4 to
            // 7 differ.
            const auto fill = onPlayhead                    ? juce::Colour (0xff3a4044)
                              : (column / perBeat) % 2 == 0 ? Palette::menu
                                                            : juce::Colour (0xff2a2e32);
            // The key holds the fill and the radius, the two values this drawing depends on
            // besides the cell itself.
            cellImages.draw (g, cell, 1.0f, { 1u, fill.getARGB(), 0u, (juce::uint32) std::lround (r * 8.0f), 0u, 0u },
                             [fill, r] (juce::Graphics& ig, juce::Rectangle<float> area) {
                                 drawCellBackground (ig, area, fill, r);
                             });

            // Cells past the row's end still get a background but hold no hit. Note rows are
            // finished below, once all their backgrounds are down.
            if (pitched || stepIndex >= length || stepIndex >= pn::maxSteps)
                continue;

            const auto& s = steps[(size_t) stepIndex];
            if (s.velocity == 0)
                continue;

            HitLook hit;
            hit.rowColour = rowColour;
            hit.velocity = s.velocity;
            // Limited before the key is made, as the key gives each value few bits and drawHit
            // divides by the rolls.
            hit.chance = juce::jlimit (1, 100, (int) s.chance);
            hit.rolls = juce::jlimit (1, 3, (int) s.rolls);
            hit.pitch = s.pitch;
            hit.offset = s.offset;
            hit.onPlayhead = onPlayhead;
            hit.dimmed = dimmed;
            hit.radius = r;
            // The lambda refers to hit, a local of this turn of the loop, so it may only run
            // within this call.
            cellImages.draw (g, cell, 4.0f, hit.key(),
                             [&hit] (juce::Graphics& ig, juce::Rectangle<float> area) { drawHit (ig, area, hit); });
        }

        if (! pitched)
            continue;

        // Notes: one bar from the cell of the first visible step to the cell of the last.
        const int lastVisible = firstStep + columns - 1;
        // Starts at step 0 rather than the first visible one, as an earlier note can reach into
        // the view.
        for (int start = 0; start < juce::jmin (length, pn::maxSteps); ++start)
        {
            const auto& s = steps[(size_t) start];
            if (s.velocity == 0)
                continue;

            const int end = start + juce::jlimit (1, length - start, (int) s.length) - 1;
            const int first = juce::jmax (start, firstStep);
            const int last = juce::jmin (end, lastVisible);
            if (first > last)
                continue;

            const auto bar =
                cellBounds (index, first - firstStep, columns, spb).getUnion (cellBounds (index, last - firstStep, columns, spb));
            if (! bar.expanded (1.0f).intersects (clip))
                continue;
            // The whole bar lights up while the playhead is on any of its steps; addPlayheadAreas
            // repaints it on that basis.
            const bool playing = playStep >= start && playStep <= end;

            auto fill = playing ? towardWhite (rowColour, 0.2f) : rowColour;
            // Velocity 127 is fully opaque, and the softest notes stay just above 0.55.
            fill = withScaledAlpha (fill, dimmed ? 0.3 : (double) s.velocity / 127.0 * 0.45 + 0.55);
            g.setColour (fill);
            g.fillRoundedRectangle (bar, r);

            g.setColour (scaledRgb (rowColour, 0.625f));
            g.drawRoundedRectangle (bar.reduced (0.5f), r, 1.0f);

            if (bar.getWidth() > 2.0f * r)
            {
                g.setColour (white.withAlpha ((juce::uint8) 76));
                g.fillRect (bar.getX() + r, bar.getY() + 1.0f, bar.getWidth() - 2.0f * r, 1.0f);
            }

            // A note whose start is scrolled out shows no name. Above 11 px it shows the letter,
            // and above 24 px the octave too.
            if (start >= firstStep && bar.getWidth() > 11.0f)
            {
                const bool wideBar = bar.getWidth() > 24.0f;
                const auto name = noteName (s.pitch, wideBar);

                g.setColour (juce::Colour (0xff06202b));
                if (wideBar)
                {
                    g.setFont (condensedFont (juce::jmin (bar.getHeight() / 2.0f, 12.0f)));
                    g.drawText (name, bar.reduced (4.0f), juce::Justification::centredLeft, true);
                }
                else
                {
                    g.setFont (condensedFont (juce::jmin (bar.getHeight() / 2.0f, 10.5f)));
                    g.drawText (name, bar.reduced (1.0f), juce::Justification::centred, true);
                }
            }
        }
    }

    // Time selection.
    if (selectionTop >= 0 && selectionTop < shown)
    {
        const int topRow = displayRows[(size_t) selectionTop];
        // The box is laid out on the step grid of the selection's top row, even when the rows
        // below have another division.
        const int s = stepsPerBar (pattern, juce::jlimit (0, pn::numRows - 1, topRow));
        const int columns = s * visibleBars;
        const int f0 = s * firstVisibleBar;
        // Back from beats to columns: beat 1.25 at 16 steps per bar is step 5. Rounding is needed
        // because a step of a 12-step bar is a third of a beat, which has no exact double.
        const int a = (int) std::lround (s * selectionStartBeat / 4.0) - f0;
        const int z = (int) std::lround (s * selectionEndBeat / 4.0) - f0;

        // z is the first column after the selection, so z = 0 means it ended before the view.
        if (z > 0 && a < columns)
        {
            // Rows may have been hidden since the selection was made.
            const int bottomIndex = juce::jlimit (selectionTop, shown - 1, selectionBottom);
            const float x0 = columnBounds (selectionTop, juce::jmax (a, 0), columns).getX() + 1.0f;
            const float x1 = columnBounds (selectionTop, juce::jmin (z, columns) - 1, columns).getRight() - 1.0f;
            const float y0 = rowTop (selectionTop) + 1.0f;
            const float y1 = rowTop (bottomIndex) + rowHeight() - 1.0f;
            const juce::Rectangle<float> box (x0, y0, juce::jmax (x1 - x0, 0.0f), juce::jmax (y1 - y0, 0.0f));

            g.setColour (withAlphaFraction (Palette::ledLime, 0.1));
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (Palette::ledLime);
            g.drawRoundedRectangle (box, 4.0f, 2.0f);

            const juce::String hint = "CTRL+D DUPLICATE  " + middleDot + "  DEL CLEAR";
            const auto font = condensedFont (9.5f).withExtraKerningFactor (0.08f);
            const float labelW = font.getStringWidthFloat (hint) + 14.0f;
            float labelY = box.getY() - 17.0f;
            // Without room above the box, the hint goes below it, clear of the header.
            if (labelY < 16.0f)
                labelY = box.getBottom() + 3.0f;
            float labelX = box.getX();
            if (labelX + labelW > width - 2.0f)
                labelX = width - 2.0f - labelW;
            const juce::Rectangle<float> label (labelX, labelY, labelW, 15.0f);

            g.setColour (juce::Colour (0xee0b0d0e));
            g.fillRoundedRectangle (label, 3.0f);
            g.setColour (withAlphaFraction (Palette::ledLime, 0.7));
            g.drawRoundedRectangle (label, 3.0f, 1.0f);
            g.setColour (Palette::ledLime);
            g.setFont (font);
            g.drawText (hint, label, juce::Justification::centred, false);
        }
    }

    // File drop highlight.
    if (fileDragOverAll)
    {
        // Takes precedence over a single row's highlight and covers the header too.
        g.setColour (Palette::lime.withAlpha ((juce::uint8) 31));
        g.fillAll();
    }
    else if (const int dropIndex = displayIndexOfRow (fileDragRow); dropIndex >= 0 && fileDragRow < pn::numRows)
    {
        const juce::Rectangle<float> area (0.0f, rowTop (dropIndex), width, rowHeight());
        g.setColour (withAlphaFraction (Palette::lime, 0.18));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (Palette::lime);
        g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 2.0f);
        g.setFont (condensedFont (13.0f));
        g.drawText ("Drop to use as " + rowNames[(size_t) fileDragRow], area, juce::Justification::centred, true);
    }
}
