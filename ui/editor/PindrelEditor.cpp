#include "ui/editor/PindrelEditor.h"

#include "ui/editor/EditorPainting.h"
#include "ui/look/Palette.h"

PindrelEditor::PindrelEditor (PindrelProcessor& p)
    : juce::AudioProcessorEditor (EditorModel::asAudioProcessor (p)),
      model (p)
{
    // 1. The editor's own look reaches every child.
    setLookAndFeel (&lookAndFeel);

    // 2-3. Every control of the window.
    buildHeader();
    buildMacroFaders();
    buildPerformanceRow();
    buildSoundStrip();
    buildGridSection();
    buildBottomRows();

    // 4. TOOLTIPS starts on until the settings file says otherwise.
    tooltipsToggle.setToggleState (true, juce::dontSendNotification);
    setTooltipsEnabled (true);

    // 5-6. The differences between the standalone program and a host.
    applyFormDifferences();

    // 7. Model changes refresh the window while it exists.
    model.setOnModelChanged ([safe = juce::Component::SafePointer<PindrelEditor> (this)] {
        if (safe != nullptr)
            safe->refresh();
    });

    // 8. Size and limits.
    setResizable (true, true);
    setResizeLimits (1280, 780, 2400, 1500);
    standaloneLimits.editor = this;
    setSize (1280, 800);

    // 11. Keys, and the mouse of every nested child for the focus rule.
    setWantsKeyboardFocus (true);
    addMouseListener (this, true);

    // 12.
    rebuildActiveRows();
    refresh();
    selectRow (0);
    startTimer (33);
}

PindrelEditor::~PindrelEditor()
{
    stopTimer();
    model.setOnModelChanged (nullptr);

    if (limitedWindow != nullptr && limitedWindow->getConstrainer() == &standaloneLimits)
        limitedWindow->setConstrainer (previousConstrainer);

    // Menus and the bus call-out draw with this editor's look: they go first.
    juce::PopupMenu::dismissAllActiveMenus();
    if (busCallOut != nullptr && busCallOut->isCurrentlyModal (false))
        busCallOut->exitModalState (0);
    busCallOut.reset();
    busPanel.reset();

    if (installedDefaultLookAndFeel)
        setDefaultLookAndFeelAndFonts (nullptr);

    setLookAndFeel (nullptr);
}

//==============================================================================
double PindrelEditor::lcdPosition() const
{
    const int position = model.songPosition();
    return lcdPlayPosition (model.playheadBeats(), position, model.songEntrySlot (position), model.modelSlot());
}

void PindrelEditor::paint (juce::Graphics& g)
{
    BackgroundContent content;
    content.selectedRow = selectedRow;
    content.playVisible = playButton.isVisible();
    paintBackground (g, backgroundImage, backgroundKey, layout, content);
    drawLcd (g, headerStrip, lcdPosition());
}

void PindrelEditor::paintOverChildren (juce::Graphics& g)
{
    if (fileDragActive && stepGrid.fileDragRow < 0)
        drawDropHint (g, getWidth(), getHeight());
}

//==============================================================================
void PindrelEditor::setTooltipsEnabled (bool enabled)
{
    if (! enabled)
    {
        tooltipWindow.reset();
        return;
    }
    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 500);
        tooltipWindow->setComponentID ("tooltipWindow");
    }
}

void PindrelEditor::setStatus (const juce::String& text)
{
    statusText = text;
    statusExpiry = juce::Time::getMillisecondCounter() + 6000;
    statusLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
// The parts of the refresh the window needs from the start: the rows shown,
// the grid's copy of the pattern and the headers. The timer follows the
// playhead.
void PindrelEditor::rebuildActiveRows()
{
    std::vector<int> rows;
    for (int r = 0; r < pn::numRows; ++r)
    {
        const bool shown = model.isRowInUse (r);
        laneRows[(size_t) r]->setVisible (shown);
        if (shown)
            rows.push_back (r);
    }
    stepGrid.displayRows = rows;
    addDrumTrackButton.setEnabled (model.canAddTrack());

    if (! model.isRowInUse (selectedRow))
        selectRow (0);
    resized();
    stepGrid.repaint();
}

void PindrelEditor::refreshLaneRow (int row)
{
    LaneRow::View view;
    view.name = model.rowName (row);
    view.locked = model.isRowLocked (row);
    view.muted = model.isRowMuted (row);
    view.solo = model.isRowSolo (row);
    view.focused = model.isRowFocused (row);
    view.silent = model.isRowSilent (row);
    view.division = model.rowDivision (row);
    view.pitched = model.isNoteRow (row);
    view.bars = model.bars();
    view.steps = model.pattern().steps[(size_t) row];
    view.canAddTrack = model.canAddTrack();
    laneRows[(size_t) row]->setView (view);
}

void PindrelEditor::refresh()
{
    const auto& pattern = model.pattern();
    stepGrid.visibleBars = pattern.bars == 1 ? 1 : 2;
    stepGrid.setPattern (pattern);

    std::array<bool, pn::numRows> silent {};
    std::array<juce::String, pn::numRows> names;
    for (int r = 0; r < pn::numRows; ++r)
    {
        silent[(size_t) r] = model.isRowSilent (r);
        names[(size_t) r] = model.rowName (r);
        refreshLaneRow (r);
    }
    stepGrid.setSilentRows (silent);
    stepGrid.setRowNames (names);

    const int style = styleSelector.getSelectedItemIndex();
    patternDisplay.setTexts (styleSelector.getItemText (juce::jmax (0, style)),
                             juce::String (pattern.bars) + (pattern.bars == 1 ? " BAR" : " BARS"));
    for (int i = 0; i < 3; ++i)
        lengthButtons[(size_t) i].setToggleState (pattern.bars == (1 << i), juce::dontSendNotification);

    PerfBar::View bar;
    bar.songMode = model.isSongMode();
    bar.modelSlot = model.modelSlot();
    bar.pendingSlot = model.pendingSlot();
    for (int slot = 0; slot < (int) bar.used.size(); ++slot)
        bar.used[(size_t) slot] = model.isSlotUsed (slot);
    perfBar.setView (bar);
    perfBar.grooveBox.setGroove (model.hasGroove(), model.grooveName(), model.grooveSwingPercent());

    undoButton.setEnabled (model.canUndo());
    redoButton.setEnabled (model.canRedo());
    updateRowControls();
    velocityLane.repaint();
    followSelectedRow();
}

void PindrelEditor::timerCallback()
{
    stepGrid.setPlayheadBeat (model.gridPlayhead());
    refreshVelocityLane();

    const int beat = (int) std::floor (lcdPosition());
    if (beat != lastPlayheadBeat)
    {
        lastPlayheadBeat = beat;
        repaint (headerStrip);
    }
}
