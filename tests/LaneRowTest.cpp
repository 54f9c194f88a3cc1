/*
 * Puts a row header through clicks, typed names, dropped files and menu actions, and checks what
 * it asks its owner to do. The fixture wires the row's callbacks to append lines of text to one
 * log, so a test compares the wishes and their order in one go. Tests that need more, such as the
 * steps written, install their own callbacks after building the row. Clicks and typed names are
 * followed by a drain of the message queue before the log is read. The repeat menu's wording is
 * checked from a table, without a widget.
 */
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "WidgetTestHelpers.h"
#include "ui/look/FontBank.h"
#include "ui/look/PindrelLookAndFeel.h"
#include "ui/widgets/LaneRow.h"

#include <string>
#include <vector>

using namespace widgettest;

namespace
{
// Builds a row that is empty but for the given steps; a velocity of 0 stands for no hit. Positions
// are not checked and must fit the row's array.
RowSteps hitsAt (std::initializer_list<int> positions, int velocity = 100)
{
    RowSteps steps {};
    for (int p : positions)
        steps[(size_t) p].velocity = (uint8_t) velocity;
    return steps;
}

struct LaneRowTest : ::testing::Test
{
    FontBankHolder fonts = acquireFontBank();
    std::unique_ptr<LaneRow> row;
    std::vector<std::string> log;

    // The order matters: the row goes first, then messages it left behind run while the log they
    // may write to still exists, and the fonts are released last.
    ~LaneRowTest() override
    {
        row.reset();
        testing_helpers::drainMessages();
        releaseFontBank (fonts);
    }

    // Replaces a row made earlier but keeps the log, so a test that calls this twice clears the
    // log itself where needed. The view goes in before the callbacks, so setting it up cannot add
    // lines.
    void make (int index, LaneRow::View view)
    {
        row = std::make_unique<LaneRow> (index);
        row->setBounds (0, 0, 260, 28);
        row->setView (view);
        auto note = [this] (std::string s) { log.push_back (std::move (s)); };
        row->onChange = [note] { note ("change"); };
        row->onLockWanted = [note] (int, bool locked) { note (locked ? "lock 1" : "lock 0"); };
        row->onMuteWanted = [note] (int, bool muted) { note (muted ? "mute 1" : "mute 0"); };
        row->onSoloWanted = [note] (int, bool solo) { note (solo ? "solo 1" : "solo 0"); };
        row->onFocusWanted = [note] (int, bool toggle) { note (toggle ? "focus toggle" : "focus only"); };
        row->onDivisionWanted = [note] (int, int division, const RowSteps&) { note ("division " + std::to_string (division)); };
        row->onRenameWanted = [note] (int r, const juce::String& name) {
            note ("rename " + std::to_string (r) + " " + name.toStdString());
        };
        row->onTracksChanged = [note] { note ("tracks"); };
        row->onStatus = [note] (const juce::String& text) { note ("status " + text.toStdString()); };
        row->onAudition = [note] (int r, float level, int pitch) {
            note ("audition " + std::to_string (r) + " " + juce::String (level, 2).toStdString() + " " + std::to_string (pitch));
        };
        row->onSampleLoaded = [note] { note ("loaded"); };
    }

    // Looks a button up by the text it shows, so a track's name has to be given in capitals:
    // "DRUM" for a track called Drum.
    juce::TextButton* button (const juce::String& text)
    {
        return findChild<juce::TextButton> (*row, [text] (juce::TextButton& b) { return b.getButtonText() == text; });
    }

    void click (const juce::String& text)
    {
        // triggerClick only posts the click; without the drain the log would be read before the
        // button acted.
        button (text)->triggerClick();
        testing_helpers::drainMessages();
    }
};

using Log = std::vector<std::string>;
} // namespace

