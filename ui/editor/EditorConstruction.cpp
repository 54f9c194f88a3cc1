// Building the window's controls: captions, looks, tooltips, bindings and handlers.

#include "ui/editor/PindrelEditor.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/BusPanel.h"

namespace
{
// One opaque dark grey shared by the toggles, PREVIEW, FILL and VARY when on, and by the filled
// part of the tempo bar, so a change here restyles them together.
const juce::Colour toggleOnFace { 0xff3d454b };

// Takes the common base class so that text buttons and toggle-style controls can share it. Both
// colour id families are set because each kind of button looks up its own; an id that a component
// never asks for is only stored. Colours set on a component win over those of its look-and-feel.
void setToggleLook (juce::Button& b)
{
    b.setColour (juce::TextButton::buttonOnColourId, toggleOnFace);
    b.setColour (juce::TextButton::textColourOnId, Palette::lime);
    b.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    b.setColour (juce::ToggleButton::textColourId, Palette::textSecondary);
}

// Keeps a drawing hint in the component's own property set, under one of the LookProperty keys.
// juce::var lets the one helper take strings, numbers and flags. Setting a property does not
// repaint, so a call made after the window is up needs its own repaint.
void setProperty (juce::Component& c, const char* key, const juce::var& value)
{
    c.getProperties().set (key, value);
}

// The index is the zero-based array position: ("lengthButtons", 2) gives "lengthButtons[2]".
// Callers append ".slider" or ".label" for the parts of a composite control, so changing the
// format changes all those ids together.
juce::String indexedId (const char* name, int i)
{
    return juce::String (name) + "[" + juce::String (i) + "]";
}

// One row of the fader table. The parameter id travels with the caption and tooltip, so reordering
// rows cannot bind a fader to a parameter other than the one it describes.
struct MacroSpec
{
    const char* caption;
    const char* parameterId;
    const char* tooltip;
};

// The position decides which macroFaders element an entry fills, and buildMacroFaders singles out
// index 6, OUTPUT, for a different look. An entry added or moved needs the loop's bound and that
// index checked as well.
const MacroSpec macroSpecs[7] = {
    { "SWING", pn::ids::swing,
      "Controls how late the offbeat 16th notes land. 50% is straight timing, while 66% gives a triplet feel. UK Garage "
      "typically sits between 54% and 62%." },
    { "DENSITY", pn::ids::density, "Controls how many additional rhythmic hits are added to the groove." },
    { "SKIP", pn::ids::skip, "Adds hi-hat rolls and drops some of the straight hi-hats so the swung ones stand out." },
    { "VARIATION", pn::ids::variation,
      "Controls how much later bars vary from bar 1, with additional fills at the end of each phrase to keep the groove "
      "evolving." },
    { "HUMANIZE", pn::ids::humanize,
      "Introduces subtle timing and velocity variations to give the groove a more natural, human feel." },
    { "ACCENT", pn::ids::accent,
      "Controls the contrast between loud and quiet hits. Lower values even them out for a flatter, machine-like feel, "
      "while higher values make the main hits punch and the in-between hits drop back. 50% plays the velocities as "
      "written. Accent changes the level of existing hits; it doesn't add notes." },
    { "OUTPUT", pn::ids::volume, "Controls the overall output level of Pindrel." },
};

// Unlike MacroSpec this carries no parameter id, because buildSoundStrip only dresses these knobs
// and makes no attachment for them.
struct KnobSpec
{
    const char* caption;
    const char* tooltip;
};

// Order matters: buildSoundStrip picks out knobs by position, with 0 for TUNE and 8 to 11 for PAN,
// VELOCITY, NUDGE and SWING. Moving an entry without changing those tests would give the special
// treatment to the wrong knob.
const KnobSpec soundKnobSpecs[12] = {
    { "TUNE", "Adjusts the sample's pitch in semitones. Like a traditional sampler, changing the pitch also changes the "
              "playback length." },
    { "START", "Sets the sample's playback start point, allowing you to trim silence or begin playback further into the "
               "sound." },
    { "ATTACK", "Controls the fade-in time, softening the initial transient and reducing clicks at the start of a hit." },
    { "HOLD", "Controls how long the sound plays at full level before the decay begins. Set to maximum to play the entire "
              "sample." },
    { "DECAY", "Controls the fade-out time after the hold stage. Shorten long tails for tighter hi-hats and punchier "
               "kicks." },
    { "LOW CUT", "High-pass filter that removes low frequencies. Turn fully down to disable." },
    { "HIGH CUT", "Low-pass filter that removes high frequencies for a darker, warmer sound. Turn fully up to disable." },
    { "DRIVE", "Adds saturation to introduce extra grit, warmth and punch." },
    { "PAN", "Adjusts the sound's position in the stereo field. Double-click to centre." },
    { "VELOCITY", "Controls how much each hit's velocity affects its volume. At 0%, every hit plays at full level "
                  "regardless of velocity." },
    { "NUDGE", "Shifts every hit in this row slightly earlier (-) or later (+), measured in milliseconds. Useful for "
               "creating a laid-back feel, such as a snare sitting behind the beat. Double-click to reset to 0." },
    { "SWING", "Applies more (+) or less (-) swing to this row relative to the main Swing setting. Useful for making "
               "hi-hats swing harder than the kick. Double-click to follow the main Swing setting." },
};

// Title and colour go to the ExportTile constructor; the tooltip is set on the finished tile.
struct TileSpec
{
    const char* title;
    juce::Colour colour;
    const char* tooltip;
};

// An entry's position is also the kind number its tile is constructed with, from 0 for MIDI CLIP
// to 3 for AUDIO LOOP. Reordering the table would therefore pair a title with another kind of
// export, not just move tiles around.
const TileSpec tileSpecs[4] = {
    { "MIDI CLIP", Palette::lime,
      "Exports a single MIDI clip containing all drum rows, using the General MIDI drum map. Kick: C1, snare: D1, clap: "
      "D#1, hi-hats: F#1 and A#1. Additional drum tracks use E1, F1, G1 and A1. Drag the clip onto a DAW track with a "
      "drum sampler. Not onto Pindrel's own track: notes C1 to G1 there switch pattern slots." },
    { "MIDI PER ROW", Palette::lime,
      "Exports a separate MIDI file for each drum row, with every hit on C3. Some DAWs place multiple dropped MIDI files "
      "on a single track. Check your DAW's import settings if you want one track per file. Load a sampler with the "
      "matching drum sound on each track." },
    { "AUDIO STEMS", Palette::hot,
      "Exports each drum row as an individual WAV loop, including its sample, swing and level settings. Some DAWs place "
      "multiple dropped audio files on one track. Check your DAW's import settings if you want one track per file. You "
      "can also drag individual rows using the handle at the end of each row." },
    { "AUDIO LOOP", Palette::hot, "Exports the entire groove as a single WAV loop, sounding exactly as it does in Pindrel." },
};
} // namespace

