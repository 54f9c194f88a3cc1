/*
 * Builds the plug-in's editor without a host through an EditorRig and checks its controls against
 * the processor, the pattern and the parameters. Controls are looked up by string id, then driven
 * by direct mouse calls, callbacks or parameter changes, and the result is read back from the
 * other side. Each test makes its own rig, and some make one per case, so state left in a
 * processor or editor never reaches the next. The later tests cover gesture counting, the
 * standalone window's size limits, closing the editor while something is still open or held, and
 * painting.
 */
#include "engine/PindrelProcessor.h"
#include "ui/editor/PindrelEditor.h"

#include "tests/EditorRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using testing_helpers::EditorRig;
using testing_helpers::GestureCounter;
using testing_helpers::mouseEvent;
using Wrapper = juce::AudioProcessor::WrapperType;

// Builds ids for a control that exists several times, counting from 0: a count of 3 for
// "lengthButtons" gives "lengthButtons[0]" to "lengthButtons[2]". The text must match the editor's
// ids exactly, because the lookup goes by string.
juce::StringArray indexed (const char* name, int count)
{
    juce::StringArray ids;
    for (int i = 0; i < count; ++i)
        ids.add (juce::String (name) + "[" + juce::String (i) + "]");
    return ids;
}

// Ids that must be found in every form, including controls that start hidden, so the list is about
// existence and not visibility. A control added to or renamed in the editor needs the same change
// here.
juce::StringArray everyControl()
{
    juce::StringArray ids { "patternDisplay",  "styleSelector",  "lengthSelector",     "grooveBackButton",  "grooveForwardButton",
                            "heartButton",     "generateButton", "playButton",         "kitButton",         "helpButton",
                            "updateButton",    "tempoSlider",    "fillButton",         "varyButton",        "busButton",
                            "perfBar",         "grooveBox",      "lockButton",         "rerollButton",      "sampleButton",
                            "reverseButton",   "resetButton",    "envButton",          "filterButton",      "rowNameLabel",
                            "soundView",       "levelKnob",      "levelKnob.label",    "ghostsKnob",        "ghostsKnob.label",
                            "stepGrid",        "velocityLane",   "addDrumTrackButton", "undoButton",        "redoButton",
                            "clearButton",     "doubleButton",   "presetsButton",      "presetBackButton",  "presetForwardButton",
                            "bakeSwingToggle", "tooltipsToggle", "splitOutputsToggle", "midiTriggerToggle", "exportAllButton",
                            "statusLabel",     "versionLabel",   "tooltipWindow" };
    ids.addArray (indexed ("lengthButtons", 3));
    ids.addArray (indexed ("macroFaders", 7));
    ids.addArray (indexed ("soundKnobs", 12));
    ids.addArray (indexed ("laneRows", 12));
    ids.addArray (indexed ("barsPageButtons", 2));
    ids.addArray (indexed ("exportTiles", 4));
    return ids;
}

// A press at the centre, a drag 60 px up in steps, a release.
void dragUp (juce::Component& c)
{
    // The centre is in the component's own coordinates. It stays the press position in every later
    // event, while the current position moves away from it.
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown (mouseEvent (c, centre, centre, 1));
    // Six drags, at 10, 20 and so on up to 60 px above the press; y grows downwards, so up is
    // negative. The release comes at the last drag's position, so it adds no movement of its own.
    for (int dy = 10; dy <= 60; dy += 10)
        c.mouseDrag (mouseEvent (c, centre.translated (0.0f, (float) -dy), centre, 1));
    const auto end = centre.translated (0.0f, -60.0f);
    // The release passes empty modifiers, as no mouse button is down any more.
    c.mouseUp (mouseEvent (c, end, centre, 1, juce::ModifierKeys()));
}
} // namespace

