// Keeping the window in step with the processor: the refresh after model notices, the active
// rows, adding and duplicating tracks, the LCD texts, the status line and the 33 ms tick.

#include "ui/editor/PindrelEditor.h"

#include "engine/GrooveGenerator.h"
#include "engine/ParameterIds.h"
#include "ui/editor/Deadlines.h"
#include "sounds/BuiltInFeels.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/widgets/BusPanel.h"

#include <atomic>
#include <cmath>

namespace
{
// Shared by all editors of the process. It follows the lifetime of ModelNotices objects, which
// count themselves in and out, and getNumLiveEditors reads it.
std::atomic<int> liveEditors { 0 };

// One value into a 64-bit change detector (FNV-1a over whole values).
juce::uint64 mix (juce::uint64 h, juce::uint64 v) noexcept
{
    // Unsigned arithmetic wraps modulo 2^64, which is intended. The multiplication makes the order
    // of values count, and mixing in a 0 still changes the hash, so a list with one more zero
    // gives another result.
    return (h ^ v) * 0x100000001b3ull;
}

constexpr juce::uint64 hashSeed = 0xcbf29ce484222325ull;

// Feeds in the text's 64-bit hash as a single value, so the cost of a later comparison doesn't
// depend on the text's length.
juce::uint64 mixText (juce::uint64 h, const juce::String& text) noexcept
{
    return mix (h, (juce::uint64) text.hashCode64());
}

const juce::String allTracksInUse { "All 12 tracks are in use. Right-click a track's name to remove one." };
} // namespace

//==============================================================================
PindrelEditor::ModelNotices::ModelNotices (PindrelEditor& e)
    : editor (e)
{
    ++liveEditors;
}

PindrelEditor::ModelNotices::~ModelNotices()
{
    --liveEditors;
}

// The cached file check has to be dropped before refresh(), because refresh() reaches
// checkPresetFile through updateLcdText and would otherwise show a result up to a second old.
void PindrelEditor::ModelNotices::modelChanged (uint32_t changeMask)
{
    if ((changeMask & pn::presetChanged) != 0)
        editor.presetFileCheck.valid = false;
    editor.wakeRefresh();
    editor.refresh();
}

// May arrive on any thread. On the message thread the timer is sped up directly; elsewhere only
// the atomic flag is set, and the next timerCallback collects it and counts that tick as busy.
// After a quiet spell the change is therefore noticed no sooner than the next slow tick.
void PindrelEditor::ParameterNotices::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        editor.wakeRefresh();
    else
        touched.store (true);
}

//==============================================================================
void PindrelEditor::wakeRefresh()
{
    // Counts as activity now, so the fast interval lasts at least until quietAfterMs has passed
    // without another busy call.
    lastRefreshActivity = model.now();
    paceRefresh (lastRefreshActivity, true);
}

// The held timer of a test stays held; the interval is still followed.
void PindrelEditor::paceRefresh (juce::uint32 now, bool busy)
{
    if (busy)
        lastRefreshActivity = now;
    // The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 it gives 32, not a huge number.
    const int interval = now - lastRefreshActivity >= (juce::uint32) quietAfterMs ? quietRefreshMs : activeRefreshMs;
    refreshInterval = interval;
    // The timer is restarted only when the interval differs. Restarting begins the countdown
    // again, so doing it on each call would let a stream of notices push the tick back over and
    // over.
    if (isTimerRunning() && getTimerInterval() != interval)
        startTimer (interval);
}

int PindrelEditor::getNumLiveEditors() noexcept
{
    return liveEditors.load();
}

//==============================================================================
std::vector<int> PindrelEditor::rowsInUse() const
{
    std::vector<int> rows;
    for (int r = 0; r < pn::numRows; ++r)
        if (model.isRowInUse (r))
            rows.push_back (r);
    return rows;
}