//==============================================================================
void addKnob (juce::Component& editor, KnobUnit& knob, const juce::String& caption, const juce::String& tooltip)
{
    // Slider and label both become direct children of the editor, not of the KnobUnit, so the
    // editor has to lay out and show each of them. Adding a child takes no ownership: the KnobUnit
    // must live as long as the editor shows it.
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The true makes the value box read-only: it shows the value, but a number cannot be typed
    // into it. The box is 54 wide and 15 high.
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 54, 15);
    knob.slider.setTooltip (tooltip);
    knob.label.setText (caption, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    // The kerning factor is a proportion of the font height, so 0.1 at height 9 adds 0.9 units
    // between letters.
    knob.label.setFont (condensedFont (9.0f).withExtraKerningFactor (0.1f));
    knob.label.setColour (juce::Label::textColourId, juce::Colour (0xff1c1d1c));
    editor.addAndMakeVisible (knob.slider);
    editor.addAndMakeVisible (knob.label);
}

// Returns null when the parameter tree has no such id; the slider then still moves but drives
// nothing. The attachment's constructor takes over the slider's range, text conversion and
// double-click value from the parameter, so any override of those has to come after this call.
// Passing the tree's undo manager makes slider moves undoable. The slider and the parameter must
// both outlive the returned object.
std::unique_ptr<juce::SliderParameterAttachment> makeSliderAttachment (juce::AudioProcessorValueTreeState& parameters,
                                                                       const juce::String& parameterId, juce::Slider& slider)
{
    if (auto* parameter = parameters.getParameter (parameterId))
        return std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, parameters.undoManager);
    return nullptr;
}

