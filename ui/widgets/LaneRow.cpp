/*
 * Runs one row's header: name, mute, solo, focus, grid division, drag handle, row menu and sample
 * drops. The row works on its own copy of the state, the view; setView replaces it and refresh
 * copies it to the controls. An edit here usually changes the view first, then asks the owner for
 * the same change through a callback that carries the row number, and last sends a general change
 * notice. The repeat commands also exist as static functions that reach a row through reader and
 * writer callbacks, so they need no LaneRow.
 */
#include "ui/widgets/LaneRow.h"

#include "sounds/DroppedPaths.h"
#include "ui/look/FontBank.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"
#include "ui/look/PindrelLookAndFeel.h"

namespace
{
const char* const trackNameTooltip =
    "Click to audition the sound and open its controls in the panel on the right. Double-click to rename the track. "
    "Right-click to shift it by one step, copy its first bar across the pattern, rename it or remove it.";
const char* const drumNameTooltip =
    "Click to audition the sound and open its controls in the panel on the right, where you can adjust tuning, "
    "envelopes, filters, drive and more. Right-click to shift the row by one step or copy its first bar across the "
    "entire pattern.";
const char* const arrowKeysTooltip = " Up/Down arrows select a row; Left/Right arrows shift it by one step.";

constexpr int maxTrackNameLength = 24;

bool isTrack (int row) noexcept
{
    return row >= pn::numDrumRows && row < pn::numRows;
}

// Bars x steps per bar, never more than the 128 stored steps.
int rowLength (const LaneRow::RepeatRow& r) noexcept
{
    return juce::jlimit (0, pn::maxSteps, r.bars * stepsPerBarForDivision (r.division));
}

// Searches backwards and gives -1 for a row without hits. The length must not exceed the stored
// steps, as the index is not checked; rowLength sees to that.
int lastHit (const RowSteps& steps, int length) noexcept
{
    for (int i = length; --i >= 0;)
        if (steps[(size_t) i].velocity > 0)
            return i;
    return -1;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::TextEditor> makeInlineTextEditor (juce::Colour accent, float fontHeight)
{
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setMultiLine (false);
    editor->setFont (condensedFont (fontHeight));
    editor->setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    editor->setColour (juce::TextEditor::outlineColourId, accent);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor->setColour (juce::TextEditor::textColourId, Palette::text);
    return editor;
}

void deleteTextEditorLater (std::unique_ptr<juce::TextEditor> editor)
{
    if (editor == nullptr)
        return;

    // The editor lives on until the message loop gets to it, and must not call back into its
    // former owner in that time.
    editor->onReturnKey = nullptr;
    editor->onEscapeKey = nullptr;
    editor->onFocusLost = nullptr;
    editor->onTextChange = nullptr;
    // The deletion waits because this may be called from one of the editor's own callbacks. A
    // shared pointer is used since the function object given to callAsync has to be copyable; the
    // editor dies with the last copy.
    std::shared_ptr<juce::TextEditor> dying (editor.release());
    juce::MessageManager::callAsync ([dying] {});
}

//==============================================================================
LaneRow::LaneRow (int r)
    : dragHandle (r),
      row (juce::jlimit (0, pn::numRows - 1, r))
{
    nameButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    nameButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff181918));
    nameButton.getProperties().set (LookProperty::left, true);
    nameButton.getProperties().set (LookProperty::fontSize, 12);
    nameButton.onClick = [this] {
        if (namePressedWithRight)
            return; // the row menu came from mouseDown
        if (onSelect)
            onSelect (row);
    };
    // Brings the button's presses and double-clicks to this row's own mouse handlers, which tell
    // them apart by eventComponent.
    nameButton.addMouseListener (this, false);