//==============================================================================
TEST (EditorConstruction, EveryControlExistsInEachForm)
{
    // One row per way the processor can be wrapped, with what the editor should then show. The
    // caption is checked even where the button is hidden, which is why VST3 has "PREVIEW" beside a
    // false playShown.
    struct Form
    {
        Wrapper wrapper;
        bool playShown;
        const char* playCaption;
        bool outputTogglesShown;
    };
    const Form forms[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true, "PLAY", false },
        { juce::AudioProcessor::wrapperType_VST3, false, "PREVIEW", true },
        { juce::AudioProcessor::wrapperType_Undefined, true, "PREVIEW", true },
    };

    for (const auto& form : forms)
    {
        // Adds the wrapper's number to a failure message, since the same checks run for all three
        // forms.
        SCOPED_TRACE ((int) form.wrapper);
        EditorRig rig (form.wrapper);
        // 1280 x 800 is the unscaled layout size, and it must be the same in every form.
        EXPECT_EQ (rig.editor->getWidth(), 1280);
        EXPECT_EQ (rig.editor->getHeight(), 800);

        for (const auto& id : everyControl())
            EXPECT_NE (rig.find (id), nullptr) << id;

        auto& play = rig.get<juce::TextButton> ("playButton");
        EXPECT_EQ (play.isVisible(), form.playShown);
        EXPECT_EQ (play.getButtonText(), form.playCaption);
        EXPECT_EQ (rig.find ("splitOutputsToggle")->isVisible(), form.outputTogglesShown);
        EXPECT_EQ (rig.find ("midiTriggerToggle")->isVisible(), form.outputTogglesShown);
        // Compares two truth values: the tooltip has this exact text in the standalone and
        // undefined forms, and must be something else under VST3.
        EXPECT_EQ (rig.get<juce::Slider> ("tempoSlider").getTooltip() == "The tempo for the Play button.",
                   form.wrapper != juce::AudioProcessor::wrapperType_VST3);

        // Added hidden: the selectors, the tempo slider, the update button and the tracks 9-12.
        for (auto id : { "styleSelector", "lengthSelector", "tempoSlider", "updateButton" })
            EXPECT_FALSE (rig.find (id)->isVisible()) << id;
        // Of the twelve row headers, 0 to 7 are visible at the start. The others exist already but
        // stay hidden, so the lookup succeeds for them too.
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ (rig.find ("laneRows[" + juce::String (r) + "]")->isVisible(), r < 8) << r;

        // TOOLTIPS starts on, with its tooltip window.
        EXPECT_TRUE (rig.get<juce::ToggleButton> ("tooltipsToggle").getToggleState());
        EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (rig.find ("tooltipWindow")), nullptr);

        EXPECT_EQ (rig.get<juce::Label> ("versionLabel").getText(), "V1.0.0");
        EXPECT_EQ (rig.get<juce::TextButton> ("lengthButtons[0]").getTooltip(), "Pattern length: 1 bar");
        EXPECT_EQ (rig.get<juce::TextButton> ("lengthButtons[2]").getTooltip(), "Pattern length: 4 bars");
        EXPECT_EQ (rig.get<juce::TextButton> ("addDrumTrackButton").getButtonText(), "DRUM TRACK");
        EXPECT_EQ (rig.get<ExportTile> ("exportTiles[3]").getTitle(), "AUDIO LOOP");
        // An open editor accounts for exactly one model listener. The call-out test below expects
        // the count to drop to 0 on closing.
        EXPECT_EQ (rig.processor->getNumModelListeners(), 1);
    }
}