//==============================================================================
void PindrelEditor::buildHeader()
{
    // The hidden selectors only carry "style" and "bars" through their attachments.
    styleSelector.addItemList (getStyleNames(), 1);
    // Item ids start at 1 because a ComboBox uses id 0 for "nothing selected". The handlers work
    // with zero-based indices instead, so the first item has id 1 and index 0.
    lengthSelector.addItemList (getBarsChoices(), 1);
    styleSelector.setComponentID ("styleSelector");
    lengthSelector.setComponentID ("lengthSelector");
    addChildComponent (styleSelector);
    addChildComponent (lengthSelector);
    // The items have to be in the selector before this: the attachment applies the parameter's
    // current value at once, spreading the normalised value over the item count. With three items,
    // 0.5 becomes index 1; with an empty list there would be nothing to select.
    if (auto* p = model.findParameter (pn::ids::style))
        styleAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*p, styleSelector, nullptr);
    if (auto* p = model.findParameter (pn::ids::bars))
        lengthAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*p, lengthSelector, nullptr);
    // Set after the attachments, because their first update can change the selection synchronously
    // and would then call refresh() while most of the window is not built yet. From here on a
    // change by the host, a length button or the display's arrows refreshes the window by the same
    // route.
    styleSelector.onChange = [this] { refresh(); };
    lengthSelector.onChange = [this] { refresh(); };

    // The step goes through the hidden selector, so the attachment carries it to the parameter. It
    // wraps at both ends: with five styles, a step of -1 from index 0 gives (5 + 0 - 1) % 5 = 4,
    // the last.
    patternDisplay.onStep = [this] (int delta) { onStyleStep (delta); };
    patternDisplay.onFeels = [this] { showFeelsMenu(); };
    patternDisplay.setComponentID ("patternDisplay");
    addAndMakeVisible (patternDisplay);

    // The button's position, not its caption, is what reaches the length selector: index 2 means 4
    // bars. onDouble relies on the same numbering when it writes 1 for two bars and 2 for four.
    const char* lengthCaptions[] = { "1", "2", "4" };
    for (int i = 0; i < 3; ++i)
    {
        auto& b = lengthButtons[(size_t) i];
        b.setButtonText (lengthCaptions[i]);
        b.setClickingTogglesState (true);
        // Radio groups work among children of the same parent, and the editor is the parent of
        // several groups. The number must differ from those of the page and sound-page buttons, or
        // choosing a length would switch one of those off. In a group, clicking the lit button
        // leaves it lit.
        b.setRadioGroupId (21);
        setToggleLook (b);
        b.setTooltip (juce::String ("Pattern length: ") + lengthCaptions[i] + (i == 0 ? " bar" : " bars"));
        // The index is captured by value, since the loop variable is gone by the time of a click.
        b.onClick = [this, i] { onLengthButton (i); };
        b.setComponentID (indexedId ("lengthButtons", i));
        addAndMakeVisible (b);
    }

    // The history arrows and the heart are given an icon here instead of a caption.
    setProperty (grooveBackButton, LookProperty::icon, "left");
    grooveBackButton.setColour (juce::TextButton::textColourOffId, Palette::ledLime);
    grooveBackButton.setTooltip ("Back to the groove generated before this one. Keyboard Shortcut: (,)");
    grooveBackButton.onClick = [this] { onGrooveBack(); };

    setProperty (grooveForwardButton, LookProperty::icon, "right");
    grooveForwardButton.setColour (juce::TextButton::textColourOffId, Palette::ledLime);
    grooveForwardButton.setTooltip ("Forward again through the grooves generated. Keyboard Shortcut: (.)");
    grooveForwardButton.onClick = [this] { onGrooveForward(); };

    setProperty (heartButton, LookProperty::icon, "heart");
    heartButton.setColour (juce::TextButton::textColourOffId, Palette::hot);
    heartButton.setTooltip ("Heart: Click the 'Heart' to save this groove to 'My Presets', including its kit and sounds. "
                            "Keyboard Shortcut: (H)");
    heartButton.onClick = [this] { onHeart(); };

    generateButton.setButtonText ("GENERATE");
    generateButton.setColour (juce::TextButton::buttonColourId, Palette::lime);
    generateButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff0b0c0d));
    setProperty (generateButton, LookProperty::fontSize, 13);
    generateButton.setTooltip ("Generate: Creates a new groove using the current 'Feel'. Locked rows stay as they are; every "
                               "other row changes. Right-click to unlock all rows. Keyboard Shortcut: (G)");
    // A click reaches the model only when at least one drum row is in use and unlocked; otherwise
    // onGenerate just explains in the status line that nothing changed.
    generateButton.onClick = [this] { onGenerate(); };
    generateButton.onRightClick = [this] { onGenerateRightClick(); };

    playButton.setButtonText ("PREVIEW");
    // The toggle flips before onClick runs, so onPlay reads the state the user has just asked for.
    // When there is no audio output it puts the button back without a notification, which would
    // otherwise start the handler again.
    playButton.setClickingTogglesState (true);
    setProperty (playButton, LookProperty::lead, "play");
    setProperty (playButton, LookProperty::fontSize, 12);
    setProperty (playButton, LookProperty::ledLevel, 0.4);
    playButton.setColour (juce::TextButton::buttonOnColourId, toggleOnFace);
    playButton.setColour (juce::TextButton::textColourOnId, Palette::lime);
    playButton.setTooltip ("Play the groove without starting your DAW. When your DAW is playing, Pindrel follows it "
                           "automatically. (Space)");
    playButton.onClick = [this] { onPlay(); };

    kitButton.setButtonText ("KIT");
    setProperty (kitButton, LookProperty::fontSize, 11.5);
    kitButton.setTooltip ("Choose from five built-in sampled kits, or load your own from a folder. Tip: Drag a sample "
                          "directly onto a row, or drop multiple files or an entire folder anywhere on the screen. Pindrel "
                          "automatically sorts them by name.");
    kitButton.onClick = [this] { showKitMenu(); };

    helpButton.setButtonText ("HELP");
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setProperty (helpButton, LookProperty::fontSize, 10.5);
    helpButton.setTooltip ("Open the user guide, get support, change the window size or check for updates.");
    helpButton.onClick = [this] { showHelpMenu(); };

    updateButton.setColour (juce::TextButton::buttonColourId, Palette::lime);
    updateButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff0e1011));
    setProperty (updateButton, LookProperty::fontSize, 10);
    updateButton.onClick = [this] { onUpdateButton(); };

    // Pairs each control with its id so that naming and showing happen in one loop. The components
    // are members; the array only points at them while this function runs.
    const std::pair<juce::Component*, const char*> header[] = {
        { &grooveBackButton, "grooveBackButton" },
        { &grooveForwardButton, "grooveForwardButton" },
        { &heartButton, "heartButton" },
        { &generateButton, "generateButton" },
        { &playButton, "playButton" },
        { &kitButton, "kitButton" },
        { &helpButton, "helpButton" },
    };
    for (auto& [c, id] : header)
    {
        c->setComponentID (id);
        addAndMakeVisible (c);
    }
    // Kept out of the list above because that loop makes its controls visible. This one joins the
    // window hidden and without a caption, so whatever shows it has to set the text too.
    updateButton.setComponentID ("updateButton");
    addChildComponent (updateButton);

    tempoSlider.setSliderStyle (juce::Slider::LinearBar);
    // A drag moves the tempo from where it is, the framework's 250 px for the whole range; a press
    // alone changes nothing (a double click types a tempo in the look's bar value box).
    tempoSlider.setSliderSnapsToMousePosition (false);
    tempoSlider.setTextValueSuffix (" BPM");
    tempoSlider.setColour (juce::Slider::trackColourId, toggleOnFace);
    tempoSlider.setTooltip ("The tempo for the Play button.");
    // Must come before the double-click setting: the attachment's constructor turns on a reset to
    // the parameter's default, and in the other order that reset would be back in force.
    tempoAttachment = makeSliderAttachment (model.parameters(), pn::ids::tempo, tempoSlider);
    tempoSlider.setDoubleClickReturnValue (false, 0.0); // the attachment's reset would take the double click
    tempoSlider.setComponentID ("tempoSlider");
    addChildComponent (tempoSlider);
}