    // The button flips itself before onClick runs, so the handler reads the new state from it.
    // Solo works in the same way.
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff3b2e));
    muteButton.setTooltip ("Mutes this row during playback and excludes it from audio and MIDI exports.");
    muteButton.onClick = [this] { muteClicked(); };

    soloButton.setClickingTogglesState (true);
    soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffc61a));
    soloButton.setTooltip ("Solo this row to hear only the soloed rows. You can solo multiple rows, and solo settings "
                           "also apply to exports.");
    soloButton.onClick = [this] {
        view.solo = soloButton.getToggleState();
        if (onSoloWanted)
            onSoloWanted (row, view.solo);
        if (onChange)
            onChange();
    };

    // F shows the model's focus flag; a click asks for a change.
    focusButton.setColour (juce::TextButton::buttonOnColourId, Palette::ledLime);
    focusButton.setTooltip ("Focus: Only the focused row changes when you press Generate or move Density, Skip, Variation "
                            "and Ghosts (Swing, Humanize and Accent still shape the whole groove). Press F on another row "
                            "to move the focus, or Ctrl-click F (Cmd-click on Mac) to focus several rows at once. Click "
                            "again to end Focus. Keyboard Shortcut: (Shift+F) on the selected row.");
    focusButton.onClick = [this] {
        // The second argument tells whether Ctrl, or Cmd on a Mac, was held, which asks to focus
        // several rows instead of moving the focus.
        if (onFocusWanted)
            onFocusWanted (row, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
        if (onChange)
            onChange();
    };

    for (auto* b : { &muteButton, &soloButton, &focusButton })
        b->setColour (juce::TextButton::textColourOffId, Palette::textSecondary);

    // The item ids are the division codes plus one, because a combo box uses id 0 for no
    // selection. refresh and divisionChosen convert between the two.
    divisionBox.addItem ("1/8", 1);
    divisionBox.addItem ("1/16", 2);
    divisionBox.addItem ("1/16T", 3);
    divisionBox.addItem ("1/32", 4);
    divisionBox.setTooltip ("Sets the grid resolution for this row: 1/8, 1/16, 1/16 triplets or 1/32. Existing hits are "
                            "moved to the nearest step when the resolution changes.");
    divisionBox.onChange = [this] { divisionChosen(); };

    dragHandle.setTooltip ("Drag this row into your DAW to export it as an individual audio stem. Hold Shift as you start "
                           "dragging to export MIDI instead (on C3).");
    dragHandle.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addAndMakeVisible (dragHandle);

    for (auto* c : std::initializer_list<juce::Component*> { &nameButton, &muteButton, &soloButton, &focusButton, &divisionBox })
        addAndMakeVisible (c);

    refresh();
}

LaneRow::~LaneRow()
{
    nameButton.removeMouseListener (this);
    if (renameEditor != nullptr)
    {
        // Destroying an editor that has the focus could report a focus loss, and finishRename
        // would then run on a row that is already being torn down.
        renameEditor->onFocusLost = nullptr;
        renameEditor.reset();
    }
}

//==============================================================================
void LaneRow::setView (const View& newView)
{
    view = newView;
    // Held to the four codes the division box has items for.
    view.division = juce::jlimit (0, 3, view.division);
    refresh();
}

void LaneRow::refresh()
{
    nameButton.setButtonText (view.name.toUpperCase());
    nameButton.setTooltip (juce::String (isTrack (row) ? trackNameTooltip : drumNameTooltip) + arrowKeysTooltip);
    // No notifications from here on: showing the owner's state must not come back to the owner as
    // a user's change.
    muteButton.setToggleState (view.muted, juce::dontSendNotification);
    soloButton.setToggleState (view.solo, juce::dontSendNotification);
    focusButton.setToggleState (view.focused, juce::dontSendNotification);
    updateEnablement();
    divisionBox.setSelectedId (view.division + 1, juce::dontSendNotification);
    repaint();
}

void LaneRow::updateEnablement()
{
    // A muted row can be neither soloed nor focused, which matches muteClicked dropping both.
    const bool enabled = ! view.muted;
    if (soloButton.isEnabled() != enabled)
        soloButton.setEnabled (enabled);
    if (focusButton.isEnabled() != enabled)
        focusButton.setEnabled (enabled);
}

void LaneRow::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

//==============================================================================
void LaneRow::toggleLock()
{
    view.locked = ! view.locked;
    if (onLockWanted)
        onLockWanted (row, view.locked);
    repaint();
    if (onLockChanged)
        onLockChanged();
}

