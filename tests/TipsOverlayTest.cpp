// The first-run tips: the overlay on its own (bubble placement, keys, clicks), and in the real
// window (shown once, ended three ways, the flag in the settings file, clicks through the
// highlight).

#include "ui/editor/SettingsFile.h"
#include "ui/widgets/TipsOverlay.h"

#include "tests/EditorRig.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;
using testing_helpers::EditorRig;
using Wrapper = juce::AudioProcessor::WrapperType;

TipsOverlay::Tip tipAt (juce::Rectangle<int> target, int placement)
{
    return { "TITLE", "Text.", [target] { return target; }, placement };
}

// The editor's overlay, or nullptr.
TipsOverlay* overlayOf (EditorRig& rig)
{
    return dynamic_cast<TipsOverlay*> (rig.find ("tipsOverlay"));
}

// A window as on a first run: no settings file.
std::unique_ptr<EditorRig> firstRunWindow()
{
    pn::getSettingsFile().deleteFile();
    testing_helpers::ignoreXErrors();
    auto rig = std::make_unique<EditorRig> (Wrapper::wrapperType_VST3);
    rig->showOnDesktop();
    testing_helpers::pumpUntil ([&rig] { return rig->editor->isShowing(); });
    testing_helpers::drainMessages(); // the tips come on a posted call
    return rig;
}

// The display focuses a window only once it is mapped: the test gives the shown window the keys
// as a host does, and the overlay takes them back from the editor. False when the display gives
// this window no focus at all.
bool overlayGetsTheKeys (EditorRig& rig, TipsOverlay& overlay)
{
    const auto focused = testing_helpers::pumpUntil ([&rig] {
        rig.editor->grabKeyboardFocus(); // takes effect once the window is mapped
        return rig.editor->hasKeyboardFocus (true);
    });
    if (! focused)
        return false;
    return testing_helpers::pumpUntil ([&overlay] { return overlay.hasKeyboardFocus (false); });
}
} // namespace

//==============================================================================
TEST (TipsOverlay, BubbleKeepsClearOfTheEdges)
{
    TipsOverlay overlay;
    overlay.setSize (1280, 800);

    // A target near the right edge: the bubble's right edge stays 24 px from the overlay's.
    const struct
    {
        int placement, x, y;
    } cases[] = { { 0, 876, 153 }, { 1, 876, 52 }, { 2, 876, 8 }, { 7, 876, 153 } };
    for (const auto& c : cases)
    {
        overlay.tips = { tipAt ({ 1200, 100, 60, 30 }, c.placement) };
        EXPECT_EQ (overlay.bubbleBounds(), juce::Rectangle<int> (c.x, c.y, 380, 126)) << c.placement;
    }

    // Without a target: an empty highlight at the top left and the bubble below it.
    overlay.tips = { { "TITLE", "Text.", nullptr, 0 } };
    EXPECT_TRUE (overlay.targetArea().isEmpty());
    EXPECT_EQ (overlay.bubbleBounds(), juce::Rectangle<int> (24, 18, 380, 126));

    // An overlay too small for a bubble gets an empty one, and paints.
    overlay.tips = { tipAt ({ 10, 10, 5, 5 }, 1) };
    overlay.setSize (30, 12);
    EXPECT_EQ (overlay.bubbleBounds().getWidth(), 0);
    EXPECT_EQ (overlay.bubbleBounds().getHeight(), 0);
    juce::Image image (juce::Image::ARGB, 30, 12, true);
    juce::Graphics g (image);
    overlay.paintEntireComponent (g, false);
}