// Bars, division and last hit decide the repeat items; "+" marks a disabled
// item, and a submenu lists its items in braces.
TEST (LaneRowRepeat, ItemsFollowBarsDivisionAndLastHit)
{
    struct Case
    {
        int bars, division, lastHit;
        std::vector<std::string> expected;
    };
    // The division sets the steps in a bar: 8 for 0, 16 for 1, 24 for 2, 32 for 3. The first item
    // names the shortest stretch, doubling from one beat, that holds the last hit. With 2 bars,
    // division 1 and last hit 5, six steps are needed: 4 are too few, 8 will do, hence Beats 1-2.
    // With 4 bars, division 0 and last hit 9, ten steps need 16, which is two bars. A stretch as
    // long as the row leaves nothing to repeat.
    const Case cases[] = {
        { 1, 1, -1, { "+Draw A Beat Or Two First" } },
        { 1, 1, 2, { "Beat 1 Across The Row" } },
        { 2, 1, 5, { "Beats 1-2 Across The Row", "Bar 1 Across The Row", "Copy Bar To...{Bar 1 Into Bar 2}" } },
        { 2, 1, 12, { "Bar 1 Across The Row", "Copy Bar To...{Bar 1 Into Bar 2}" } }, // c = one bar: offered once
        { 2, 1, 31, { "Bar 1 Across The Row", "Copy Bar To...{Bar 1 Into Bar 2}" } }, // c would fill the row
        { 2, 0, 0, { "Beat 1 Across The Row", "Bar 1 Across The Row", "Copy Bar To...{Bar 1 Into Bar 2}" } },
        { 4,
          0,
          9,
          { "Bars 1-2 Across The Row", "Bar 1 Across The Row",
            "Copy Bar To...{Bar 1 Into Bar 2,Bar 2 Into Bar 3,Bar 3 Into Bar 4}" } },
        { 1, 2, 23, { "+Draw A Beat Or Two First" } }, // 1/16T: 6, 12, 24 = the row
        { 1, 3, 9, { "Beats 1-2 Across The Row" } },   // 1/32: 8, 16
    };

    for (const auto& c : cases)
    {
        LaneRow::RepeatRow now { c.bars, c.division, c.lastHit >= 0 ? hitsAt ({ c.lastHit }) : RowSteps {} };
        juce::PopupMenu menu;
        // Null arguments do here because the items are read, not run.
        LaneRow::addRepeatItems (menu, 0, now, nullptr, nullptr, nullptr);

        std::vector<std::string> got;
        for (auto* item : items (menu))
        {
            std::string text = (item->isEnabled ? "" : "+") + item->text.toStdString();
            if (item->subMenu != nullptr)
            {
                juce::StringArray sub;
                for (auto* s : items (*item->subMenu))
                    sub.add (s->text);
                text += "{" + sub.joinIntoString (",").toStdString() + "}";
            }
            got.push_back (text);
        }
        EXPECT_EQ (got, c.expected) << c.bars << " bars, division " << c.division << ", last hit " << c.lastHit;
    }
}

TEST_F (LaneRowTest, RepeatItemRepeatsTheRowAsItIsWhenTheMenuAnswers)
{
    LaneRow::View view;
    view.name = "Kick";
    view.steps = hitsAt ({ 1 });
    make (0, view);
    RowSteps written {};
    row->onStepsEdited = [&] (int, const RowSteps& steps) {
        written = steps;
        log.push_back ("steps");
    };

    const auto menu = row->buildRowMenu();
    ASSERT_NE (findItem (menu, "Repeat"), nullptr);
    const auto* beat = findItem (menu, "Beat 1 Across The Row");
    ASSERT_NE (beat, nullptr);

    // A hit drawn after the menu opened is repeated too: the action reads the row anew.
    view.steps[2].velocity = 50;
    row->setView (view);
    beat->action();
    EXPECT_EQ (log, (Log { "steps", "change" }));
    // The last hit is now at step 2, so the stretch is 4 steps: 100 lands on 1, 5, 9 and so on, 50
    // on 2, 6, 10 and so on, through all 32 steps.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (written[(size_t) i].velocity, i % 4 == 1 ? 100 : i % 4 == 2 ? 50 : 0) << i;

    // Once the header is gone the menu's actions do nothing.
    const auto stale = row->buildRowMenu();
    // The menu outlives the row here, so its actions have to notice that the row is gone instead
    // of using it.
    row.reset();
    log.clear();
    findItem (stale, "Bar 1 Across The Row")->action();
    findItem (stale, "Move Row One Step Later (Right Arrow)")->action();
    EXPECT_TRUE (log.empty());
}