// A mute also drops the row's solo and takes it out of the focus set.
void LaneRow::muteClicked()
{
    view.muted = muteButton.getToggleState();
    if (onMuteWanted)
        onMuteWanted (row, view.muted);

    if (view.muted)
    {
        // Sent to the owner even if the row was not soloed; the button is changed silently so that
        // its handler does not run as well.
        view.solo = false;
        soloButton.setToggleState (false, juce::dontSendNotification);
        if (onSoloWanted)
            onSoloWanted (row, false);

        if (view.focused)
        {
            view.focused = false;
            focusButton.setToggleState (false, juce::dontSendNotification);
            // The true is what a Ctrl-click sends, so the request concerns this row's place among
            // the focused rows. It is sent only for a focused row.
            if (onFocusWanted)
                onFocusWanted (row, true);
        }
    }

    updateEnablement();
    repaint();
    if (onChange)
        onChange();
}

void LaneRow::divisionChosen()
{
    // An empty selection has id 0 and would give -1, which the limit turns into 0.
    const int code = juce::jlimit (0, 3, divisionBox.getSelectedId() - 1);
    if (code == view.division)
        return;

    // The conversion needs the old division, so it comes before the view takes the new one. The
    // owner then gets the code and the matching steps in one call.
    view.steps = convertedSteps (view.steps, view.division, code, view.pitched);
    view.division = code;
    if (onDivisionWanted)
        onDivisionWanted (row, code, view.steps);
    if (onChange)
        onChange();
}

RowSteps LaneRow::convertedSteps (const RowSteps& steps, int fromDivision, int toDivision, bool pitched)
{
    auto converted = convertRowDivision (steps, fromDivision, toDivision);
    if (! pitched)
        return converted;

    // Notes are refitted over four bars of the new division, whatever the
    // pattern's bar count, so no note runs into the next one.
    const int range = juce::jmin (pn::maxSteps, 4 * stepsPerBarForDivision (toDivision));
    for (int i = 0; i < range; ++i)
    {
        auto& s = converted[(size_t) i];
        if (s.velocity == 0)
            continue;
        // Finds the next hit, or the end of the range if there is none. With hits at 4 and 6, a
        // length of 5 at step 4 is cut to 2; a shorter note keeps its length, and none falls below
        // 1.
        int next = i + 1;
        while (next < range && converted[(size_t) next].velocity == 0)
            ++next;
        s.length = (uint8_t) juce::jmax (1, juce::jmin ((int) s.length, next - i));
    }
    return converted;
}

void LaneRow::removeTrack()
{
    if (isTrack (row) && onRemoveTrackWanted)
        onRemoveTrackWanted (row);
    if (onTracksChanged)
        onTracksChanged();
}

//==============================================================================
juce::PopupMenu LaneRow::buildRowMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu is shown asynchronously and the row may be gone when an item is chosen, so the
    // actions hold a safe pointer instead of this.
    const SafePointer<LaneRow> safe (this);

    menu.addItem (view.locked ? "Unlock Row (Generate Can Change It)" : "Lock Row (Generate Leaves It Alone)", [safe] {
        if (safe != nullptr)
            safe->toggleLock();
    });
    menu.addSeparator();

    // The row does not shift its own steps; it asks the owner with -1 or 1 and leaves the view as
    // it is.
    for (const int by : { -1, 1 })
        menu.addItem (by < 0 ? "Move Row One Step Earlier (Left Arrow)" : "Move Row One Step Later (Right Arrow)", [safe, by] {
            if (safe == nullptr)
                return;
            if (safe->onRotateWanted)
                safe->onRotateWanted (safe->row, by);
            if (safe->onChange)
                safe->onChange();
        });

    menu.addSeparator();
    menu.addSectionHeader ("Repeat");
    // The values passed first only decide which items appear. The reader fetches the row again
    // when an item is chosen, so the edit applies to the steps of that moment and not to those
    // seen when the menu was built.
    addRepeatItems (
        menu, row, { view.bars, view.division, view.steps },
        [safe] (RepeatRow& now) {
            if (safe == nullptr)
                return false;
            now = { safe->view.bars, safe->view.division, safe->view.steps };
            return true;
        },
        [safe] (int r, const RowSteps& steps) {
            if (safe == nullptr)
                return;
            safe->view.steps = steps;
            if (safe->onStepsEdited)
                safe->onStepsEdited (r, steps);
        },
        [safe] {
            if (safe != nullptr && safe->onChange)
                safe->onChange();
        });

    menu.addSeparator();
    // Stays visible but disabled when the view says that no track can be added; the false means
    // that the item is not ticked.
    menu.addItem ("Duplicate To A New Track", view.canAddTrack, false, [safe] {
        if (safe != nullptr && safe->onDuplicate)
            safe->onDuplicate (safe->row);
    });

    if (isTrack (row))
    {
        menu.addItem ("Rename", [safe] {
            if (safe != nullptr)
                safe->startRename();
        });
        menu.addItem ("Remove Track", [safe] {
            if (safe != nullptr)
                safe->removeTrack();
        });
    }
    return menu;
}

