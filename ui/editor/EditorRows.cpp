// The selected row, its sound strip and the answers to the grid's and lane's edits.

#include "ui/editor/PindrelEditor.h"

#include "engine/ParameterIds.h"
#include "sounds/RootNotes.h"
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
    // A new attachment under a running knob drag would leave the host a gesture
    // that never ends: the selection waits for the drag's end.
    if (isStripKnobDragged())
    {
        deferredSelection = row;
        return;
    }
    deferredSelection = -1;

    row = juce::jlimit (0, pn::numRows - 1, row);
    if (! model.isRowInUse (row))
        row = 0;
    selectedRow = row;
    selectedRowKind = model.rowKind (row);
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
        // The attachment sets the parameter's default as the double-click value; PAN,
        // NUDGE and SWING go back to 0.
        if (i == 8 || i == 10 || i == 11)
            k.slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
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

    bindSoundView (row, noteRow);

    for (auto& lane : laneRows)
        lane->setSelected (lane->getRow() == row);

    refreshVelocityLane();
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

    sampleButton.setButtonText (model.rowSampleName (r).toUpperCase());
    updateSoundView();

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
    updateSoundView();
}

// The view writes the row's parameters through attachments of its own, which
// also bring it each value, from wherever it came.
void PindrelEditor::bindSoundView (int row, bool noteRow)
{
    SoundView::RowParameters bound;
    for (int i = 0; i < pn::numRowParameters; ++i)
    {
        auto* parameter = model.findParameter (model.rowParameterId (row, pn::rowParamSuffixes[i]));
        if (parameter == nullptr)
            continue;
        auto& b = bound[(size_t) i];
        b.attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this, which = (pn::RowParam) i] (float v) { soundView.setParameterValue (which, v); },
            model.parameters().undoManager);
        b.defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // The value text, with the unit label where the parameter has one.
        b.valueText = [parameter] (float v) {
            return parameter->getText (parameter->convertTo0to1 (v), 0) + parameter->getLabel();
        };
    }
    soundView.setRow (row, noteRow, std::move (bound));
    for (int i = 0; i < pn::numRowParameters; ++i)
        if (auto* p = soundView.findRowParameter ((pn::RowParam) i))
            p->attachment->sendInitialUpdate();
    updateSoundView();
}

void PindrelEditor::updateSoundView()
{
    soundView.setSample (model.rowSample (soundView.getRow()));
}

void PindrelEditor::onSampleButton()
{
    buildSampleMenu().showMenuAsync (menuOptionsAt (sampleButton));
}

juce::PopupMenu PindrelEditor::buildSampleMenu()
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
        if (safe != nullptr)
            safe->useBuiltInSound (row);
    });
    menu.addSeparator();
    menu.addItem ("Tip: Drop A File Onto A Row To Load It.", false, false, [] {});
    return menu;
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
    stepGrid.setPattern (model.pattern());
    if (row >= 0 && row < pn::numRows)
        refreshLaneRow (row);
    if (row == selectedRow)
        updateRowControls();
    refreshVelocityLane();
}

//==============================================================================
// "Use The Built-In Sound": the synthesised bass on a note row, else the kit's drum
// for the row. Sounded only when the row has a sound afterwards.
void PindrelEditor::useBuiltInSound (int row)
{
    model.useBuiltInSound (row);
    if (model.hasRowSample (row))
        model.audition (row, 0, 0.85f);
    refresh();
}

bool PindrelEditor::isStripKnobDragged() const
{
    for (auto& k : soundKnobs)
        if (k.slider.getThumbBeingDragged() >= 0)
            return true;
    return levelKnob.slider.getThumbBeingDragged() >= 0 || ghostsKnob.slider.getThumbBeingDragged() >= 0;
}

// A selection asked for during a strip knob drag runs once the last drag ended
// (the slider has ended its gesture with the attachment by then).
void PindrelEditor::watchStripKnobDrags()
{
    auto watch = [this] (juce::Slider& slider) {
        slider.onDragEnd = [this] {
            if (deferredSelection >= 0 && ! isStripKnobDragged())
                selectRow (deferredSelection);
        };
    };
    for (auto& k : soundKnobs)
        watch (k.slider);
    watch (levelKnob.slider);
    watch (ghostsKnob.slider);
}

