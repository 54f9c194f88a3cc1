// Tooltips, alert windows, popup menus, the title bar's buttons and the right-click button.

#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/look/PindrelLookAndFeel.h"
#include "ui/widgets/RightClickButton.h"
#include "ui/widgets/WindowButton.h"

#include "tests/LookTestHelpers.h"
#include "tests/X11Display.h"

#include <gtest/gtest.h>

namespace
{
using juce::Colour;
using juce::String;

using looktest::buttonReading;

// The framework's look as the default for the life of the object.
struct ScopedDefaultLook
{
    // Null is passed here in the alert test's second pass, the same value the destructor sets, so
    // that pass runs without this look as the default.
    explicit ScopedDefaultLook (juce::LookAndFeel* look) { setDefaultLookAndFeelAndFonts (look); }
    // The default look is a plain pointer shared by the whole process, and nothing here owns it.
    // Clearing it keeps later tests from reaching a look that is gone, so declare this object
    // after the look it names: locals are destroyed in reverse order.
    ~ScopedDefaultLook() { setDefaultLookAndFeelAndFonts (nullptr); }
};

// JUCE's perceived brightness runs from 0 to 1 and weights the channels by how bright they look,
// so lime and grey can be compared on one scale.
float brightness (juce::Colour c)
{
    return c.getPerceivedBrightness();
}
} // namespace

