// The window's buttons, clicked as the user clicks them, and what the status line says.

#include "engine/ParameterIds.h"
#include "sounds/Presets.h"
#include "sounds/PrivateFolder.h"
#include "ui/editor/OpenExternal.h"
#include "ui/widgets/BusPanel.h"

#include "tests/EditorRig.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
using testing_helpers::click;
using testing_helpers::EditorRig;
using testing_helpers::GestureCounter;
using testing_helpers::isMenuShowing;
using testing_helpers::Pointer;
using testing_helpers::rightClick;
using Wrapper = juce::AudioProcessor::WrapperType;

const juce::String everyRowLocked = "Every row is locked, so ";
const juce::String pressGenerateFirst = "Press GENERATE first to make a groove, or click steps to draw your own. Then ";
const juce::String fillDone = "Fill on the last bar. Click FILL again for a different one, or right-click to remove it.";
const juce::String varyDone = "Varied. Click VARY again for another, or right-click to go back.";

int hitCount (const Pattern& pattern)
{
    int n = 0;
    for (const auto& row : pattern.steps)
        for (const auto& step : row)
            n += step.velocity > 0 ? 1 : 0;
    return n;
}

void setBars (EditorRig& rig, int bars)
{
    auto& p = rig.parameter (pn::ids::bars);
    rig.processor->timerCallback(); // the first tick only learns the controls
    p.setValueNotifyingHost (p.convertTo0to1 (bars == 1 ? 0.0f : bars == 2 ? 1.0f : 2.0f));
    rig.processor->timerCallback(); // the processor follows the new length
}

// The items of a menu, by caption, with their actions.
std::map<juce::String, std::function<void()>> menuItems (const juce::PopupMenu& menu)
{
    std::map<juce::String, std::function<void()>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items[it.getItem().text] = it.getItem().action;
    return items;
}

// Replaces what the reveal starts for the life of the object, and counts what it is given.
struct RevealSpy
{
    RevealSpy()
    {
        previous = pn::setOpenExternalHandler ([this] (const juce::String& target) {
            targets.add (target);
            return true;
        });
    }
    ~RevealSpy() { pn::setOpenExternalHandler (previous); }

    juce::StringArray targets;
    pn::OpenExternalHandler previous;
};

juce::File freshFolder (const juce::String& name)
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "", false);
    dir.createDirectory();
    return dir;
}
} // namespace