// Pushes the model's whole state into the widgets. The set of rows is settled first, since the
// grid and the selection depend on it, and the sound view and velocity lane follow last.
void PindrelEditor::refresh()
{
    if (rowsInUse() != stepGrid.displayRows)
        rebuildActiveRows();

    // A reference into the model, used until the end of this method; nothing called in between may
    // replace the pattern.
    const auto& pattern = model.pattern();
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

    // Kept from before the change so that the end of the method can tell whether the view moved
    // and the whole grid needs painting.
    const int visibleBarsBefore = stepGrid.visibleBars, firstBarBefore = stepGrid.firstVisibleBar;
    // Two- and four-bar patterns both show two bars at a time; four bars are split over two pages.
    stepGrid.visibleBars = pattern.bars == 1 ? 1 : 2;

    const bool pages = pattern.bars == 4;
    // The page buttons are shown and hidden together, so the first one speaks for all. The layout
    // runs again only when that visibility flips.
    if (barsPageButtons[0].isVisible() != pages)
    {
        for (auto& b : barsPageButtons)
            b.setVisible (pages);
        resized();
    }
    // A page starts at bar 0 or 2, counted from zero, and only four-bar patterns have the second
    // one. Shortening a pattern from 4 to 2 bars while bars 2 and 3 are shown therefore jumps back
    // to bar 0.
    if (! pages || (stepGrid.firstVisibleBar != 0 && stepGrid.firstVisibleBar != 2))
        stepGrid.firstVisibleBar = 0;
    // Halving turns the first bar into a button index: bar 0 gives button 0, bar 2 gives button 1.
    barsPageButtons[(size_t) (stepGrid.firstVisibleBar / 2)].setToggleState (true, juce::dontSendNotification);

    updateRowControls();
    updateLcdText();

    // The grid's setters repaint the rows that changed; the bars shown move every cell.
    updateSoundView();
    if (stepGrid.visibleBars != visibleBarsBefore || stepGrid.firstVisibleBar != firstBarBefore)
        stepGrid.repaint();
    followSelectedRow();
}

// Brings the lane rows, the grid's row list and the selection into line with the rows in use. It
// must run after a track is added or removed, before anything selects a new row.
void PindrelEditor::rebuildActiveRows()
{
    std::vector<int> rows;
    for (int r = 0; r < pn::numRows; ++r)
    {
        const bool shown = model.isRowInUse (r);
        if (shown)
            rows.push_back (r);
        // A lane row object exists for every possible row; unused ones are hidden, not deleted,
        // and are refreshed as well so they are current when shown again.
        laneRows[(size_t) r]->setVisible (shown);
        refreshLaneRow (r);
    }
    stepGrid.displayRows = rows;
    addDrumTrackButton.setEnabled (model.canAddTrack());

    // Keeps the selection if its row is still in use, otherwise falls back to row 0, so that
    // selectedRow doesn't point at a removed track.
    selectRow (model.isRowInUse (selectedRow) ? selectedRow : 0);
    resized();
    stepGrid.repaint();
}

//==============================================================================
void PindrelEditor::addTrack()
{
    const int r = model.addTrack (0);
    // A negative row number means that no track could be added; nothing has been rebuilt yet, so
    // only the message is needed.
    if (r < 0)
    {
        setStatus (allTracksInUse);
        return;
    }
    // The rebuild comes first because it makes the new row visible and reselects the old one; the
    // selection of the new row has to follow it.
    rebuildActiveRows();
    selectRow (r);
    setStatus (model.rowName (r) + " added. Click its steps to add hits, and drop a sample on it.");
}

void PindrelEditor::duplicateTrack (int row)
{
    // Rows 0-7 have fixed names, tracks 8-11 their user name or "Track 9" to "Track 12"; empty
    // for any other number.
    const auto sourceName = model.rowName (row);
    const int r = model.duplicateRow (row);
    if (r < 0)
    {
        setStatus (allTracksInUse);
        return;
    }
    rebuildActiveRows();
    selectRow (r);
    setStatus (model.rowName (r) + " added: a copy of " + sourceName
               + " with the same hits and sound. Change either one on its own.");
}

// Chooses between two reasons why an action had no effect. One drum row that is in use and
// unlocked is enough to blame an empty groove; otherwise the locks are named. Rows from
// numDrumRows on aren't considered.
juce::String PindrelEditor::nothingChangedMessage (const juce::String& action) const
{
    for (int r = 0; r < pn::numDrumRows; ++r)
        if (model.isRowInUse (r) && ! model.isRowLocked (r))
            return "Press GENERATE first to make a groove, or click steps to draw your own. Then " + action + " can change it.";
    return "Every row is locked, so " + action
           + " can't change them. Click the lock at the left of a row, or right-click GENERATE to unlock all.";
}

