/*
 * Edits one value per hit of a single row: a panel at the left chooses the mode, and the bars
 * beside it show and change velocity, nudge or pitch. `mode` decides which field of `steps` is
 * read, written and painted. A press or drag becomes a step and a value, goes through setValue,
 * and then commit sends the row to onStepsEdited if it differs from the copy taken before. After
 * setRow the owner must also call setRowSteps before the next edit, since the old steps stay until
 * then. Painting and hit testing repeat the same geometry and must change together.
 */
#include "ui/widgets/VelocityLane.h"

#include "sounds/RootNotes.h"
#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/LaneRow.h"
#include "ui/widgets/StepGrid.h"

#include <cmath>

namespace
{
// Indexed by mode and by tab number, so the order has to match the mode constants.
const char* const modeCaptions[] = { "VELOCITY", "NUDGE", "PITCH" };

const char* const repeatTooltip =
    "Program a beat or two, then repeat it across the entire row. You can also copy a single bar into the next. "
    "Velocities, nudges and pitch settings are copied too. Ideal for shakers, tambourines and hi-hats.";

// Control zones of the PITCH panel, in the lane's pixels.
constexpr float pitchZoneTop = 44.0f, pitchZoneBottom = 59.0f;
// Areas as drawn. The press zones in inKeyZone and inTuneZone reach 1 px further on each side: KEY
// is drawn from x 12 to 64 and answers from 11 to 65.
const juce::Rectangle<float> keyButtonArea (12.0f, 45.0f, 52.0f, 13.0f);
const juce::Rectangle<float> tuneButtonArea (68.0f, 45.0f, 74.0f, 13.0f);
const juce::Rectangle<float> tuneTooltipArea (67.0f, 44.0f, 76.0f, 15.0f);

constexpr int velocityBoxWidth = 44, velocityBoxHeight = 24;

bool inPitchRow (float y) noexcept
{
    return y >= pitchZoneTop && y <= pitchZoneBottom;
}
bool inKeyZone (float x, float y) noexcept
{
    return inPitchRow (y) && x >= 11.0f && x <= 65.0f;
}
bool inTuneZone (float x, float y) noexcept
{
    return inPitchRow (y) && x >= 67.0f && x <= 143.0f;
}

// Mixed toward white in red, green and blue; the alpha stays.
juce::Colour towardWhite (juce::Colour c, float amount) noexcept
{
    return c.interpolatedWith (juce::Colours::white.withAlpha (c.getAlpha()), amount);
}

void fillTriangle (juce::Graphics& g, float centreX, float top, juce::Colour colour)
{
    juce::Path p;
    p.addTriangle (centreX - 2.5f, top, centreX + 2.5f, top, centreX, top + 3.0f);
    g.setColour (colour);
    g.fillPath (p);
}

// A typed value: "+" signs dropped, a leading "-" negates, reading stops at
// the first character that is not a digit.
int parseTypedValue (juce::String text) noexcept
{
    // "+7" gives 7, "-12" gives -12, "1-2" gives 1, and "--5" gives 0 because the second minus
    // ends the reading.
    text = text.removeCharacters ("+");
    const bool negative = text.startsWithChar ('-');
    if (negative)
        text = text.substring (1);
    int value = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = juce::jmin (value * 10 + (int) (c - '0'), 100000);
    }
    return negative ? -value : value;
}
} // namespace

//==============================================================================
VelocityLane::VelocityLane()
{
    updateTooltip();
}

VelocityLane::~VelocityLane()
{
    // Destroying a focused box can report a focus loss, which would call finishValueEntry on a
    // lane that is being torn down. The callback is therefore cleared first.
    if (valueEditor != nullptr)
    {
        valueEditor->onFocusLost = nullptr;
        valueEditor.reset();
    }
}

//==============================================================================
void VelocityLane::setRow (int newRow, bool pitched)
{
    newRow = juce::jlimit (0, pn::numRows - 1, newRow);
    if (newRow == row && pitched == rowPitched)
        return;

    if (newRow != row)
    {
        finishValueEntry (false); // a typed value belongs to the row it was typed for
        // Another row's readings must not tune this one: none until the editor
        // hands over this row's.
        detectedRoot = playedRoot = -1.0f;
        rootBestGuess = false;
        manualRoot = -1;
    }

    row = newRow;
    rowPitched = pitched;
    // A drag begun on the old row must not go on writing into this one: mouseDrag stops at a
    // negative dragStep, and a negative pressStep keeps mouseDoubleClick from restoring an old
    // value.
    dragStep = dragHitStep = pressStep = -1;
    // PITCH mode cannot stay on a pitched row. The box is closed before setMode, as
    // finishValueEntry writes to the field of the mode that is current when it runs.
    if (pitched && mode == pitchMode)
    {
        finishValueEntry (true);
        setMode (velocityMode);
    }
    repaint();
}

// Does not touch an open value box. Finish the entry first, as setRow and panelPress do; otherwise
// a nudge of 15 typed in the box would be stored as a velocity of 15.
void VelocityLane::setMode (int newMode)
{
    newMode = juce::jlimit (0, 2, newMode);
    if (newMode == pitchMode && ! hasPitchTab())
        newMode = velocityMode;
    mode = newMode;
    updateTooltip();
    repaint();
}

void VelocityLane::setRowName (const juce::String& displayName)
{
    if (rowName == displayName)
        return;
    rowName = displayName;
    repaint();
}

void VelocityLane::setRowSteps (int newBars, int newDivision, const RowSteps& newSteps)
{
    // Only stores and repaints, without onStepsEdited, so the owner can hand back a row that
    // commit has just reported without starting a loop.
    if (bars == newBars && division == newDivision && steps == newSteps)
        return;
    bars = newBars;
    division = newDivision;
    steps = newSteps;
    repaint();
}

void VelocityLane::setSilent (bool shouldBeSilent)
{
    if (silent == shouldBeSilent)
        return;
    silent = shouldBeSilent;
    repaint();
}