//==============================================================================
TEST (EditorActions, GenerateFillAndVaryActOrSayWhyNot)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& generate = rig.get<RightClickButton> ("generateButton");
    auto& fill = rig.get<RightClickButton> ("fillButton");
    auto& vary = rig.get<RightClickButton> ("varyButton");

    auto& tile = rig.get<ExportTile> ("exportTiles[0]");
    tile.onStatus ("before"); // a hover text: whatever replaces it was said by the action

    // GENERATE: new seeds for the unlocked rows, no message; the history grows.
    const auto seeds = p.rowSeeds;
    const auto historySize = p.history.size();
    click (generate);
    EXPECT_NE (p.rowSeeds, seeds);
    EXPECT_EQ (p.history.size(), historySize + 1);
    EXPECT_EQ (rig.status(), "before");

    // FILL and its right-click; a second right-click with no fill does nothing.
    click (fill);
    EXPECT_NE (p.fillSeed, 0u);
    EXPECT_EQ (rig.status(), fillDone);
    rightClick (fill);
    EXPECT_EQ (p.fillSeed, 0u);
    EXPECT_EQ (rig.status(), "Fill removed.");
    tile.onStatus ("before");
    const auto before = p.pattern;
    rightClick (fill);
    EXPECT_EQ (p.fillSeed, 0u);
    EXPECT_TRUE (p.pattern == before);
    EXPECT_EQ (rig.status(), "before");

    click (vary);
    EXPECT_NE (p.varySeed, 0u);
    EXPECT_EQ (rig.status(), varyDone);
    rightClick (vary);
    EXPECT_EQ (p.varySeed, 0u);
    EXPECT_EQ (rig.status(), "Back to the plain groove.");

    // Every drum row locked: each says why it did nothing.
    for (int r = 0; r < pn::numDrumRows; ++r)
        p.rowLocked[(size_t) r] = true;
    const auto lockedSeeds = p.rowSeeds;
    const auto lockedPattern = p.pattern;
    const std::pair<RightClickButton*, const char*> buttons[] = { { &generate, "Generate" },
                                                                  { &fill, "Fill" },
                                                                  { &vary, "Vary" } };
    for (auto [button, word] : buttons)
    {
        click (*button);
        EXPECT_EQ (rig.status(), everyRowLocked + word
                                     + " can't change them. Click the lock at the left of a row, or right-click GENERATE "
                                       "to unlock all.");
    }
    EXPECT_EQ (p.rowSeeds, lockedSeeds);
    EXPECT_TRUE (p.pattern.hitsEqual (lockedPattern));

    // Right-click GENERATE opens its menu; "Unlock All Rows" clears every lock and held flag.
    rightClick (generate);
    EXPECT_TRUE (isMenuShowing (*rig.editor));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    p.rowHeld[9] = true;
    auto items = menuItems (rig.editor->buildGenerateMenu());
    ASSERT_EQ (items.size(), 1u);
    ASSERT_TRUE (items.count ("Unlock All Rows"));
    items["Unlock All Rows"]();
    for (int r = 0; r < pn::numRows; ++r)
    {
        EXPECT_FALSE (p.rowLocked[(size_t) r]) << r;
        EXPECT_FALSE (p.rowHeld[(size_t) r]) << r;
    }
    EXPECT_EQ (rig.status(), "All rows unlocked: Generate, Fill and Vary can change them again.");
}

// With only the Kick free in a one-bar 2-Step groove, many fills and every variation leave the
// hits as they were: the status line must say so instead of claiming a change.
TEST (EditorActions, AFillOrVariationThatChangesNothingSaysSo)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    setBars (rig, 1);
    // A fixed groove whose Kick some fills change and others leave alone (GENERATE's random
    // seeds give grooves where no fill touches the Kick).
    for (int r = 0; r < pn::numDrumRows; ++r)
        p.rowSeeds[(size_t) r] = 1003u + (uint32_t) r * 7919u;
    p.regenerate();
    p.rebuildPlayback();
    for (int r = 1; r < pn::numRows; ++r)
        p.rowLocked[(size_t) r] = true;

    const auto nothing = pressGenerateFirst + "Fill can change it.";
    int unchanged = 0, changed = 0;
    // Fill seeds are drawn at random: click until both outcomes were seen, with a new Kick now and
    // then should this one take no fill at all.
    for (int i = 0; i < 800 && (i < 40 || unchanged == 0 || changed == 0); ++i)
    {
        if (i > 0 && i % 100 == 0)
            click (rig.get<RightClickButton> ("generateButton"));
        const auto before = p.pattern;
        click (rig.get<RightClickButton> ("fillButton"));
        const bool same = before.hitsEqual (p.pattern);
        EXPECT_EQ (rig.status(), same ? nothing : fillDone) << i;
        (same ? unchanged : changed)++;
    }
    EXPECT_GT (unchanged, 0);
    EXPECT_GT (changed, 0);

    for (int i = 0; i < 5; ++i)
    {
        const auto before = p.pattern;
        click (rig.get<RightClickButton> ("varyButton"));
        EXPECT_EQ (rig.status(), before.hitsEqual (p.pattern) ? pressGenerateFirst + "Vary can change it." : varyDone);
    }
}