//==============================================================================
const PindrelEditor::PresetFileCheck& PindrelEditor::checkPresetFile (juce::uint32 now)
{
    auto& c = presetFileCheck;
    // The disk is asked at most about once a second, because each tick comes here twice, for the
    // LCD and for the header. Clearing valid forces a new look at once. The returned reference is
    // to the cache itself, so a later call can change what it shows.
    if (! c.valid || now - c.time >= 1000)
    {
        c.file = model.currentPresetFile();
        // juce::File expects a full path, so the text is tested first. An empty path fails that
        // test and counts as a file that doesn't exist.
        c.exists = juce::File::isAbsolutePath (c.file) && juce::File (c.file).existsAsFile();
        c.time = now;
        c.valid = true;
    }
    return c;
}

void PindrelEditor::updateLcdText()
{
    // The texts are built again only when what they are made of changed.
    LcdInputs inputs;
    // The selector reports -1 when nothing is selected; the first style stands in for it.
    inputs.style = juce::jmax (0, styleSelector.getSelectedItemIndex());
    inputs.slot = model.modelSlot();
    inputs.song = model.isSongMode();
    // Held at 0 outside song mode, so a change of the song's length doesn't rebuild texts that
    // don't show it.
    inputs.songBeats = inputs.song ? model.songLengthBeats() : 0.0;
    inputs.bars = model.bars();
    inputs.presetFileExists = checkPresetFile (model.now()).exists;
    // The name is only used to find a built-in feel, which is skipped when a preset file exists.
    // Leaving it empty then avoids needless rebuilds.
    inputs.presetName = inputs.presetFileExists ? juce::String() : model.presetName();
    inputs.bpm = model.currentBpm();
    inputs.length = lengthSelector.getSelectedItemIndex();

    // Done before the early return, so the buttons are put right even when no text input changed.
    // Only differing buttons are written, without a notification that would look like a click.
    for (int i = 0; i < (int) lengthButtons.size(); ++i)
        if (lengthButtons[(size_t) i].getToggleState() != (i == inputs.length))
            lengthButtons[(size_t) i].setToggleState (i == inputs.length, juce::dontSendNotification);

    if (inputs == lcdInputs)
        return;
    lcdInputs = inputs;
    tickChanged = true;

    const int style = inputs.style;
    const auto styleName = getStyleName (style).toUpperCase();
    const auto sep = " " + middleDot + " ";

    // Slot 0 becomes "A", slot 1 "B" and so on.
    const auto slot = juce::String::charToString ((juce::juce_wchar) ('A' + inputs.slot));
    juce::String longText, shortText;
    if (inputs.song)
    {
        // Ties to even, as the default rounding mode does.
        const auto songBars = juce::String ((int) std::nearbyint (inputs.songBeats * 0.25));
        // With four beats to a bar, 32 beats read as 8 bars. Halves go to the even number: 10
        // beats are 2.5 bars and show 2, 14 beats are 3.5 bars and show 4.
        shortText = "SONG " + songBars + " BARS";
        longText = shortText + sep + "EDIT " + slot;
    }
    else
    {
        const int bars = inputs.bars;
        shortText = "SLOT " + slot;
        longText = shortText + sep + juce::String (bars) + (bars == 1 ? " BAR" : " BARS");
    }

    juce::String feelName;
    // Only the part after the first " - " is shown, in capitals: "Funk - Slow Roll" would give
    // "SLOW ROLL". A feel without that separator leaves the name empty, and the long slot or song
    // text is used instead.
    if (! inputs.presetFileExists)
    {
        for (const auto& feel : builtInFeels())
            if (feel.name == inputs.presetName)
                feelName = feel.name.contains (" - ") ? feel.name.fromFirstOccurrenceOf (" - ", false, false).toUpperCase()
                                                      : juce::String();
    }

    const auto info =
        (feelName.isEmpty() ? longText : feelName + sep + shortText) + sep + juce::String (inputs.bpm, 1) + " BPM";

    // A second gate after the inputs: tempos of 120.01 and 120.04 are different inputs, but both
    // read "120.0 BPM", so nothing is repainted.
    const auto key = styleName + info;
    if (key != lcdKey)
    {
        lcdKey = key;
        patternDisplay.setTexts (styleName, info);
        patternDisplay.repaint();
    }
}

