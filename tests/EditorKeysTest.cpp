// The keyboard shortcuts through the editor's keyPressed, and the key edits of the grid's selection.

#include "engine/ParameterIds.h"

#include "tests/EditorRig.h"
#include "ui/editor/HostKeyboard.h"
#include "ui/editor/ViewKeys.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using testing_helpers::EditorRig;
using Wrapper = juce::AudioProcessor::WrapperType;
using juce::KeyPress;
using juce::ModifierKeys;

// Counts the clicks of the buttons keys may click, still running each button's own handler.
struct ClickCounter
{
    explicit ClickCounter (EditorRig& rig)
    {
        for (auto* id : { "undoButton", "redoButton", "doubleButton", "playButton", "grooveBackButton", "grooveForwardButton",
                          "fillButton", "generateButton", "varyButton" })
        {
            auto& button = rig.get<juce::Button> (id);
            auto original = button.onClick;
            button.onClick = [this, id, original] {
                ++clicks[id];
                if (original)
                    original();
            };
        }
    }

    juce::String clicked() const
    {
        juce::StringArray ids;
        for (auto& [id, n] : clicks)
            for (int i = 0; i < n; ++i)
                ids.add (id);
        return ids.joinIntoString (" ");
    }

    std::map<juce::String, int> clicks;
};

// A key as X11 hands it over: with Ctrl the text is the control character.
KeyPress key (int code, int mods = 0, juce::juce_wchar text = 0)
{
    if (text == 0 && (mods & ModifierKeys::ctrlModifier) == 0 && code >= 32 && code < 127)
        text = (juce::juce_wchar) code;
    if ((mods & ModifierKeys::ctrlModifier) != 0 && code >= 'a' && code <= 'z')
        text = (juce::juce_wchar) (code - 'a' + 1);
    return KeyPress (code, ModifierKeys (mods), text);
}

constexpr int ctrl = ModifierKeys::ctrlModifier;
constexpr int shift = ModifierKeys::shiftModifier;

// A selection over the given shown rows (display indexes) from s to e beats.
void select (StepGrid& grid, int top, int bottom, double s, double e)
{
    grid.selectionTop = top;
    grid.selectionBottom = bottom;
    grid.selectionStartBeat = s;
    grid.selectionEndBeat = e;
}
} // namespace