// Checks the binding between controls and parameters. Nothing pumps messages between setting a
// parameter and reading its control, so these checks need the change to arrive synchronously on
// this thread.
TEST (EditorConstruction, AttachmentsFollowTheirParameters)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);

    // The order matters: the position in this array is the fader's index, so "swing" belongs to
    // macroFaders[0] and "volume" to macroFaders[6].
    const char* macroIds[] = { "swing", "density", "skip", "variation", "humanize", "accent", "volume" };
    for (int j = 0; j < 7; ++j)
    {
        auto& slider = rig.get<juce::Slider> ("macroFaders[" + juce::String (j) + "].slider");
        EXPECT_TRUE (rig.follows (slider, macroIds[j])) << macroIds[j];
        // Each fader starts at its parameter's default.
        auto& p = rig.parameter (macroIds[j]);
        // getDefaultValue is normalised to 0..1 while the slider holds real units, hence the
        // conversion. The check comes after follows was used on the same parameter, so it also
        // needs the parameter to be at its default again by then.
        EXPECT_NEAR (slider.getValue(), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-4) << macroIds[j];
    }
    EXPECT_TRUE (rig.follows (rig.get<juce::Slider> ("tempoSlider"), "tempo"));

    // An identifier the tree does not hold gives no attachment.
    juce::Slider unbound;
    EXPECT_EQ (makeSliderAttachment (rig.processor->parameters, "no_such_parameter", unbound), nullptr);
    EXPECT_TRUE ((bool) rig.get<juce::Slider> ("macroFaders[6].slider").getProperties()["chrome"]);

    // The hidden selectors carry "style" and "bars".
    rig.parameter ("style").setValueNotifyingHost (rig.parameter ("style").convertTo0to1 (3.0f));
    // The parameter's real value equals the zero-based item index: 3 selects index 3. That is the
    // index and not the combo box's item id, where JUCE reserves 0 for no selection.
    EXPECT_EQ (rig.get<juce::ComboBox> ("styleSelector").getSelectedItemIndex(), 3);
    rig.parameter ("bars").setValueNotifyingHost (rig.parameter ("bars").convertTo0to1 (0.0f));
    EXPECT_EQ (rig.get<juce::ComboBox> ("lengthSelector").getSelectedItemIndex(), 0);

    // The sound strip follows the selected row's parameters, REVERSE included.
    const char* suffixes[] = { "tune",    "start", "attack", "hold", "decay", "lowcut",
                               "highcut", "drive", "pan",    "vel",  "nudge", "swing" };
    // Two rows are needed because the same twelve knobs serve whichever row is selected. Row 4
    // shows that they were bound again and no longer follow row 0.
    for (int row : { 0, 4 })
    {
        rig.editor->selectRow (row);
        // Parameter ids are the row's key, an underscore and a suffix; row 0 with the first suffix
        // gives "kick_tune".
        const auto key = pn::rowKeys()[row];
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE (rig.follows (rig.get<juce::Slider> ("soundKnobs[" + juce::String (i) + "]"), key + "_" + suffixes[i]))
                << key << " " << suffixes[i];

        auto& reverse = rig.get<juce::TextButton> ("reverseButton");
        auto& p = rig.parameter (key + "_reverse");
        p.setValueNotifyingHost (1.0f);
        EXPECT_TRUE (reverse.getToggleState()) << key;
        p.setValueNotifyingHost (0.0f);
        EXPECT_FALSE (reverse.getToggleState()) << key;
    }
}

