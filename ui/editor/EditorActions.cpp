// What the header, pattern-bar and output buttons do.

#include "ui/editor/PindrelEditor.h"

#include "engine/ParameterIds.h"
#include "ui/editor/OpenExternal.h"
#include "ui/widgets/BusPanel.h"

void PindrelEditor::onStyleStep (int delta)
{
    const int count = styleSelector.getNumItems();
    if (count <= 0)
        return;
    const int index = (count + styleSelector.getSelectedItemIndex() + delta % count) % count;
    styleSelector.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void PindrelEditor::onLengthButton (int index)
{
    lengthSelector.setSelectedItemIndex (index, juce::sendNotificationSync);
}

namespace
{
using SafeEditor = juce::Component::SafePointer<PindrelEditor>;

// Whether some drum row 0-7 is in use and not locked (and, when asked, not held).
bool anyChangeableDrumRow (const EditorModel& model, bool notHeld)
{
    for (int r = 0; r < pn::numDrumRows; ++r)
        if (model.isRowInUse (r) && ! model.isRowLocked (r) && ! (notHeld && model.isRowHeld (r)))
            return true;
    return false;
}

const Step emptyStep {};

RowSteps emptyRow()
{
    RowSteps steps;
    steps.fill (emptyStep);
    return steps;
}
} // namespace

// The button menus open inside the window, as its children: they scale with it, and need no
// window of their own from the desktop (which some hosts' windows and a bare X server refuse).
juce::PopupMenu::Options PindrelEditor::menuOptionsAt (juce::Component& target)
{
    return juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (this);
}

void PindrelEditor::onGenerate()
{
    if (anyChangeableDrumRow (model, false))
        model.generate(); // the model's notice refreshes the window
    else
        setStatus (nothingChangedMessage ("Generate"));
}

juce::PopupMenu PindrelEditor::buildGenerateMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem ("Unlock All Rows", [safe = SafeEditor (this)] {
        if (safe == nullptr)
            return;
        for (int r = 0; r < pn::numRows; ++r)
            safe->model.setRowLocked (r, false); // clears the held flag too
        safe->model.notifyModelChanged (pn::rowsChanged);
        safe->refresh();
        safe->setStatus ("All rows unlocked: Generate, Fill and Vary can change them again.");
    });
    return menu;
}

void PindrelEditor::onGenerateRightClick()
{
    buildGenerateMenu().showMenuAsync (menuOptionsAt (generateButton));
}

// The processor's fill and vary answer true when none of their tries changed a hit.
void PindrelEditor::onFill()
{
    fillLitUntil = model.now() + 180;
    if (anyChangeableDrumRow (model, true) && ! model.fill())
        setStatus ("Fill on the last bar. Click FILL again for a different one, or right-click to remove it.");
    else
        setStatus (nothingChangedMessage ("Fill"));
}

void PindrelEditor::onFillRightClick()
{
    if (model.fillSeed() == 0)
        return;
    model.setFillSeed (0);
    model.applyFillAndVarySeeds();
    setStatus ("Fill removed.");
}

void PindrelEditor::onVary()
{
    varyLitUntil = model.now() + 180;
    if (anyChangeableDrumRow (model, true) && ! model.vary())
        setStatus ("Varied. Click VARY again for another, or right-click to go back.");
    else
        setStatus (nothingChangedMessage ("Vary"));
}

void PindrelEditor::onVaryRightClick()
{
    if (model.varySeed() == 0)
        return;
    model.setVarySeed (0);
    model.applyFillAndVarySeeds();
    setStatus ("Back to the plain groove.");
}

//==============================================================================
void PindrelEditor::onGrooveBack()
{
    model.stepHistory (-1);
}

void PindrelEditor::onGrooveForward()
{
    model.stepHistory (1);
}

void PindrelEditor::onHeart()
{
    heartCurrentGroove();
}