void LaneRow::showRowMenu()
{
    // The deletion check closes an open menu if the row is destroyed beneath it.
    auto options = juce::PopupMenu::Options().withTargetComponent (this).withDeletionCheck (*this);
    if (menuParent != nullptr)
        options = options.withParentComponent (menuParent.getComponent());
    buildRowMenu().showMenuAsync (options);
}

//==============================================================================
int LaneRow::repeatLength (int row, const RepeatRow& now) noexcept
{
    if (row < 0 || row >= pn::numRows)
        return 0;
    const int length = rowLength (now);
    const int e = lastHit (now.steps, length);
    if (e < 0)
        return 0;
    // Starts at one beat and doubles until the last hit lies inside. With 4 steps to a beat and
    // the last hit at step 5, it goes from 4 to 8. A result of 0 means that there is no hit, or
    // that the phrase already fills the row and nothing is left to copy to.
    int g = stepsPerBeatForDivision (now.division);
    while (g <= e)
        g *= 2;
    return g < length ? g : 0;
}

juce::String LaneRow::repeatItemText (int c, int s)
{
    if (c <= 0)
        return {};
    // Below one bar the length is counted in beats, a quarter of the bar each: 8 of 16 steps read
    // "Beats 1-2", 4 read "Beat 1". From one bar up it is counted in bars, so 32 of 16 read "Bars
    // 1-2".
    if (c < s)
    {
        const int n = c / (s > 7 ? s / 4 : 1);
        return n <= 1 ? juce::String ("Beat 1 Across The Row") : "Beats 1-" + juce::String (n) + " Across The Row";
    }
    const int m = c / juce::jmax (s, 1);
    return m == 1 ? juce::String ("Bar 1 Across The Row") : "Bars 1-" + juce::String (m) + " Across The Row";
}