TEST (EditorActions, ClearThenFillThenGenerate)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    p.rowLocked[2] = true;
    p.fillSeed = 5;
    p.varySeed = 7;

    click (rig.get<juce::TextButton> ("clearButton"));
    EXPECT_EQ (hitCount (p.pattern), 0);
    for (int r = 0; r < pn::numRows; ++r)
    {
        EXPECT_FALSE (p.rowLocked[(size_t) r]) << r;
        EXPECT_TRUE (p.rowHeld[(size_t) r]) << r;
    }
    EXPECT_EQ (p.fillSeed, 0u);
    EXPECT_EQ (p.varySeed, 0u);
    EXPECT_EQ (rig.status(), "Grid cleared. Click a step to start, or UNDO to bring it back.");
    EXPECT_EQ (hitCount (rig.get<StepGrid> ("stepGrid").getPattern()), 0);

    // The knobs do not refill it.
    rig.parameter (pn::ids::density).setValueNotifyingHost (0.9f);
    rig.processor->timerCallback();
    EXPECT_EQ (hitCount (p.pattern), 0);

    click (rig.get<RightClickButton> ("fillButton"));
    EXPECT_EQ (rig.status(), pressGenerateFirst + "Fill can change it.");
    EXPECT_EQ (hitCount (p.pattern), 0);

    click (rig.get<RightClickButton> ("generateButton"));
    EXPECT_GT (hitCount (p.pattern), 0);
    for (int r = 0; r < pn::numRows; ++r)
        EXPECT_FALSE (p.rowHeld[(size_t) r]) << r;
}

// A message belongs to the action that made it: the next press, wheel turn or key in the window
// takes it away, and what that action says (on its press or its click) is what shows.
TEST (EditorActions, AnActionThatSucceedsTakesAnEarlierMessageAway)
{
    testing_helpers::ignoreXErrors();
    EditorRig rig (Wrapper::wrapperType_VST3);
    rig.showOnDesktop();
    ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return rig.editor->isShowing(); }));
    auto& p = *rig.processor;
    Pointer pointer (*rig.editor);
    const juce::String modeText = "Standalone preview";

    click (rig.get<juce::TextButton> ("clearButton"));
    pointer.press (rig.get<RightClickButton> ("fillButton"));
    EXPECT_EQ (rig.status(), pressGenerateFirst + "Fill can change it.");
    pointer.press (rig.get<RightClickButton> ("generateButton"));
    EXPECT_GT (hitCount (p.pattern), 0);
    EXPECT_EQ (rig.status(), modeText); // the new groove, not the advice of before

    const auto failGenerate = [&] {
        for (int r = 0; r < pn::numDrumRows; ++r)
            p.rowLocked[(size_t) r] = true;
        pointer.press (rig.get<RightClickButton> ("generateButton"));
        for (int r = 0; r < pn::numDrumRows; ++r)
            p.rowLocked[(size_t) r] = false;
        return rig.status().startsWith (everyRowLocked);
    };

    // A hit drawn by hand.
    ASSERT_TRUE (failGenerate());
    const int hits = hitCount (p.pattern);
    auto& grid = rig.get<StepGrid> ("stepGrid");
    const auto span = grid.cellSpanX (grid.displayRows[0], 0);
    pointer.press (rig.editor->getLocalPoint (&grid, juce::Point<float> (span.getStart() + span.getLength() / 2.0f,
                                                                          grid.rowTop (0) + grid.rowHeight() / 2.0f)));
    EXPECT_NE (hitCount (p.pattern), hits);
    EXPECT_EQ (rig.status(), modeText);

    // A fader turned with the wheel.
    ASSERT_TRUE (failGenerate());
    pointer.wheel (*rig.find ("macroFaders[0]"));
    EXPECT_EQ (rig.status(), modeText);

    // A key that clicks UNDO: gone at the key, and UNDO adds nothing.
    ASSERT_TRUE (failGenerate());
    EXPECT_TRUE (rig.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (rig.status(), modeText);
    testing_helpers::drainMessages();
    EXPECT_EQ (rig.status(), modeText);

    // A widget that speaks on the press itself keeps its word.
    ASSERT_TRUE (failGenerate());
    auto& bar = rig.get<PerfBar> ("perfBar");
    pointer.press (rig.editor->getLocalPoint (&bar, bar.geometry().slotKey (1).getCentre()).toFloat());
    EXPECT_EQ (rig.status(), "Slot B.");
    rig.closeEditor();
}

