#include "ui/widgets/LaneRow.h"

#include "ui/look/Icons.h"
#include "ui/look/Palette.h"
#include "ui/look/PindrelLookAndFeel.h"

LaneRow::LaneRow (int r)
    : dragHandle (r),
      row (juce::jlimit (0, 11, r))
{
    nameButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    nameButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff181918));
    nameButton.getProperties().set (LookProperty::left, true);
    nameButton.getProperties().set (LookProperty::fontSize, 12);
    nameButton.onClick = [this] {
        if (onSelect)
            onSelect (row);
    };

    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff3b2e));
    muteButton.setTooltip ("Mutes this row during playback and excludes it from audio and MIDI exports.");
    muteButton.onClick = [this] {
        if (onMuteWanted)
            onMuteWanted (row, muteButton.getToggleState());
    };
    soloButton.setClickingTogglesState (true);
    soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffc61a));
    soloButton.setTooltip ("Solo this row to hear only the soloed rows. You can solo multiple rows, and solo settings "
                           "also apply to exports.");
    soloButton.onClick = [this] {
        if (onSoloWanted)
            onSoloWanted (row, soloButton.getToggleState());
    };
    focusButton.setColour (juce::TextButton::buttonOnColourId, Palette::ledLime);
    focusButton.onClick = [this] {
        if (onFocusWanted)
            onFocusWanted (row, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    };
    for (auto* b : { &muteButton, &soloButton, &focusButton })
        b->setColour (juce::TextButton::textColourOffId, Palette::textSecondary);

    divisionBox.addItem ("1/8", 1);
    divisionBox.addItem ("1/16", 2);
    divisionBox.addItem ("1/16T", 3);
    divisionBox.addItem ("1/32", 4);
    divisionBox.setTooltip ("Sets the grid resolution for this row: 1/8, 1/16, 1/16 triplets or 1/32. Existing hits are "
                            "moved to the nearest step when the resolution changes.");
    divisionBox.onChange = [this] {
        const int code = juce::jlimit (0, 3, divisionBox.getSelectedId() - 1);
        if (code != view.division && onDivisionWanted)
            onDivisionWanted (row, code);
    };

    dragHandle.setTooltip ("Drag this row into your DAW to export it as an individual audio stem. Hold Shift as you start "
                           "dragging to export MIDI instead (on C3).");
    dragHandle.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addAndMakeVisible (dragHandle);

    for (auto* c : std::initializer_list<juce::Component*> { &nameButton, &muteButton, &soloButton, &focusButton, &divisionBox })
        addAndMakeVisible (c);
}

void LaneRow::setView (const View& newView)
{
    view = newView;
    nameButton.setButtonText (view.name.toUpperCase());
    muteButton.setToggleState (view.muted, juce::dontSendNotification);
    soloButton.setToggleState (view.solo, juce::dontSendNotification);
    focusButton.setToggleState (view.focused, juce::dontSendNotification);
    soloButton.setEnabled (! view.muted);
    focusButton.setEnabled (! view.muted);
    divisionBox.setSelectedId (view.division + 1, juce::dontSendNotification);
    repaint();
}

void LaneRow::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void LaneRow::resized()
{
    const int w = getWidth(), h = getHeight();
    const int ch = juce::jmin (h - 2, 22);
    const int y = (h - ch) / 2;
    int right = w;
    auto place = [&] (juce::Component& c, int width, int gap) {
        right -= width;
        c.setBounds (right, y, width, ch);
        right -= gap;
    };
    place (dragHandle, 16, 3);
    place (divisionBox, 31, 3);
    place (focusButton, 19, 2);
    place (soloButton, 19, 2);
    place (muteButton, 19, 2);
    const int lock = juce::jmin (w, 22);
    nameButton.setBounds (lock, 2, juce::jmax (0, right - lock), h < 5 ? 0 : h - 4);
}

void LaneRow::paint (juce::Graphics& g)
{
    const auto colour = rowColours[(size_t) row];
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (colour.darker (0.2f));
    g.fillRoundedRectangle (2.0f, 5.0f, 3.0f, juce::jmax (h - 10.0f, 0.0f), 1.0f);
    if (selected)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (0.0f, 4.0f, 2.0f, juce::jmax (h - 8.0f, 0.0f), 1.0f);
    }

    const juce::Rectangle<float> symbol ((float) ((juce::jmin (getWidth(), 20) - 16) / 2 + 1), (float) ((getHeight() - 16) / 2),
                                         16.0f, 16.0f);
    const auto ink = view.silent ? juce::Colour (0xff1c1d1c).withAlpha (0.35f) : juce::Colour (0xff1c1d1c);
    if (view.locked)
        drawIcon (g, "lock", symbol, ink);
    else
        drawInstrumentIcon (g, row, symbol, ink);

    if (dropHighlight)
    {
        g.setColour (Palette::lime.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    }
}

void LaneRow::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    if (e.x >= 0 && e.x < juce::jmin (getWidth(), 20))
    {
        if (onLockWanted)
            onLockWanted (row, ! view.locked);
        if (onLockChanged)
            onLockChanged();
    }
}

void LaneRow::fileDragEnter (const juce::StringArray&, int, int)
{
    dropHighlight = true;
    repaint();
}

void LaneRow::fileDragExit (const juce::StringArray&)
{
    dropHighlight = false;
    repaint();
}

void LaneRow::filesDropped (const juce::StringArray& files, int, int)
{
    dropHighlight = false;
    if (! files.isEmpty() && onSampleDropped && onSampleDropped (row, juce::File (files[0])) && onSampleLoaded)
        onSampleLoaded();
    repaint();
}