//==============================================================================
void PindrelEditor::setStatus (const juce::String& text)
{
    // Shows a message for six seconds. The click counter stored with it lets StatusWatch tell
    // whether the message belongs to the press being handled.
    statusText = text;
    statusExpiry = model.now() + 6000;
    statusPress = juce::Desktop::getInstance().getMouseButtonClickCounter();
    ++statusSerial;
    // Runs a full tick so the text appears without waiting for the timer. Anything inside the tick
    // that calls setStatus enters timerCallback again, so such a call needs a condition that is
    // already settled by then.
    timerCallback();
}

void PindrelEditor::statusGivesWay()
{
    if (statusText.isEmpty())
        return;
    statusText.clear();
    statusExpiry = model.now();
    showStatusLine (model.now());
}

// The framework counts a press before any component hears it, so a message set while the
// widget under the pointer takes this press carries its number and stays.
void PindrelEditor::StatusWatch::mouseDown (const juce::MouseEvent&)
{
    // If press 42 makes a button set a message, the message carries 42 and survives that press;
    // press 43 no longer matches and clears it.
    if (editor.statusPress != juce::Desktop::getInstance().getMouseButtonClickCounter())
        editor.statusGivesWay();
}

void PindrelEditor::StatusWatch::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // Scrolling has no press number to compare, so it clears the message in any case.
    editor.statusGivesWay();
}

void PindrelEditor::showStatusLine (juce::uint32 now)
{
    const bool active = statusText.isNotEmpty() && pn::stillBefore (now, statusExpiry);
    // Dropping the expired text lets statusGivesWay return early and brings back the idle line.
    if (! active)
        statusText.clear();

    const juce::String text =
        active ? statusText : juce::String (model.hostTempoKnown() ? "Following your DAW" : "Standalone preview");
    statusLabel.setText (text, juce::dontSendNotification); // repaints only on a change
    const auto colour = active ? Palette::lime : Palette::textDim;
    if (statusLabel.findColour (juce::Label::textColourId) != colour)
        statusLabel.setColour (juce::Label::textColourId, colour);
}

//==============================================================================
// Standalone form: the framework's dialogs get the rack backdrop behind their content.
void PindrelEditor::updateDialogBackdrops()
{
    if (model.isStandalone())
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            // The desktop lists all top-level windows; the cast leaves null for those that aren't
            // dialogs, and a dialog without content is skipped too.
            auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i));
            auto* content = dialog != nullptr ? dialog->getContentComponent() : nullptr;
            if (content == nullptr)
                continue;

            // This runs on every tick, so an existing backdrop among the children has to be found,
            // or each tick would add another one.
            bool hasBackdrop = false;
            for (auto* child : content->getChildren())
                hasBackdrop = hasBackdrop || dynamic_cast<RackBackdrop*> (child) != nullptr;
            if (hasBackdrop)
                continue;

            auto backdrop = std::make_unique<RackBackdrop> (*content); // follows the content's size
            backdrop->setInterceptsMouseClicks (false, false);
            // Index 0 is the back of the child order, so the dialog's own controls stay in front.
            // The content only refers to the backdrop; ownership goes to dialogBackdrops below.
            content->addAndMakeVisible (*backdrop, 0);
            backdrop->toBack();
            dialogBackdrops.push_back (std::move (backdrop));
        }
    }

    // Once a dialog's content is gone its backdrop reports no filled component, and erasing the
    // entry deletes it.
    dialogBackdrops.erase (std::remove_if (dialogBackdrops.begin(), dialogBackdrops.end(),
                                           [] (const auto& b) { return b->getFilledComponent() == nullptr; }),
                           dialogBackdrops.end());
}