// A full hearted folder is named as the processor names it: the presets folder itself is fine then.
void PindrelEditor::heartCurrentGroove()
{
    const bool hadName = model.historyEntryHasName();
    bool allNamesTaken = false;
    juce::String reason;
    const auto name = model.keepAsPreset (allNamesTaken, reason);
    if (name.isNotEmpty())
    {
        reportLoaded ({}); // the preset's name shows on the LCD
        setStatus ((hadName ? "Already kept in My Presets as " : "Kept in My Presets as ") + name + ".");
    }
    else if (allNamesTaken)
    {
        setStatus (reason + ".");
    }
    else
    {
        setStatus ("Couldn't save to My Presets. Check the presets folder can be written to.");
    }
}

//==============================================================================
// DOUBLE repeats the first bars behind themselves and holds every unlocked row, so the
// regeneration the new bar count sets off keeps them as doubled.
void PindrelEditor::onDouble()
{
    const int bars = snapBars (model.bars());
    if (bars >= 4)
    {
        setStatus ("Already at 4 bars, the longest Pindrel goes.");
        return;
    }

    const auto& pattern = model.pattern();
    for (int r = 0; r < pn::numRows; ++r)
    {
        const int length = juce::jmin (stepsPerBar (pattern, r) * bars, pn::maxSteps / 2);
        RowSteps steps = pattern.steps[(size_t) r];
        for (int j = 0; j < length; ++j)
            steps[(size_t) (j + length)] = steps[(size_t) j];
        model.setRowSteps (r, steps);
        model.setRowHeld (r, ! model.isRowLocked (r));
    }

    const int doubled = bars * 2;
    model.setPatternBars (doubled);
    if (auto* p = model.findParameter (pn::ids::bars))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (doubled == 2 ? 1.0f : 2.0f));
        p->endChangeGesture();
    }

    model.rebuildPlayback();
    model.notifyModelChanged (pn::patternChanged | pn::rowsChanged);
    refresh();
    setStatus ("Doubled to " + juce::String (doubled) + " bars. Edit the new bars, or UNDO.");
}

void PindrelEditor::onClear()
{
    for (int r = 0; r < pn::numRows; ++r)
    {
        model.setRowSteps (r, emptyRow());
        model.setRowLocked (r, false);
        model.setRowHeld (r, true);
    }
    model.setFillSeed (0);
    model.setVarySeed (0);
    model.rebuildPlayback();
    model.notifyModelChanged (pn::patternChanged | pn::rowsChanged);
    refresh();
    setStatus ("Grid cleared. Click a step to start, or UNDO to bring it back.");
}

juce::PopupMenu PindrelEditor::buildClearMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem ("Selected Row (" + model.rowName (selectedRow) + ")", [safe = SafeEditor (this)] {
        if (safe != nullptr)
            safe->clearSelectedRow();
    });
    menu.addItem ("Whole Grid", [safe = SafeEditor (this)] {
        if (safe != nullptr)
            safe->onClear();
    });
    return menu;
}

void PindrelEditor::onClearRightClick()
{
    buildClearMenu().showMenuAsync (menuOptionsAt (clearButton));
}

// While other rows are in focus the row keeps its lock: focus locks every row it leaves out.
void PindrelEditor::clearSelectedRow()
{
    const int r = selectedRow;
    model.setRowSteps (r, emptyRow());
    const bool keepLock = model.isAnyRowFocused() && ! model.isRowFocused (r);
    if (! keepLock)
        model.setRowLocked (r, false);
    model.setRowHeld (r, true);
    model.rebuildPlayback();
    model.notifyModelChanged (pn::patternChanged | pn::rowsChanged);
    refresh();
    setStatus (model.rowName (r) + " cleared. Generate fills it again, or UNDO brings it back.");
}

void PindrelEditor::onBarsPage (int firstBar)
{
    stepGrid.firstVisibleBar = firstBar;
    stepGrid.repaint();
    velocityLane.repaint();
}

void PindrelEditor::onPlay()
{
    if (playButton.getToggleState() && ! model.hasAudioOutput())
    {
        playButton.setToggleState (false, juce::dontSendNotification);
        setStatus ("No audio output. Choose one in OPTIONS, Audio/MIDI Settings.");
        return;
    }
    model.setPreviewPlaying (playButton.getToggleState());
}

void PindrelEditor::onUndo()
{
    model.undo();
    refresh();
}

void PindrelEditor::onRedo()
{
    model.redo();
    refresh();
}