// Follows the strip through a chain of row selections on one rig, so the order of the blocks
// matters: the knob defaults are read while row 0, the kick, is still selected.
TEST (EditorConstruction, KnobReturnValuesAndRowStrip)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);

    // Every sound knob starts at its parameter's default and returns to it; PAN, NUDGE and SWING to 0.
    const char* suffixes[] = { "tune",    "start", "attack", "hold", "decay", "lowcut",
                               "highcut", "drive", "pan",    "vel",  "nudge", "swing" };
    for (int i = 0; i < 12; ++i)
    {
        auto& s = rig.get<juce::Slider> ("soundKnobs[" + juce::String (i) + "]");
        auto& p = rig.parameter (juce::String ("kick_") + suffixes[i]);
        // The default in real units, which is what both the slider's value and its double-click
        // return value are expressed in.
        const double byDefault = p.convertFrom0to1 (p.getDefaultValue());
        EXPECT_NEAR (s.getValue(), byDefault, 1.0e-4) << i;
        EXPECT_TRUE (s.isDoubleClickReturnEnabled()) << i;
        EXPECT_NEAR (s.getDoubleClickReturnValue(), byDefault, 1.0e-4) << i;
        if (i == 8 || i == 10 || i == 11)
        {
            EXPECT_EQ (s.getDoubleClickReturnValue(), 0.0) << i;
        }
        // Marked bipolar are index 0 and indices 8 to 11: tune, pan, vel, nudge and swing. The
        // remaining knobs must not carry the mark.
        EXPECT_EQ ((bool) s.getProperties()["bipolar"], i == 0 || i >= 8) << i;
    }

    auto& level = rig.get<juce::Slider> ("levelKnob");
    // The level is a factor displayed as a percentage: 1.0 reads "100%", and the range goes on
    // above that to 1.5.
    EXPECT_EQ (level.getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (level.getMaximum(), 1.5);
    EXPECT_EQ (level.getTextFromValue (1.0), "100%");

    // GHOSTS: shown on Kick, Snare, Rim, Shaker and Perc; back to 50 on Snare and Rim, 0 elsewhere.
    auto& ghosts = rig.get<juce::Slider> ("ghostsKnob");
    // The back value is only compared for rows that show the knob, so the 0.0 of row 2 is a
    // filler.
    const struct
    {
        int row;
        bool shown;
        double back;
    } ghostRows[] = {
        { 0, true, 0.0 }, { 1, true, 50.0 }, { 2, false, 0.0 }, { 3, true, 50.0 }, { 6, true, 0.0 }, { 7, true, 0.0 },
    };
    for (const auto& g : ghostRows)
    {
        rig.editor->selectRow (g.row);
        EXPECT_EQ (ghosts.isVisible(), g.shown) << g.row;
        if (g.shown)
        {
            EXPECT_EQ (ghosts.getDoubleClickReturnValue(), g.back) << g.row;
            // The amounts are kept per row in the processor, so selecting a row must load that
            // row's amount into the one shared knob.
            EXPECT_EQ (ghosts.getValue(), rig.processor->rowGhostAmounts[(size_t) g.row].load()) << g.row;
        }
    }

    // Moving GHOSTS to the value it has asks for nothing; another value asks for that row.
    rig.editor->selectRow (1);
    // Cleared first, so that a bit found afterwards can only come from the moves below.
    rig.processor->rowRegenerateMask.store (0);
    // A JUCE slider sends no change message when it is set to the value it already has, so the
    // mask must stay 0.
    ghosts.setValue (ghosts.getValue(), juce::sendNotificationSync);
    EXPECT_EQ (rig.processor->rowRegenerateMask.load(), 0);
    ghosts.setValue (ghosts.getValue() + 10.0, juce::sendNotificationSync);
    // The mask has one bit per row: row 1 gives 1 << 1 = 2. Comparing the whole mask also proves
    // that no other row was asked for.
    EXPECT_EQ (rig.processor->rowRegenerateMask.load(), 1 << 1);
    EXPECT_EQ (rig.processor->rowGhostAmounts[1].load(), (float) ghosts.getValue());

    // A bass track: GLIDE bound to its glide, RELEASE still to its decay; no lock, reroll or GHOSTS.
    rig.processor->pattern.inUse[8] = true;
    rig.processor->pattern.kind[8] = 1;
    rig.editor->rebuildActiveRows();
    rig.editor->selectRow (8);
    EXPECT_EQ (rig.editor->getSelectedRow(), 8);
    EXPECT_EQ (rig.get<juce::Label> ("soundKnobs[3].label").getText(), "GLIDE");
    EXPECT_EQ (rig.get<juce::Label> ("soundKnobs[4].label").getText(), "RELEASE");
    // The key counts tracks from 1, so row 8 is "t9". Only knob 3 changes its parameter, from hold
    // to glide; knob 4 changes its caption but stays on decay.
    EXPECT_TRUE (rig.follows (rig.get<juce::Slider> ("soundKnobs[3]"), "t9_glide"));
    EXPECT_TRUE (rig.follows (rig.get<juce::Slider> ("soundKnobs[4]"), "t9_decay"));
    EXPECT_FALSE (rig.find ("lockButton")->isVisible());
    EXPECT_FALSE (rig.find ("rerollButton")->isVisible());
    EXPECT_FALSE (ghosts.isVisible());
    // Selection is exclusive: the new row's header lights and that of row 0 goes out.
    EXPECT_TRUE (rig.get<LaneRow> ("laneRows[8]").isSelected());
    EXPECT_FALSE (rig.get<LaneRow> ("laneRows[0]").isSelected());

    // A row out of use selects row 0, back to HOLD and DECAY.
    rig.editor->selectRow (10);
    EXPECT_EQ (rig.editor->getSelectedRow(), 0);
    EXPECT_EQ (rig.get<juce::Label> ("soundKnobs[3].label").getText(), "HOLD");
    EXPECT_EQ (rig.get<juce::Label> ("rowNameLabel").getText(), "KICK");
}