void VelocityLane::setGridColumns (int left, int width, int firstBar, int barsShown)
{
    if (gridLeft == left && gridWidth == width && firstVisibleBar == firstBar && visibleBars == barsShown)
        return;
    gridLeft = left;
    gridWidth = juce::jmax (0, width);
    firstVisibleBar = juce::jmax (0, firstBar);
    visibleBars = juce::jmax (1, barsShown);
    repaint();
}

void VelocityLane::setKey (int key)
{
    key = key >= 0 && key < 12 ? key : -1;
    if (grooveKey == key)
        return;
    grooveKey = key;
    repaint();
}

// A negative `detected` or `played` means no readable pitch. `manual` is a pitch class 0 .. 11,
// with -1 for the automatic reading. isInKey and the note names use playedRoot, while tuneToKey
// starts from detectedRoot.
void VelocityLane::setRootNotes (float detected, bool bestGuess, int manual, float played)
{
    manual = manual >= 0 && manual < 12 ? manual : -1;
    if (detectedRoot == detected && rootBestGuess == bestGuess && manualRoot == manual && playedRoot == played)
        return;
    detectedRoot = detected;
    rootBestGuess = bestGuess;
    manualRoot = manual;
    playedRoot = played;
    repaint();
}

void VelocityLane::updateTooltip()
{
    // The limits named in these texts are the ones setValue enforces, 20 ms, 12 semitones and 1 ..
    // 127; keep them alike here and in openValueBox.
    switch (mode)
    {
        case nudgeMode:
            setTooltip ("Adjust the timing of individual hits. Drag left to play a hit earlier or right to play it later, up "
                        "to 20 ms in either direction. Double-click to enter an exact offset (-20 to +20 ms). Right-click to "
                        "reset the hit to the grid. Nudges are kept in MIDI and audio exports (MIDI only when Bake Swing and "
                        "Humanize are on).");
            break;
        case pitchMode:
            setTooltip ("Adjust the pitch of individual hits by up to 12 semitones in either direction. Drag a bar up or down "
                        "to change its pitch, double-click to enter a value (-12 to +12), or right-click to reset it to 0. "
                        "Pitch changes are heard in Pindrel and in audio exports. MIDI keeps each drum's original note. Use "
                        "KEY to set the groove's key and TUNE TO KEY to tune the row's sample to that key's root note. This "
                        "is particularly useful for kicks, 808s, toms and pitched percussion. Note names show the pitch of "
                        "each hit.");
            break;
        default:
            setTooltip ("Edit the velocity of individual hits in the selected row. Drag a bar up or down to change its "
                        "velocity, or drag across multiple bars to create a velocity ramp. Double-click a bar to enter an "
                        "exact value (1-127). Use the mouse wheel over a hit in the grid for quick adjustments.");
            break;
    }
}

//==============================================================================
int VelocityLane::stepsPerBarOfRow() const noexcept
{
    return stepsPerBarForDivision (division);
}
int VelocityLane::rowLength() const noexcept
{
    return juce::jlimit (0, pn::maxSteps, bars * stepsPerBarOfRow());
}
int VelocityLane::firstVisibleStep() const noexcept
{
    return stepsPerBarOfRow() * firstVisibleBar;
}
int VelocityLane::visibleSteps() const noexcept
{
    return stepsPerBarOfRow() * visibleBars;
}

bool VelocityLane::hasHit (int step) const noexcept
{
    // A velocity of 0 means no hit. The range is tested first, so -1, used for no step, is simply
    // false.
    return step >= 0 && step < rowLength() && steps[(size_t) step].velocity > 0;
}

// The grid's own cell geometry, shifted into the lane.
juce::Range<float> VelocityLane::cellSpanX (int column) const noexcept
{
    const auto cell = StepGrid::cellColumn ((float) gridWidth, column, visibleSteps(), stepsPerBarOfRow());
    return { (float) gridLeft + cell.getX(), (float) gridLeft + cell.getX() + cell.getWidth() };
}

juce::Rectangle<int> VelocityLane::layoutButtons (int index) const noexcept
{
    // Floating-point scale, never below 0: a narrow panel shrinks the buttons to nothing.
    const double s = juce::jlimit (0.0, 1.0, (double) (panelWidth - 36) / 184.0);
    // 184 is the sum of the four full widths, and 36 is the margin of 12 at both ends plus three
    // gaps of 4. A panel of 220 therefore gets full size, with REPEAT (index 3) at x 156, and one
    // of 128 gets half: 26, 21, 19 and 26. The PITCH slot is counted even when its tab is hidden,
    // so REPEAT does not move.
    const int widths[] = { (int) std::floor (52.0 * s), (int) std::floor (42.0 * s), (int) std::floor (38.0 * s),
                           (int) std::floor (52.0 * s) };
    index = juce::jlimit (0, 3, index);
    int x = 12;
    for (int k = 0; k < index; ++k)
        x += widths[k] + 4;
    return { x, 26, widths[index], 17 };
}

int VelocityLane::stepAtX (float x) const noexcept
{
    // Rounded as a mouse event rounds the position the grid's stepAtX gets.
    return StepGrid::columnAtX (juce::roundToInt (x) - gridLeft, gridWidth, visibleSteps()) + firstVisibleStep();
}

int VelocityLane::velocityAtY (float y) const noexcept
{
    const float barH = (float) juce::jmax (getHeight() - 24, 0);
    const auto v = std::lround ((barH + 12.0f - y) * 127.0f / juce::jmax (barH, 1.0f));
    return (int) juce::jlimit (1L, 127L, v);
}

int VelocityLane::pitchAtY (float y) const noexcept
{
    // Zero lies in the middle with `half` px for 12 semitones on either side. In a lane 138 high
    // half is 60 and zero is at y 69, so y 44 gives 25 * 12 / 60 = 5.
    const float half = (float) juce::jmax (getHeight() - 18, 0) / 2.0f;
    const auto p = std::lround ((half + 9.0f - y) * 12.0f / juce::jmax (half, 1.0f));
    return (int) juce::jlimit (-12L, 12L, p);
}