TEST (TipsOverlay, KeysStepEndOrDoNothingAndAreAlwaysConsumed)
{
    TipsOverlay overlay;
    overlay.setSize (1280, 800);
    overlay.tips = { tipAt ({ 100, 100, 50, 20 }, 0), tipAt ({ 300, 300, 50, 20 }, 1), tipAt ({ 500, 500, 50, 20 }, 2) };
    int done = 0;
    overlay.onDone = [&done] { ++done; };
    overlay.resized();
    EXPECT_EQ (overlay.nextButton.getButtonText(), "NEXT");

    const struct
    {
        KeyPress key;
        int index, done;
    } steps[] = {
        { KeyPress (KeyPress::returnKey, ModifierKeys::shiftModifier, 0), 0, 0 },
        { KeyPress (KeyPress::rightKey, ModifierKeys::altModifier, 0), 0, 0 },
        { KeyPress (KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0), 0, 0 },
        { KeyPress ('g', 0, 'g'), 0, 0 },
        { KeyPress (KeyPress::returnKey), 1, 0 },
        { KeyPress (KeyPress::rightKey), 2, 0 },
        { KeyPress (KeyPress::escapeKey), 2, 1 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.key.getTextDescription());
        EXPECT_TRUE (overlay.keyPressed (s.key));
        EXPECT_EQ (overlay.index, s.index);
        EXPECT_EQ (done, s.done);
    }

    // The last tip: GOT IT, whose click ends the tips; SKIP TIPS ends them too.
    EXPECT_EQ (overlay.nextButton.getButtonText(), "GOT IT");
    overlay.nextButton.triggerClick();
    testing_helpers::drainMessages();
    EXPECT_EQ (done, 2);
    overlay.skipButton.triggerClick();
    testing_helpers::drainMessages();
    EXPECT_EQ (done, 3);
}

TEST (TipsOverlay, ClicksPassOnlyThroughTheHighlight)
{
    TipsOverlay overlay;
    overlay.setSize (1280, 800);
    overlay.tips = { tipAt ({ 100, 100, 50, 20 }, 0) };

    EXPECT_FALSE (overlay.hitTest (110, 110));
    EXPECT_FALSE (overlay.hitTest (96, 96)); // the highlight is the target grown by 5 px
    EXPECT_TRUE (overlay.hitTest (94, 94));
    EXPECT_TRUE (overlay.hitTest (10, 10));

    // Past the last tip with nobody to end them, the overlay hides and takes no click.
    overlay.setVisible (true);
    overlay.nextTip();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.hitTest (10, 10));
    EXPECT_FALSE (overlay.hitTest (110, 110));
}

//==============================================================================
// A first run shows the four tips with the focus; each way of ending them writes the flag and
// removes the overlay, and the next window shows none.
TEST (FirstRunTips, EndedAnyWayTheyAreRecordedAndGone)
{
    const char* ways[] = { "Return x 4", "SKIP TIPS", "Escape" };
    for (const auto* way : ways)
    {
        SCOPED_TRACE (way);
        auto rig = firstRunWindow();
        auto* overlay = overlayOf (*rig);
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getBounds(), rig->editor->getLocalBounds());
        EXPECT_EQ (overlay->tips.size(), 4u);
        EXPECT_EQ (overlay->tips[0].title, "MAKE A GROOVE");
        const bool focused = overlayGetsTheKeys (*rig, *overlay);
        if (! focused)
            std::cout << "[  NOTE    ] the display gives this window no keyboard focus: focus not checked\n";

        if (juce::String (way) == "SKIP TIPS")
            overlay->skipButton.triggerClick();
        else
            for (int i = 0; i < (juce::String (way) == "Escape" ? 1 : 4); ++i)
                overlay->keyPressed (KeyPress (juce::String (way) == "Escape" ? KeyPress::escapeKey : KeyPress::returnKey));
        testing_helpers::drainMessages();
        EXPECT_EQ (overlayOf (*rig), nullptr);
        EXPECT_EQ (pn::readSetting ("firstRunTipsDone", 0.0), 1.0);
        if (focused)
        {
            EXPECT_TRUE (testing_helpers::pumpUntil ([&rig] { return rig->editor->hasKeyboardFocus (false); }));
        }
        rig.reset();

        EditorRig next (Wrapper::wrapperType_VST3);
        testing_helpers::drainMessages();
        EXPECT_EQ (overlayOf (next), nullptr);
    }
}

