// The pattern bar in a real window on a real processor: slots, the song chain, its menus and
// templates, clicked through the bar's own handlers.

#include "ui/widgets/PerfBar.h"

#include "tests/EditorRig.h"
#include "tests/WidgetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using testing_helpers::EditorRig;
using testing_helpers::isMenuShowing;
using widgettest::findItem;
using Wrapper = juce::AudioProcessor::WrapperType;

struct PerfBarTest : ::testing::Test
{
    EditorRig rig { Wrapper::wrapperType_VST3 };
    PindrelProcessor& p = *rig.processor;
    PerfBar& bar = rig.get<PerfBar> ("perfBar");

    void press (juce::Point<int> at, int mods = widgettest::left)
    {
        bar.mouseDown (widgettest::mouse (bar, at.toFloat(), mods, 1, at.toFloat()));
    }
    void press (juce::Rectangle<int> area, int mods = widgettest::left) { press (area.getCentre(), mods); }

    void songMode (std::vector<SongChainEntry> chain)
    {
        p.songChain = std::move (chain);
        p.setSongMode (true);
        rig.tick();
    }

    static std::vector<SongChainEntry> cycle (int steps)
    {
        std::vector<SongChainEntry> chain;
        for (int i = 0; i < steps; ++i)
            chain.push_back ({ i % 8, false });
        return chain;
    }

    void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        const auto* item = findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        ASSERT_TRUE (item->isEnabled) << text;
        item->action();
    }
};