void LaneRow::addRepeatItems (juce::PopupMenu& menu, int row, const RepeatRow& now, RepeatReader read, StepsWriter write,
                              std::function<void()> after)
{
    const int bars = now.bars;
    const int s = stepsPerBarForDivision (now.division);
    const int c = repeatLength (row, now);
    const auto text = repeatItemText (c, s);

    // edit: changes the steps when its bound holds for the row as it now is.
    auto makeAction = [row, read, write, after] (std::function<bool (const RepeatRow&, RowSteps&)> edit) {
        // Captures copies, since the item outlives this function. A row that can no longer be read
        // stops the action; an edit that refuses writes nothing, but the closing notice is still
        // sent.
        return [row, read, write, after, edit] {
            RepeatRow current;
            if (read == nullptr || ! read (current))
                return;
            if (row >= 0 && row < pn::numRows && edit (current, current.steps) && write != nullptr)
                write (row, current.steps);
            if (after != nullptr)
                after();
        };
    };

    // The first n steps across the row.
    auto repeatFirst = [&makeAction] (int n) {
        return makeAction ([n] (const RepeatRow& r, RowSteps& steps) {
            const int length = rowLength (r);
            // Tested again at the time of the choice, because the row may have become shorter
            // since the menu was built.
            if (n <= 0 || n >= length)
                return false;
            // The source index stays below n and writing starts at n, so the steps copied from are
            // never overwritten. With n = 8, step 19 takes step 3.
            for (int i = n; i < length; ++i)
                steps[(size_t) i] = steps[(size_t) (i % n)];
            return true;
        });
    };

    if (text.isNotEmpty())
        menu.addItem (text, repeatFirst (c));

    auto barOneAcross = makeAction ([] (const RepeatRow& r, RowSteps& steps) {
        // The bar length comes from the row as it now is, so a division changed in the meantime
        // still copies exactly one bar.
        const int spb = stepsPerBarForDivision (r.division);
        const int length = rowLength (r);
        if (r.bars <= 1)
            return false;
        for (int i = spb; i < length; ++i)
            steps[(size_t) i] = steps[(size_t) (i % spb)];
        return true;
    });
    // When the phrase is one bar long, the item above already carries this text and does the same,
    // so it is left out here.
    if (bars >= 2 && c != s)
        menu.addItem ("Bar 1 Across The Row", barOneAcross);

    if (text.isEmpty() && bars == 1)
    {
        menu.addItem ("Draw A Beat Or Two First", false, false, nullptr);
    }
    else if (bars >= 2)
    {
        juce::PopupMenu copyMenu;
        for (int i = 1; i < bars; ++i)
        {
            // Counted from zero, the source bar: "Bar 1 Into Bar 2" has a = 0 and, at 16 steps to
            // a bar, copies steps 0 to 15 onto 16 to 31.
            const int a = i - 1;
            copyMenu.addItem ("Bar " + juce::String (i) + " Into Bar " + juce::String (i + 1),
                              makeAction ([a] (const RepeatRow& r, RowSteps& steps) {
                                  const int spb = stepsPerBarForDivision (r.division);
                                  // The last term is the end of the target bar, which must lie
                                  // within the stored steps. At 32 steps to a bar, a copy into bar
                                  // 5 would end at 160 and is refused.
                                  if (a < 0 || a + 1 >= r.bars || (a + 2) * spb > pn::maxSteps)
                                      return false;
                                  for (int k = 0; k < spb; ++k)
                                      steps[(size_t) ((a + 1) * spb + k)] = steps[(size_t) (a * spb + k)];
                                  return true;
                              }));
        }
        menu.addSubMenu ("Copy Bar To...", copyMenu);
    }
}