TEST (EditorActions, ClearMenuClearsTheSelectedRowOrTheWholeGrid)
{
    struct Case
    {
        const char* name;
        bool otherRowFocused;
        bool lockedBefore;
        bool lockedAfter;
    };
    const Case cases[] = {
        { "plain", false, true, false },
        { "another row in focus", true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& p = *rig.processor;
        p.generate();
        if (c.otherRowFocused)
            p.focusRow (4); // locks every other row
        p.rowLocked[1] = c.lockedBefore;
        rig.editor->selectRow (1);
        const auto others = p.pattern.steps[0];

        auto items = menuItems (rig.editor->buildClearMenu());
        ASSERT_EQ (items.size(), 2u);
        ASSERT_TRUE (items.count ("Selected Row (Snare)"));
        ASSERT_TRUE (items.count ("Whole Grid"));
        items["Selected Row (Snare)"]();

        for (const auto& step : p.pattern.steps[1])
            EXPECT_EQ (step, Step {});
        EXPECT_EQ (p.pattern.steps[0], others);
        EXPECT_EQ (p.rowLocked[1], c.lockedAfter);
        EXPECT_TRUE (p.rowHeld[1]);
        EXPECT_EQ (rig.status(), "Snare cleared. Generate fills it again, or UNDO brings it back.");

        items["Whole Grid"]();
        EXPECT_EQ (hitCount (p.pattern), 0);
        EXPECT_EQ (rig.status(), "Grid cleared. Click a step to start, or UNDO to bring it back.");
    }

    // The right-click shows the menu; closing the window with it open leaves nothing behind.
    EditorRig rig (Wrapper::wrapperType_VST3);
    rightClick (rig.get<RightClickButton> ("clearButton"));
    EXPECT_TRUE (isMenuShowing (*rig.editor));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    rightClick (rig.get<RightClickButton> ("clearButton"));
    EXPECT_TRUE (isMenuShowing (*rig.editor));
    rig.closeEditor();
    EXPECT_TRUE (
        testing_helpers::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    testing_helpers::drainMessages(); // the closed menu's window goes
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

//==============================================================================
TEST (EditorActions, DoubleRepeatsTheBarsAndHoldsThem)
{
    struct Case
    {
        int bars;
        int hatDivision; // Closed Hat's; Kick stays 1/16, Snare 1/8, Clap 1/16T
        const char* selectorText;
    };
    const Case cases[] = { { 1, 3, "2 bars" }, { 2, 3, "4 bars" }, { 2, 0, "4 bars" }, { 1, 2, "2 bars" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bars) + " bars, hat division " + juce::String (c.hatDivision));
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& p = *rig.processor;
        setBars (rig, c.bars);
        click (rig.get<RightClickButton> ("generateButton"));
        p.pattern.division[1] = 0;
        p.pattern.division[2] = 2;
        p.pattern.division[4] = (uint8_t) c.hatDivision;
        for (int r = 0; r < pn::numRows; ++r)
            for (int j = 0; j < pn::maxSteps; ++j)
                p.pattern.steps[(size_t) r][(size_t) j].velocity = (uint8_t) ((r * 7 + j) % 5 == 0 ? 90 : 0);
        p.rowLocked[3] = true;
        const auto before = p.pattern;

        GestureCounter counter;
        p.addListener (&counter);
        click (rig.get<juce::TextButton> ("doubleButton"));
        p.removeListener (&counter);

        EXPECT_EQ (p.pattern.bars, 2 * c.bars);
        EXPECT_EQ (rig.get<juce::ComboBox> ("lengthSelector").getText(), c.selectorText);
        const int barsIndex = rig.parameter (pn::ids::bars).getParameterIndex();
        EXPECT_EQ (counter.begins, (std::map<int, int> { { barsIndex, 1 } }));
        EXPECT_EQ (counter.ends, (std::map<int, int> { { barsIndex, 1 } }));
        EXPECT_EQ (rig.status(), "Doubled to " + juce::String (2 * c.bars) + " bars. Edit the new bars, or UNDO.");

        for (int r = 0; r < pn::numRows; ++r)
        {
            const int span = stepsPerBarForDivision (before.division[(size_t) r]) * c.bars;
            for (int j = 0; j < span; ++j)
            {
                ASSERT_EQ (p.pattern.steps[(size_t) r][(size_t) j], before.steps[(size_t) r][(size_t) j]) << r << " " << j;
                ASSERT_EQ (p.pattern.steps[(size_t) r][(size_t) (j + span)], before.steps[(size_t) r][(size_t) j])
                    << r << " " << j;
            }
            EXPECT_EQ (p.rowHeld[(size_t) r], r != 3) << r;
        }

        // The processor's regeneration for the new length, a DENSITY move and a tick leave it as doubled.
        const auto doubled = p.pattern;
        p.timerCallback();
        rig.parameter (pn::ids::density).setValueNotifyingHost (0.05f);
        p.timerCallback();
        rig.parameter (pn::ids::density).setValueNotifyingHost (0.95f);
        p.timerCallback();
        EXPECT_TRUE (p.pattern == doubled);
    }

    // At four bars DOUBLE says so and changes nothing.
    EditorRig rig (Wrapper::wrapperType_VST3);
    setBars (rig, 4);
    const auto four = rig.processor->pattern;
    GestureCounter counter;
    rig.processor->addListener (&counter);
    click (rig.get<juce::TextButton> ("doubleButton"));
    rig.processor->removeListener (&counter);
    EXPECT_TRUE (rig.processor->pattern == four);
    EXPECT_EQ (counter.total(), 0);
    EXPECT_EQ (rig.status(), "Already at 4 bars, the longest Pindrel goes.");
}

TEST (EditorActions, UndoTakesThePendingEditFirstAndRedoStopsAfterANewEdit)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    auto& p = *rig.processor;
    auto& grid = rig.get<StepGrid> ("stepGrid");

    // A recorded groove, so UNDO is on offer.
    p.timerCallback(); // the undo history takes its baseline
    click (rig.get<RightClickButton> ("generateButton"));
    for (int i = 0; i < 400 && p.undoStack.empty(); ++i)
        p.timerCallback();
    ASSERT_FALSE (p.undoStack.empty());
    rig.editor->refresh();
    const auto generated = p.pattern;

    // An edit within the snapshot interval: UNDO takes it back at once.
    auto edited = p.pattern.steps[0];
    edited[1].velocity = edited[1].velocity > 0 ? 0 : 100;
    grid.onStepsEdited (0, edited);
    grid.onEdit (0);
    click (rig.get<juce::TextButton> ("undoButton"));
    EXPECT_TRUE (p.pattern == generated);

    click (rig.get<juce::TextButton> ("redoButton"));
    EXPECT_EQ (p.pattern.steps[0], edited);

    // After UNDO and a new edit, REDO does nothing.
    click (rig.get<juce::TextButton> ("undoButton"));
    auto other = p.pattern.steps[2];
    other[3].velocity = other[3].velocity > 0 ? 0 : 80;
    grid.onStepsEdited (2, other);
    grid.onEdit (2);
    const auto afterEdit = p.pattern;
    rig.get<juce::TextButton> ("redoButton").setEnabled (true);
    click (rig.get<juce::TextButton> ("redoButton"));
    EXPECT_TRUE (p.pattern == afterEdit);
}

TEST (EditorActions, SmallHandlers)
{
    EditorRig rig (Wrapper::wrapperType_Undefined);
    auto& p = *rig.processor;

    // PLAY follows its toggle.
    click (rig.get<juce::TextButton> ("playButton"));
    EXPECT_TRUE (p.previewPlaying.load());
    click (rig.get<juce::TextButton> ("playButton"));
    EXPECT_FALSE (p.previewPlaying.load());

    // The standalone without an audio device says so instead of lighting PLAY; with one it plays.
    {
        EditorRig standalone (Wrapper::wrapperType_Standalone);
        auto& play = standalone.get<juce::TextButton> ("playButton");
        click (play);
        EXPECT_FALSE (standalone.processor->previewPlaying.load());
        EXPECT_FALSE (play.getToggleState());
        EXPECT_EQ (standalone.status(), "No audio output. Choose one in OPTIONS, Audio/MIDI Settings.");
        standalone.processor->prepareToPlay (48000.0, 512);
        click (play);
        EXPECT_TRUE (standalone.processor->previewPlaying.load());
        standalone.processor->releaseResources();
        click (play);
        EXPECT_FALSE (standalone.processor->previewPlaying.load());
    }

    // Output toggles: the atomics and the texts.
    struct Toggle
    {
        const char* id;
        bool midiTriggerBefore;
        bool on;
        const char* text;
    };
    const Toggle toggles[] = {
        { "splitOutputsToggle", false, true,
          "Each row now has its own output (Kick on 2, Snare on 3...). Tip: turn on MIDI Trigger to choose which bars play "
          "by drawing notes." },
        { "splitOutputsToggle", true, true,
          "Each row now plays through its own output (Kick on 2, Snare on 3, and so on). Route them to channels in your "
          "DAW." },
        { "splitOutputsToggle", false, false, "All rows play through the main output again, and the Bus is back on." },
        { "midiTriggerToggle", false, true,
          "Pindrel now plays only while a MIDI note is held on its track. Draw a note on every bar where you want drums." },
        { "midiTriggerToggle", true, false, "Pindrel plays whenever your DAW plays again." },
    };
    for (const auto& t : toggles)
    {
        SCOPED_TRACE (t.text);
        p.midiTrigger.store (t.midiTriggerBefore);
        auto& toggle = rig.get<juce::ToggleButton> (t.id);
        toggle.setToggleState (! t.on, juce::dontSendNotification);
        click (toggle);
        EXPECT_EQ (toggle.getToggleState(), t.on);
        EXPECT_EQ (juce::String (t.id) == "splitOutputsToggle" ? p.splitOutputs.load() : p.midiTrigger.load(), t.on);
        EXPECT_EQ (rig.status(), t.text);
    }

    // Length buttons choose the length; the style arrows wrap both ways.
    click (rig.get<juce::TextButton> ("lengthButtons[2]"));
    EXPECT_EQ (rig.get<juce::ComboBox> ("lengthSelector").getSelectedItemIndex(), 2);
    auto& style = rig.get<juce::ComboBox> ("styleSelector");
    auto& display = rig.get<PatternDisplay> ("patternDisplay");
    style.setSelectedItemIndex (0, juce::sendNotificationSync);
    display.onStep (-1);
    EXPECT_EQ (style.getSelectedItemIndex(), 4);
    display.onStep (1);
    EXPECT_EQ (style.getSelectedItemIndex(), 0);

    // The bars pages move the grid.
    auto& grid = rig.get<StepGrid> ("stepGrid");
    click (rig.get<juce::TextButton> ("barsPageButtons[1]"));
    EXPECT_EQ (grid.firstVisibleBar, 2);
    click (rig.get<juce::TextButton> ("barsPageButtons[0]"));
    EXPECT_EQ (grid.firstVisibleBar, 0);

    // Groove history arrows.
    p.generate();
    p.generate();
    rig.editor->refreshTickNow(); // the tick enables the arrows
    const int index = p.historyIndex;
    click (rig.get<juce::TextButton> ("grooveBackButton"));
    EXPECT_EQ (p.historyIndex, index - 1);
    rig.editor->refreshTickNow();
    click (rig.get<juce::TextButton> ("grooveForwardButton"));
    EXPECT_EQ (p.historyIndex, index);

    // Hover texts and BAKE SWING reach the tiles.
    auto& tile = rig.get<ExportTile> ("exportTiles[0]");
    tile.onStatus ("Drag me");
    EXPECT_EQ (rig.status(), "Drag me");
    EXPECT_TRUE (tile.bakeSwing());
    click (rig.get<juce::ToggleButton> ("bakeSwingToggle"));
    EXPECT_FALSE (tile.bakeSwing());
}

TEST (EditorActions, HeartKeepsTheGrooveOrSaysWhy)
{
    const auto root = freshFolder ("heart-test");
    const PresetsFolderSettingFiles settings { root.getChildFile ("user/presets-folder.txt"), {} };
    setPresetsFolderSettingFiles (settings);
    ASSERT_EQ (setPresetsFolder (root.getChildFile ("Presets")), juce::String());
    const auto hearted = root.getChildFile ("Presets/Hearted");

    {
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& heart = rig.get<juce::TextButton> ("heartButton");
        click (heart);
        EXPECT_EQ (rig.status(), "Kept in My Presets as Hearted 2-Step 01.");
        click (heart);
        EXPECT_EQ (rig.status(), "Already kept in My Presets as Hearted 2-Step 01.");

        // Every number taken: the reason names the full folder.
        for (int n = 1; n <= 999; ++n)
            hearted.getChildFile ("Hearted 2-Step " + juce::String (n).paddedLeft ('0', 2) + ".pindrel").replaceWithText ("x");
        rig.processor->generate();
        click (heart);
        EXPECT_EQ (rig.status(), "Every hearted name for 2-Step is taken in " + hearted.getFullPathName() + ".");

        // A presets folder that cannot be made.
        const auto blocker = root.getChildFile ("blocker");
        blocker.replaceWithText ("x");
        settings.perUser.replaceWithText (blocker.getChildFile ("Presets").getFullPathName());
        click (heart);
        EXPECT_EQ (rig.status(), "Couldn't save to My Presets. Check the presets folder can be written to.");
    }

    setPresetsFolderSettingFiles (PresetsFolderSettingFiles::standard());
    root.deleteRecursively();
}

//==============================================================================
TEST (EditorActions, BusCallOutOpensAndClosesFiftyTimes)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    rig.showOnDesktop();
    auto& bus = rig.get<juce::ToggleButton> ("busButton");
    const int children = rig.editor->getNumChildComponents();

    for (int i = 0; i < 50; ++i)
    {
        click (bus);
        ASSERT_NE (rig.find ("busCallOut"), nullptr) << i;
        auto* box = rig.find ("busCallOut");
        ASSERT_EQ (box->getNumChildComponents(), 1);
        EXPECT_NE (dynamic_cast<BusPanel*> (box->getChildComponent (0)), nullptr);
        click (bus);
        ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return rig.find ("busCallOut") == nullptr; })) << i;
    }
    EXPECT_EQ (rig.editor->getNumChildComponents(), children);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // With split outputs on inside a host the call-out still opens, with a word about the bus.
    rig.processor->splitOutputs.store (true);
    click (bus);
    EXPECT_EQ (rig.status(), "Bus is off while Split Outputs is on. Turn Split Outputs off to glue and drag out the loop.");
    EXPECT_NE (rig.find ("busCallOut"), nullptr);
}