//==============================================================================
TEST (LookWindows, TooltipTextBreaksLinesAndCapitalises)
{
    const auto dot = middleDot;
    // A full stop or semicolon followed by a space stays and the space becomes a line break, while
    // a middle dot vanishes with the spaces around it. The first character after leading spaces, a
    // break or a colon and space is capitalised. "mix:ok" has no space after its colon, so "ok"
    // stays small. A bracket or digit in first place uses up the capital, which is why "(tip)" and
    // "3 rows" keep their small letters.
    const std::pair<String, String> cases[] = {
        { "hello. world", "Hello.\nWorld" },
        { "a " + dot + " b", "A\nB" },
        { "a  " + dot + "  b", "A\nB" },
        { "x: y", "X: Y" },
        { "mix:ok", "Mix:ok" },
        { "a; b", "A;\nB" },
        { "(tip) shift-click", "(tip) shift-click" },
        { "  two spaces lead", "  Two spaces lead" },
        { "3 rows: drag them. then play", "3 rows: Drag them.\nThen play" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (PindrelLookAndFeel::tooltipDisplayText (in), out) << in;
}

TEST (LookWindows, TooltipLayoutIsAsWideAsItsLinesUpTo320)
{
    // The upper bound of 100 shows that a short tip shrinks to its text and is not laid out at the
    // full 320.
    const auto two = PindrelLookAndFeel::layoutTooltipText ("hello. world");
    EXPECT_EQ (two.getNumLines(), 2);
    EXPECT_GT (two.getWidth(), 0.0f);
    EXPECT_LT (two.getWidth(), 100.0f);

    // This is 340 characters with no stop, semicolon or dot, so the line breaks come from wrapping
    // alone. The lower bound of 250 catches a layout that wraps far too early.
    const auto wrapped = PindrelLookAndFeel::layoutTooltipText (String::repeatedString ("wrap these words ", 20));
    EXPECT_GT (wrapped.getNumLines(), 2);
    EXPECT_LE (wrapped.getWidth(), 320.0f);
    EXPECT_GT (wrapped.getWidth(), 250.0f);
}

TEST (LookWindows, TooltipOpensAwayFromTheNearestCornerInsideTheArea)
{
    PindrelLookAndFeel look;
    const String tip = "Generate: Creates a new groove. Locked rows stay.";
    const auto layout = PindrelLookAndFeel::layoutTooltipText (tip);
    // The expected box is the text rounded up to whole pixels plus 31 px across and 20 px down.
    // Rounding up matters, as a box cut to the lower pixel could clip the last glyph or line.
    const int w = (int) std::ceil (layout.getWidth()) + 31, h = (int) std::ceil (layout.getHeight()) + 20;
    const juce::Rectangle<int> area (1000, 800);

    // Near the top left the tip opens right and down, 20 px and 8 px from the pointer: 10 + 20 =
    // 30 and 10 + 8 = 18.
    EXPECT_EQ (look.getTooltipBounds (tip, { 10, 10 }, area), juce::Rectangle<int> (30, 18, w, h));
    // Near the bottom right it opens the other way. Its right edge ends 12 px left of the pointer,
    // at 978, and its bottom edge 8 px above it, at 782.
    EXPECT_EQ (look.getTooltipBounds (tip, { 990, 790 }, area), juce::Rectangle<int> (990 - w - 12, 790 - h - 8, w, h));

    // A tip bigger than a small area is clamped into it and cut to its size.
    const juce::Rectangle<int> small (100, 50, 120, 30);
    // The area does not start at the origin, so a clamp that used its size but forgot its position
    // would fail the containment check.
    const auto clamped = look.getTooltipBounds (tip, { 110, 60 }, small);
    EXPECT_TRUE (small.contains (clamped)) << clamped.toString();
    EXPECT_EQ (clamped.getWidth(), 120);
}

//==============================================================================
// The alert is the second look's window with 50 px more each way and the buttons moved with it,
// whether the window took this look from the start or got it afterwards.
TEST (LookWindows, AlertWindowIsStyledAndFiftyPixelsLargerThanThePlainOne)
{
    testing_helpers::ignoreXErrors(); // alert windows start on the desktop, which a bare X server refuses
    PindrelLookAndFeel look;
    for (const bool lookIsDefault : { true, false })
    {
        const ScopedDefaultLook scoped (lookIsDefault ? &look : nullptr);
        // The qualified call bypasses PindrelLookAndFeel's own createAlertWindow and builds the
        // base class's window, which serves as the yardstick. Its title is already in capitals, as
        // the styled window's will be, and the message is the same, so both measure the same text.
        // The caller owns the returned window.
        std::unique_ptr<juce::AlertWindow> plain (look.juce::LookAndFeel_V2::createAlertWindow (
            "TITLE", "A message long enough to wrap onto a second line of the window.", "OK", "Cancel", {},
            juce::MessageBoxIconType::NoIcon, 2, nullptr));
        // In the second pass the plain window starts with the framework's default look. Both
        // windows need the same fonts and button heights, or the differences measured below would
        // not be the fixed 50 px.
        if (&plain->getLookAndFeel() != &look)
            plain->setLookAndFeel (&look);
        // A warning icon is asked for on purpose: the checks below expect the styled window to
        // drop it and to put the title and button texts in capitals.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title",
                                                                          "A message long enough to wrap onto a second line of "
                                                                          "the window.",
                                                                          "OK", "Cancel", {}, juce::MessageBoxIconType::WarningIcon,
                                                                          2, nullptr));
        SCOPED_TRACE (lookIsDefault ? "look is the default" : "look set on the window");

        EXPECT_EQ (alert->getName(), "TITLE");
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (&alert->getLookAndFeel(), &look);
        EXPECT_EQ (alert->getWidth(), plain->getWidth() + 50);
        EXPECT_EQ (alert->getHeight(), plain->getHeight() + 50);
        // Growing by 50 px about a fixed centre moves the top left corner 25 px left and 25 px up.
        EXPECT_EQ (alert->getBounds().getCentre(), plain->getBounds().getCentre());

        // The lookup is by the capitalised text, so a null here means either a missing button or
        // one whose label was left as given.
        auto* ok = buttonReading (*alert, "OK");
        auto* cancel = buttonReading (*alert, "CANCEL");
        ASSERT_NE (ok, nullptr);
        ASSERT_NE (cancel, nullptr);
        EXPECT_EQ (ok->findColour (juce::TextButton::buttonColourId), Palette::lime);
        EXPECT_EQ (ok->findColour (juce::TextButton::textColourOffId), Colour (0xff0b0c0d));
        EXPECT_NE (cancel->findColour (juce::TextButton::buttonColourId), Palette::lime);
        // Positions are relative to the window. The 25 px across is half the extra width, which
        // keeps the row of buttons centred; the 40 px down leaves the remaining 10 px of extra
        // height below them.
        EXPECT_EQ (ok->getPosition(), buttonReading (*plain, "OK")->getPosition() + juce::Point<int> (25, 40));
        EXPECT_EQ (cancel->getPosition(), buttonReading (*plain, "Cancel")->getPosition() + juce::Point<int> (25, 40));
        EXPECT_EQ (alert->findColour (juce::AlertWindow::backgroundColourId), Palette::panel);
    }
}