// Calls the callbacks of the grid and the row header directly, as those components would after a
// user's action, and then reads the processor's state and the header's view.
TEST (EditorConstruction, GridAndRowHeaderWishesReachTheModel)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& grid = rig.get<StepGrid> ("stepGrid");
    // Starts from false, so that the flag found set below is due to this edit.
    rig.processor->playbackDirty.store (false);

    // All steps are zeroed and only the first is given a velocity, which makes it easy to
    // recognise in the pattern and again after the division change.
    RowSteps steps {};
    steps[0].velocity = 100;
    grid.onStepsEdited (2, steps);
    grid.onEdit (2);
    EXPECT_EQ (rig.processor->pattern.steps[2][0].velocity, 100);
    EXPECT_TRUE (rig.processor->playbackDirty.load());

    // Muting a soloed row ends its solo; the header and the grid show it silent.
    auto& header = rig.get<LaneRow> ("laneRows[2]");
    header.onSoloWanted (2, true);
    header.onMuteWanted (2, true);
    EXPECT_TRUE (rig.processor->rowMuted[2]);
    EXPECT_FALSE (rig.processor->rowSolo[2]);
    EXPECT_TRUE (header.getView().muted);
    EXPECT_TRUE (header.getView().silent);

    // A new division converts the live row; the same division changes nothing.
    header.onDivisionWanted (2, 3, LaneRow::convertedSteps (rig.processor->pattern.steps[2], 1, 3, false));
    // The first step lies at the start of the row in either division, so its velocity of 100 must
    // survive the conversion from 1 to 3.
    EXPECT_EQ (rig.processor->pattern.division[2], 3);
    EXPECT_EQ (rig.processor->pattern.steps[2][0].velocity, 100);
    EXPECT_EQ (header.getView().division, 3);

    header.onLockWanted (2, true);
    EXPECT_TRUE (rig.processor->rowLocked[2]);
    EXPECT_TRUE (header.getView().locked);
}

