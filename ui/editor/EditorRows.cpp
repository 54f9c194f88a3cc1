// The selected row, its sound strip and the answers to the grid's and lane's edits.

#include "ui/editor/PindrelEditor.h"

#include "engine/ParameterIds.h"
#include "ui/look/Palette.h"

namespace
{
// Rows with a GHOSTS control: Kick, Snare, Rim, Shaker and Perc.
bool hasGhosts (int row) noexcept
{
    return pn::rowHasOwnGhostAmount (row);
}

// The parameter of each sound knob, in knob order; on a note row knob 3 is GLIDE.
constexpr pn::RowParam soundKnobParams[12] = {
    pn::RowParam::tune,  pn::RowParam::start,    pn::RowParam::attack,  pn::RowParam::hold,
    pn::RowParam::decay, pn::RowParam::lowCut,   pn::RowParam::highCut, pn::RowParam::drive,
    pn::RowParam::pan,   pn::RowParam::velocity, pn::RowParam::nudge,   pn::RowParam::swing,
};

juce::String soundKnobSuffix (int knob, bool noteRow)
{
    return pn::suffix (knob == 3 && noteRow ? pn::RowParam::glide : soundKnobParams[knob]);
}
} // namespace

void PindrelEditor::selectRow (int row)
{
    row = juce::jlimit (0, pn::numRows - 1, row);
    if (! model.isRowInUse (row))
        row = 0;
    selectedRow = row;
    const bool noteRow = model.isNoteRow (row);

    velocityLane.finishValueEntry (false);
    velocityLane.setRow (row, noteRow);
    if (velocityLane.getMode() == VelocityLane::pitchMode && noteRow)
        velocityLane.setMode (VelocityLane::velocityMode);
    velocityLane.repaint();

    if (stepGrid.displayIndexOfRow (row) != stepGrid.expandedIndex)
    {
        resized();
        stepGrid.repaint();
    }

    soundKnobs[3].label.setText (noteRow ? "GLIDE" : "HOLD", juce::dontSendNotification);
    soundKnobs[3].slider.setTooltip (noteRow ? "Glide: slides the pitch from the previous note when notes touch or overlap. "
                                               "Turn it all the way down for off."
                                             : "Controls how long the sound plays at full level before the decay begins. "
                                               "Set to maximum to play the entire sample.");
    soundKnobs[4].label.setText (noteRow ? "RELEASE" : "DECAY", juce::dontSendNotification);

    for (int i = 0; i < (int) soundKnobs.size(); ++i)
    {
        auto& k = soundKnobs[(size_t) i];
        k.attachment.reset();
        k.attachment =
            makeSliderAttachment (model.parameters(), model.rowParameterId (row, soundKnobSuffix (i, noteRow)), k.slider);
        k.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::ledLime);
        k.slider.repaint();
    }
    levelKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::ledLime);
    ghostsKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::ledLime);

    reverseAttachment.reset();
    if (auto* p = model.findParameter (model.rowParameterId (row, pn::suffix (pn::RowParam::reverse))))
        reverseAttachment = std::make_unique<juce::ButtonParameterAttachment> (*p, reverseButton, nullptr);

    rowNameLabel.setText (model.rowName (row).toUpperCase(), juce::dontSendNotification);
    rowNameLabel.setColour (juce::Label::textColourId, rowColours[(size_t) row]);

    soundView.setRow (row);

    for (auto& lane : laneRows)
        lane->setSelected (lane->getRow() == row);

    updateRowControls();
    repaint (soundArea);
}

void PindrelEditor::updateRowControls()
{
    const int r = selectedRow;
    const bool drumRow = r < pn::numDrumRows;
    lockButton.setVisible (drumRow);
    rerollButton.setVisible (drumRow);
    lockButton.setToggleState (model.isRowLocked (r), juce::dontSendNotification);

    const auto sampleName = model.rowSampleName (r);
    sampleButton.setButtonText (sampleName.toUpperCase());
    soundView.setSampleName (sampleName);

    levelKnob.slider.setValue (model.rowGain (r), juce::dontSendNotification);
    levelKnob.slider.updateText();

    const bool ghosts = hasGhosts (r);
    ghostsKnob.slider.setVisible (ghosts);
    ghostsKnob.label.setVisible (ghosts);
    ghostsKnob.slider.setDoubleClickReturnValue (true, pn::rowFollowsGhostsControl (r) ? 50.0 : 0.0,
                                                 juce::ModifierKeys::altModifier);
    ghostsKnob.slider.setValue (model.ghostAmount (r), juce::dontSendNotification);
    ghostsKnob.slider.updateText();

    rowNameLabel.setText (model.rowName (r).toUpperCase(), juce::dontSendNotification);
}

//==============================================================================
void PindrelEditor::onLockRow()
{
    if (selectedRow >= pn::numDrumRows)
        return;
    model.setRowLocked (selectedRow, lockButton.getToggleState());
    refreshLaneRow (selectedRow);
}

void PindrelEditor::onRerollRow()
{
    if (selectedRow >= pn::numDrumRows)
        return;
    model.rerollRow (selectedRow); // tells the model's listeners, and with them refresh()
}

void PindrelEditor::onResetRowSound()
{
    model.resetRowParameters (selectedRow);
    soundView.repaint();
}

void PindrelEditor::onSampleButton()
{
    const int row = selectedRow;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("Sample|" + model.rowName (row));
    menu.addItem ("Load Sample...", [safe = juce::Component::SafePointer<PindrelEditor> (this)] {
        if (safe != nullptr)
            safe->chooseRowSample();
    });
    menu.addItem ("Use The Built-In Sound", [safe = juce::Component::SafePointer<PindrelEditor> (this), row] {
        if (safe == nullptr)
            return;
        safe->model.useBuiltInSound (row);
        safe->model.audition (row, 0, 0.85f);
        safe->refresh();
    });
    menu.addSeparator();
    menu.addItem ("Tip: Drop A File Onto A Row To Load It.", false, false, [] {});
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sampleButton));
}

void PindrelEditor::onSoundPage()
{
    if (envButton.getToggleState())
        soundView.setViewMode (0);
    else if (filterButton.getToggleState())
        soundView.setViewMode (1);
}

void PindrelEditor::onLevelChanged()
{
    model.setRowGain (selectedRow, (float) levelKnob.slider.getValue());
}

void PindrelEditor::onGhostsChanged()
{
    if (hasGhosts (selectedRow))
        model.setGhostAmount (selectedRow, (float) ghostsKnob.slider.getValue());
}

// The answer to StepGrid::onEdit (and, with a grid repaint, to the lane's onChange).
void PindrelEditor::onRowEdited (int row)
{
    model.rebuildPlayback();
    if (row >= 0 && row < pn::numRows)
        refreshLaneRow (row);
    if (row == selectedRow)
        updateRowControls();
    velocityLane.repaint();
}