int VelocityLane::getValue (int step) const noexcept
{
    if (step < 0 || step >= rowLength())
        return 0;
    const auto& s = steps[(size_t) step];
    switch (mode)
    {
        case nudgeMode:
            return s.offset;
        case pitchMode:
            return s.pitch;
        default:
            return s.velocity;
    }
}

// Clamps to the mode's range before the value is narrowed to 8 bits. Steps without a hit are
// skipped, which lets mouseDrag run its ramp straight across gaps. It changes `steps` alone; the
// caller reports the edit through commit.
void VelocityLane::setValue (int step, int value)
{
    if (! hasHit (step))
        return;
    auto& s = steps[(size_t) step];
    switch (mode)
    {
        case nudgeMode:
            s.offset = (int8_t) juce::jlimit (-20, 20, value);
            break;
        case pitchMode:
            if (rowPitched)
                return;
            s.pitch = (int8_t) juce::jlimit (-12, 12, value);
            // Sounds the hit only when the pitch differs from the last one heard, so a drag that
            // stays on one semitone does not retrigger it at every mouse move.
            if (value != lastAuditionPitch)
            {
                lastAuditionPitch = value;
                audition ((float) s.velocity / 127.0f, s.pitch);
            }
            break;
        default:
            s.velocity = (uint8_t) juce::jlimit (1, 127, value);
            break;
    }
}

juce::String VelocityLane::valueText (int v)
{
    return v > 0 ? "+" + juce::String (v) : juce::String (v);
}

bool VelocityLane::isInKey() const noexcept
{
    // remainder measures to the nearest multiple of 12, so octaves do not count and the wrap at 12
    // is handled: a root of 23.9 with key 0 gives -0.1, which is in key. The distance has to be
    // less than 0.3 of a semitone.
    return playedRoot >= 0.0f && grooveKey >= 0
           && std::abs (std::remainder ((double) playedRoot - (double) grooveKey, 12.0)) < 0.3;
}

// The nearest tune that gives the played root the key's pitch class: the distance from the root
// to the key, taken into -6 .. +6 (a tritone goes down), within the tune range.
float VelocityLane::tuneForKey (int key, float root) noexcept
{
    // Key 0 with root 9.4: fmod gives -9.4, adding 12 gives 2.6, so the tune goes up 2.6. Key 9
    // with root 1 gives 8, then -4, the shorter way down. A difference of exactly 6 becomes -6.
    double d = std::fmod ((double) key - (double) root, 12.0);
    if (d < 0.0)
        d += 12.0;
    if (d >= 6.0)
        d -= 12.0;
    const double tune = juce::jlimit (-24.0, 24.0, d);
    return (float) (std::round (tune * 10.0) / 10.0);
}

//==============================================================================
void VelocityLane::audition (float level, int pitch)
{
    if (onAudition)
        onAudition (row, level, pitch);
}

void VelocityLane::commit (const RowSteps& before)
{
    // Compares with the copy the caller took before editing, so a gesture that leaves the row as
    // it was sends nothing. The whole row is sent, not the single step.
    if (steps != before && onStepsEdited)
        onStepsEdited (row, steps);
}

void VelocityLane::changed()
{
    // Also runs after a press that altered nothing, for instance on an empty step, so onChange
    // does not prove an edit.
    if (onChange)
        onChange (row);
    repaint();
}

void VelocityLane::tuneToKey()
{
    if (grooveKey < 0 || grooveKey > 11 || detectedRoot < 0.0f)
        return;

    // Worked out from detectedRoot rather than playedRoot, so pressing again with the same key and
    // reading sends the same tune again.
    const float tune = tuneForKey (grooveKey, detectedRoot);
    if (! onTuneToKey || ! onTuneToKey (row, tune))
        return;
    if (onTuneChanged)
        onTuneChanged (row);
    repaint();
}

//==============================================================================
void VelocityLane::panelPress (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    for (int tab = 0; tab < 3; ++tab)
    {
        if (tab == pitchMode && ! hasPitchTab())
            continue;
        // Each tab answers 2 px beyond its drawing. With gaps of 4 the areas meet without
        // overlapping: at full size tab 0 covers x 10 to 66 and tab 1 starts at 66. Tabs and
        // REPEAT are tested before the PITCH controls, whose zone begins at y 44 and so overlaps
        // theirs by 1 px.
        if (layoutButtons (tab).expanded (2).toFloat().contains (pos))
        {
            finishValueEntry (true);
            mode = tab;
            updateTooltip();
            repaint();
            return;
        }
    }

    const auto repeat = layoutButtons (3);
    if (pos.x >= (float) (repeat.getX() - 2) && pos.x < (float) (repeat.getRight() + 2) && pos.y >= 24.0f && pos.y <= 45.0f)
    {
        showRepeatMenu();
        return;
    }

    if (mode != pitchMode)
        return;
    if (inKeyZone (pos.x, pos.y))
        showKeyMenu();
    else if (inPitchRow (pos.y) && pos.x >= 146.0f && pos.x <= (float) (panelWidth - 4))
        showSoundNoteMenu();
    else if (inTuneZone (pos.x, pos.y))
        tuneToKey();
}