// Condenses what the velocity lane draws into one number, which the tick compares with the last
// one. Anything new the lane is made to draw has to be mixed in here, or the lane won't follow its
// changes.
juce::uint64 PindrelEditor::velocityLaneHash()
{
    const int row = velocityLane.getRow();
    const auto& pattern = model.pattern();
    auto h = mix (hashSeed, (juce::uint64) row);
    h = mix (h, (juce::uint64) velocityLane.getMode());
    h = mix (h, (juce::uint64) pattern.bars);
    h = mix (h, (juce::uint64) model.rowDivision (row));
    h = mix (h, (juce::uint64) stepGrid.firstVisibleBar);

    if (row >= 0 && row < pn::numRows)
    {
        const auto& steps = pattern.steps[(size_t) row];
        const int length = pattern.getRowLength (row);
        for (int i = 0; i < length; ++i)
        {
            const auto& s = steps[(size_t) i];
            // Silent steps add nothing. Moving a hit is still noticed, because each hit is mixed
            // together with its step index.
            if (s.velocity == 0)
                continue;
            // Packs one hit into a single value: index from bit 0, velocity from bit 8, pitch from
            // bit 16, offset from bit 24. Going through uint8 keeps a negative number within its
            // own byte: a pitch of -1 becomes 255 and doesn't fill the higher bits. Step 4 with
            // velocity 100, pitch -1 and offset 0 gives 4 + 25600 + 16711680 = 16737284.
            h = mix (h, (juce::uint64) i | (juce::uint64) s.velocity << 8 | (juce::uint64) (juce::uint8) s.pitch << 16
                            | (juce::uint64) (juce::uint8) s.offset << 24);
        }
    }

    // Root notes and key are mixed in only in pitch mode, so changing them in another mode doesn't
    // refresh the lane.
    if (velocityLane.getMode() == VelocityLane::pitchMode)
    {
        h = mix (h, (juce::uint64) (juce::int64) model.grooveKey());
        h = mix (h, (juce::uint64) (juce::int64) model.manualRootNote (row));
        h = mix (h, (juce::uint64) model.isRootNoteBestGuess (row));
        // Compared in tenths of a note: 60.04 gives 600 and 60.06 gives 601, so smaller drifts
        // mostly pass unnoticed.
        h = mix (h, (juce::uint64) (juce::int64) std::lround (model.playedRootNote (row) * 10.0f));
    }
    return h;
}

// Collects the bar's view on each call but hands it over only when the hash differs from the last
// one. A field added to the view needs its own mix below, unless a value already mixed in changes
// along with it.
void PindrelEditor::updatePerfBar (juce::uint32 now)
{
    PerfBar::View bar;
    bar.songMode = model.isSongMode();
    bar.modelSlot = model.modelSlot();
    bar.pendingSlot = model.pendingSlot();
    // The edited slot counts as used even while it is empty.
    for (int slot = 0; slot < (int) bar.used.size(); ++slot)
        bar.used[(size_t) slot] = slot == bar.modelSlot || model.isSlotUsed (slot);
    bar.nearestUsedSlot = model.findNearestUsedSlot (bar.modelSlot);
    bar.chain = model.songChain();
    bar.chainText = model.songChainText();
    bar.songPosition = model.songPosition();
    bar.songLengthBeats = model.songLengthBeats();
    // Flips every 250 ms: on from 0 to 249, off from 250 to 499, then on again.
    bar.blinkOn = (now / 250) % 2 == 0;
    const bool hasGroove = model.hasGroove();

    auto h = mix (hashSeed, (juce::uint64) (juce::int64) bar.modelSlot);
    h = mix (h, (juce::uint64) (juce::int64) bar.pendingSlot);
    h = mix (h, (juce::uint64) (juce::int64) model.currentSlot());
    for (const bool used : bar.used)
        h = mix (h, (juce::uint64) used);
    h = mix (h, (juce::uint64) bar.songMode);
    h = mix (h, (juce::uint64) (juce::int64) bar.songPosition);
    // The blink phase counts only while a slot is waiting. Without that condition the bar would be
    // laid out and painted four times a second at rest.
    h = mix (h, (juce::uint64) (bar.pendingSlot >= 0 && bar.blinkOn));
    h = mixText (h, bar.chainText);
    // Rounded to sixteenths of a beat, so tiny floating-point differences don't cause a repaint.
    h = mix (h, (juce::uint64) std::llround (bar.songLengthBeats * 16.0));
    // A groove adds two more values to the hash, so loading or clearing one is noticed as well as
    // a new name or swing.
    if (hasGroove)
    {
        h = mixText (h, model.grooveName());
        h = mix (h, (juce::uint64) std::llround (model.grooveSwingPercent() * 10.0f));
    }

    if (h == lastPerfBarHash)
        return;
    lastPerfBarHash = h;
    tickChanged = true;

    perfBar.setView (bar);
    perfBar.grooveBox.setGroove (hasGroove, model.grooveName(), model.grooveSwingPercent());
    // The view is set before this, as the bar's layout may depend on what it now shows.
    perfBar.resized();
    perfBar.repaint();
}