TEST (EditorKeys, TheKeyTable)
{
    struct Case
    {
        const char* name;
        KeyPress press;
        bool consumed;
        const char* clicked; // buttons clicked, in name order
    };
    const Case cases[] = {
        { "Ctrl+Z", key ('z', ctrl), true, "undoButton" },
        { "Ctrl+Shift+Z", key ('Z', ctrl | shift), true, "redoButton" },
        { "Ctrl+Y", key ('y', ctrl), true, "redoButton" },
        { "Ctrl+Shift+Y", key ('Y', ctrl | shift), true, "redoButton" },
        { "Ctrl+F", key ('f', ctrl), false, "" },
        { "Ctrl+D", key ('d', ctrl), true, "doubleButton" },
        { "Ctrl+Q", key ('q', ctrl), false, "" },
        { "Ctrl+G", key ('g', ctrl), false, "" },
        { "Backspace", key (KeyPress::backspaceKey), false, "" },
        { "Delete", key (KeyPress::deleteKey), false, "" },
        { "Escape", key (KeyPress::escapeKey), false, "" },
        { "comma", key (','), true, "grooveBackButton" },
        { "<", key (',', shift, '<'), true, "grooveBackButton" },
        { "full stop", key ('.'), true, "grooveForwardButton" },
        { ">", key ('.', shift, '>'), true, "grooveForwardButton" },
        { "f", key ('f'), true, "fillButton" },
        { "G", key ('g', shift, 'G'), true, "generateButton" },
        { "g", key ('g'), true, "generateButton" },
        { "v", key ('v'), true, "varyButton" },
        { "x", key ('x'), false, "" },
        { "9", key ('9'), false, "" },
        { "Space in a host", key (KeyPress::spaceKey), false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (Wrapper::wrapperType_VST3);
        // Something to undo and redo and grooves on both sides in the history, so the editor's
        // timer keeps those buttons enabled.
        auto& p = *rig.processor;
        p.updateUndoHistory(); // the first check clears the stacks for a fresh instance
        p.generate();
        p.generate();
        p.stepHistory (-1);
        p.undoStack.push_back (p.stateAsXmlText());
        p.redoStack.push_back (p.stateAsXmlText());
        rig.editor->refreshTickNow();
        ClickCounter counter (rig);
        EXPECT_EQ (rig.editor->keyPressed (c.press), c.consumed);
        testing_helpers::drainMessages();
        EXPECT_EQ (counter.clicked(), c.clicked);
    }
}

TEST (EditorKeys, KeysWithDirectEffects)
{
    // Space plays in the standalone form and where the form is unknown.
    for (auto form : { Wrapper::wrapperType_Standalone, Wrapper::wrapperType_Undefined })
    {
        EditorRig rig (form);
        rig.processor->prepareToPlay (48000.0, 512); // a device feeds it
        EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::spaceKey)));
        testing_helpers::drainMessages();
        EXPECT_TRUE (rig.processor->previewPlaying.load());
    }

    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& grid = rig.get<StepGrid> ("stepGrid");

    // Left and Right rotate the selected row by one step.
    rig.editor->selectRow (1);
    const auto before = p.pattern.steps[1];
    const int length = p.pattern.getRowLength (1);
    EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::rightKey)));
    for (int j = 0; j < length; ++j)
        ASSERT_EQ (p.pattern.steps[1][(size_t) ((j + 1) % length)], before[(size_t) j]) << j;
    EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::leftKey)));
    EXPECT_EQ (p.pattern.steps[1], before);

    // Up and Down walk the shown rows; past the first one Up is not consumed.
    EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::upKey)));
    EXPECT_EQ (rig.editor->getSelectedRow(), 0);
    EXPECT_FALSE (rig.editor->keyPressed (key (KeyPress::upKey)));
    EXPECT_EQ (rig.editor->getSelectedRow(), 0);
    grid.displayRows = { 0, 2, 5 };
    EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::downKey)));
    EXPECT_EQ (rig.editor->getSelectedRow(), 2);
    rig.editor->rebuildActiveRows();

    // Escape drops a selection.
    select (grid, 0, 1, 0.0, 1.0);
    EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::escapeKey)));
    EXPECT_EQ (grid.selectionTop, -1);

    // H hearts the groove directly.
    EXPECT_TRUE (rig.editor->keyPressed (key ('h')));
    EXPECT_TRUE (rig.status().startsWith ("Kept in My Presets as ")) << rig.status();

    // Digits pick slots; in song mode they say how.
    EXPECT_TRUE (rig.editor->keyPressed (key ('3')));
    EXPECT_EQ (p.modelSlot, 2);
    EXPECT_EQ (rig.status(), "Slot C.");
    p.hostPlaying.store (true);
    p.playing.store (true);
    EXPECT_TRUE (rig.editor->keyPressed (key ('8')));
    EXPECT_EQ (p.pendingSlot.load(), 7);
    EXPECT_EQ (rig.status(), "Slot H plays from the next bar.");
    p.setSongMode (true);
    EXPECT_TRUE (rig.editor->keyPressed (key ('1')));
    EXPECT_EQ (rig.status(), "Switch to PATTERNS to change slots with 1-8.");
}