void VelocityLane::mouseDown (const juce::MouseEvent& e)
{
    // Comes before everything else: a press may switch the mode or change the same step, and the
    // typed value must be stored while `mode` and the box's step still fit.
    finishValueEntry (true);

    if (e.position.x < (float) panelWidth)
    {
        panelPress (e);
        return;
    }
    // The first press has already written a value, which mouseDoubleClick takes back; going on
    // here would overwrite pressValue with it.
    if (e.getNumberOfClicks() > 1)
        return; // left to mouseDoubleClick

    const int step = stepAtX (e.position.x);
    if (step >= rowLength())
    {
        dragStep = -1;
        return;
    }

    const auto before = steps;
    const bool hit = hasHit (step);
    dragStep = pressStep = step;
    pressValue = getValue (step);
    dragHitStep = hit ? step : -1;
    lastAuditionPitch = mode == pitchMode ? steps[(size_t) step].pitch : 0;

    if (e.mods.isRightButtonDown())
    {
        if (hit)
        {
            auto& s = steps[(size_t) step];
            // The right button sets velocity to 1, not 0, since 0 would delete the hit.
            if (mode == velocityMode)
                s.velocity = 1;
            else if (mode == nudgeMode)
                s.offset = 0;
            else if (! rowPitched)
            {
                s.pitch = 0;
                if (lastAuditionPitch != 0)
                {
                    lastAuditionPitch = 0;
                    audition ((float) s.velocity / 127.0f, 0);
                }
            }
        }
        dragStep = dragHitStep = -1;
    }
    else if (mode == nudgeMode)
    {
        // Nudges move relative to the press, so the press itself changes nothing; velocity and
        // pitch jump to the pointer at once.
        dragStartX = juce::roundToInt (e.position.x);
        dragStartOffset = dragValue = hit ? steps[(size_t) step].offset : 0;
    }
    else
    {
        dragValue = mode == velocityMode ? velocityAtY (e.position.y) : pitchAtY (e.position.y);
        if (hit)
            setValue (step, dragValue);
    }

    commit (before);
    changed();
}

void VelocityLane::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStep < 0)
        return;

    const auto before = steps;
    if (mode == nudgeMode)
    {
        // Half a cell plus 2 px of travel is the full 20 ms.
        const auto span = cellSpanX (0);
        // The same span paintBars uses for the marker, so the marker follows the pointer. A cell
        // 28 px wide gives 14 + 2 = 16, and 8 px of travel adds 10 ms to the offset the hit had at
        // the press. The floor of 6 px keeps very narrow cells from jumping through the range.
        const float a = juce::jmax (span.getLength() / 2.0f + 2.0f, 6.0f);
        const int value =
            juce::jlimit (-20, 20, (int) std::lround ((e.position.x - (float) dragStartX) / a * 20.0f) + dragStartOffset);
        if (value == dragValue)
            return;
        dragValue = value;
        setValue (dragStep, value);
    }
    else
    {
        // A straight integer ramp from the last point to this one, on hits only.
        const int s = stepAtX (e.position.x);
        const int v = mode == velocityMode ? velocityAtY (e.position.y) : pitchAtY (e.position.y);
        // A fast drag can skip steps between two mouse events; they are filled in here. From step
        // 2 at 40 to step 6 at 100, n is 4 and steps 3 to 6 get 55, 70, 85 and 100. Without
        // sideways movement n is 0, so the loop does not run and nothing is divided by it; the
        // setValue after it then does the work.
        const int n = std::abs (s - dragStep);
        const int dir = s > dragStep ? 1 : -1;
        for (int i = 1; i <= n; ++i)
            setValue (dragStep + dir * i, dragValue + i * (v - dragValue) / n);
        setValue (s, v);
        dragValue = v;
        // The ramp goes on from here even if this step is empty, while dragHitStep stays on the
        // last hit so that the value bubble remains visible.
        dragStep = s;
        if (hasHit (s))
            dragHitStep = s;
    }

    commit (before);
    changed();
}

void VelocityLane::mouseUp (const juce::MouseEvent&)
{
    // pressStep and pressValue stay, as mouseDoubleClick still needs them after the first click is
    // released.
    dragStep = dragHitStep = -1;
    repaint();
}

void VelocityLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.position.x < (float) panelWidth)
        return;
    const int step = stepAtX (e.position.x);
    if (! hasHit (step))
        return;

    // Skipped when the second click landed on another step, as pressValue belongs to pressStep. No
    // call of changed() is needed here, because openValueBox ends with one.
    if (step == pressStep)
    {
        // Undo what the first click of the double click wrote.
        const auto before = steps;
        auto& s = steps[(size_t) step];
        if (mode == velocityMode)
            s.velocity = (uint8_t) juce::jlimit (1, 127, pressValue);
        else if (mode == nudgeMode)
            s.offset = (int8_t) pressValue;
        else
            s.pitch = (int8_t) pressValue;
        commit (before);
    }

    openValueBox (step);
}

void VelocityLane::openValueBox (int step)
{
    if (valueEditor != nullptr)
    {
        removeChildComponent (valueEditor.get());
        deleteTextEditorLater (std::move (valueEditor));
    }
    valueEntryStep = step;

    valueEditor = makeInlineTextEditor (rowColours[(size_t) row], 12.0f);
    auto& box = *valueEditor;
    box.setInputRestrictions (3, mode == velocityMode ? "0123456789" : "-+0123456789");
    box.setJustification (juce::Justification::centred);
    box.setIndents (2, 4);
    box.setText (juce::String (getValue (step)), false);
    box.applyFontToAllText (condensedFont (12.0f));
    box.setTooltip (
        mode == velocityMode ? "Enter a velocity value between 1 and 127, then press Enter to apply. Press Esc to cancel."
        : mode == nudgeMode
            ? "Enter a timing offset between -20 ms (early) and +20 ms (late), then press Enter to apply. Press Esc to cancel."
            : "Enter a pitch offset between -12 and +12 semitones, then press Enter to apply. Press Esc to cancel.");

    // Centred on the step's bar, inside the bar area; clamped vertically only
    // when the lane is high enough for the clamp's bounds to make sense.
    const auto span = cellSpanX (step - firstVisibleStep());
    const int w = juce::jmin (velocityBoxWidth, gridWidth);
    const int h = juce::jmin (velocityBoxHeight, getHeight());
    const int centre = (int) std::floor (span.getStart() + span.getLength() / 2.0f);
    // The box is 44 wide, so it is shifted by 22 to centre it and then held inside the grid; a
    // narrower grid narrows the box and pins it to gridLeft.
    const int x = juce::jlimit (gridLeft, gridLeft + juce::jmax (gridWidth - velocityBoxWidth, 0), centre - velocityBoxWidth / 2);
    // Middle of the area between 4 px margins, less half the box's 24. At height 100 that is 46 +
    // 4 - 12 = 38, so the box spans 38 to 62 around the centre 50. The limit of getHeight() - 28
    // leaves 4 px below the box.
    int y = (getHeight() - 8) / 2 + 4 - 12;
    if (getHeight() >= 33)
        y = juce::jlimit (4, getHeight() - 28, y);
    box.setBounds (x, y, w, h);

    box.onReturnKey = [this] { finishValueEntry (true); };
    box.onFocusLost = [this] { finishValueEntry (true); };
    box.onEscapeKey = [this] { finishValueEntry (false); };

    addAndMakeVisible (box);
    box.selectAll();
    if (box.isShowing())
        box.grabKeyboardFocus();
    changed();
}