void PindrelEditor::updateBusButton()
{
    // Split outputs count only inside a host; the standalone form ignores the setting. While they
    // are on, the button is dimmed and never lit, whatever the bus parameters say.
    const bool split = model.splitOutputs() && ! model.isStandalone();
    const bool lit = (model.parameterValue (pn::ids::busLowCut) >= 1.0f || model.parameterValue (pn::ids::busGlue) > 0.0f
                      || model.parameterValue (pn::ids::busDrive) > 0.0f)
                     && ! split;
    if (busButton.getToggleState() != lit)
        busButton.setToggleState (lit, juce::dontSendNotification);

    auto& busProperties = busButton.getProperties();
    // A property that was never set reads as false, which would match an unsplit state. The
    // contains test makes the first call go through, so the tooltip is set from the start.
    if ((bool) busProperties[LookProperty::dim] != split || ! busProperties.contains (LookProperty::dim))
    {
        busProperties.set (LookProperty::dim, split);
        busButton.setTooltip (busTooltipText (split));
        busButton.repaint();
    }
}

void PindrelEditor::updateHeaderIcons (juce::uint32 now)
{
    grooveBackButton.setEnabled (model.canStepHistory (-1));
    grooveForwardButton.setEnabled (model.canStepHistory (1));

    // The heart is filled when the current history entry has a name, and the icon is replaced only
    // when it differs.
    const juce::String heart = model.currentHistoryName().isNotEmpty() ? "heartOn" : "heart";
    if (heartButton.getProperties()[LookProperty::icon].toString() != heart)
    {
        heartButton.getProperties().set (LookProperty::icon, heart);
        heartButton.repaint();
    }

    const auto& preset = checkPresetFile (now);
    const auto name = model.presetName();
    // The preset's name is shown only while its file exists; a deleted file brings back the
    // general caption within about a second.
    const juce::String caption = preset.file.isEmpty() || ! preset.exists || name.isEmpty() ? juce::String ("MY PRESETS") : name;
    if (presetsButton.getButtonText() != caption)
        presetsButton.setButtonText (caption); // repaints
}

