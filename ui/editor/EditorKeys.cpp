// Keyboard shortcuts, the keyboard focus, and the key edits of the grid's selection.

#include "ui/editor/PindrelEditor.h"

#include "ui/editor/HostKeyboard.h"

#include <algorithm>
#include <cmath>

namespace
{
const Step emptyStep {};

// The key as the shortcuts read it: its text character upper-cased, else its key code; with
// Ctrl always the key code, since X11 hands control characters as the text then.
juce::juce_wchar shortcutCharacter (const juce::KeyPress& key)
{
    const auto text = key.getTextCharacter();
    const bool useCode = key.getModifiers().isCtrlDown() || text == 0;
    return juce::CharacterFunctions::toUpperCase (useCode ? (juce::juce_wchar) key.getKeyCode() : text);
}

juce::String slotLetter (int slot)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + slot));
}
} // namespace

// A key the window takes is a new action: an earlier message gives way unless the key says
// something itself (a key that clicks a button lets the button's handler speak).
bool PindrelEditor::keyPressed (const juce::KeyPress& key)
{
    const int said = statusSerial;
    const bool used = runShortcut (key);
    if (used && statusSerial == said)
        statusGivesWay();
    return used;
}

bool PindrelEditor::runShortcut (const juce::KeyPress& key)
{
    // Keys a dialog of the window leaves unused reach it here; they are not shortcuts then.
    if (saveDialog != nullptr || newFolderDialog != nullptr || movePresetsDialog != nullptr)
        return false;

    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCtrlDown();
    const bool shift = mods.isShiftDown();
    const int code = key.getKeyCode();
    const auto c = shortcutCharacter (key);
    const bool selection = stepGrid.selectionTop >= 0;

    if (ctrl)
    {
        if (c == 'Z' && ! shift)
            undoButton.triggerClick();
        else if (c == 'Z' || c == 'Y')
            redoButton.triggerClick();
        else if (c == 'F' && shift)
            toggleSelectedRowInFocus();
        else if (c == 'D' && ! selection)
            doubleButton.triggerClick();
        else if (c == 'D')
            duplicateSelectionForward();
        else
            return false; // Ctrl+F and every other Ctrl key belong to the host
        return true;
    }

    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        if (! selection)
            return false;
        clearSelectedSpan();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (! selection)
            return false;
        stepGrid.clearSelection();
        return true;
    }
    if (code == juce::KeyPress::spaceKey)
    {
        if (model.isKnownPluginHost())
            return false; // the host's transport key
        playButton.triggerClick();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        model.rotateRow (selectedRow, code == juce::KeyPress::leftKey ? -1 : 1);
        stepGrid.repaint();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        return selectNeighbourRow (code == juce::KeyPress::upKey ? -1 : 1);

    if (c == 'F' && shift)
    {
        focusOnlySelectedRow();
        return true;
    }
    if (c >= '1' && c <= '8')
    {
        selectSlotFromKey ((int) (c - '1'));
        return true;
    }

    switch (c)
    {
        case ',':
        case '<':
            grooveBackButton.triggerClick();
            return true;
        case '.':
        case '>':
            grooveForwardButton.triggerClick();
            return true;
        case 'F':
            fillButton.triggerClick();
            return true;
        case 'G':
            generateButton.triggerClick();
            return true;
        case 'H':
            heartCurrentGroove();
            return true;
        case 'V':
            varyButton.triggerClick();
            return true;
        default:
            return false;
    }
}

//==============================================================================
void PindrelEditor::toggleSelectedRowInFocus()
{
    const int r = selectedRow;
    const auto name = model.rowName (r);
    if (model.isRowMuted (r) && ! model.isRowFocused (r))
    {
        setStatus ("Unmute " + name + " to focus it.");
        return;
    }

    model.focusRow (r, true);
    if (model.isRowFocused (r))
        setStatus (name + " added to the focus.");
    else if (model.isAnyRowFocused())
        setStatus (name + " taken out of the focus (locked until Focus ends).");
    else
        setStatus ("Focus off: your own locks are back.");
    refresh();
}

void PindrelEditor::focusOnlySelectedRow()
{
    const int r = selectedRow;
    const auto name = model.rowName (r);
    if (model.isRowMuted (r) && ! model.isRowFocused (r))
    {
        setStatus ("Unmute " + name + " to focus it.");
        return;
    }

    model.focusRow (r, false);
    setStatus (model.isRowFocused (r) ? name + " focused: only this row changes. Shift+F again ends Focus."
                                      : juce::String ("Focus off: your own locks are back."));
    refresh();
}

void PindrelEditor::duplicateSelectionForward()
{
    const double s = stepGrid.selectionStartBeat;
    const double e = stepGrid.selectionEndBeat;
    const double d = e - s;
    const int bars = model.bars();

    if (d <= 0.0)
    {
        setStatus ("The selection is empty. Shift-drag across the steps first.");
    }
    else if (e >= 4.0 * bars - 0.000001)
    {
        setStatus ("The selection already reaches the end of the pattern. Press DOUBLE for more bars.");
    }
    else
    {
        model.duplicateRange (stepGrid.getSelectedRows(), s, e, d);
        stepGrid.selectionStartBeat = s + d;
        stepGrid.selectionEndBeat = juce::jmin (4.0 * bars, e + d);

        const int newBar = (int) (stepGrid.selectionStartBeat / 4.0);
        const int pastShown = stepGrid.firstVisibleBar + stepGrid.visibleBars;
        if (newBar >= pastShown && pastShown < bars)
            stepGrid.firstVisibleBar = pastShown;
        stepGrid.repaint();
    }
    refresh();
}

