#include "ui/widgets/PerfBar.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

PerfBar::PerfBar()
{
    grooveBox.setTooltip (
        "Create a groove from a loop: Drop a drum loop here, or click to browse for one. Pindrel analyses its swing, "
        "accent patterns and timing (how early or late each 16th note sits) to capture its feel. All generated grooves "
        "will then follow that feel. Click the 'X' or right-click to clear the loop. Tip: Use a loop trimmed to whole "
        "bars for the best results.");
    grooveBox.setComponentID ("grooveBox");
    addAndMakeVisible (grooveBox);
}

void PerfBar::setView (const View& newView)
{
    const bool modeChanged = newView.songMode != view.songMode;
    view = newView;
    if (modeChanged)
        resized();
    repaint();
}

juce::String PerfBar::getTooltip()
{
    return view.songMode
               ? "Build your song arrangement by adding and arranging pattern slots. Click a step to edit its pattern in "
                 "the grid. Right-click to change its slot, add a fill, duplicate it or remove it. Click + to add another "
                 "step. Exports include the entire song arrangement."
               : "Switch between pattern slots A-H by clicking a slot or sending MIDI notes C1-G1 to Pindrel. Changes take "
                 "effect at the next bar, or immediately when playback is stopped. Empty slots start as copies of the "
                 "currently selected pattern. Right-click a slot to copy or clear it. Keyboard Shortcut: (1-8) for slots A-H.";
}

void PerfBar::resized()
{
    const int w = getWidth();
    const int b = view.songMode ? juce::jmin (w / 4, 300) : juce::jmax (w - 658, 260);
    grooveBox.setBounds (w - b - 10, 5, b, getHeight() - 10);
    if (onLayout)
        onLayout();
}

// A plain rendering: the two tabs and, in PATTERNS mode, the eight slot keys.
void PerfBar::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    g.setColour (juce::Colour (0xff0b0d0e));
    g.fillRoundedRectangle (8.0f, 6.0f, 220.0f, juce::jmax (h - 12.0f, 0.0f), 6.0f);

    const char* tabs[] = { "PATTERNS", "SONG" };
    for (int t = 0; t < 2; ++t)
    {
        const juce::Rectangle<float> r (12.0f + 108.0f * (float) t, 10.0f, 104.0f, juce::jmax (h - 20.0f, 0.0f));
        const bool lit = (t == 1) == view.songMode;
        drawKeyCap (g, r, lit, Palette::ledLime, false, false, 4.0f);
        g.setColour (lit ? Palette::lcdInk : Palette::text);
        g.setFont (condensedFont (12.0f).withExtraKerningFactor (0.1f));
        g.drawText (tabs[t], r, juce::Justification::centred);
    }

    if (view.songMode)
        return;

    for (int j = 0; j < 8; ++j)
    {
        const juce::Rectangle<float> r (246.0f + 36.0f * (float) j, 8.0f, 32.0f, juce::jmax (h - 16.0f, 0.0f));
        const bool lit = j == view.modelSlot;
        drawKeyCap (g, r, lit, Palette::ledLime, false, false, 4.0f);
        g.setColour (lit ? Palette::lcdInk : (view.used[(size_t) j] ? Palette::ledLime : Palette::text));
        g.setFont (condensedFont (17.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + j)), r, juce::Justification::centred);
    }
}

void PerfBar::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int h = getHeight();
    if (p.y >= 10 && p.y < h - 10 && p.x >= 12 && p.x < 224)
    {
        const bool song = p.x >= 120;
        if (p.x < 116 || song)
            if (song != view.songMode && onSongModeWanted)
                onSongModeWanted (song);
        return;
    }
    if (! view.songMode && p.y >= 8 && p.y < h - 8)
        for (int j = 0; j < 8; ++j)
            if (p.x >= 246 + 36 * j && p.x < 278 + 36 * j && ! e.mods.isRightButtonDown() && onSlotClicked)
                onSlotClicked (j);
}