TEST (LookWindows, StyledAlertWindowTakesTheLookAndStylesItsFields)
{
    testing_helpers::ignoreXErrors();
    PindrelLookAndFeel look;
    // Unlike createAlertWindow, this window comes without buttons or fields. The caller adds them
    // and then styles them in a separate step.
    auto window = createStyledAlertWindow (look, "New folder", "A folder in My Presets.", nullptr);
    EXPECT_EQ (window->getName(), "NEW FOLDER");
    EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (&window->getLookAndFeel(), &look);

    window->addTextEditor ("name", "Fills", "Name");
    window->addButton ("Create", 1);
    window->addButton ("Cancel", 0);
    // This must follow the calls that add the field and buttons, since it works on what the window
    // holds by then. The main button is named by its original text, "Create", although it reads
    // "CREATE" afterwards.
    styleAlertWindow (*window, "Create");

    auto* field = window->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getLeftIndent(), 8);
    EXPECT_EQ (field->getTopIndent(), 6);
    EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId), Palette::outline);
    // 0x99 is 153 of 255, so the focused outline is lime at 60 % opacity.
    EXPECT_EQ (field->findColour (juce::TextEditor::focusedOutlineColourId), Palette::lime.withAlpha ((juce::uint8) 0x99));
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), Palette::text);
    EXPECT_NE (buttonReading (*window, "CREATE"), nullptr);
    EXPECT_EQ (buttonReading (*window, "CREATE")->findColour (juce::TextButton::buttonColourId), Palette::lime);
    EXPECT_NE (buttonReading (*window, "CANCEL")->findColour (juce::TextButton::buttonColourId), Palette::lime);
}

TEST (LookWindows, AlertFontsAndButtonHeight)
{
    PindrelLookAndFeel look;
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 30);
    // JUCE takes the kerning factor as a share of the font height, so 0.12 at 13 px adds about 1.6
    // px between letters. Font equality covers height, style and kerning together.
    EXPECT_EQ (look.getAlertWindowTitleFont(), condensedFont (13.0f).withExtraKerningFactor (0.12f));
    EXPECT_EQ (look.getAlertWindowMessageFont(), semiBoldFont (11.5f));
    EXPECT_EQ (look.getAlertWindowFont(), condensedFont (11.5f));
}

//==============================================================================
TEST (LookWindows, SectionHeadersSplitAtTheFirstBar)
{
    // The part before the first bar is the title, put in capitals; the rest is the subtitle and
    // keeps its case and any further bars, so "a|b|c" gives "A" and "b|c". Without a bar the whole
    // name is the title, and a leading bar leaves the title empty.
    const std::tuple<String, String, String> cases[] = {
        { "Key|The Groove's Key", "KEY", "The Groove's Key" },
        { "My Presets|Groove, Kit And Sound", "MY PRESETS", "Groove, Kit And Sound" },
        { "Drums|1 Preset", "DRUMS", "1 Preset" },
        { "2-Step", "2-STEP", "" },
        { "a|b|c", "A", "b|c" },
        { "|only", "", "only" },
    };
    for (const auto& [name, title, subtitle] : cases)
    {
        const auto parts = PindrelLookAndFeel::sectionHeaderParts (name);
        EXPECT_EQ (parts.first, title) << name;
        EXPECT_EQ (parts.second, subtitle) << name;
    }
}

TEST (LookWindows, MenuWearMarksGrowWithTheArea)
{
    // These counts fit one mark for every 16000 square pixels, rounded down, with a floor of 3:
    // 320 x 200 is 64000 and gives 4, while 319 x 200 is 63800 and stays at 3. An empty area still
    // gets the floor.
    const std::tuple<int, int, int> cases[] = { { 320, 200, 4 }, { 319, 200, 3 }, { 100, 40, 3 }, { 0, 0, 3 }, { 640, 400, 16 } };
    for (const auto& [w, h, marks] : cases)
        EXPECT_EQ (PindrelLookAndFeel::popupMenuWearMarkCount (w, h), marks) << w << " x " << h;
}