// Hosts record automation between a gesture's begin and its end, so one user action must give
// exactly one of each, on the right parameter.
TEST (EditorConstruction, KnobDragsAndDoubleClicksMakeOneGesture)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    GestureCounter counter;
    rig.processor->addListener (&counter);

    struct Case
    {
        const char* control;
        const char* parameterId;
        bool doubleClick;
    };
    const Case cases[] = {
        { "macroFaders[1].slider", "density", false },
        { "macroFaders[6].slider", "volume", false },
        { "soundKnobs[2]", "kick_attack", false },
        { "soundKnobs[8]", "kick_pan", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        counter.begins.clear();
        counter.ends.clear();
        auto& slider = rig.get<juce::Slider> (c.control);
        auto& p = rig.parameter (c.parameterId);
        const int index = p.getParameterIndex();

        if (c.doubleClick)
        {
            // Moves the pan well away from its centre first; otherwise the double-click would have
            // nothing to reset and the value check would prove nothing.
            p.setValueNotifyingHost (0.9f);
            const auto centre = slider.getLocalBounds().getCentre().toFloat();
            slider.mouseDown (mouseEvent (slider, centre, centre, 1));
            slider.mouseUp (mouseEvent (slider, centre, centre, 1, {}));
            // The single click before the double-click may make a gesture of its own. Clearing
            // here leaves only the double-click's gesture to be counted.
            counter.begins.clear();
            counter.ends.clear();
            slider.mouseDoubleClick (mouseEvent (slider, centre, centre, 2));
            EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), 0.0f, 1.0e-4);
        }
        else
        {
            const float before = p.getValue();
            dragUp (slider);
            EXPECT_GT (p.getValue(), before);
        }
        EXPECT_EQ (counter.begins[index], 1);
        EXPECT_EQ (counter.ends[index], 1);
        // One begin plus one end makes 2, so no other parameter may have sent a gesture during the
        // action.
        EXPECT_EQ (counter.total(), 2);
    }

    // The processor keeps a plain pointer to the listener, and counter is destroyed before rig
    // because it was declared later, so it has to be removed here.
    rig.processor->removeListener (&counter);
}