// Bass rows keep their notes: a span clear is for drum hits.
void PindrelEditor::clearSelectedSpan()
{
    const double s = stepGrid.selectionStartBeat;
    const double e = stepGrid.selectionEndBeat;
    const auto& pattern = model.pattern();

    for (int r : stepGrid.getSelectedRows())
    {
        if (r < 0 || r >= pn::numRows || model.isNoteRow (r))
            continue;
        const int perBar = stepsPerBarForDivision (model.rowDivision (r));
        const double perBeat = perBar / 4.0;
        const int total = juce::jmin (perBar * model.bars(), pn::maxSteps);
        const int first = juce::jmax (0, (int) std::ceil (perBeat * s - 0.000001));
        const int last = juce::jmin ((int) std::ceil (perBeat * e - 0.000001), total);

        RowSteps steps = pattern.steps[(size_t) r];
        for (int i = first; i < last; ++i)
            steps[(size_t) i] = emptyStep;
        model.setRowSteps (r, steps);
        model.rebuildPlayback();
    }

    model.notifyModelChanged (pn::patternChanged);
    stepGrid.repaint();
    refresh();
}

void PindrelEditor::selectSlotFromKey (int slot)
{
    if (model.isSongMode())
    {
        setStatus ("Switch to PATTERNS to change slots with 1-8.");
        return;
    }

    model.queueSlot (slot);
    perfBar.repaint();
    refresh();
    // A switch waits for the next bar whenever something plays: the host or the preview.
    setStatus ("Slot " + slotLetter (slot) + (model.modelSlot() == slot ? "." : " plays from the next bar."));
}

bool PindrelEditor::selectNeighbourRow (int delta)
{
    const int index = stepGrid.displayIndexOfRow (selectedRow);
    const int target = index + delta;
    if (index < 0 || target < 0 || target >= (int) stepGrid.displayRows.size())
        return false;
    selectRow (stepGrid.displayRows[(size_t) target]);
    return true;
}

//==============================================================================
// The standalone form keeps the keyboard on the editor: clicks anywhere in the window give it
// back, except in text fields and in windows of their own (menus, dialogs). The plug-in forms
// leave the keys to the host, which passes them on (hostKey): a click that no text needs hands
// the keyboard focus the framework's window took back to the host's window.
void PindrelEditor::mouseDown (const juce::MouseEvent& event)
{
    wakeRefresh();
    auto* clicked = event.eventComponent;
    if (clicked == nullptr)
        return;
    if (dynamic_cast<juce::TextEditor*> (clicked) != nullptr
        || clicked->findParentComponentOfClass<juce::TextEditor>() != nullptr)
        return;
    if (clicked->getTopLevelComponent() != getTopLevelComponent())
        return;

    const juce::Component::SafePointer<PindrelEditor> safe (this);
    if (hostKeys != nullptr)
        juce::MessageManager::callAsync ([safe] { giveKeysToHostAsync (safe); });
    else
        juce::MessageManager::callAsync ([safe] { grabFocusAsync (safe); });
}

void PindrelEditor::grabFocusAsync (juce::Component::SafePointer<PindrelEditor> editor)
{
    if (editor == nullptr || ! editor->isShowing())
        return;
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return;
    editor->grabKeyboardFocus();
}

bool PindrelEditor::typingInHere() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return dynamic_cast<juce::TextEditor*> (focused) != nullptr && (focused == this || isParentOf (focused));
}

// The window's own focus goes first: the framework gives the part that had it the focus again
// when its window next gets the keyboard, over a text field that a double-click opened meanwhile.
void PindrelEditor::giveKeysToHostAsync (juce::Component::SafePointer<PindrelEditor> editor)
{
    if (editor == nullptr || ! editor->isShowing() || editor->typingInHere())
        return;
    if (auto* peer = editor->getPeer())
    {
        editor->giveAwayKeyboardFocus();
        pn::hostKeyboard::giveToHost (peer->getNativeHandle());
    }
}

PindrelEditor::HostKeys::HostKeys (PindrelEditor& e)
    : editor (e)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

PindrelEditor::HostKeys::~HostKeys()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void PindrelEditor::HostKeys::update()
{
    auto* peer = editor.getPeer();
    auto* now = peer != nullptr ? peer->getNativeHandle() : nullptr;
    const bool take = editor.typingInHere();
    if (now == nullptr || (now == window && take == takesKeys))
        return;
    // A text field that stops typing hands the keyboard back, as a click would.
    const bool typingEnded = now == window && takesKeys && ! take;
    window = now;
    takesKeys = take;
    pn::hostKeyboard::takeKeyEvents (window, take);
    if (typingEnded)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PindrelEditor> (&editor)] { giveKeysToHostAsync (safe); });
}

void PindrelEditor::HostKeys::globalFocusChanged (juce::Component*)
{
    update();
}

bool PindrelEditor::hostKey (const juce::KeyPress& key, bool keyDown)
{
    if (! key.isValid() || hostKeys == nullptr)
        return false;
    auto& used = hostKeys->usedKeys;
    const auto found = std::find (used.begin(), used.end(), key.getKeyCode());
    if (! keyDown)
    {
        if (found == used.end())
            return false;
        used.erase (found);
        return true;
    }

    // A text field of this window that holds the focus types the key; a modal part of the window
    // (a menu, a call-out) takes it before the shortcuts.
    bool consumed = false;
    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (typingInHere())
        consumed = juce::Component::getCurrentlyFocusedComponent()->keyPressed (key);
    else if (modal != nullptr && isCurrentlyBlockedByAnotherModalComponent())
        consumed = modal->keyPressed (key);
    else
        consumed = keyPressed (key);
    if (consumed && found == used.end())
        used.push_back (key.getKeyCode());
    return consumed;
}