// Builds the seven faders from macroSpecs. Each fader holds its own slider and attachment, so the
// binding to the parameter lasts as long as the fader does and needs no handler here.
void PindrelEditor::buildMacroFaders()
{
    for (int j = 0; j < 7; ++j)
    {
        auto& f = macroFaders[(size_t) j];
        f.caption = macroSpecs[j].caption;
        f.slider.setTooltip (macroSpecs[j].tooltip);
        // Index 6 is OUTPUT, the last entry of macroSpecs; the property sets the level control
        // apart from the six that shape the groove.
        if (j == 6)
            setProperty (f.slider, LookProperty::chrome, true);
        // Null if the id is not in the parameter tree; the fader would still appear, but move
        // without effect.
        f.attachment = makeSliderAttachment (model.parameters(), macroSpecs[j].parameterId, f.slider);
        f.setComponentID (indexedId ("macroFaders", j));
        f.slider.setComponentID (indexedId ("macroFaders", j) + ".slider");
        addAndMakeVisible (f);
    }
}

void PindrelEditor::buildPerformanceRow()
{
    // Neither button is told to toggle on a click, so the on colours show only when code switches
    // the state. onFill and onVary each record a time 180 past model.now() for this kind of brief
    // lighting.
    for (auto* b : { &fillButton, &varyButton })
    {
        setProperty (*b, LookProperty::fontSize, 11);
        b->setColour (juce::TextButton::buttonOnColourId, toggleOnFace);
        b->setColour (juce::TextButton::textColourOnId, Palette::lime);
    }
    fillButton.setButtonText ("FILL");
    fillButton.setTooltip ("Adds a fill to the final bar. Locked rows aren't changed. Click again for a different fill. "
                           "Right-click to remove it. Keyboard Shortcut: (F)");
    fillButton.onClick = [this] { onFill(); };
    // Does nothing while the fill seed is 0, the value that stands for no fill. Otherwise it sets
    // the seed to 0 and applies the seeds again, leaving a variation in place. VARY's right-click
    // works the same way with its own seed.
    fillButton.onRightClick = [this] { onFillRightClick(); };

    varyButton.setButtonText ("VARY");
    varyButton.setColour (juce::TextButton::textColourOffId, Palette::hot);
    varyButton.setTooltip ("Introduces subtle variations to the groove, shifting a few ghost notes, hi-hats and percussion "
                           "hits while keeping the main hits intact. Click again for another variation. Right-click to "
                           "restore the original groove. Keyboard Shortcut: (V)");
    varyButton.onClick = [this] { onVary(); };
    varyButton.onRightClick = [this] { onVaryRightClick(); };

    busButton.setButtonText ("BUS");
    // A click opens or dismisses the call-out and must not flip the button's state as a side
    // effect; the on look is left for code to set.
    busButton.setClickingTogglesState (false);
    setProperty (busButton, LookProperty::icon, "knob");
    setToggleLook (busButton);
    busButton.setTooltip (busTooltipText (false));
    // The same click serves both ways: onBus dismisses a call-out that is already open, and
    // otherwise builds a new panel and box.
    busButton.onClick = [this] { onBus(); };

    wirePerfBar();

    fillButton.setComponentID ("fillButton");
    varyButton.setComponentID ("varyButton");
    busButton.setComponentID ("busButton");
    perfBar.setComponentID ("perfBar");
    // Added before the three buttons because later siblings lie in front. Added last, the bar
    // would cover them wherever they overlap and take their clicks.
    addAndMakeVisible (perfBar);
    addAndMakeVisible (fillButton);
    addAndMakeVisible (varyButton);
    addAndMakeVisible (busButton);
}