TEST (EditorConstruction, ScaleAndStandaloneWindowLimits)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_Standalone);
    auto& editor = *rig.editor;

    {
        // As the standalone window holds it: the window sizes a holder, the editor scales inside it.
        struct Holder : juce::Component
        {
            explicit Holder (juce::Component& e)
                : editor (e)
            {
                // Adding the child does not size the holder by itself, so the resize handler is
                // called once by hand to take over the editor's present size.
                addAndMakeVisible (editor);
                childBoundsChanged (&editor);
            }
            void childBoundsChanged (juce::Component* child) override
            {
                // getBoundsInParent includes the editor's transform, whereas getWidth does not. At
                // a scale of 2.5 the holder therefore becomes 3200 wide while the editor still
                // reports 1280.
                if (child == &editor)
                    setSize (editor.getBoundsInParent().getWidth(), editor.getBoundsInParent().getHeight());
            }
            juce::Component& editor;
        } holder (editor);

        // Declared after holder, so it is destroyed first and never outlives the content it does
        // not own.
        juce::DocumentWindow window ("Pindrel", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        const auto* ownLimits = window.getConstrainer();
        window.setContentNonOwned (&holder, true);
        // The editor's limits replace the window's own only once messages have run, so the test
        // pumps until the constrainer differs. Everything below reads those limits, hence an
        // assert.
        ASSERT_TRUE (testing_helpers::pumpUntil ([&] { return window.getConstrainer() != ownLimits; }));

        editor.setWindowScale (1.25f);
        editor.setScaleFactor (2.0f);
        // The two scales multiply, 1.25 x 2.0 = 2.5, the same on both axes.
        EXPECT_FLOAT_EQ (editor.getTransform().mat00, 2.5f);
        EXPECT_FLOAT_EQ (editor.getTransform().mat11, 2.5f);
        EXPECT_EQ (editor.getWidth(), 1280); // the unscaled layout never changes with the scale

        auto* limits = window.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (window.getTitleBarHeight(), 30);
        // The constrainer limits the whole window, frame and title bar included, so the border is
        // added to each expected content size.
        const auto border = window.getContentComponentBorder();

        juce::Rectangle<int> small (10, 10, 100, 100), large (10, 10, 9000, 9000);
        // Far larger than any size tested, so the screen area cannot be what limits the result.
        // The four false flags say that no edge is being dragged.
        const juce::Rectangle<int> screen (0, 0, 100000, 100000);
        limits->checkBounds (small, small, screen, false, false, false, false);
        EXPECT_EQ (small.getWidth(), 3200 + border.getLeftAndRight());
        EXPECT_EQ (small.getHeight(), 1950 + border.getTopAndBottom());
        limits->checkBounds (large, large, screen, false, false, false, false);
        // The upper limit keeps the layout's shape: 6000 / 1280 and 3750 / 800 are both 4.6875.
        EXPECT_EQ (large.getWidth(), 6000 + border.getLeftAndRight());
        EXPECT_EQ (large.getHeight(), 3750 + border.getTopAndBottom());

        // In the standalone form the editor's look is the default while it lives.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.getLookAndFeel());

        // The editor reference must not be used after this; the remaining checks go through the
        // window and the global default look only.
        rig.closeEditor();
        EXPECT_EQ (window.getConstrainer(), ownLimits); // the window has its own constrainer back
        EXPECT_EQ (dynamic_cast<PindrelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}

// Closes the editor while its call-out is still up, then runs the messages that are left, so a
// late notice to the closed editor would show up here.
TEST (EditorConstruction, ClosingWithTheBusCallOutOpen)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
    rig.showOnDesktop();
    rig.get<juce::ToggleButton> ("busButton").onClick();
    ASSERT_NE (rig.find ("busCallOut"), nullptr);
    rig.closeEditor();
    EXPECT_EQ (rig.processor->getNumModelListeners(), 0);
    testing_helpers::drainMessages(); // the call-out's finished notice finds no editor
}

// A host may close the window while a knob is held: every gesture begun still ends.
TEST (EditorConstruction, ClosingDuringAKnobDragEndsItsGesture)
{
    // A slash separates two lookups: the part before it is the call-out that has to be opened
    // first, the part after it the id inside that box, here "knobs[0]".
    const char* controls[] = { "macroFaders[1].slider", "soundKnobs[2]", "tempoSlider", "busCallOut/knobs[0]" };
    for (const juce::String control : controls)
    {
        SCOPED_TRACE (control);
        EditorRig rig (juce::AudioProcessor::wrapperType_VST3);
        rig.showOnDesktop();
        GestureCounter counter;
        rig.processor->addListener (&counter);

        // Stays null if the call-out or the control is not found. The cast of a null pointer is
        // null again, so both cases end at the assert on slider.
        juce::Component* target = nullptr;
        if (control.startsWith ("busCallOut/"))
        {
            rig.get<juce::ToggleButton> ("busButton").onClick();
            if (auto* box = rig.find ("busCallOut"))
                target = EditorRig::findIn (*box, control.fromFirstOccurrenceOf ("/", false, false));
        }
        else
        {
            target = rig.find (control);
        }
        auto* slider = dynamic_cast<juce::Slider*> (target);
        ASSERT_NE (slider, nullptr);

        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        // Press and drag without a release, which leaves the gesture open when the editor closes.
        slider->mouseDown (mouseEvent (*slider, centre, centre, 1));
        slider->mouseDrag (mouseEvent (*slider, centre.translated (0.0f, -30.0f), centre, 1));
        // Makes sure a gesture really began; with no gestures at all the comparison below would
        // hold trivially.
        ASSERT_GT (counter.total(), 0);

        rig.closeEditor();
        // The listener stays attached during closing, as the ends are expected to arrive then.
        // Comparing the two collections matches them parameter by parameter, not just in total.
        EXPECT_EQ (counter.begins, counter.ends);
        rig.processor->removeListener (&counter);
    }
}

// A coarse check that painting produces real content, with no reference image to keep up to date.
TEST (EditorConstruction, PaintsTheWholeWindow)
{
    EditorRig rig (juce::AudioProcessor::wrapperType_Standalone);
    const auto image = rig.editor->createComponentSnapshot (rig.editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 1280);
    ASSERT_EQ (image.getHeight(), 800);

    std::set<juce::uint32> colours;
    // Samples every seventh pixel both ways, 183 columns by 115 rows, which is much cheaper than
    // reading all of them. A blank or nearly flat picture would not reach more than 50 distinct
    // colours.
    for (int y = 0; y < 800; y += 7)
        for (int x = 0; x < 1280; x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 50u);
}