//==============================================================================
void PindrelEditor::timerCallback()
{
    const auto now = model.now();
    // Reads and clears the flag in one step, so a parameter notice from another thread that comes
    // in just after it is kept for the next tick. The steps below then raise tickChanged when they
    // change something, and the pace at the end is chosen from it.
    tickChanged = parameterNotices.touched.exchange (false);

    // 1-2. Backdrops behind the standalone form's dialogs; those whose dialog went are deleted.
    updateDialogBackdrops();

    // 3. A new result of the update check.
    followUpdateChecker();

    // 4. The beat in the header strip.
    const double p = model.gridPlayhead();
    // The header strip is painted once per beat, not once per tick: 3.2 and 3.9 both give 3. A
    // negative position means stopped and gives -1.
    const int beat = p >= 0.0 ? (int) std::floor (p) : -1;
    if (beat != lastPlayheadBeat)
    {
        lastPlayheadBeat = beat;
        tickChanged = true;
        repaint (headerStrip);
    }

    // 5. PLAY's LED: bright for the first fifth of every beat.
    const double led = p < 0.0 ? 0.4 : (p - std::floor (p) < 0.2 ? 1.0 : 0.3);
    auto& playProperties = playButton.getProperties();
    // Position 2.1 lies in the first fifth and gives 1.0, 2.5 gives 0.3, stopped gives 0.4. As
    // only these three constants are ever stored here, the exact comparison of doubles works.
    if (! playProperties.contains (LookProperty::ledLevel) || (double) playProperties[LookProperty::ledLevel] != led)
    {
        playProperties.set (LookProperty::ledLevel, led);
        tickChanged = true;
        playButton.repaint();
    }

    // 6. The grid draws again only the cells and header tick the playhead left and entered.
    stepGrid.setPlayheadBeat (p);

    // 7. Lane rows: lock and focus.
    for (int r = 0; r < pn::numRows; ++r)
    {
        // Lock and focus are polled here, so a change that came without a model notice still
        // reaches the row.
        const auto& view = laneRows[(size_t) r]->getView();
        if (view.locked != model.isRowLocked (r) || view.focused != model.isRowFocused (r))
            refreshLaneRow (r);
        laneRows[(size_t) r]->updateEnablement();
    }

    // 8. The velocity lane, when what it draws changed.
    const auto laneHash = velocityLaneHash();
    if (laneHash != lastLaneHash)
    {
        lastLaneHash = laneHash;
        tickChanged = true;
        refreshVelocityLane(); // the lane's setters repaint it only where its content changed
    }

    // 9. The tempo slider stands in while no host tempo arrives.
    const bool tempoShown = ! model.hostTempoKnown();
    if (tempoSlider.isVisible() != tempoShown)
    {
        tempoSlider.setVisible (tempoShown);
        tickChanged = true;
        // Showing or hiding the slider changes the layout, so it is laid out again, but only when
        // the visibility flips.
        resized();
    }

    // 10-11.
    const auto statusBefore = statusLabel.getText();
    showStatusLine (now);
    // showStatusLine doesn't report a change, so the label's text before and after is compared.
    tickChanged = tickChanged || statusLabel.getText() != statusBefore;
    if (playButton.getToggleState() != model.isPreviewPlaying())
        playButton.setToggleState (model.isPreviewPlaying(), juce::dontSendNotification);

    // 12-13.
    updateLcdText();
    undoButton.setEnabled (model.canUndo() || model.hasPendingSnapshot());
    redoButton.setEnabled (model.canRedo());
    // Doubling is offered for one or two bars; 2 bars become 4, and a four-bar pattern can't be
    // doubled.
    doubleButton.setEnabled (model.bars() <= 2);

    // 14.
    updatePerfBar (now);

    // 15. FILL and VARY light while held and shortly after a click.
    const bool fillLit = fillButton.isDown() || pn::stillBefore (now, fillLitUntil);
    const bool varyLit = varyButton.isDown() || pn::stillBefore (now, varyLitUntil);
    if (fillButton.getToggleState() != fillLit)
        fillButton.setToggleState (fillLit, juce::dontSendNotification);
    if (varyButton.getToggleState() != varyLit)
        varyButton.setToggleState (varyLit, juce::dontSendNotification);

    // 16-17. The sound strip's lock and GHOSTS follow the selected row.
    const bool locked = model.isRowLocked (selectedRow);
    if (lockButton.getToggleState() != locked)
        lockButton.setToggleState (locked, juce::dontSendNotification);
    // A knob being dragged is left alone, or the model's value would pull it back under the user's
    // hand. Setting it silently keeps the value from returning to the model as an edit.
    if (ghostsKnob.slider.isVisible() && ! ghostsKnob.slider.isMouseButtonDown())
    {
        const double g = model.ghostAmount (selectedRow);
        if (std::abs (ghostsKnob.slider.getValue() - g) > 0.01)
            ghostsKnob.slider.setValue (g, juce::dontSendNotification);
    }

    // 18-21.
    updateBusButton();
    updateHeaderIcons (now);

    // The pace of the next ticks: quiet once nothing moved or changed for a while.
    const bool busy = tickChanged || p >= 0.0 || model.isPreviewPlaying() || model.isHostPlaying() || model.pendingSlot() >= 0
                      || fillLit || varyLit;
    // Has to come last, because every step above may have set tickChanged. Playback and a waiting
    // slot count as busy even without a change, so the playhead and the blinking stay smooth.
    paceRefresh (now, busy);
}