TEST (EditorKeys, FocusKeys)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;

    // Shift+F focuses the selected row alone and ends the focus again.
    rig.editor->selectRow (1);
    EXPECT_TRUE (rig.editor->keyPressed (key ('f', shift, 'F')));
    EXPECT_TRUE (p.rowFocused[1]);
    EXPECT_EQ (rig.status(), "Snare focused: only this row changes. Shift+F again ends Focus.");
    EXPECT_TRUE (rig.editor->keyPressed (key ('f', shift, 'F')));
    EXPECT_FALSE (p.isAnyRowFocused());
    EXPECT_EQ (rig.status(), "Focus off: your own locks are back.");

    // Ctrl+Shift+F adds and takes out rows.
    EXPECT_TRUE (rig.editor->keyPressed (key ('F', ctrl | shift)));
    EXPECT_EQ (rig.status(), "Snare added to the focus.");
    rig.editor->selectRow (0);
    EXPECT_TRUE (rig.editor->keyPressed (key ('F', ctrl | shift)));
    EXPECT_EQ (rig.status(), "Kick added to the focus.");
    EXPECT_TRUE (rig.editor->keyPressed (key ('F', ctrl | shift)));
    EXPECT_EQ (rig.status(), "Kick taken out of the focus (locked until Focus ends).");
    EXPECT_TRUE (p.rowLocked[0]);
    rig.editor->selectRow (1);
    EXPECT_TRUE (rig.editor->keyPressed (key ('F', ctrl | shift)));
    EXPECT_EQ (rig.status(), "Focus off: your own locks are back.");

    // A muted row cannot join.
    p.rowMuted[2] = true;
    rig.editor->selectRow (2);
    for (const auto& press : { key ('F', ctrl | shift), key ('f', shift, 'F') })
    {
        EXPECT_TRUE (rig.editor->keyPressed (press));
        EXPECT_EQ (rig.status(), "Unmute Clap to focus it.");
        EXPECT_FALSE (p.isAnyRowFocused());
    }
}

TEST (EditorKeys, SpanClearLeavesBassRowsAlone)
{
    for (int division = 0; division < 4; ++division)
    {
        SCOPED_TRACE (division);
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& p = *rig.processor;
        auto& grid = rig.get<StepGrid> ("stepGrid");

        // A full Snare row at the division and a bass track full of notes, both shown.
        p.pattern.division[1] = (uint8_t) division;
        p.pattern.inUse[8] = true;
        p.pattern.kind[8] = 1;
        for (int r : { 1, 8 })
            for (auto& step : p.pattern.steps[(size_t) r])
                step.velocity = 100;
        rig.editor->rebuildActiveRows();
        rig.editor->refresh();
        ASSERT_EQ (grid.displayIndexOfRow (8), 8);
        const auto bass = p.pattern.steps[8];

        // Beats 1 to 2.6 of the Snare, the rows down to the bass track.
        select (grid, 1, 8, 1.0, 2.6);
        EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::deleteKey)));

        const double perBeat = stepsPerBarForDivision (division) / 4.0;
        const int first = (int) std::ceil (perBeat * 1.0 - 0.000001);
        const int last = (int) std::ceil (perBeat * 2.6 - 0.000001);
        for (int i = 0; i < pn::maxSteps; ++i)
            ASSERT_EQ (p.pattern.steps[1][(size_t) i].velocity, i >= first && i < last ? 0 : 100) << i;
        EXPECT_EQ (p.pattern.steps[8], bass);
        EXPECT_EQ (p.pattern.steps[2], grid.getPattern().steps[2]);
        EXPECT_EQ (grid.getPattern().steps[1], p.pattern.steps[1]);
        EXPECT_EQ (grid.selectionTop, 1); // the selection stays

        EXPECT_TRUE (rig.editor->keyPressed (key (KeyPress::backspaceKey)));
    }
}