TEST (LookWindows, MenuItemSizes)
{
    PindrelLookAndFeel look;
    const juce::PopupMenu::Options options;
    int w = 0, h = 0;
    // For a separator the standard height of 20 shows in neither result; width and height are
    // fixed.
    look.getIdealPopupMenuItemSizeWithOptions ({}, true, 20, w, h, options);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 11);
    look.getIdealPopupMenuItemSizeWithOptions ("Save Preset...", false, 20, w, h, options);
    // The text width is cut to a whole number before the 64 px for the margins are added, so the
    // expected value must cast in the same order.
    EXPECT_EQ (w, (int) condensedFont (13.5f).getStringWidthFloat ("Save Preset...") + 64);
    EXPECT_EQ (h, 26);
    EXPECT_EQ (look.getPopupMenuBorderSizeWithOptions (options), 6);
}

// The LED at the left of an item: lit when ticked, a dark dot when enabled, none when disabled;
// a disabled item's text is the smaller, grey one.
TEST (LookWindows, MenuItemLedAndTextFollowTheItemState)
{
    PindrelLookAndFeel look;
    const juce::PopupMenu::Options options;
    const juce::Rectangle<int> area (200, 26);
    const juce::Point<int> led (16, 13);

    // Paints a single item into a fresh image, so the results can be compared pixel by pixel
    // without one state leaking into the next.
    const auto draw = [&] (bool enabled, bool ticked, bool highlighted, const String& text) {
        juce::PopupMenu::Item item (text);
        // JUCE uses 0 as the result of a menu closed without a choice, so a real item carries a
        // nonzero id.
        item.itemID = 1;
        item.isEnabled = enabled;
        item.isTicked = ticked;
        return looktest::paint (200, 26, [&] (juce::Graphics& g) {
            // The opaque fill gives the untouched pixels a known colour. It must match the
            // background constant below, which the LED and text checks compare against.
            g.fillAll (Colour (0xff24282b));
            look.drawPopupMenuItemWithOptions (g, area, highlighted, item, options);
        });
    };

    const auto background = Colour (0xff24282b);
    EXPECT_GT (brightness (draw (true, true, false, {}).getPixelAt (led.x, led.y)), 0.7f);           // lit
    EXPECT_LT (brightness (draw (true, false, false, {}).getPixelAt (led.x, led.y)), brightness (background)); // dark dot
    EXPECT_EQ (draw (false, false, false, {}).getPixelAt (led.x, led.y), background);                // none
    EXPECT_LT (brightness (draw (true, true, true, {}).getPixelAt (led.x, led.y)), 0.2f);             // ink on the lit key

    // Ink of the text alone: the same item drawn with and without its text.
    const auto textInk = [&] (bool enabled, bool ticked) {
        const auto with = draw (enabled, ticked, false, "Hearted");
        const auto without = draw (enabled, ticked, false, {});
        juce::Rectangle<int> ink;
        // Starting at the background means that text darker than the background would report the
        // background itself.
        juce::Colour brightest = background;
        // Columns left of 28 are skipped, which keeps the LED around x = 16 out of the scan.
        for (int y = 0; y < 26; ++y)
            for (int x = 28; x < 200; ++x)
                if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                {
                    // The first differing pixel starts a 1 x 1 rectangle and later ones stretch
                    // it: pixels at (30, 8) and (33, 12) give 4 x 5 px from (30, 8).
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
                    // The edges of glyphs are blended with the background, so the brightest pixel
                    // comes closest to the text's real colour.
                    if (brightness (with.getPixelAt (x, y)) > brightness (brightest))
                        brightest = with.getPixelAt (x, y);
                }
        return std::make_pair (ink, brightest);
    };
    const auto [enabledInk, enabledColour] = textInk (true, false);
    const auto [disabledInk, disabledColour] = textInk (false, false);
    const auto [tickedInk, tickedColour] = textInk (true, true);
    EXPECT_LT (disabledInk.getHeight(), enabledInk.getHeight());
    EXPECT_LT (disabledInk.getWidth(), enabledInk.getWidth());
    EXPECT_LT (disabledColour.getSaturation(), 0.2f);
    EXPECT_LT (brightness (disabledColour), brightness (enabledColour));
    EXPECT_GT (tickedColour.getGreen(), tickedColour.getBlue() + 80); // lime
    EXPECT_GT (tickedInk.getWidth(), enabledInk.getWidth());          // its glow reaches further
}