// Dresses one set of controls for the sound of a row. The twelve sound knobs, LEVEL and GHOSTS
// exist once in the window, not once per row.
void PindrelEditor::buildSoundStrip()
{
    setProperty (lockButton, LookProperty::icon, "lock");
    lockButton.setClickingTogglesState (true);
    setToggleLook (lockButton);
    lockButton.setTooltip ("Locks this row so Generate, Fill, Vary and the knobs never change it. You can still edit it by "
                           "hand.");
    lockButton.onClick = [this] { onLockRow(); };

    setProperty (rerollButton, LookProperty::icon, "reroll");
    rerollButton.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    rerollButton.setTooltip ("Generates a new pattern for this row only, leaving the rest of the groove unchanged.");
    rerollButton.onClick = [this] { onRerollRow(); };

    sampleButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0e1011));
    sampleButton.setColour (juce::TextButton::textColourOffId, Palette::ledLime);
    setProperty (sampleButton, LookProperty::ledstrip, true);
    setProperty (sampleButton, LookProperty::left, true);
    setProperty (sampleButton, LookProperty::chevron, true);
    setProperty (sampleButton, LookProperty::fontSize, 11);
    sampleButton.setTooltip ("Choose a sample for this row. Load your own sample, switch back to the built-in sound or drag "
                             "and drop an audio file directly onto the row.");
    sampleButton.onClick = [this] { onSampleButton(); };

    reverseButton.setButtonText ("REVERSE");
    reverseButton.setClickingTogglesState (true);
    setToggleLook (reverseButton);
    setProperty (reverseButton, LookProperty::fontSize, 10);
    reverseButton.setTooltip ("Plays the sample backwards.");
    reverseButton.onClick = [this] { soundView.repaint(); }; // the view's attachment has the switch

    resetButton.setButtonText ("RESET");
    resetButton.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    setProperty (resetButton, LookProperty::fontSize, 10);
    resetButton.setTooltip ("Resets all sound settings for this row to their default values.");
    resetButton.onClick = [this] { onResetRowSound(); };

    envButton.setButtonText ("ENV");
    envButton.setTooltip ("Opens the envelope editor, where you can shape the sample using Start, Attack, Hold and Decay "
                          "controls.");
    filterButton.setButtonText ("FILTER");
    filterButton.setTooltip ("Opens the filter editor, where you can shape the sample's frequency range using Low Cut, High "
                             "Cut and Tone controls.");
    // ENV and FILTER form a radio pair sharing one handler, which has to look at the buttons to
    // learn which page is wanted. The group number only needs to differ from the others used among
    // the editor's children.
    for (auto* b : { &envButton, &filterButton })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (24087);
        setToggleLook (*b);
        setProperty (*b, LookProperty::fontSize, 10);
        b->onClick = [this] { onSoundPage(); };
    }
    // One of the pair must start lit, as the group only switches buttons off when another comes
    // on. No notification, so onSoundPage does not run while the strip is half built.
    envButton.setToggleState (true, juce::dontSendNotification);

    rowNameLabel.setFont (condensedFont (14.0f).withExtraKerningFactor (0.14f));
    // Half of a two-way link: a change in the view repaints the knobs, and a knob's change
    // repaints the view. Both sides only repaint and neither sets a value on the other, so the two
    // cannot chase each other in a loop.
    soundView.onChange = [this] {
        for (auto& k : soundKnobs)
            k.slider.repaint();
    };
    // Gives the view the editor as its menu parent, the same parent that menuOptionsAt gives the
    // button menus.
    soundView.menuParent = this;

    const std::pair<juce::Component*, const char*> strip[] = {
        { &lockButton, "lockButton" },       { &rerollButton, "rerollButton" }, { &sampleButton, "sampleButton" },
        { &reverseButton, "reverseButton" }, { &resetButton, "resetButton" },   { &envButton, "envButton" },
        { &filterButton, "filterButton" },   { &rowNameLabel, "rowNameLabel" }, { &soundView, "soundView" },
    };
    for (auto& [c, id] : strip)
    {
        c->setComponentID (id);
        addAndMakeVisible (c);
    }

    for (int i = 0; i < 12; ++i)
    {
        auto& k = soundKnobs[(size_t) i];
        addKnob (*this, k, soundKnobSpecs[i].caption, soundKnobSpecs[i].tooltip);
        // Positions in soundKnobSpecs: TUNE, then PAN, VELOCITY, NUDGE and SWING.
        if (i == 0 || i >= 8)
            setProperty (k.slider, LookProperty::bipolar, true);
        // PAN, NUDGE and SWING have 0 as their neutral value. The modifier makes a single
        // Alt-click do the same as the double click. An attachment made later for the same slider
        // would replace this value with the parameter's default.
        if (i == 8 || i == 10 || i == 11)
            k.slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        k.slider.onValueChange = [this] { soundView.repaint(); }; // the view's own attachment has the value
        k.slider.setComponentID (indexedId ("soundKnobs", i));
        k.label.setComponentID (indexedId ("soundKnobs", i) + ".label");
    }

    addKnob (*this, levelKnob, "LEVEL", "Row volume (double-click for 100%)");
    // A factor, where 1.0 is 100% and the top is 150%. No attachment is made for this knob here,
    // so range, text and reset are set by hand and onLevelChanged passes on the value.
    levelKnob.slider.setRange (0.0, 1.5);
    levelKnob.slider.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    // Scales the factor to a whole percentage, rounding to the nearest: 0.85 reads "85%" and 0.996
    // reads "100%".
    levelKnob.slider.textFromValueFunction = [] (double v) { return juce::String (std::lround (v * 100.0)) + "%"; };
    levelKnob.slider.onValueChange = [this] { onLevelChanged(); };
    // Assigning the text function does not redraw the box, which would go on showing the plain
    // number until the value next changed.
    levelKnob.slider.updateText();

    addKnob (*this, ghostsKnob, "GHOSTS",
             "Adds quiet ghost notes between this row's main hits for extra movement. Only on Kick, Snare, Rim, Shaker and "
             "Perc.");
    // Already in percent and in whole steps, unlike LEVEL, so the text function below rounds
    // without multiplying: 35 reads "35%".
    ghostsKnob.slider.setRange (0.0, 100.0, 1.0);
    ghostsKnob.slider.textFromValueFunction = [] (double v) { return juce::String (std::lround (v)) + "%"; };
    ghostsKnob.slider.onValueChange = [this] { onGhostsChanged(); };
    ghostsKnob.slider.updateText();

    levelKnob.slider.setComponentID ("levelKnob");
    levelKnob.label.setComponentID ("levelKnob.label");
    ghostsKnob.slider.setComponentID ("ghostsKnob");
    ghostsKnob.label.setComponentID ("ghostsKnob.label");
    watchStripKnobDrags();
}