TEST (EditorKeys, CtrlDDuplicatesTheSelectionForward)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& grid = rig.get<StepGrid> ("stepGrid");
    ASSERT_EQ (p.pattern.bars, 2);
    for (auto& step : p.pattern.steps[0])
        step = Step {};
    p.pattern.steps[0][1].velocity = 110; // beat 0.25 of a 1/16 Kick
    rig.editor->refresh();

    // Beat 0 to 1 of the Kick goes to beat 1 to 2; the selection follows.
    select (grid, 0, 0, 0.0, 1.0);
    EXPECT_TRUE (rig.editor->keyPressed (key ('d', ctrl)));
    EXPECT_EQ (p.pattern.steps[0][5].velocity, 110);
    EXPECT_DOUBLE_EQ (grid.selectionStartBeat, 1.0);
    EXPECT_DOUBLE_EQ (grid.selectionEndBeat, 2.0);

    // A selection that ends at the last beat, and an empty one, change nothing and say why.
    const auto before = p.pattern;
    const std::tuple<double, double, const char*> refused[] = {
        { 6.0, 8.0, "The selection already reaches the end of the pattern. Press DOUBLE for more bars." },
        { 3.0, 3.0, "The selection is empty. Shift-drag across the steps first." },
    };
    for (auto [s, e, text] : refused)
    {
        select (grid, 0, 0, s, e);
        EXPECT_TRUE (rig.editor->keyPressed (key ('d', ctrl)));
        EXPECT_TRUE (p.pattern == before);
        EXPECT_EQ (rig.status(), text);
        EXPECT_DOUBLE_EQ (grid.selectionStartBeat, s);
    }
    testing_helpers::drainMessages(); // no DOUBLE click was posted
    EXPECT_EQ (p.pattern.bars, 2);

    // In four bars, a copy into bar 3 pages the grid there.
    auto& bars = rig.parameter (pn::ids::bars);
    p.timerCallback();
    bars.setValueNotifyingHost (bars.convertTo0to1 (2.0f));
    p.timerCallback();
    ASSERT_EQ (p.pattern.bars, 4);
    select (grid, 0, 0, 4.0, 8.0);
    EXPECT_TRUE (rig.editor->keyPressed (key ('d', ctrl)));
    EXPECT_EQ (grid.firstVisibleBar, 2);
    EXPECT_DOUBLE_EQ (grid.selectionEndBeat, 12.0);
}

// A switch waits for the next bar whenever something plays (the host, or the standalone's own
// preview) and says so, from the keys and from the pattern bar alike; stopped, it is at once.
TEST (EditorKeys, ASlotSwitchThatWaitsSaysSo)
{
    struct Case
    {
        const char* name;
        Wrapper form;
        bool hostPlaying, previewPlaying;
    };
    const Case cases[] = {
        { "standalone preview", Wrapper::wrapperType_Standalone, false, true },
        { "playing host", Wrapper::wrapperType_VST3, true, false },
        { "stopped", Wrapper::wrapperType_Standalone, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (c.form);
        auto& p = *rig.processor;
        const bool waits = c.hostPlaying || c.previewPlaying;
        p.hostPlaying.store (c.hostPlaying);
        p.previewPlaying.store (c.previewPlaying);
        p.playing.store (waits);

        EXPECT_TRUE (rig.editor->keyPressed (key ('2')));
        EXPECT_EQ (rig.status(), waits ? "Slot B plays from the next bar." : "Slot B.");
        EXPECT_EQ (p.modelSlot, waits ? 0 : 1);
        EXPECT_EQ (p.pendingSlot.load(), waits ? 1 : -1);

        auto& bar = rig.get<PerfBar> ("perfBar");
        const auto at = bar.geometry().slotKey (2).getCentre().toFloat();
        bar.mouseDown (testing_helpers::mouseEvent (bar, at, at, 1));
        EXPECT_EQ (rig.status(), waits ? "Slot C starts on the next bar." : "Slot C.");
        EXPECT_EQ (p.pendingSlot.load(), waits ? 2 : -1);
    }
}

// In the standalone form a click anywhere in the window hands the keys back to the editor, later,
// unless the click was in a text field or a text field holds the keys. A plug-in form gives them
// away instead, from every part of its window (to the host's window around it), with the same
// exceptions.
TEST (EditorKeys, WhereAClickLeavesTheKeysInEachForm)
{
    testing_helpers::ignoreXErrors();
    for (const auto form : { Wrapper::wrapperType_Standalone, Wrapper::wrapperType_VST3 })
    {
        const bool standalone = form == Wrapper::wrapperType_Standalone;
        SCOPED_TRACE (standalone ? "standalone" : "VST3");
        EditorRig rig (form);
        auto& editor = *rig.editor;
        auto& grid = rig.get<StepGrid> ("stepGrid");
        const auto centre = grid.getLocalBounds().getCentre().toFloat();
        // Each tells when it loses the keys: tests that run beside this one on the same display
        // can take the window's focus away, and a case that saw that cannot tell anything.
        bool focusLost = false;
        struct Other : juce::Component
        {
            bool* lost = nullptr;
            void focusLost (FocusChangeType) override { *lost = true; }
        } other;
        other.lost = &focusLost;
        other.setWantsKeyboardFocus (true);
        juce::TextEditor field;
        field.onFocusLost = [&focusLost] { focusLost = true; };
        for (auto* c : { static_cast<juce::Component*> (&other), static_cast<juce::Component*> (&field) })
        {
            editor.addAndMakeVisible (*c);
            c->setBounds (0, 0, 80, 20);
        }
        editor.addToDesktop (0);
        editor.setVisible (true);
        ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return editor.isShowing(); }));
        // The window manager may take a moment to give a new window the keyboard.
        editor.toFront (true);
        testing_helpers::pumpUntil ([&] { return editor.getPeer() != nullptr && editor.getPeer()->isFocused(); }, 3000);
        testing_helpers::drainMessages();

        enum class After
        {
            theEditor, // the editor holds the keys
            unchanged, // the part that held them still does
            nobody     // no part of the window does
        };
        struct Case
        {
            const char* name;
            juce::Component* focused; // holds the keys before the click
            juce::Component* clicked;
            After after;
        };
        const Case cases[] = {
            { "a grid click", &other, &grid, standalone ? After::theEditor : After::nobody },
            { "a click in a text field", &other, &field, After::unchanged },
            { "a grid click while a text field types", &field, &grid, After::unchanged },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            c.focused->grabKeyboardFocus();
            if (! c.focused->hasKeyboardFocus (false))
                GTEST_SKIP() << "the display gives this window no keyboard focus";
            const auto at = c.clicked->getLocalBounds().getCentre().toFloat();
            editor.mouseDown (testing_helpers::mouseEvent (*c.clicked, at, at, 1));
            EXPECT_TRUE (c.focused->hasKeyboardFocus (false)); // nothing happens until the posted message
            focusLost = false;
            testing_helpers::drainMessages();
            if (focusLost && c.after != After::nobody && ! (c.after == After::theEditor && editor.hasKeyboardFocus (false)))
                GTEST_SKIP() << "another window took the keyboard focus";
            switch (c.after)
            {
                case After::theEditor: EXPECT_TRUE (editor.hasKeyboardFocus (false)); break;
                case After::unchanged: EXPECT_TRUE (c.focused->hasKeyboardFocus (false)); break;
                case After::nobody: EXPECT_FALSE (editor.hasKeyboardFocus (true)); break;
            }
        }

        // The posted message finds the editor gone and does nothing.
        editor.mouseDown (testing_helpers::mouseEvent (grid, centre, centre, 1));
        editor.removeChildComponent (&other);
        editor.removeChildComponent (&field);
        editor.removeFromDesktop();
        rig.closeEditor();
        testing_helpers::drainMessages();
    }
}

