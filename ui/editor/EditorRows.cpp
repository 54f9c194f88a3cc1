// The selected row, its sound strip and the answers to the grid's and lane's edits.

#include "ui/editor/PindrelEditor.h"

#include "engine/ParameterLayout.h"
#include "ui/look/Palette.h"

namespace
{
// Rows with a GHOSTS control: Kick, Snare, Rim, Shaker and Perc.
constexpr int ghostRowMask = 203;

bool hasGhosts (int row) noexcept { return row >= 0 && row < 12 && ((ghostRowMask >> row) & 1) != 0; }

// The parameter suffix of sound knob i on a drum or a note row.
juce::String soundKnobSuffix (int knob, bool noteRow)
{
    if (knob == 3 && noteRow)
        return "glide";
    if (knob == 10)
        return "nudge";
    if (knob == 11)
        return "swing";
    return rowParameterSuffixes()[knob];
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
        k.attachment = makeSliderAttachment (model.parameters(), model.rowParameterId (row, soundKnobSuffix (i, noteRow)),
                                             k.slider);
        k.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::ledLime);
        k.slider.repaint();
    }
    levelKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::ledLime);
    ghostsKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::ledLime);

    reverseAttachment.reset();
    if (auto* p = model.findParameter (model.rowParameterId (row, "reverse")))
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
    ghostsKnob.slider.setDoubleClickReturnValue (true, (r == 1 || r == 3) ? 50.0 : 0.0, juce::ModifierKeys::altModifier);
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

void PindrelEditor::chooseRowSample()
{
    const int row = selectedRow;
    fileChooser = std::make_unique<juce::FileChooser> ("Load a " + model.rowName (row) + " sample", juce::File(),
                                                       model.audioFileWildcard());
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<PindrelEditor> (this), row] (const juce::FileChooser& chooser) {
                                  const auto file = chooser.getResult();
                                  if (safe == nullptr || file == juce::File() || file.isDirectory())
                                      return;
                                  if (safe->model.loadRowSample (row, file))
                                  {
                                      safe->model.audition (row, 0, 0.85f);
                                      safe->refresh();
                                  }
                              });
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
