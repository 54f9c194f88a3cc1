#include "ui/widgets/VelocityLane.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/StepGrid.h"

namespace
{
const char* const modeCaptions[] = { "VELOCITY", "NUDGE", "PITCH" };
}

VelocityLane::VelocityLane (StepGrid& g)
    : grid (g)
{
    updateTooltip();
}

VelocityLane::~VelocityLane() = default;

void VelocityLane::setRow (int newRow, bool pitched)
{
    row = juce::jlimit (0, 11, newRow);
    rowPitched = pitched;
    repaint();
}

void VelocityLane::setMode (int newMode)
{
    mode = juce::jlimit (0, 2, newMode);
    updateTooltip();
    repaint();
}

void VelocityLane::updateTooltip()
{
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

void VelocityLane::finishValueEntry (bool) {}

// A plain rendering: the title and the velocity bars of the row's visible hits.
void VelocityLane::paint (juce::Graphics& g)
{
    const auto colour = rowColours[(size_t) row];
    const float h = (float) getHeight();
    drawLed (g, { 16.0f, 9.0f + juce::jlimit (0.0f, 16.0f, h - 18.0f) / 2.0f }, 2.5f, colour);
    g.setColour (juce::Colour (0xff181918));
    g.setFont (condensedFont (11.0f).withExtraKerningFactor (0.06f));
    g.drawText (juce::String (modeCaptions[mode]),
                juce::Rectangle<float> (26.0f, 9.0f, (float) juce::jmax (panelWidth - 38, 0), 16.0f),
                juce::Justification::centredLeft);

    const float gridLeft = (float) (grid.getX() - getX());
    const juce::Rectangle<float> well (gridLeft, 4.0f, (float) grid.getWidth(), juce::jmax (h - 8.0f, 0.0f));
    g.setColour (juce::Colour (0xff0f1113));
    g.fillRoundedRectangle (well, 6.0f);

    const auto& pattern = grid.getPattern();
    const float barH = juce::jmax (h - 24.0f, 0.0f);
    const int steps = grid.visibleSteps (row);
    const int first = stepsPerBar (pattern, row) * grid.firstVisibleBar;
    for (int c = 0; c < steps; ++c)
    {
        const int step = first + c;
        if (step >= pattern.getRowLength (row))
            break;
        const int v = pattern.steps[(size_t) row][(size_t) step].velocity;
        if (v == 0)
            continue;
        const auto span = grid.cellSpanX (row, c);
        const float w = span.getLength();
        const float bw = juce::jmin (w - 2.0f, 14.0f);
        const float top = barH + 12.0f - (float) v * barH / 127.0f;
        g.setColour (colour);
        g.fillRoundedRectangle (gridLeft + span.getStart() + (w - bw) / 2.0f, top, bw, barH + 12.0f - top, 2.0f);
    }
}