void VelocityLane::finishValueEntry (bool apply)
{
    // Released first: taking the box away moves its focus, and the focus loss
    // comes back here and must find no box to apply or touch.
    auto box = std::move (valueEditor);
    const int step = valueEntryStep;
    valueEntryStep = -1;

    if (box != nullptr)
    {
        const auto text = box->getText().trim();
        box->setVisible (false);
        removeChildComponent (box.get());
        // finishValueEntry can run inside the box's own key or focus callback. Destroying the box
        // here would pull it away from under that callback, so ownership goes to
        // deleteTextEditorLater.
        deleteTextEditorLater (std::move (box));

        // Text without a digit, such as an empty box or "-", leaves the value alone instead of
        // setting 0. The step is checked again because the row may have become shorter while the
        // box was open.
        if (apply && step >= 0 && step < rowLength() && text.containsAnyOf ("0123456789"))
        {
            int value = parseTypedValue (text);
            if (mode == velocityMode)
                value = juce::jlimit (1, 127, value);
            const auto before = steps;
            setValue (step, value);
            commit (before);
            if (onChange)
                onChange (row);
        }
    }
    repaint();
}

//==============================================================================
juce::PopupMenu VelocityLane::buildRepeatMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Repeat " + rowName);

    // The menu answers later, when the lane may be gone or show another row. The callbacks
    // therefore hold a SafePointer and the row number from now instead of relying on `this` and
    // `row`.
    const SafePointer<VelocityLane> safe (this);
    const int r = row;
    LaneRow::addRepeatItems (
        menu, r, { bars, division, steps },
        [safe, r] (LaneRow::RepeatRow& now) {
            // Hands over the row as it is at the moment of asking, not as it was when the menu
            // opened; false says that the lane is gone or no longer shows row r.
            if (safe == nullptr || safe->row != r)
                return false;
            now = { safe->bars, safe->division, safe->steps };
            return true;
        },
        [safe] (int editedRow, const RowSteps& newSteps) {
            if (safe == nullptr)
                return;
            safe->steps = newSteps;
            if (safe->onStepsEdited)
                safe->onStepsEdited (editedRow, newSteps);
        },
        [safe] {
            if (safe != nullptr)
                safe->changed();
        });
    return menu;
}

juce::PopupMenu VelocityLane::buildKeyMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Key|The Groove's Key");

    const SafePointer<VelocityLane> safe (this);
    // Makes one callback per key. The lane's own key is set before onKeyChosen, so if the owner
    // answers with setKey, that call finds nothing changed and returns at once.
    auto choose = [safe] (int key) {
        return [safe, key] {
            if (safe == nullptr)
                return;
            safe->grooveKey = key;
            if (safe->onKeyChosen)
                safe->onKeyChosen (key);
            safe->repaint();
        };
    };
    menu.addItem ("No Key", true, grooveKey < 0, choose (-1));
    for (int k = 0; k < 12; ++k)
        menu.addItem (noteName (k), true, grooveKey == k, choose (k));
    return menu;
}

juce::PopupMenu VelocityLane::buildSoundNoteMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("This Sound Plays|Set It Yourself If The Reading Is Off");

    const SafePointer<VelocityLane> safe (this);
    const int r = row;
    // The choice goes to row r, for which the menu was opened, even if the lane has moved on; the
    // lane's own copy is updated only while it still shows that row. -1 stands for the automatic
    // reading.
    auto choose = [safe, r] (int pitchClass) {
        return [safe, r, pitchClass] {
            if (safe == nullptr || r < 0 || r >= pn::numRows)
                return;
            if (safe->row == r)
                safe->manualRoot = pitchClass;
            if (safe->onSetManualRoot)
                safe->onSetManualRoot (r, pitchClass);
            safe->repaint();
        };
    };
    menu.addItem ("Auto (Pindrel's Reading)", true, manualRoot < 0, choose (-1));
    for (int k = 0; k < 12; ++k)
        menu.addItem (noteName (k), true, manualRoot == k, choose (k));
    return menu;
}

void VelocityLane::showRepeatMenu()
{
    buildRepeatMenu().showMenuAsync (menuOptions (layoutButtons (3)));
}

void VelocityLane::showKeyMenu()
{
    buildKeyMenu().showMenuAsync (menuOptions ({ 12, 45, 52, 13 }));
}

void VelocityLane::showSoundNoteMenu()
{
    buildSoundNoteMenu().showMenuAsync (menuOptions ({ 146, 44, juce::jmax (panelWidth - 150, 1), 15 }));
}

juce::PopupMenu::Options VelocityLane::menuOptions (juce::Rectangle<int> area)
{
    // PopupMenu wants the target in screen coordinates. The deletion check closes the menu if the
    // lane goes away while it is open.
    auto options = juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (area)).withDeletionCheck (*this);
    if (menuParent != nullptr)
        options = options.withParentComponent (menuParent.getComponent());
    return options;
}