void PindrelEditor::onSplitOutputs()
{
    const bool on = splitOutputsToggle.getToggleState();
    model.setSplitOutputs (on);
    busButton.setTooltip (busTooltipText (on));
    if (! on)
        setStatus ("All rows play through the main output again, and the Bus is back on.");
    else if (model.midiTrigger())
        setStatus ("Each row now plays through its own output (Kick on 2, Snare on 3, and so on). Route them to channels "
                   "in your DAW.");
    else
        setStatus ("Each row now has its own output (Kick on 2, Snare on 3...). Tip: turn on MIDI Trigger to choose which "
                   "bars play by drawing notes.");
}

void PindrelEditor::onMidiTrigger()
{
    const bool on = midiTriggerToggle.getToggleState();
    model.setMidiTrigger (on);
    setStatus (on ? "Pindrel now plays only while a MIDI note is held on its track. Draw a note on every bar where you "
                    "want drums."
                  : "Pindrel plays whenever your DAW plays again.");
}

// The call-out box and its panel are owned here (not by the framework's modal
// callback) so that closing the window takes them down at once, while the
// look-and-feel and the parameters their attachments listen to still exist.
void PindrelEditor::onBus()
{
    if (busCallOut != nullptr && busCloseWaiting)
    {
        // A click here means no knob is held any more, whatever the count says.
        busKnobDrags = 0;
        closeBusCallOut();
    }
    if (busCallOut != nullptr)
    {
        busCallOut->dismiss();
        return;
    }

    if (model.splitOutputs() && ! model.isStandalone())
        setStatus ("Bus is off while Split Outputs is on. Turn Split Outputs off to glue and drag out the loop.");

    auto panel = std::make_unique<BusPanel> (model.parameters());
    busKnobDrags = 0;
    busCloseWaiting = false;
    for (auto& knob : panel->knobs)
    {
        knob.slider.onDragStart = [this] { ++busKnobDrags; };
        knob.slider.onDragEnd = [this] {
            busKnobDrags = juce::jmax (0, busKnobDrags - 1);
            if (busKnobDrags == 0 && busCloseWaiting) // not from inside the knob's own mouse-up
                juce::MessageManager::callAsync ([safe = SafeEditor (this)] {
                    if (safe != nullptr)
                        safe->closeBusCallOut();
                });
        };
    }
    busPanel = std::move (panel);
    busCallOut = std::make_unique<juce::CallOutBox> (*busPanel, busButton.getBounds(), this);
    busCallOut->setComponentID ("busCallOut");
    busCallOut->setVisible (true);
    busCallOut->enterModalState (true, juce::ModalCallbackFunction::create ([safe = SafeEditor (this)] (int) {
                                     if (safe != nullptr)
                                         safe->closeBusCallOut();
                                 }),
                                 false);
}

// Escape closes the call-out even while a knob is held: it hides at once and goes when the
// drag ends, so the knob's attachment ends the host's change gesture first.
void PindrelEditor::closeBusCallOut()
{
    if (busKnobDrags > 0)
    {
        busCloseWaiting = true;
        if (busCallOut != nullptr)
            busCallOut->setVisible (false);
        return;
    }
    busCloseWaiting = false;
    busCallOut.reset();
    busPanel.reset();
}

void PindrelEditor::onHoverText (const juce::String& text)
{
    setStatus (text);
}

//==============================================================================
void PindrelEditor::onExportAll()
{
    fileChooser = std::make_unique<juce::FileChooser> (
        "Choose where to export", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), juce::String());
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [safe = SafeEditor (this)] (const juce::FileChooser& chooser) {
                                  if (safe != nullptr)
                                      safe->onExportFolderChosen (chooser.getResult());
                              });
}

// The folder is opened, not selected in its parent: the Linux file managers' handler takes a
// folder, and the framework's reveal runs the path through a shell.
void PindrelEditor::onExportFolderChosen (const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    const auto written = model.exportAll (folder, isBakeSwingOn());
    if (written == juce::File())
    {
        setStatus ("Couldn't export to " + folder.getFullPathName() + ". Check that it can be written to and has room.");
        return;
    }
    setStatus ("Exported to " + written.getFullPathName());
    pn::openExternal (written.getFullPathName());
}