TEST_F (PerfBarTest, GeometryOfA1100By56Bar)
{
    bar.setSize (1100, 56);
    EXPECT_EQ (bar.grooveBox.getBounds(), juce::Rectangle<int> (648, 5, 442, 46));

    // SONG with an empty chain makes four steps of the slot being edited, the last with a fill.
    press (bar.geometry().songTab);
    EXPECT_TRUE (p.songMode.load());
    EXPECT_EQ (songChainToText (p.songChain), "A A A A+Fill");
    EXPECT_EQ (rig.status(), "Song mode: A A A A+Fill. Every export plays the whole song.");
    bar.setSize (1100, 56); // the window lays its bar out again after a mode change

    const auto g = bar.geometry();
    EXPECT_EQ (bar.grooveBox.getBounds(), juce::Rectangle<int> (815, 5, 275, 46));
    EXPECT_EQ (g.numCells, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (g.cell (i), juce::Rectangle<int> (246 + 40 * i, 8, 36, 40)) << i;
    EXPECT_TRUE (g.isPlusCell (4));
    EXPECT_EQ (g.templatesKey, juce::Rectangle<int> (601, 8, 96, 18));
    EXPECT_EQ (g.newFillsKey, juce::Rectangle<int> (601, 30, 96, 18));

    press (g.patternsTab);
    EXPECT_FALSE (p.songMode.load());
    EXPECT_EQ (rig.status(), "Patterns: slots switch live again.");
    bar.setSize (1100, 56);
    EXPECT_EQ (bar.grooveBox.getBounds(), juce::Rectangle<int> (648, 5, 442, 46));
}

// However narrow the bar (with room for TEMPLATES right of the tabs), the last shown cell ends
// left of TEMPLATES, so every click reaches it.
TEST_F (PerfBarTest, CellsNeverReachTemplates)
{
    for (int width = 640; width <= 2400; width += 7)
        for (int n = 0; n <= 16; ++n)
        {
            const auto g = PerfBar::geometry (width, 60, true, n);
            const int q = (g.grooveLeft - 472) / std::min (n + 1, 16);
            ASSERT_EQ (g.cellWidth, juce::jlimit (0, 36, q - 4)) << width << " " << n;
            if (g.cellWidth > 0) // zero-width cells take no clicks
            {
                ASSERT_LT (g.cell (g.numCells - 1).getRight(), g.templatesKey.getX()) << width << " " << n;
            }
        }
}

TEST_F (PerfBarTest, SlotClicksAnswerWhetherTheSwitchWaits)
{
    struct Case
    {
        bool playing;
        const char* status;
        int modelSlot, pendingSlot;
    };
    const Case cases[] = {
        { false, "Slot C.", 2, -1 },
        { true, "Slot C starts on the next bar.", 0, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        p.queueSlot (0);
        p.pendingSlot.store (-1);
        p.playing.store (c.playing);
        rig.tick();
        press (bar.geometry().slotKey (2));
        EXPECT_EQ (rig.status(), c.status);
        EXPECT_EQ (p.modelSlot, c.modelSlot);
        EXPECT_EQ (p.pendingSlot.load(), c.pendingSlot);
        EXPECT_EQ (bar.getView().pendingSlot, c.pendingSlot); // the key blinks from now on
    }

    // The slot being edited sends no message; while playing it is still queued for the next bar.
    p.pendingSlot.store (-1);
    rig.tick();
    const auto before = rig.status();
    press (bar.geometry().slotKey (0));
    EXPECT_EQ (rig.status(), before);
    EXPECT_EQ (p.pendingSlot.load(), 0);
}

TEST_F (PerfBarTest, SixteenStepsAtTheSmallestWindow)
{
    ASSERT_EQ (rig.editor->getWidth(), 1280);
    songMode (cycle (16));
    const auto g = bar.geometry();
    ASSERT_EQ (g.numCells, 16);
    EXPECT_FALSE (g.isPlusCell (15));
    EXPECT_EQ (g.barCountX(), g.cell (15).getRight() + 10);

    // Each cell answers at its first and its last pixel; neighbouring cells name other slots.
    for (int i = 0; i < 16; ++i)
    {
        press (g.cell (i).getTopLeft());
        ASSERT_EQ (p.modelSlot, i % 8) << i;
    }
    for (int i = 15; i >= 0; --i)
    {
        press (g.cell (i).getBottomRight() - juce::Point<int> (1, 1));
        ASSERT_EQ (p.modelSlot, i % 8) << i;
    }
    EXPECT_EQ (rig.status(), "Editing slot A. Right-click a step for its options.");

    // No "+" cell: the space right of the last step appends nothing, and nothing can be inserted.
    press (juce::Point<int> (g.cell (15).getRight() + 5, 20));
    EXPECT_EQ (p.songChain.size(), 16u);
    EXPECT_FALSE (findItem (bar.buildStepMenu (3), "Insert A Copy Before")->isEnabled);
}

TEST_F (PerfBarTest, PlusCellAppendsTheLastStepsSlotWithEitherButton)
{
    songMode ({ { 0, false }, { 2, true } });
    press (bar.geometry().cell (2));
    press (bar.geometry().cell (3), widgettest::right);
    EXPECT_EQ (songChainToText (p.songChain), "A C+Fill C C");
    EXPECT_EQ (p.pendingChainCount, 4); // handed to the audio thread
}

TEST_F (PerfBarTest, RemovingTheLastStepLeavesSongMode)
{
    songMode ({ { 0, false } });
    int layouts = 0;
    auto editorLayout = bar.onLayout;
    bar.onLayout = [&] {
        ++layouts;
        editorLayout();
    };

    choose (bar.buildStepMenu (0), "Remove");
    EXPECT_TRUE (p.songChain.empty());
    EXPECT_FALSE (p.songMode.load());
    EXPECT_FALSE (bar.getView().songMode);
    EXPECT_EQ (bar.grooveBox.getWidth(), std::max (bar.getWidth() - 658, 260));
    EXPECT_GE (layouts, 1);
    // FILL and VARY moved with the groove box.
    EXPECT_EQ (rig.get<juce::Component> ("varyButton").getRight(), bar.getX() + bar.grooveBox.getX() - 12);
}

TEST_F (PerfBarTest, CommittedChainsAreCutAndClamped)
{
    songMode ({ { 0, false } });
    std::vector<SongChainEntry> chain;
    for (int i = 0; i < 20; ++i)
        chain.push_back ({ i - 3, i % 2 == 0 });
    bar.commitSongChain (chain);
    ASSERT_EQ (p.songChain.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ (p.songChain[i].slot, juce::jlimit (0, 7, (int) i - 3)) << i;
        EXPECT_EQ (p.songChain[i].fill, i % 2 == 0) << i;
    }
    EXPECT_EQ (p.pendingChainCount, 16);
}

TEST_F (PerfBarTest, TemplatesPlayTheChainTheyName)
{
    songMode ({ { 0, false } });
    const auto menu = bar.buildTemplatesMenu();
    ASSERT_EQ (widgettest::items (menu).size(), PerfBar::songTemplates().size() + 1); // and the header
    for (const auto& t : PerfBar::songTemplates())
    {
        SCOPED_TRACE (t.name);
        choose (menu, t.name);
        EXPECT_EQ (songChainToText (p.songChain), t.name);
        EXPECT_EQ (p.pendingChainCount, (int) t.steps.size());
        EXPECT_EQ (rig.status(), "Song: " + t.name + ".");
    }
}

TEST_F (PerfBarTest, StepMenuEditsTheChainAsItIsWhenChosen)
{
    songMode ({ { 0, false }, { 1, false }, { 0, true } });
    p.slots[1].used = true;
    rig.tick();

    const auto menu = bar.buildStepMenu (1);
    EXPECT_TRUE (findItem (menu, "Slot B")->isTicked);
    EXPECT_NE (findItem (menu, "Slot A"), nullptr);          // the slot being edited
    EXPECT_NE (findItem (menu, "Slot C (Empty)"), nullptr);

    struct Case
    {
        const char* item;
        const char* chain;
    };
    const Case cases[] = {
        { "Slot C (Empty)", "A C A+Fill" },
        { "With A Fill", "A C+Fill A+Fill" },
        { "Insert A Copy Before", "A C+Fill C+Fill A+Fill" },
        { "Remove", "A C+Fill A+Fill" },
    };
    for (const auto& c : cases)
    {
        choose (bar.buildStepMenu (1), c.item);
        EXPECT_EQ (songChainToText (p.songChain), c.chain) << c.item;
    }

    // A menu opened on a step that has gone since changes nothing, and still commits.
    const auto stale = bar.buildStepMenu (2);
    bar.commitSongChain ({ { 3, false } });
    p.playbackDirty.store (false);
    choose (stale, "Remove");
    EXPECT_EQ (songChainToText (p.songChain), "D");
    EXPECT_TRUE (p.playbackDirty.load());
}

TEST_F (PerfBarTest, SlotMenuCopiesAndClears)
{
    // The only slot in use cannot be cleared.
    EXPECT_FALSE (findItem (bar.buildSlotMenu (0), "Clear (It's The Only Slot In Use)")->isEnabled);

    choose (bar.buildSlotMenu (2), "Copy Slot A Here");
    EXPECT_EQ (rig.status(), "Copied slot A to C.");
    EXPECT_TRUE (p.slots[2].used);
    EXPECT_FALSE (p.slots[0].used); // the slot being edited lives in the live pattern
    EXPECT_TRUE (p.slots[2].pattern.hitsEqual (p.pattern));
    EXPECT_EQ (p.slots[2].rowSeeds, p.rowSeeds);

    choose (bar.buildSlotMenu (0), "Clear And Go To Slot C");
    EXPECT_EQ (rig.status(), "Slot A cleared. You're on slot C.");
    EXPECT_EQ (p.modelSlot, 2);

    p.slots[5].used = true;
    rig.tick();
    choose (bar.buildSlotMenu (5), "Clear");
    EXPECT_EQ (rig.status(), "Slot F cleared.");
    EXPECT_FALSE (p.slots[5].used);
    EXPECT_FALSE (findItem (bar.buildSlotMenu (5), "Clear")->isEnabled);
}

TEST_F (PerfBarTest, NewFillsDrawAnOddSeed)
{
    songMode ({ { 0, true } });
    p.songFillSeed = 2;
    press (bar.geometry().newFillsKey);
    EXPECT_EQ (p.songFillSeed % 2, 1);
    EXPECT_EQ (rig.status(), "New fills.");
}

TEST_F (PerfBarTest, MenusOpenInsideTheWindowAndGoWithIt)
{
    songMode ({ { 0, false } });
    press (bar.geometry().cell (0), widgettest::right);
    EXPECT_TRUE (isMenuShowing (*rig.editor));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testing_helpers::drainMessages();

    // Items of a menu whose bar has gone do nothing.
    const auto menu = bar.buildSlotMenu (3);
    press (bar.geometry().templatesKey);
    EXPECT_TRUE (isMenuShowing (*rig.editor));
    rig.closeEditor();
    EXPECT_TRUE (testing_helpers::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    testing_helpers::drainMessages();
    findItem (menu, "Copy Slot A Here")->action();
    EXPECT_FALSE (p.slots[3].used);
}

TEST_F (PerfBarTest, TooltipsFollowTheMouse)
{
    songMode ({ { 0, false } });
    const auto g = bar.geometry();
    EXPECT_TRUE (bar.getTooltipAt (g.songTab.getCentre()).startsWith ("PATTERNS: This mode"));
    EXPECT_EQ (bar.getTooltipAt (g.templatesKey.getCentre()), "Start your arrangement using a ready-made song chain.");
    EXPECT_EQ (bar.getTooltipAt (g.newFillsKey.getCentre()), "Gives every step that has a fill a different fill.");
    EXPECT_TRUE (bar.getTooltipAt (g.cell (0).getCentre()).startsWith ("Build your song arrangement"));
    p.setSongMode (false);
    rig.tick();
    EXPECT_TRUE (bar.getTooltipAt (g.slotKey (4).getCentre()).startsWith ("Switch between pattern slots A-H"));
}

// Narrow and tiny bars paint without a framework assertion, in both modes, fills and all.
TEST_F (PerfBarTest, PaintsAtAnySize)
{
    songMode ({ { 0, true }, { 1, true }, { 2, false } });
    p.pendingSlot.store (3);
    for (const bool song : { true, false })
    {
        p.songMode.store (song);
        rig.tick();
        for (const auto size : { juce::Point<int> (1, 1), { 300, 20 }, { 640, 40 }, { 800, 60 }, { 2400, 60 } })
        {
            bar.setSize (size.x, size.y);
            EXPECT_TRUE (bar.createComponentSnapshot (bar.getLocalBounds()).isValid());
        }
    }
}
} // namespace