bool PindrelEditor::selectedRowKindChanged() const
{
    return model.rowKind (selectedRow) != selectedRowKind;
}

void PindrelEditor::followSelectedRow()
{
    if (selectedRowKindChanged())
        selectRow (selectedRow);
    refreshVelocityLane();
}

void PindrelEditor::refreshVelocityLane()
{
    auto& lane = velocityLane;
    const int row = lane.getRow();
    lane.setGridColumns (stepGrid.getX() - lane.getX(), stepGrid.getWidth(), stepGrid.firstVisibleBar, stepGrid.visibleBars);
    lane.setRowName (model.rowName (row));
    lane.setRowSteps (model.bars(), model.rowDivision (row), model.pattern().steps[(size_t) row]);
    lane.setSilent (model.isRowSilent (row));
    lane.setKey (model.grooveKey());
    // Root readings are made lazily per sample; only the PITCH page shows them.
    if (lane.getMode() == VelocityLane::pitchMode)
        lane.setRootNotes (model.detectRootNote (row), model.isRootNoteBestGuess (row), model.manualRootNote (row),
                           model.playedRootNote (row));
}

bool PindrelEditor::tuneRowToKey (int row, float tune)
{
    if (! model.setRowTune (row, tune))
        return false;
    if (model.playheadBeats() < 0.0)
        model.audition (row, 0, 0.85f);
    return true;
}

//==============================================================================
// The headers' wishes, carried out on the model (their notices are set where they are built).
void PindrelEditor::wireLaneRowWishes (LaneRow& lane)
{
    lane.onLockWanted = [this] (int row, bool locked) {
        model.setRowLocked (row, locked);
        model.notifyModelChanged (pn::rowsChanged);
    };
    lane.onMuteWanted = [this] (int row, bool muted) {
        model.setRowMuted (row, muted);
        model.notifyModelChanged (pn::rowsChanged);
    };
    lane.onSoloWanted = [this] (int row, bool solo) {
        model.setRowSolo (row, solo);
        model.notifyModelChanged (pn::rowsChanged);
    };
    lane.onFocusWanted = [this] (int row, bool toggle) {
        // F is off while a row is muted: a toggle of a muted row can only take it out
        // (the mute itself may have done that already).
        if (toggle && model.isRowMuted (row) && ! model.isRowFocused (row))
            return;
        model.focusRow (row, toggle);
    };
    lane.onDivisionWanted = [this] (int row, int division, const RowSteps& steps) {
        model.setRowDivision (row, division, steps);
    };
    lane.onSampleDropped = [this] (int row, const juce::File& file) { return model.loadRowSample (row, file); };
    lane.onAudition = [this] (int row, float level, int pitch) { model.audition (row, pitch, level); };
    lane.onRotateWanted = [this] (int row, int steps) { model.rotateRow (row, steps); };
    lane.onStepsEdited = [this] (int row, const RowSteps& steps) {
        model.setRowSteps (row, steps);
        model.rebuildPlayback();
        model.notifyModelChanged (pn::patternChanged);
    };
    lane.onRenameWanted = [this] (int row, const juce::String& name) { model.setTrackName (row, name); };
    lane.onRemoveTrackWanted = [this] (int row) { model.removeTrack (row); };
    lane.onStatus = [this] (const juce::String& text) { setStatus (text); };
    lane.menuParent = this;
}

void PindrelEditor::wireVelocityLane()
{
    auto& lane = velocityLane;
    lane.menuParent = this;
    lane.onChange = [this] (int row) {
        onRowEdited (row);
        stepGrid.repaint();
    };
    lane.onStepsEdited = [this] (int row, const RowSteps& steps) { model.setRowSteps (row, steps); };
    lane.onAudition = [this] (int row, float level, int pitch) { model.audition (row, pitch, level); };
    lane.onKeyChosen = [this] (int key) { model.setGrooveKey (key); };
    lane.onSetManualRoot = [this] (int row, int pitchClass) {
        model.setManualRootNote (row, pitchClass);
        refreshVelocityLane();
    };
    lane.onTuneToKey = [this] (int row, float tune) { return tuneRowToKey (row, tune); };
    lane.onTuneChanged = [this] (int row) {
        setStatus (model.rowName (row) + " tuned to " + noteName (model.grooveKey()) + ".");
        if (row == selectedRow)
            updateRowControls();
        refreshVelocityLane();
    };
}