// A VST3 host's key (its character, virtual key code and modifier bits) in the framework's terms.
TEST (EditorKeys, HostViewKeysInTheFrameworksTerms)
{
    struct Case
    {
        const char* name;
        char16_t character;
        int16_t virtualKey, modifiers;
        int code, mods;
        juce::juce_wchar text;
    };
    const Case cases[] = {
        { "g", u'g', 0, 0, 'G', 0, 'g' },
        { "Shift+G", u'G', 0, 1, 'G', shift, 'G' },
        { "comma", u',', 0, 0, ',', 0, ',' },
        { "Space by its code", 0, 7, 0, KeyPress::spaceKey, 0, ' ' },
        { "Space by its character", u' ', 0, 0, KeyPress::spaceKey, 0, ' ' },
        { "Ctrl (command bit)+Z", u'z', 0, 4, 'Z', ctrl, 0 },
        { "Ctrl+Z as a control character", 26, 0, 4, 'Z', ctrl, 0 },
        { "Ctrl (control bit)+S", u's', 0, 8, 'S', ctrl, 0 },
        { "Alt+F", u'f', 0, 2, 'F', ModifierKeys::altModifier, 'f' },
        { "Backspace", 0, 1, 0, KeyPress::backspaceKey, 0, 0 },
        { "Return", 0, 4, 0, KeyPress::returnKey, 0, 0 },
        { "Escape", 0, 6, 0, KeyPress::escapeKey, 0, 0 },
        { "Left", 0, 11, 0, KeyPress::leftKey, 0, 0 },
        { "Down", 0, 14, 1, KeyPress::downKey, shift, 0 },
        { "Delete", 0, 22, 0, KeyPress::deleteKey, 0, 0 },
        { "F12", 0, 51, 0, KeyPress::F12Key, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto k = pn::keyPressFromHostView (c.character, c.virtualKey, c.modifiers);
        EXPECT_EQ (k.getKeyCode(), c.code);
        EXPECT_EQ (k.getModifiers().getRawFlags(), c.mods);
        EXPECT_EQ (k.getTextCharacter(), c.text);
    }

    // No key at all, a code the editor has no name for, a control character without a letter and
    // half of a surrogate pair are no keys.
    for (const auto& [character, code] : { std::pair<char16_t, int16_t> { 0, 0 }, { 0, 99 }, { 27, 0 }, { 0xd83d, 0 } })
        EXPECT_FALSE (pn::keyPressFromHostView (character, code, 0).isValid()) << (int) character << " " << code;
}

// A host that passes its keys to the plug-in's view reaches the editor's shortcuts, and hears "not
// handled" for every other key (its transport's Space, Ctrl+S) and for the key-up of those.
TEST (EditorKeys, KeysTheHostPassesOnReachTheShortcuts)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& editor = *rig.editor;
    struct Case
    {
        const char* name;
        char16_t character;
        int16_t virtualKey, modifiers;
        bool used;
        const char* clicked;
    };
    const Case cases[] = {
        { "g", u'g', 0, 0, true, "generateButton" },
        { "v", u'v', 0, 0, true, "varyButton" },
        { "Space", u' ', 7, 0, false, "" },
        { "Ctrl+S", u's', 0, 4, false, "" },
        { "Ctrl+G", u'g', 0, 4, false, "" },
        { "q", u'q', 0, 0, false, "" },
        { "nothing", 0, 0, 0, false, "" },
    };
    ClickCounter counter (rig);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        counter.clicks.clear();
        EXPECT_EQ (pindrelViewKey (editor, true, c.character, c.virtualKey, c.modifiers), c.used);
        EXPECT_EQ (pindrelViewKey (editor, false, c.character, c.virtualKey, c.modifiers), c.used);
        testing_helpers::drainMessages();
        EXPECT_EQ (counter.clicked(), c.clicked);
    }

    // Right rotates the selected row, and a key-up alone is no key the editor used.
    editor.selectRow (1);
    const auto before = rig.processor->pattern.steps[1];
    EXPECT_TRUE (pindrelViewKey (editor, true, 0, 13, 0));
    EXPECT_NE (rig.processor->pattern.steps[1], before);
    EXPECT_TRUE (pindrelViewKey (editor, false, 0, 13, 0));
    EXPECT_FALSE (pindrelViewKey (editor, false, 0, 13, 0));

    // On the desktop the window leaves key events to the windows around it (the host's), but a
    // text field of the window that types takes them, and takes a key the host passes as text.
    testing_helpers::ignoreXErrors();
    juce::TextEditor field;
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    for (auto* c : { static_cast<juce::Component*> (&field), &other })
    {
        editor.addAndMakeVisible (*c);
        c->setBounds (0, 0, 80, 20);
    }
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return editor.isShowing(); }));
    auto* window = editor.getPeer()->getNativeHandle();
    EXPECT_FALSE (pn::hostKeyboard::takesKeyEvents (window));
    editor.toFront (true);
    testing_helpers::pumpUntil ([&] { return editor.getPeer()->isFocused(); }, 3000);
    field.grabKeyboardFocus();
    if (field.hasKeyboardFocus (false))
    {
        EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return pn::hostKeyboard::takesKeyEvents (window); }, 10000, "key events"));
        counter.clicks.clear();
        EXPECT_TRUE (pindrelViewKey (editor, true, u'g', 0, 0));
        testing_helpers::drainMessages();
        EXPECT_EQ (field.getText(), "g");
        EXPECT_EQ (counter.clicked(), "");

        other.grabKeyboardFocus();
        EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return ! pn::hostKeyboard::takesKeyEvents (window); }, 10000, "no key events"));
    }
    editor.removeChildComponent (&other);
    editor.removeChildComponent (&field);
    editor.removeFromDesktop();
    rig.closeEditor();
    testing_helpers::drainMessages();
}