// Wires the rows, the step grid and the velocity lane to the model through callbacks, then the
// buttons around them. The widgets report what the user did; the model and the editor's handlers
// decide what follows.
void PindrelEditor::buildGridSection()
{
    // Creates a LaneRow for each possible row, in use or not, and adds it hidden. Adding or
    // removing a track then only has to change which rows are shown, and the wiring below is done
    // once.
    for (int r = 0; r < pn::numRows; ++r)
    {
        auto row = std::make_unique<LaneRow> (r);
        row->onChange = [this] { stepGrid.repaint(); };
        row->onSelect = [this] (int index) {
            // Selecting a row also sounds it, at level 0.85, but only while the playhead is below
            // zero. From 0.0 on the click selects silently, so it adds no stray hit to the running
            // groove.
            if (model.playheadBeats() < 0.0)
                model.audition (index, 0, 0.85f);
            selectRow (index);
        };
        row->onTracksChanged = [this] { rebuildActiveRows(); };
        row->onDuplicate = [this] (int index) { duplicateTrack (index); };
        row->onSampleLoaded = [this] { updateRowControls(); };
        row->onLockChanged = [this] { updateRowControls(); };
        wireLaneRowWishes (*row);
        // The drag handle asks for each of these when it needs them instead of holding a copy. A
        // change of the bake setting or a row's name therefore applies to the next drag, and the
        // toggle can be built after the rows.
        row->dragHandle.bakeSwing = [this] { return isBakeSwingOn(); };
        row->dragHandle.createFile = [this] (int index, bool midi, bool withFeel) {
            return model.createRowDragFile (index, midi, withFeel);
        };
        row->dragHandle.onStatus = [this] (const juce::String& text) { onHoverText (text); };
        row->dragHandle.isExportable = [this] (int index) { return model.isRowExportable (index); };
        row->dragHandle.getRowName = [this] (int index) { return model.rowName (index); };
        // Rows ask for the drag folder with -1, where the export tiles pass their kind, 0 to 3.
        row->dragHandle.getDragFolder = [this] { return model.dragFolder (-1); };
        row->setComponentID (indexedId ("laneRows", r));
        addChildComponent (*row);
        // Moved last, since the local pointer is null afterwards. The child added above stays
        // valid: the move hands over ownership, while the row itself keeps its address.
        laneRows[(size_t) r] = std::move (row);
    }

    stepGrid.onStepsEdited = [this] (int row, const RowSteps& steps) { model.setRowSteps (row, steps); };
    // The argument order differs on the two sides: the grid reports level before pitch, the model
    // takes pitch before level. Passing them straight through would still compile, through the int
    // and float conversions, and play wrong hits.
    stepGrid.onAudition = [this] (int row, float level, int pitch) { model.audition (row, pitch, level); };
    stepGrid.onEdit = [this] (int row) { onRowEdited (row); };
    // The grid takes its time from the model, the same clock that the FILL and VARY lighting is
    // measured on, so everything timed in the window agrees.
    stepGrid.clock = [this] { return model.now(); };
    stepGrid.setComponentID ("stepGrid");
    addAndMakeVisible (stepGrid);

    wireVelocityLane();
    velocityLane.setComponentID ("velocityLane");
    addAndMakeVisible (velocityLane);

    const char* pageCaptions[] = { "BARS 1-2", "BARS 3-4" };
    for (int i = 0; i < 2; ++i)
    {
        auto& b = barsPageButtons[(size_t) i];
        b.setButtonText (pageCaptions[i]);
        b.setClickingTogglesState (true);
        b.setRadioGroupId (7);
        setToggleLook (b);
        setProperty (b, LookProperty::fontSize, 10);
        // Turns the page into its first bar, counted from zero: page 0 starts at bar 0 and page 1
        // at bar 2, shown to the user as bar 3.
        b.onClick = [this, i] { onBarsPage (i * 2); };
        b.setComponentID (indexedId ("barsPageButtons", i));
        // Added hidden, since a pattern of one or two bars fits on the first page.
        addChildComponent (b);
    }
    // Lit without a notification, so that onBarsPage does not run and repaint during construction.
    barsPageButtons[0].setToggleState (true, juce::dontSendNotification);

    addDrumTrackButton.setButtonText ("DRUM TRACK");
    addDrumTrackButton.onClick = [this] { addTrack(); };
    setProperty (addDrumTrackButton, LookProperty::lead, "plusbox");
    addDrumTrackButton.setTooltip ("Adds an extra drum track for one-shot samples. You can add up to four additional tracks.");

    undoButton.setButtonText ("UNDO");
    setProperty (undoButton, LookProperty::lead, "undo");
    undoButton.setTooltip ("Reverses the last action, including groove generation, grid edits, knob adjustments, sample "
                           "changes, track changes and preset operations. Keyboard Shortcut: (Ctrl+Z)");
    undoButton.onClick = [this] { onUndo(); };

    redoButton.setButtonText ("REDO");
    setProperty (redoButton, LookProperty::lead, "redo");
    redoButton.setTooltip ("Restores the last action you undid. Keyboard Shortcut: (Ctrl+Y)");
    redoButton.onClick = [this] { onRedo(); };

    clearButton.setButtonText ("CLEAR");
    setProperty (clearButton, LookProperty::lead, "bin");
    clearButton.setTooltip ("Removes all notes from the grid so you can build a groove from scratch. Moving the knobs won't "
                            "refill it. Lock the rows you draw, then press Generate to fill the rest. Right-click to clear "
                            "just the selected row. Undo brings back the previous groove.");
    // A plain click clears the whole grid at once, without asking, and UNDO is the way back. The
    // right-click menu offers the selected row or the whole grid, and names the row selected at
    // the moment it opens.
    clearButton.onClick = [this] { onClear(); };
    clearButton.onRightClick = [this] { onClearRightClick(); };

    doubleButton.setButtonText ("DOUBLE");
    setProperty (doubleButton, LookProperty::lead, "double");
    doubleButton.setTooltip ("Duplicates the entire groove, doubling its length (1 bar becomes 2, 2 bars become 4). Edit the "
                             "new bars to create variations. Right-click a row name to copy bars within that row only.");
    doubleButton.onClick = [this] { onDouble(); };

    // The element type is spelled out so that buttons of different classes convert to the common
    // base; a bare braced list works only when all its pointers have the same type.
    for (auto* b : std::initializer_list<juce::Button*> { &undoButton, &redoButton, &clearButton, &doubleButton })
        setProperty (*b, LookProperty::fontSize, 11);

    presetsButton.setButtonText ("PRESETS");
    setProperty (presetsButton, LookProperty::lcdkey, true);
    setProperty (presetsButton, LookProperty::fontSize, 11);
    presetsButton.setTooltip ("Access 'My Presets' to save, load and organise your grooves, including their kit and sounds. "
                              "The built-in 'Feels' are on the LCD screen at the top.");
    presetsButton.onClick = [this] { showPresetsMenu(); };

    setProperty (presetBackButton, LookProperty::icon, "left");
    presetBackButton.setTooltip ("Loads your previous saved preset.");
    setProperty (presetForwardButton, LookProperty::icon, "right");
    presetForwardButton.setTooltip ("Loads your next saved preset.");
    presetBackButton.onClick = [this] { stepOwnPreset (-1); };
    presetForwardButton.onClick = [this] { stepOwnPreset (1); };
    for (auto* b : { &presetBackButton, &presetForwardButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        b->setColour (juce::TextButton::textColourOffId, Palette::ledLime);
        setProperty (*b, LookProperty::fontSize, 11);
    }

    const std::pair<juce::Component*, const char*> footer[] = {
        { &addDrumTrackButton, "addDrumTrackButton" },
        { &undoButton, "undoButton" },
        { &redoButton, "redoButton" },
        { &clearButton, "clearButton" },
        { &doubleButton, "doubleButton" },
        { &presetsButton, "presetsButton" },
        { &presetBackButton, "presetBackButton" },
        { &presetForwardButton, "presetForwardButton" },
    };
    for (auto& [c, id] : footer)
    {
        c->setComponentID (id);
        addAndMakeVisible (c);
    }
}

void PindrelEditor::buildBottomRows()
{
    // The index serves three times: as the position in tileSpecs, as the tile's kind and as its
    // place in exportTiles. All three have to stay in step.
    for (int k = 0; k < 4; ++k)
    {
        auto tile = std::make_unique<ExportTile> (k, tileSpecs[k].title, tileSpecs[k].colour);
        tile->setTooltip (tileSpecs[k].tooltip);
        tile->bakeSwing = [this] { return isBakeSwingOn(); };
        // Files are made when the tile asks for them, not when the window opens, so they hold the
        // groove as it is then.
        tile->createFiles = [this] (int kind, bool withFeel) { return model.createDragFiles (kind, withFeel); };
        tile->onStatus = [this] (const juce::String& text) { onHoverText (text); };
        tile->countExportableRows = [this] { return model.exportableRowCount(); };
        tile->getDragFolder = [this] (int kind) { return model.dragFolder (kind); };
        tile->setComponentID (indexedId ("exportTiles", k));
        addAndMakeVisible (*tile);
        exportTiles[(size_t) k] = std::move (tile);
    }

    bakeSwingToggle.setButtonText ("BAKE SWING");
    setProperty (bakeSwingToggle, LookProperty::icon, "notes");
    // Starts on whenever the window is built. SPLIT OUTPUTS and MIDI TRIGGER below take their
    // starting state from the model instead.
    bakeSwingToggle.setToggleState (true, juce::dontSendNotification);
    bakeSwingToggle.setTooltip ("MIDI only. When on, swing and humanize are baked into the exported MIDI notes, matching "
                                "what you hear in Pindrel. When off, MIDI uses straight 16th-note timing, allowing your DAW "
                                "to apply its own groove. Audio exports always keep the exact timing and feel you hear in "
                                "Pindrel.");

    tooltipsToggle.setButtonText ("TOOLTIPS");
    setProperty (tooltipsToggle, LookProperty::plain, true);
    tooltipsToggle.setTooltip ("Show or hide the helpful tooltips that appear when you hover over controls.");
    tooltipsToggle.onClick = [this] { onTooltipsToggled(); };

    splitOutputsToggle.setButtonText ("SPLIT OUTPUTS");
    setProperty (splitOutputsToggle, LookProperty::icon, "split");
    // Shows what the model already has. Without a notification, opening the window neither writes
    // the setting back nor puts the long routing message in the status line.
    splitOutputsToggle.setToggleState (model.splitOutputs(), juce::dontSendNotification);
    splitOutputsToggle.setTooltip ("Routes each drum row through its own plugin output (Kick on output 2, Snare on output 3, "
                                   "and so on). In your DAW, route these additional outputs to separate mixer channels to "
                                   "apply individual effects and processing to each drum row.");
    splitOutputsToggle.onClick = [this] { onSplitOutputs(); };

    midiTriggerToggle.setButtonText ("MIDI TRIGGER");
    setProperty (midiTriggerToggle, LookProperty::icon, "keys");
    midiTriggerToggle.setToggleState (model.midiTrigger(), juce::dontSendNotification);
    midiTriggerToggle.setTooltip ("Controls when Pindrel plays inside your DAW. Playback is active only while a MIDI note is "
                                  "held on the track, keeping everything synchronised to the bar. Draw a MIDI note on each "
                                  "bar where you want the drums to play. One note per bar allows playback to start from any "
                                  "bar. Exports are unaffected.");
    midiTriggerToggle.onClick = [this] { onMidiTrigger(); };

    for (auto* t : { &bakeSwingToggle, &tooltipsToggle, &splitOutputsToggle, &midiTriggerToggle })
        setToggleLook (*t);

    exportAllButton.setButtonText ("EXPORT ALL...");
    exportAllButton.setColour (juce::TextButton::buttonColourId, Palette::lime);
    setProperty (exportAllButton, LookProperty::fontSize, 11.5);
    exportAllButton.setTooltip ("Exports everything into one folder: the full audio loop, individual audio stems, the MIDI "
                                "clip and separate MIDI files for each drum row.");
    // This only opens a folder chooser and returns. The export runs later, in
    // onExportFolderChosen, and is skipped if the window has closed by then or no folder was
    // picked.
    exportAllButton.onClick = [this] { onExportAll(); };

    statusLabel.setColour (juce::Label::textColourId, Palette::textDim);
    statusLabel.setFont (condensedFont (11.0f));
    // Removes the label's default inset, so the text starts exactly at the edge of its bounds.
    statusLabel.setBorderSize ({});
    versionLabel.setText ("V" + juce::String ("1.0.0"), juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, Palette::textDim);
    versionLabel.setFont (condensedFont (10.5f));
    versionLabel.setJustificationType (juce::Justification::centredRight);
    versionLabel.setBorderSize ({});

    const std::pair<juce::Component*, const char*> bottom[] = {
        { &bakeSwingToggle, "bakeSwingToggle" },
        { &tooltipsToggle, "tooltipsToggle" },
        { &splitOutputsToggle, "splitOutputsToggle" },
        { &midiTriggerToggle, "midiTriggerToggle" },
        { &exportAllButton, "exportAllButton" },
        { &statusLabel, "statusLabel" },
        { &versionLabel, "versionLabel" },
    };
    for (auto& [c, id] : bottom)
    {
        c->setComponentID (id);
        addAndMakeVisible (c);
    }
}

// Has to run after buildHeader and buildBottomRows: they make these controls visible and give them
// their plug-in captions, and would undo the changes made here. In a plug-in host that the model
// does not recognise neither branch applies, and the window keeps both PREVIEW and the routing
// toggles.
void PindrelEditor::applyFormDifferences()
{
    if (model.isStandalone())
    {
        // Separate outputs and host MIDI gating only make sense inside a DAW. onBus makes the same
        // exception: it mentions Split Outputs only when not standalone.
        splitOutputsToggle.setVisible (false);
        midiTriggerToggle.setVisible (false);
        playButton.setButtonText ("PLAY");
        playButton.setTooltip ("Play or stop the groove. Keyboard Shortcut: (Space)");
    }
    else if (model.isKnownPluginHost())
    {
        // In a recognised host the groove follows the DAW's transport, so the preview button is
        // hidden and the tempo becomes the fallback for when the host sends none.
        playButton.setVisible (false);
        tempoSlider.setTooltip ("The default tempo used by Pindrel when no tempo is received from the DAW.");
    }
}