TEST (FirstRunTips, ClosingTheWindowMidTipsRecordsNothing)
{
    auto rig = firstRunWindow();
    ASSERT_NE (overlayOf (*rig), nullptr);
    overlayOf (*rig)->nextTip();
    rig.reset();
    testing_helpers::drainMessages();
    EXPECT_EQ (pn::readSetting ("firstRunTipsDone", 0.0), 0.0);
}

// The first tip highlights GENERATE: a click there reaches it, a click elsewhere reaches nothing.
TEST (FirstRunTips, ClicksReachOnlyTheHighlightedControl)
{
    auto rig = firstRunWindow();
    auto* overlay = overlayOf (*rig);
    ASSERT_NE (overlay, nullptr);
    auto& generate = rig->get<juce::Button> ("generateButton");
    EXPECT_EQ (overlay->targetArea(), generate.getBounds().expanded (5));

    EXPECT_EQ (rig->editor->getComponentAt (generate.getBounds().getCentre()), &generate);
    for (const char* id : { "kitButton", "undoButton", "playButton" })
    {
        if (auto* c = rig->find (id); c != nullptr && c->isVisible())
        {
            EXPECT_EQ (rig->editor->getComponentAt (c->getBounds().getCentre()), overlay) << id;
        }
    }

    // GENERATE acts with the tips up, and the overlay takes the keys back from it.
    const auto before = rig->processor->historyIndex;
    const bool focused = overlayGetsTheKeys (*rig, *overlay);
    generate.grabKeyboardFocus();
    generate.triggerClick();
    EXPECT_TRUE (testing_helpers::pumpUntil ([&rig, before] { return rig->processor->historyIndex != before; }));
    if (! focused)
        GTEST_SKIP() << "the display gives this window no keyboard focus";
    EXPECT_TRUE (testing_helpers::pumpUntil ([overlay] { return overlay->hasKeyboardFocus (false); }));
}

// The targets are asked anew: after a resize the last tip still covers the four tiles.
TEST (FirstRunTips, TargetsFollowTheLayoutAndShowAgainOnRequest)
{
    EditorRig rig (Wrapper::wrapperType_VST3);
    testing_helpers::drainMessages();
    ASSERT_EQ (overlayOf (rig), nullptr); // the tips were seen

    const auto menu = rig.editor->buildHelpMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "Show Tips Again")
            it.getItem().action();
    auto* overlay = overlayOf (rig);
    ASSERT_NE (overlay, nullptr);

    rig.editor->setSize (1700, 1000);
    EXPECT_EQ (overlay->getBounds(), rig.editor->getLocalBounds());
    for (int i = 0; i < 3; ++i)
        overlay->nextTip();
    juce::Rectangle<int> tiles;
    for (int k = 0; k < 4; ++k)
        tiles = tiles.getUnion (rig.find ("exportTiles[" + juce::String (k) + "]")->getBounds());
    EXPECT_EQ (overlay->targetArea(), tiles.expanded (5));
    EXPECT_EQ (overlay->nextButton.getButtonText(), "GOT IT");

    // A tile squeezed to nothing is left out.
    auto* last = rig.find ("exportTiles[3]");
    last->setSize (0, last->getHeight());
    juce::Rectangle<int> three;
    for (int k = 0; k < 3; ++k)
        three = three.getUnion (rig.find ("exportTiles[" + juce::String (k) + "]")->getBounds());
    EXPECT_EQ (overlay->targetArea(), three.expanded (5));

    overlay->nextTip();
    testing_helpers::drainMessages();
    EXPECT_EQ (overlayOf (rig), nullptr);
    EXPECT_EQ (pn::readSetting ("firstRunTipsDone", 0.0), 1.0);
}