//==============================================================================
juce::String VelocityLane::getTooltip()
{
    return getTooltipAt (getMouseXYRelative().toFloat());
}

juce::String VelocityLane::getTooltipAt (juce::Point<float> pos)
{
    // Same bounds as in panelPress, so the tip appears exactly where a click opens the menu.
    const auto repeat = layoutButtons (3);
    if (pos.x >= (float) (repeat.getX() - 2) && pos.x < (float) (repeat.getRight() + 2) && pos.y >= 24.0f && pos.y <= 45.0f)
        return repeatTooltip;

    if (mode == pitchMode)
    {
        if (inKeyZone (pos.x, pos.y))
            return "Set the musical key of your track. This setting is saved with your project. Use 'TUNE TO KEY' to tune "
                   "individual rows to the selected key.";

        if (inPitchRow (pos.y) && pos.x >= 146.0f && pos.x <= (float) (panelWidth - 4))
        {
            // The order matters: with no pitch at all the other readings mean nothing, and a note
            // set by hand is reported as such even if the reading was a guess.
            if (detectedRoot < 0.0f)
                return "This sound doesn't have a clear pitch, so it can be used in any key. 'TUNE TO KEY' is intended for "
                       "pitched sounds such as kicks, 808s, toms and percussion. Click to assign a note manually if this "
                       "sound does have a pitch.";
            if (manualRoot >= 0)
                return "The note you've manually assigned to this sound. Click to change it, or select 'Auto' to return to "
                       "Pindrel's automatic pitch detection.";
            if (rootBestGuess)
                return "This sound has a faint or unclear pitch, so this is Pindrel's best estimate. Click to assign the "
                       "note manually if the detection is incorrect.";
            return "The detected pitch of this sound, as read by a tuner. Click to assign a different note if you hear it "
                   "differently.";
        }

        if (tuneTooltipArea.contains (pos))
        {
            if (grooveKey < 0)
                return "Select a KEY first, then click here to tune this row's sample to the selected key.";
            if (playedRoot < 0.0f)
                return "Pindrel can't identify a pitch for this sound. 'TUNE TO KEY' works with pitched samples, such as "
                       "kicks, 808s, toms and tonal percussion. If this sound does have a pitch, click 'NO KEY NEEDED' to "
                       "assign its note manually.";
            return "Tunes this row's sample to the root note of the selected key, using its detected or assigned note, so "
                   "it plays in tune with your track. Higher keys produce higher pitches, and lower keys produce lower "
                   "pitches. The 'IN KEY' indicator lights up when the row is in key.";
        }
    }
    return SettableTooltipClient::getTooltip();
}

//==============================================================================
void VelocityLane::drawLaneButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, bool highlighted,
                                   bool on)
{
    drawKeyCap (g, area, on, Palette::ledLime, false, false, 3.0f);
    const auto colour = on            ? Palette::lcdInk
                        : highlighted ? Palette::text.withAlpha ((juce::uint8) 0xd9)
                                      : Palette::textDim.withAlpha ((juce::uint8) 0x80);
    g.setFont (condensedFont (8.5f));
    g.setColour (colour);
    g.drawText (caption, area, juce::Justification::centred, false);
}

void VelocityLane::paint (juce::Graphics& g)
{
    paintPanel (g);
    paintBars (g);
}

void VelocityLane::paintPanel (juce::Graphics& g)
{
    const auto colour = rowColours[(size_t) row];
    const int height = getHeight();

    // Title.
    const float t = (float) juce::jlimit (0, 16, height - 18);
    drawLed (g, { 16.0f, 9.0f + t / 2.0f }, 2.5f, colour);
    g.setFont (condensedFont (11.0f).withExtraKerningFactor (0.06f));
    drawGlowText (g, rowName.toUpperCase() + " " + modeCaptions[mode],
                  { 26.0f, 9.0f, (float) juce::jmax (panelWidth - 38, 0), t }, juce::Justification::centredLeft,
                  juce::Colour (0xff181918), 0.0f);

    // Mode tabs.
    g.setFont (condensedFont (9.5f).withExtraKerningFactor (0.06f));
    for (int tab = 0; tab < 3; ++tab)
    {
        if (tab == pitchMode && ! hasPitchTab())
            continue;
        const auto area = layoutButtons (tab).toFloat();
        const bool current = tab == mode;
        drawKeyCap (g, area, current, Palette::ledLime, false, false, 3.0f);
        drawGlowText (g, modeCaptions[tab], area, juce::Justification::centred,
                      current ? Palette::lcdInk : withAlphaFraction (Palette::text, 0.85), current ? 0.0f : 0.6f);
    }

    // REPEAT.
    const auto repeat = layoutButtons (3).toFloat();
    drawKeyCap (g, repeat, false, Palette::ledLime, false, false, 3.0f);
    drawGlowText (g, "REPEAT", repeat.withTrimmedRight (8.0f), juce::Justification::centred, Palette::ledLime, 0.8f);
    fillTriangle (g, repeat.getRight() - 8.0f, 33.3f, Palette::ledLime);

    const juce::Colour readInk (0xff1c1d1c);
    if (mode != pitchMode)
    {
        g.setColour (readInk);
        g.setFont (condensedFont (8.5f));
        g.drawFittedText (mode == nudgeMode ? "Drag a hit left (early) or right (late)." : "Drag a bar, or double-click to type.",
                          juce::Rectangle<int> (12, 45, juce::jmax (panelWidth - 20, 0), 12), juce::Justification::centredLeft, 1,
                          1.0f);
        return;
    }

    // PITCH: key, tune and the root read-out.
    const bool inKey = isInKey();
    drawLaneButton (g, keyButtonArea, "KEY " + (grooveKey >= 0 ? noteName (grooveKey) : juce::String ("-")), true,
                    grooveKey >= 0);
    // Lights up as IN KEY once the row is in key; the caption is highlighted only while pressing
    // would help, that is with a key and a pitch and not yet in key.
    drawLaneButton (g, tuneButtonArea, inKey ? "IN KEY" : "TUNE TO KEY", playedRoot >= 0.0f && grooveKey >= 0 && ! inKey, inKey);

    juce::String readOut = "NO KEY NEEDED";
    if (playedRoot >= 0.0f)
        readOut = (manualRoot >= 0 ? "SET " : "PLAYS ") + noteName ((int) std::lround (playedRoot));

    g.setColour (readInk);
    // A guess is labelled in a second line, 8 + 6 px instead of one 15 px line. A note set by hand
    // is no longer a guess, so the label goes.
    if (rootBestGuess && manualRoot < 0 && playedRoot >= 0.0f)
    {
        g.setFont (condensedFont (8.0f));
        g.drawFittedText (readOut, juce::Rectangle<int> (146, 44, juce::jmax (panelWidth - 158, 0), 8),
                          juce::Justification::centredLeft, 1, 0.8f);
        g.setColour (juce::Colour (0xff2d2f30));
        g.setFont (condensedFont (6.0f).withExtraKerningFactor (0.06f));
        g.drawFittedText ("BEST GUESS", juce::Rectangle<int> (146, 52, juce::jmax (panelWidth - 150, 0), 6),
                          juce::Justification::centredLeft, 1, 0.8f);
    }
    else
    {
        g.setFont (condensedFont (8.0f));
        g.drawFittedText (readOut, juce::Rectangle<int> (146, 44, juce::jmax (panelWidth - 158, 0), 15),
                          juce::Justification::centredLeft, 1, 0.8f);
    }
    fillTriangle (g, (float) (panelWidth - 10), 49.3f, withAlphaFraction (readInk, 0.8));
}