//==============================================================================
TEST (LookWindows, CloseAndMinimiseAreWindowButtonsMaximiseTheFrameworks)
{
    PindrelLookAndFeel look;
    // The look returns new buttons that the caller owns, hence the unique pointers. The cast
    // pointers below merely borrow them.
    std::unique_ptr<juce::Button> close (look.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> minimise (look.createDocumentWindowButton (juce::DocumentWindow::minimiseButton));
    std::unique_ptr<juce::Button> maximise (look.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));

    auto* closeButton = dynamic_cast<WindowButton*> (close.get());
    auto* minimiseButton = dynamic_cast<WindowButton*> (minimise.get());
    ASSERT_NE (closeButton, nullptr);
    ASSERT_NE (minimiseButton, nullptr);
    EXPECT_TRUE (closeButton->isClose);
    EXPECT_FALSE (minimiseButton->isClose);
    EXPECT_EQ (close->getName(), "close");
    EXPECT_EQ (minimise->getName(), "minimise");
    // A dynamic_cast of null also gives null, so without this check the next one would pass if no
    // maximise button were made at all.
    ASSERT_NE (maximise, nullptr);
    EXPECT_EQ (dynamic_cast<WindowButton*> (maximise.get()), nullptr);
    EXPECT_EQ (maximise->getName(), "maximise");

    // Hovered, close washes hot pink and minimise grey; at rest neither has a wash.
    for (auto* button : { closeButton, minimiseButton })
    {
        // A new component is 0 x 0, and the button needs the image's size for its wash to reach
        // the sampled pixel.
        button->setSize (28, 24);
        // paintButton takes the hover and pressed states as arguments, so no mouse or visible
        // window is needed.
        const auto hovered = looktest::paint (28, 24, [&] (juce::Graphics& g) { button->paintButton (g, true, false); });
        const auto resting = looktest::paint (28, 24, [&] (juce::Graphics& g) { button->paintButton (g, false, false); });
        // This also shows that the symbol does not reach pixel (5, 5), so the hovered sample is
        // the wash alone.
        EXPECT_EQ (resting.getPixelAt (5, 5).getAlpha(), 0);
        const auto wash = hovered.getPixelAt (5, 5);
        const auto expected = button->isClose ? Palette::hot : Palette::outline;
        EXPECT_EQ (wash.getAlpha(), alphaByte (0.35));
        // The image stores colours multiplied by their alpha. At 0.35, rounding by half a step
        // comes back as about 1.4 steps, hence the tolerance of 2.
        EXPECT_NEAR (wash.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (wash.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (wash.getBlue(), expected.getBlue(), 2);
    }
}

TEST (LookWindows, RightClickButtonReportsRightClicksAndNeverPresses)
{
    RightClickButton button ("GENERATE");
    button.setSize (100, 30);
    // A JUCE button that is not visible stays in its normal state, so the check for buttonDown
    // below would fail without this.
    button.setVisible (true);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };

    // Builds a mouse event by hand, with the press point fixed at (50, 15). The last argument
    // marks the event as a drag when the position differs from that point, so an event at (52, 16)
    // counts as moved.
    const auto event = [&] (juce::ModifierKeys mods, juce::Point<float> at) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &button, &button, now, { 50.0f, 15.0f }, now, 1, at != juce::Point<float> (50.0f, 15.0f));
    };
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier), left (juce::ModifierKeys::leftButtonModifier);
    const auto rightPressDragRelease = [&] {
        button.mouseDown (event (right, { 50.0f, 15.0f }));
        // Checked between press and release, because a button drawn pressed for a right click
        // would be back to normal by the end.
        EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
        button.mouseDrag (event (right, { 52.0f, 16.0f }));
        button.mouseUp (event (right, { 52.0f, 16.0f }));
    };

    rightPressDragRelease(); // no callback: nothing at all
    EXPECT_EQ (clicks, 0);
    button.onRightClick = [&] { ++rightClicks; };
    rightPressDragRelease();
    // The earlier gesture, made without a callback, was not kept for later, and a drag of a few
    // pixels still counts as a click.
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);

    // The same button must still treat a left press in the ordinary way: down on press, and one
    // onClick on release, which runs inside mouseUp and can be counted at once.
    button.mouseDown (event (left, { 50.0f, 15.0f }));
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);
    button.mouseUp (event (left, { 50.0f, 15.0f }));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 1);
}