// Escape closes the call-out even while a knob is held; the knob and its attachment stay until
// the drag ends, so the host sees the gesture end.
TEST (EditorActions, BusCallOutClosedDuringAKnobDragEndsTheGesture)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    rig.showOnDesktop();
    GestureCounter counter;
    rig.processor->addListener (&counter);
    click (rig.get<juce::ToggleButton> ("busButton"));
    auto* box = rig.find ("busCallOut");
    ASSERT_NE (box, nullptr);
    auto* panel = dynamic_cast<BusPanel*> (box->getChildComponent (0));
    ASSERT_NE (panel, nullptr);

    juce::Component::SafePointer<juce::Slider> glue (&panel->knobs[1].slider);
    const auto centre = glue->getLocalBounds().getCentre().toFloat();
    glue->mouseDown (testing_helpers::mouseEvent (*glue, centre, centre, 1));
    glue->mouseDrag (testing_helpers::mouseEvent (*glue, centre.translated (0.0f, -30.0f), centre, 1));
    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    testing_helpers::drainMessages();
    ASSERT_NE (glue, nullptr);
    EXPECT_FALSE (box->isVisible());

    glue->mouseUp (testing_helpers::mouseEvent (*glue, centre.translated (0.0f, -30.0f), centre, 1, {}));
    EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return glue == nullptr; }));
    EXPECT_EQ (rig.find ("busCallOut"), nullptr);
    const int index = rig.parameter (pn::ids::busGlue).getParameterIndex();
    EXPECT_EQ (counter.begins, (std::map<int, int> { { index, 1 } }));
    EXPECT_EQ (counter.ends, (std::map<int, int> { { index, 1 } }));

    // The BUS button opens it again, even after a drag whose end never came.
    rig.processor->removeListener (&counter);
    for (int i = 0; i < 2; ++i)
    {
        click (rig.get<juce::ToggleButton> ("busButton"));
        box = rig.find ("busCallOut");
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isVisible());
        auto& low = dynamic_cast<BusPanel&> (*box->getChildComponent (0)).knobs[0].slider;
        low.mouseDown (testing_helpers::mouseEvent (low, centre, centre, 1));
        low.mouseDrag (testing_helpers::mouseEvent (low, centre.translated (0.0f, -30.0f), centre, 1));
        box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        testing_helpers::drainMessages();
        EXPECT_FALSE (box->isVisible());
    }
}