//==============================================================================
void LaneRow::startRename()
{
    // Drum rows keep their names, and a second call while the box is open leaves the typed text
    // alone.
    if (! isTrack (row) || renameEditor != nullptr)
        return;

    renameEditor = makeInlineTextEditor (rowColours[(size_t) row], 11.5f);
    auto& editor = *renameEditor;
    editor.setInputRestrictions (maxTrackNameLength);
    editor.setIndents (4, 0);
    editor.setText (view.name, false);
    editor.applyFontToAllText (condensedFont (11.5f));
    editor.setTooltip ("Enter a new track name and press Enter to apply. Press Esc to cancel.");
    editor.setBounds (nameButton.getBounds());
    // Enter and a click elsewhere both apply the name; only Esc drops it.
    editor.onReturnKey = [this] { finishRename (true); };
    editor.onFocusLost = [this] { finishRename (true); };
    editor.onEscapeKey = [this] { finishRename (false); };

    nameButton.setVisible (false);
    addAndMakeVisible (editor);
    editor.selectAll();
    // Only a component that is on screen can take the keyboard focus.
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

void LaneRow::finishRename (bool apply)
{
    // Released first: hiding the box takes its focus, and the focus loss comes
    // back here and must find no box.
    auto editor = std::move (renameEditor);
    if (editor == nullptr)
        return;

    const auto text = editor->getText().trim();
    editor->setVisible (false);
    removeChildComponent (editor.get());
    // finishRename runs inside one of the editor's own callbacks, so the editor must survive until
    // that call has returned.
    deleteTextEditorLater (std::move (editor));
    nameButton.setVisible (true);

    // A blank or unchanged name closes the box without telling the owner anything.
    if (! apply || text.isEmpty() || text == view.name || ! isTrack (row))
        return;

    view.name = text.substring (0, maxTrackNameLength);
    refresh();
    if (onRenameWanted)
        onRenameWanted (row, view.name);
    if (onTracksChanged)
        onTracksChanged();
}

//==============================================================================
void LaneRow::resized()
{
    const int w = getWidth(), h = getHeight();
    const int ch = juce::jmin (h - 2, 22);
    const int y = (h - ch) / 2;
    int right = w;

    // From the right edge leftwards; a control that no longer fits keeps its
    // width and is centred on the room that is left.
    auto place = [&] (juce::Component& c, int width, int gap) {
        const int x = right >= width ? right - width : (right - width) / 2;
        c.setBounds (x, y, width, ch);
        right = x - gap;
    };
    // The order here is the order from right to left. At a width of 200 the handle starts at 184,
    // the division box at 150, focus at 128, solo at 107 and mute at 86, which leaves 22 to 86 for
    // the name.
    place (dragHandle, 16, 3);
    place (divisionBox, 31, 3);
    place (focusButton, 19, 2);
    place (soloButton, 19, 2);
    place (muteButton, 19, 2);

    // The left end is kept free for the lock or instrument symbol, which is painted and not a
    // component of its own.
    const int lock = juce::jmin (w, 22);
    nameButton.setBounds (lock, 2, juce::jmax (0, muteButton.getX() - lock), h < 5 ? 0 : h - 4);
    // The rename box covers the name button and has to follow it when the row changes size.
    if (renameEditor != nullptr)
        renameEditor->setBounds (nameButton.getBounds());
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

    // Centres the 16 pixel symbol in the first 20 columns, one pixel to the right: x is 3 on a row
    // of normal width.
    const juce::Rectangle<float> symbol ((float) ((juce::jmin (getWidth(), 20) - 16) / 2 + 1), (float) ((getHeight() - 16) / 2),
                                         16.0f, 16.0f);
    const auto ink = view.silent ? withAlphaFraction (juce::Colour (0xff1c1d1c), 0.35) : juce::Colour (0xff1c1d1c);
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

//==============================================================================
void LaneRow::mouseDown (const juce::MouseEvent& e)
{
    // Events passed on by the button have coordinates relative to the button, so they must not
    // reach the test for the symbol below.
    if (e.eventComponent == &nameButton)
    {
        namePressedWithRight = e.mods.isRightButtonDown();
        if (namePressedWithRight)
            showRowMenu();
        return;
    }
    if (e.eventComponent != this)
        return;

    // The same 20 columns in which paint puts the symbol, over the full height of the row.
    if (e.x >= 0 && e.x < juce::jmin (getWidth(), 20) && e.y >= 0 && e.y < getHeight())
        toggleLock();
}

void LaneRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Needs no check for the kind of row, as startRename refuses drum rows itself.
    if (e.eventComponent == &nameButton && ! e.mods.isRightButtonDown())
        startRename();
}

//==============================================================================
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

// Only the first file counts; one that cannot be read leaves the row as it
// was and says so.
void LaneRow::filesDropped (const juce::StringArray& files, int, int)
{
    dropHighlight = false;
    if (! files.isEmpty() && onSampleDropped)
    {
        const auto path = pn::droppedPath (files[0]);
        const bool absolute = path.isNotEmpty();
        // An empty path never reaches the loader. After a successful load the row is auditioned
        // first, so the new sample is heard, and the controls and the owner follow.
        if (absolute && onSampleDropped (row, juce::File (path)))
        {
            if (onAudition)
                onAudition (row, 0.85f, 0);
            refresh();
            if (onSampleLoaded)
                onSampleLoaded();
        }
        else if (onStatus)
        {
            // A path that could not be used may still yield a file name for the message; without
            // one the text stays general.
            const auto name = absolute ? juce::File (path).getFileName() : pn::droppedFileName (files[0]);
            onStatus (name.isNotEmpty() ? "Couldn't read " + name : juce::String ("Couldn't read the dropped file"));
        }
    }
    repaint();
}