TEST_F (LaneRowTest, DivisionBoxConvertsAndRefitsOnlyOnAChange)
{
    LaneRow::View view;
    view.name = "Bass";
    view.pitched = true;
    view.steps = hitsAt ({ 0, 2 });
    view.steps[0].length = 4;
    view.steps[2].length = 4;
    make (8, view);
    RowSteps written {};
    row->onDivisionWanted = [&] (int, int division, const RowSteps& steps) {
        written = steps;
        log.push_back ("division " + std::to_string (division));
    };
    auto* box = findChild<juce::ComboBox> (*row);
    ASSERT_NE (box, nullptr);
    // Box ids are the division plus one, since a ComboBox keeps 0 for no selection; division 1
    // shows as id 2.
    EXPECT_EQ (box->getSelectedId(), 2);

    // The row's own division: no wish, no change notice.
    box->setSelectedId (3, juce::dontSendNotification);
    // The box is first moved away silently, as selecting the id it already has would send no
    // notification and the check would prove nothing.
    box->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (log.empty());

    // 1/16 to 1/8: the notes land on 0 and 1 with length 2; the first is cut to the second.
    box->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (log, (Log { "division 0", "change" }));
    // Halving the step rate halves positions and lengths: step 2 becomes 1 and length 4 becomes 2.
    // The first note would then reach over step 1, so it ends at length 1, while the second keeps
    // 2.
    EXPECT_EQ (written[0].velocity, 100);
    EXPECT_EQ (written[0].length, 1);
    EXPECT_EQ (written[1].velocity, 100);
    EXPECT_EQ (written[1].length, 2);
    EXPECT_EQ (row->getView().division, 0);
}

TEST_F (LaneRowTest, MuteClearsSoloAndFocusAndDisablesThem)
{
    LaneRow::View view;
    view.name = "Snare";
    view.solo = true;
    view.focused = true;
    make (1, view);

    click ("M");
    // The mute is reported first, then the solo and focus it clears, and one change notice closes
    // the whole click. Unmuting further down brings neither solo nor focus back.
    EXPECT_EQ (log, (Log { "mute 1", "solo 0", "focus toggle", "change" }));
    EXPECT_TRUE (button ("M")->getToggleState());
    EXPECT_FALSE (button ("S")->getToggleState());
    EXPECT_FALSE (button ("F")->getToggleState());
    EXPECT_FALSE (button ("S")->isEnabled());
    EXPECT_FALSE (button ("F")->isEnabled());

    log.clear();
    click ("M");
    EXPECT_EQ (log, (Log { "mute 0", "change" }));
    EXPECT_TRUE (button ("S")->isEnabled());
    EXPECT_TRUE (button ("F")->isEnabled());
}