void VelocityLane::paintBars (juce::Graphics& g)
{
    const float h = (float) getHeight();
    const float left = (float) gridLeft, width = (float) gridWidth;
    const juce::Rectangle<float> well (left, 4.0f, width, juce::jmax (h - 8.0f, 0.0f));
    g.setColour (juce::Colour (0xff0f1113));
    g.fillRoundedRectangle (well, 6.0f);
    g.setColour (juce::Colour (0xff0a0b0c));
    g.drawRoundedRectangle (well.reduced (0.5f), 6.0f, 1.0f);

    const auto base = rowColours[(size_t) row];
    const float dim = silent ? 0.35f : 1.0f;
    // barH and baseLine match velocityAtY, half and zero match pitchAtY; a change on one side only
    // would make the bars miss the pointer. At height 151 baseLine is 139, so velocity 64 tops out
    // at y 75, the point velocityAtY reads as 64.
    const float barH = juce::jmax (h - 24.0f, 0.0f);
    const float baseLine = barH + 12.0f;
    const float half = juce::jmax (h - 18.0f, 0.0f) / 2.0f;
    const float zero = half + 9.0f;
    const int columns = visibleSteps();
    const int first = firstVisibleStep();
    const int length = rowLength();

    auto hitColour = [&] (int step) {
        const auto c = step == dragHitStep ? towardWhite (base, 0.3f) : base;
        return withScaledAlpha (c, dim);
    };

    g.setFont (condensedFont (8.0f));
    if (mode == velocityMode)
    {
        g.setColour (juce::Colour (0xff2c3237));
        for (const int v : { 124, 45 })
        {
            const float y = baseLine - (float) v * barH / 127.0f;
            for (float x = left + 6.0f; x + 3.0f <= left + width - 6.0f; x += 6.0f)
                g.fillRect (x, y, 3.0f, 1.0f);
        }
    }
    else if (mode == nudgeMode)
    {
        g.setColour (Palette::textDim);
        g.drawText ("< EARLY", juce::Rectangle<float> (left + 4.0f, 5.0f, 60.0f, 10.0f), juce::Justification::centredLeft, false);
        g.drawText ("LATE >", juce::Rectangle<float> (left + width - 64.0f, 5.0f, 60.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }
    else
    {
        g.setColour (juce::Colour (0xff2c3237));
        g.fillRect (left + 6.0f, zero, juce::jmax (width - 12.0f, 0.0f), 1.0f);
        g.setColour (Palette::textDim);
        g.drawText ("+12", juce::Rectangle<float> (left + 4.0f, 5.0f, 24.0f, 10.0f), juce::Justification::centredLeft, false);
        g.drawText ("-12", juce::Rectangle<float> (left + 4.0f, h - 15.0f, 24.0f, 10.0f), juce::Justification::centredLeft,
                    false);
    }

    for (int column = 0; column < columns; ++column)
    {
        const int step = first + column;
        const auto span = cellSpanX (column);
        const float w = span.getLength();
        const float bw = juce::jmin (w - 2.0f, 14.0f);
        const float bx = span.getStart() + (w - bw) / 2.0f;
        const bool hit = step < length && steps[(size_t) step].velocity > 0;
        // The reference is formed before `hit` is looked at, and the view can show columns past
        // the end of the row, so the index is held inside the array. For such columns `hit` is
        // false and the content is not used.
        const auto& s = steps[(size_t) juce::jmin (step, pn::maxSteps - 1)];
        const bool dragged = step == dragHitStep;

        if (mode == velocityMode)
        {
            if (! hit)
            {
                g.setColour (juce::Colour (0xff282d32));
                g.fillRect (bx + 1.0f, baseLine - 2.0f, juce::jmax (bw - 2.0f, 0.0f), 2.0f);
                continue;
            }
            const float top = baseLine - (float) s.velocity * barH / 127.0f;
            g.setColour (hitColour (step));
            g.fillRoundedRectangle (bx, top, bw, baseLine - top, 2.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 115));
            g.fillRect (bx, top, bw, 2.0f);
        }
        else if (mode == nudgeMode)
        {
            g.setColour (juce::Colour (0xff22272b));
            g.fillRect (span.getStart() + w / 2.0f, 16.0f, 1.0f, juce::jmax (h - 16.0f, 0.0f));
            if (! hit)
                continue;
            const int o = s.offset;
            const float mw = juce::jmin (w - 4.0f, 10.0f);
            // At 20 ms the marker's centre lies 2 px outside the cell. In a 28 px cell an offset
            // of 10 moves it 16 * 10 / 20 = 8 px right of the middle.
            const float centre = span.getStart() + w / 2.0f + (w / 2.0f + 2.0f) * (float) o / 20.0f;
            const auto c = hitColour (step);
            g.setColour (o == 0 ? withScaledAlpha (c, 0.45) : c);
            g.fillRoundedRectangle (centre - mw / 2.0f, 18.0f, mw, juce::jmax (h - 24.0f, 0.0f), 2.0f);
            if (o != 0 && ! dragged && w >= 14.0f)
            {
                g.setColour (withAlphaFraction (base, silent ? 0.35 : 0.9));
                g.drawText (valueText (o), juce::Rectangle<float> (centre - 14.0f, h - 5.0f, 28.0f, 9.0f),
                            juce::Justification::centred, false);
            }
        }
        else
        {
            if (! hit)
                continue;
            const int p = s.pitch;
            const auto c = hitColour (step);
            float labelY = h - 4.0f;
            // A bar of pitch 0 would have no height, so it is drawn as a 3 px line across zero.
            if (p == 0)
            {
                g.setColour (withScaledAlpha (c, 0.55));
                g.fillRect (bx, zero - 1.5f, bw, 3.0f);
            }
            else
            {
                // Positive pitches go up, where y gets smaller: at height 138 pitch 5 ends at 69 -
                // 25 = 44. The label stands beyond the bar's end, above it for a raise and below
                // it for a drop.
                const float end = zero - (float) p * half / 12.0f;
                g.setColour (c);
                g.fillRoundedRectangle (bx, juce::jmin (zero, end), bw, std::abs (end - zero), 2.0f);
                labelY = p < 0 ? end + 1.0f : end - 11.0f;
                if (! dragged && w >= 14.0f)
                {
                    g.setColour (withAlphaFraction (base, silent ? 0.35 : 0.9));
                    g.setFont (condensedFont (8.0f));
                    g.drawText (valueText (p), juce::Rectangle<float> (span.getStart() - 4.0f, labelY, w + 8.0f, 10.0f),
                                juce::Justification::centred, false);
                }
            }
            if (playedRoot >= 0.0f)
            {
                g.setColour (withAlphaFraction (base, silent ? 0.3 : 0.7));
                g.setFont (condensedFont (7.5f));
                // The played root is rounded before the pitch is added, so one semitone of pitch
                // moves the name by one note. The sum may leave 0 .. 11: root 2 with pitch -5
                // gives -3, and noteName has to take that.
                g.drawText (noteName ((int) std::lround (playedRoot) + p),
                            juce::Rectangle<float> (span.getStart() - 4.0f, labelY - 10.0f, w + 8.0f, 9.0f),
                            juce::Justification::centred, false);
            }
        }
    }

    // The value bubble of the dragged hit.
    const int dragColumn = dragHitStep - first;
    // -1 fails hasHit, and a view scrolled during the drag can leave the hit outside the visible
    // columns, where there is no cell to hang the bubble on.
    if (! hasHit (dragHitStep) || dragColumn < 0 || dragColumn >= columns)
        return;

    const auto& s = steps[(size_t) dragHitStep];
    const auto span = cellSpanX (dragColumn);
    const float w = span.getLength();
    float bw = juce::jmin (w - 2.0f, 14.0f);
    float bx = span.getStart() + (w - bw) / 2.0f;
    juce::String text;
    float barTop = baseLine;
    if (mode == velocityMode)
    {
        text = juce::String (s.velocity);
        barTop = baseLine - (float) s.velocity * barH / 127.0f;
    }
    else if (mode == nudgeMode)
    {
        text = valueText (s.offset) + (s.offset != 0 ? " ms" : "");
        barTop = 18.0f;
        bw = juce::jmin (w - 4.0f, 10.0f); // the marker, where the nudge put it
        bx = span.getStart() + w / 2.0f + (w / 2.0f + 2.0f) * (float) s.offset / 20.0f - bw / 2.0f;
    }
    else
    {
        text = valueText (s.pitch);
        if (playedRoot >= 0.0f)
            text << " " << noteName ((int) std::lround (playedRoot) + s.pitch);
        // For a lowered pitch the bar hangs below zero, so the bubble stands over the zero line
        // instead of the bar's end.
        barTop = juce::jmin (zero, zero - (float) s.pitch * half / 12.0f);
    }

    const float bubbleW = juce::jmax (7.5f * (float) text.length() + 10.0f, 34.0f), bubbleH = 18.0f;
    float bxp = bx + bw / 2.0f - bubbleW / 2.0f;
    float byp = barTop - 22.0f;
    // The bubble is 18 high with 4 px to the bar. If it would come closer than 6 px to the top, it
    // moves beside the bar; in a lane 151 high that happens from velocity 112 up, where the bar
    // tops out at y 27.
    if (byp < 6.0f)
    {
        bxp = bx + bw + 4.0f;
        byp = 8.0f;
    }
    // Near the right end it flips to the left of the bar. The left limit comes last and so wins
    // when the grid is too narrow for both.
    if (bxp + bubbleW > left + width - 4.0f)
        bxp = bx - 4.0f - bubbleW;
    bxp = juce::jmax (bxp, left + 2.0f);

    const juce::Rectangle<float> bubble (bxp, byp, bubbleW, bubbleH);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bubble, 4.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (bubble, 4.0f, 1.0f);
    g.setColour (Palette::text);
    g.setFont (condensedFont (11.0f));
    g.drawText (text, bubble, juce::Justification::centred, false);
}