//==============================================================================
TEST (EditorActions, ExportAllWritesTheFolderAndRevealsIt)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    RevealSpy spy;
    const auto parent = freshFolder ("export-all");

    rig.editor->onExportFolderChosen (parent);
    const auto folders = parent.findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (folders.size(), 1);
    const auto written = folders[0];
    EXPECT_TRUE (written.getChildFile ("Audio stems").isDirectory());
    EXPECT_TRUE (written.getChildFile ("MIDI per row").isDirectory());
    EXPECT_GT (written.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 0);
    EXPECT_EQ (rig.status(), "Exported to " + written.getFullPathName());
    EXPECT_EQ (spy.targets, juce::StringArray (written.getFullPathName()));

    // A cancelled chooser, or a file for a folder, does nothing.
    rig.editor->onExportFolderChosen (juce::File());
    rig.editor->onExportFolderChosen (written.getChildFile ("Audio stems").getNonexistentChildFile ("x", ".wav"));
    EXPECT_EQ (spy.targets.size(), 1);

    // A disk that fills up: writes past a few kilobytes fail, and nothing is left behind.
    const auto target = freshFolder ("export-blocked");
    {
        const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit old {};
        ::getrlimit (RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        ::setrlimit (RLIMIT_FSIZE, &small);
        rig.editor->onExportFolderChosen (target);
        ::setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, oldHandler);
    }

    EXPECT_EQ (rig.status(),
               "Couldn't export to " + target.getFullPathName() + ". Check that it can be written to and has room.");
    EXPECT_EQ (spy.targets.size(), 1);
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    parent.deleteRecursively();
    target.deleteRecursively();
}