TEST_F (LaneRowTest, RenamesAreTrimmedAndAtMost24Characters)
{
    LaneRow::View view;
    view.name = "Drum";
    make (9, view);
    auto* name = button ("DRUM");
    ASSERT_NE (name, nullptr);

    // Double-click on the name; blanks around the typed name go.
    row->mouseDoubleClick (mouse (*name, { 10.0f, 10.0f }, left, 2, { 10.0f, 10.0f }, name));
    auto* editor = findChild<juce::TextEditor> (*row);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "Drum");
    // The typed text has to replace the old name the box opened with; otherwise the log would show
    // both run together.
    editor->insertTextAtCaret ("  Sub Bass  ");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    editor->focusLost (juce::Component::focusChangedDirectly); // answered after Return: finds no box
    testing_helpers::drainMessages();
    EXPECT_EQ (log, (Log { "rename 9 Sub Bass", "tracks" }));
    EXPECT_EQ (button ("SUB BASS"), name);
    EXPECT_TRUE (name->isVisible());
    EXPECT_FALSE (row->isRenaming());

    // Through the menu: 30 typed characters stop at 24.
    log.clear();
    findItem (row->buildRowMenu(), "Rename")->action();
    editor = findChild<juce::TextEditor> (*row);
    ASSERT_NE (editor, nullptr);
    editor->insertTextAtCaret ("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testing_helpers::drainMessages();
    EXPECT_EQ (log, (Log { "rename 9 ABCDEFGHIJKLMNOPQRSTUVWX", "tracks" }));

    // Escape, an unchanged and an empty name keep the old one.
    log.clear();
    // The second entry counts as unchanged only because the rename above was taken on, cut to
    // these 24 letters. The third is empty after trimming.
    for (const char* typed : { "Kept?", "ABCDEFGHIJKLMNOPQRSTUVWX", "   " })
    {
        row->startRename();
        editor = findChild<juce::TextEditor> (*row);
        ASSERT_NE (editor, nullptr);
        editor->insertTextAtCaret (typed);
        editor->keyPressed (
            juce::KeyPress (juce::String (typed) == "Kept?" ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        testing_helpers::drainMessages();
    }
    EXPECT_TRUE (log.empty());

    // Rows 0-7 have no name of their own.
    make (2, view);
    EXPECT_EQ (findItem (row->buildRowMenu(), "Rename"), nullptr);
    row->startRename();
    EXPECT_FALSE (row->isRenaming());
}

TEST_F (LaneRowTest, DroppedFileLoadsOrSaysItCouldNotBeRead)
{
    LaneRow::View view;
    view.name = "Kick";
    make (0, view);
    bool readable = false;
    row->onSampleDropped = [&] (int, const juce::File&) { return readable; };

    row->fileDragEnter ({ "/samples/broken kick.wav" }, 1, 1);
    // Of two dropped files the first is used, and one status line names it without its folder.
    row->filesDropped ({ "/samples/broken kick.wav", "/samples/other.wav" }, 1, 1);
    EXPECT_EQ (log, (Log { "status Couldn't read broken kick.wav" }));

    log.clear();
    readable = true;
    juce::File loaded;
    row->onSampleDropped = [&] (int, const juce::File& file) {
        loaded = file;
        return readable;
    };
    // The dots climb past the root and stop there, so the path comes out as /kick.wav. The sound
    // is played before the load is announced.
    row->filesDropped ({ "/samples/../../kick.wav" }, 1, 1);
    EXPECT_EQ (log, (Log { "audition 0 0.85 0", "loaded" }));
    EXPECT_EQ (loaded, juce::File ("/kick.wav"));

    // Bytes that are not UTF-8 (from the drop, unchecked) name no file and no name.
    log.clear();
    loaded = juce::File();
    // The byte e9 opens a three-byte UTF-8 sequence whose other two bytes do not follow.
    const std::string bytes = "/samples/caf\xe9";
    row->filesDropped (
        { juce::String (juce::CharPointer_UTF8 (bytes.c_str()), juce::CharPointer_UTF8 (bytes.c_str() + bytes.size())) }, 1, 1);
    EXPECT_EQ (log, (Log { "status Couldn't read the dropped file" }));
    // Still the empty file set above: the drop handler was not called.
    EXPECT_EQ (loaded, juce::File());
}

TEST_F (LaneRowTest, LockStripAndMenuToggleTheLock)
{
    LaneRow::View view;
    view.name = "Kick";
    make (0, view);
    int lockNotices = 0;
    row->onLockChanged = [&] { ++lockNotices; };

    row->mouseDown (mouse (*row, { 8.0f, 14.0f }));
    row->mouseDown (mouse (*row, { 30.0f, 14.0f })); // right of the strip: nothing
    // The menu lists just the opposite of the present state, so once the strip has locked the row,
    // the lock item is gone and the unlock item has taken its place.
    EXPECT_EQ (findItem (row->buildRowMenu(), "Lock Row (Generate Leaves It Alone)"), nullptr);
    findItem (row->buildRowMenu(), "Unlock Row (Generate Can Change It)")->action();
    EXPECT_EQ (log, (Log { "lock 1", "lock 0" }));
    EXPECT_EQ (lockNotices, 2);

    // Duplicate is offered only while a track is free.
    view.canAddTrack = false;
    row->setView (view);
    // With no free track Duplicate is disabled but stays in the menu, while row 0 has no Remove
    // Track item at all.
    EXPECT_FALSE (findItem (row->buildRowMenu(), "Duplicate To A New Track")->isEnabled);
    EXPECT_EQ (findItem (row->buildRowMenu(), "Remove Track"), nullptr);

    // A track can be removed.
    make (10, view);
    row->onRemoveTrackWanted = [this] (int r) { log.push_back ("remove " + std::to_string (r)); };
    log.clear();
    findItem (row->buildRowMenu(), "Remove Track")->action();
    EXPECT_EQ (log, (Log { "remove 10", "tracks" }));
}

TEST_F (LaneRowTest, Snapshot)
{
    PindrelLookAndFeel lnf;
    Backdrop holder;
    holder.setLookAndFeel (&lnf);
    holder.setSize (280, 40);

    LaneRow::View view;
    view.name = "Closed Hat";
    view.solo = true;
    make (4, view);
    row->setSelected (true);
    row->setBounds (10, 6, 260, 28);
    holder.addAndMakeVisible (*row);
    EXPECT_TRUE (writeSnapshot (holder, "lanerow"));
    // The row belongs to the fixture and outlives the holder and the look and feel, both local to
    // this test, so the ties are undone by hand.
    holder.removeChildComponent (row.get());
    holder.setLookAndFeel (nullptr);
}
