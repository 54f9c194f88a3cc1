// The look of the transient and window-level components: tooltips, alert windows, popup
// menus and the window's title bar with its buttons.

#include "ui/look/PindrelLookAndFeel.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/Palette.h"
#include "ui/widgets/WindowButton.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour black (0xff000000);
const Colour white (0xffffffff);

// The alpha runs from 0 to 255 and replaces the one the colour had: at (white, 0x24) is white at
// 36/255, about 14%. The cast keeps the low eight bits, so 256 would come out as 0.
Colour at (Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

// Callers take insets off a size without checking the result, so a box with nothing left is
// dropped here. For a width of 2, a highlight of w - 2 is 0 wide and is not drawn.
void fillBox (juce::Graphics& g, float x, float y, float w, float h)
{
    if (w > 0.0f && h > 0.0f)
        g.fillRect (Rectangle<float> (x, y, w, h));
}

// A vertical gradient over the area with the grain and the panel texture tiled on it.
void fillTexturedGradient (juce::Graphics& g, Rectangle<float> area, Colour top, Colour bottom, float grainOpacity,
                           int panelAnchorX, float panelOpacity)
{
    // Both gradient points have x 0, so the colour depends on y alone, going from top at the
    // area's upper edge to bottom at its lower edge.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRect (area);
    tileTexture (g, getGrainTexture(), area, 0, 0, grainOpacity);
    tileTexture (g, getPanelTexture(), area, panelAnchorX, 0, panelOpacity);
}

// x and y are the corner of the dot's box, not its centre. To centre a dot, take off half its
// size, as the menu does with cy - 3 for a size of 6.
void fillDot (juce::Graphics& g, float x, float y, float size, Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (x, y, size, size);
}
} // namespace

//==============================================================================
juce::String PindrelLookAndFeel::tooltipDisplayText (const juce::String& text)
{
    // The separator with two spaces on each side has to go first: the one-space pattern also
    // matches inside it and would leave a stray space at both ends of the break. The last two
    // steps keep the punctuation and drop the space, so "12.5" stays whole.
    const auto broken = text.replace ("  " + middleDot + "  ", "\n")
                            .replace (" " + middleDot + " ", "\n")
                            .replace (". ", ".\n")
                            .replace ("; ", ";\n");

    juce::String out;
    out.preallocateBytes (broken.getNumBytesAsUTF8() + 8);
    // True while the next letter starts a phrase. A line break sets it, a space leaves it alone,
    // and any other character uses it up, digits included. "glue: on; off" becomes "Glue: On;" and
    // "Off" on two lines, while "2 knobs" keeps its small k.
    bool capital = true;
    for (auto p = broken.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n')
        {
            capital = true;
            out += c;
        }
        else if (c == ':')
        {
            // p has already moved on, so *p is the character after the colon. A colon with no
            // space after it, as in "4:1" or at the end of the text, starts no new phrase.
            capital = *p == ' ';
            out += c;
        }
        else if (c == ' ')
        {
            out += c;
        }
        else if (capital && juce::CharacterFunctions::isLetter (c))
        {
            capital = false;
            out += juce::CharacterFunctions::toUpperCase (c);
        }
        else
        {
            capital = false;
            out += c;
        }
    }
    return out;
}

// Both getTooltipBounds and drawTooltip lay the text out through here. A font, spacing or wrap
// width changed in one of them alone would make the text and its box disagree.
juce::TextLayout PindrelLookAndFeel::layoutTooltipText (const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (4.0f);
    s.append (tooltipDisplayText (text), semiBoldFont (11.5f), at (Palette::text, 0xe6));

    juce::TextLayout layout;
    // Lines wrap at 320, and the height is large enough that no line is dropped for lack of room.
    layout.createLayout (s, 320.0f, 10000000.0f);
    layout.recalculateSize();
    return layout;
}

juce::Rectangle<int> PindrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText);
    // The 31 is the 17 that drawTooltip leaves on the left plus 14 on the right; the 20 is 10
    // above and 10 below. Sizes round up so the box is not smaller than its text: a layout 200.3
    // wide gives 201 + 31 = 232.
    const int w = (int) std::ceil (layout.getWidth()) + 31;
    const int h = (int) std::ceil (layout.getHeight()) + 20;
    const auto& a = parentArea;

    // The tip opens towards the roomier half of the parent. In a parent from 0 to 1000, a pointer
    // at y 900 with a tip 50 high gives 900 - 50 - 8 = 842, so the tip ends 8 above the pointer.
    int y = screenPos.y <= a.getY() + a.getHeight() / 2 ? screenPos.y + 8 : screenPos.y - h - 8;
    int x = screenPos.x <= a.getX() + a.getWidth() / 2 ? screenPos.x + 20 : screenPos.x - w - 12;
    // A tip larger than the parent would put the upper limit below the lower one, which jlimit
    // does not accept. The jmax with 0 pins such a tip to the parent's top left corner, and the
    // returned size is cut to fit.
    x = juce::jlimit (a.getX(), a.getX() + juce::jmax (a.getWidth() - w, 0), x);
    y = juce::jlimit (a.getY(), a.getY() + juce::jmax (a.getHeight() - h, 0), y);
    return { x, y, juce::jmin (w, a.getWidth()), juce::jmin (h, a.getHeight()) };
}

void PindrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;
    g.fillAll (Palette::panel);
    g.setColour (Colour (0xff3a4146));
    fillBox (g, 1.0f, 1.0f, w - 2.0f, 1.0f);
    g.setColour (Palette::outline);
    g.drawRect (0, 0, width, height, 1);
    // Drawn after the highlight so that the stripe covers the highlight's left end.
    g.setColour (Palette::lime);
    fillBox (g, 1.0f, 1.0f, 3.0f, h - 2.0f);

    const auto layout = layoutTooltipText (text);
    layout.draw (g, { 17.0f, 10.0f, layout.getWidth(), layout.getHeight() });
}

//==============================================================================
juce::AlertWindow* PindrelLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    // The framework's second look builds the plain window; its fourth would add the margin
    // itself, and a second margin on top of it.
    auto* window = LookAndFeel_V2::createAlertWindow (title.toUpperCase(), message, button1, button2, button3,
                                                      juce::MessageBoxIconType::NoIcon, numButtons, associatedComponent);

    // The look goes on before the margin: a change of look lays the window out afresh,
    // which would take the margin away again.
    if (&window->getLookAndFeel() != this)
        window->setLookAndFeel (this);

    // Adds 25 on each side, so the window is 50 wider and 50 taller around the same centre.
    window->setBounds (window->getBounds().expanded (25));
    // Child positions count from the window's top left corner, so the buttons would stay behind as
    // it grows. Moving them 25 across keeps their place relative to the centre; moving them 40
    // down lets the gap below them grow by 10 instead of 25.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (25, 40));

    // The button captions are still as they were passed in, so button1 finds its button.
    styleAlertWindow (*window, button1);
    return window;
}

void PindrelLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                       juce::TextLayout& textLayout)
{
    const float w = (float) alert.getWidth(), h = (float) alert.getHeight();
    g.fillAll (Palette::window);
    drawGlowPanel (g, { 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 6.0f, Palette::panel,
                   Colour (0xff0a0b0c));
    g.setColour (Palette::lime);
    // The strip lies on the panel's top edge and stops 6 short of each end: in a window 400 wide
    // it runs from 7 to 393. It is 2 high, or less if the panel itself is lower.
    fillBox (g, 7.0f, 1.0f, juce::jmax (w - 2.0f - 12.0f, 0.0f), juce::jmax (juce::jmin (h - 2.0f, 2.0f), 0.0f));
    textLayout.draw (g, textArea.toFloat());
}

juce::Font PindrelLookAndFeel::getAlertWindowTitleFont()
{
    return condensedFont (13.0f).withExtraKerningFactor (0.12f);
}

juce::Font PindrelLookAndFeel::getAlertWindowMessageFont()
{
    return semiBoldFont (11.5f);
}

juce::Font PindrelLookAndFeel::getAlertWindowFont()
{
    return condensedFont (11.5f);
}

// Works on the children the window has at the time of the call, so buttons and editors must be
// added first. Children of other kinds are left as they are.
void styleAlertWindow (juce::AlertWindow& window, const juce::String& mainButtonText)
{
    for (auto* child : window.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            // The comparison is case-sensitive and has to come before the caption is put in
            // capitals, or "Save" would no longer match "SAVE". Two buttons with this caption
            // would both be lit.
            if (button->getButtonText() == mainButtonText)
            {
                button->setColour (juce::TextButton::buttonColourId, Palette::lime);
                button->setColour (juce::TextButton::textColourOffId, Colour (0xff0b0c0d));
            }
            button->setButtonText (button->getButtonText().toUpperCase());
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            editor->setIndents (8, 6);
            editor->setColour (juce::TextEditor::outlineColourId, Palette::outline);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, at (Palette::lime, 0x99));
            // An editor stores colours with its text, so what it already holds has to be
            // recoloured as well as what is typed later.
            editor->applyColourToAllText (Palette::text);
            editor->setColour (juce::TextEditor::textColourId, Palette::text);
        }
    }
    window.setColour (juce::AlertWindow::backgroundColourId, Palette::panel);
}

// The caller owns the window, while the look is only referred to. No buttons exist yet, so
// styleAlertWindow is a separate step for after they are added, and no margin is added here.
std::unique_ptr<juce::AlertWindow> createStyledAlertWindow (juce::LookAndFeel& lookAndFeel, const juce::String& title,
                                                            const juce::String& message, juce::Component* associatedComponent)
{
    auto window = std::make_unique<juce::AlertWindow> (title.toUpperCase(), message, juce::MessageBoxIconType::NoIcon,
                                                       associatedComponent);
    if (&window->getLookAndFeel() != &lookAndFeel)
        window->setLookAndFeel (&lookAndFeel); // sends the change
    return window;
}

//==============================================================================
int PindrelLookAndFeel::popupMenuWearMarkCount (int width, int height) noexcept
{
    // One mark for each full 16000 square units, but at least 3: 400 x 600 gives 15, and 200 x 100
    // gives 3. The product is taken in 64 bits so that large sizes cannot overflow an int.
    return juce::jmax (3, (int) ((juce::int64) width * height / 16000));
}

// Splits at the first bar and puts the title alone in capitals: "Kits|12 sounds" gives "KITS" and
// "12 sounds". Further bars stay in the subtitle, which is empty when there is no bar.
std::pair<juce::String, juce::String> PindrelLookAndFeel::sectionHeaderParts (const juce::String& sectionName)
{
    const int bar = sectionName.indexOfChar ('|');
    if (bar < 0)
        return { sectionName.toUpperCase(), {} };
    return { sectionName.substring (0, bar).toUpperCase(), sectionName.substring (bar + 1) };
}

void PindrelLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                             const juce::PopupMenu::Options&)
{
    juce::Graphics::ScopedSaveState state (g);
    const float w = (float) width, h = (float) height;
    const Rectangle<float> all (w, h);

    fillTexturedGradient (g, all, Colour (0xff2c3136), Colour (0xff1b1e21), 0.35f, 60, 0.75f);
    drawWearMarks (g, all, popupMenuWearMarkCount (width, height), 7);

    // Light lines at the top and left and dark ones at the bottom and right make the raised edge.
    // They sit one unit in because the black outline takes the outermost one.
    g.setColour (at (white, 0x24));
    fillBox (g, 1.0f, 1.0f, w - 2.0f, 1.0f);
    fillBox (g, 1.0f, 1.0f, 1.0f, h - 2.0f);
    g.setColour (at (black, 0x73));
    fillBox (g, 1.0f, h - 2.0f, w - 2.0f, 1.0f);
    fillBox (g, w - 2.0f, 1.0f, 1.0f, h - 2.0f);
    g.setColour (black);
    g.drawRect (0, 0, width, height, 1);
}

void PindrelLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool highlighted,
                                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    juce::Graphics::ScopedSaveState state (g);
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    // The integer division keeps the middle on a whole unit, so the one-unit separator lines stay
    // sharp: a height of 11 gives 5, and they fill rows 4 and 5.
    const float cy = y + (float) (area.getHeight() / 2);

    if (item.isSeparator)
    {
        g.setColour (at (black, 0xb2));
        fillBox (g, x + 8.0f, cy - 1.0f, w - 16.0f, 1.0f);
        g.setColour (at (white, 0x17));
        fillBox (g, x + 8.0f, cy, w - 16.0f, 1.0f);
        return;
    }

    // A disabled item is not lit under the pointer. On a lit row the marks and text change to
    // lcdInk, since ledLime is the colour of the key cap behind them.
    const bool lit = highlighted && item.isEnabled;
    const auto mark = lit ? Palette::lcdInk : Palette::ledLime;

    if (lit)
    {
        drawKeyCap (g, { x + 4.0f, y + 1.5f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f) }, true, Palette::ledLime,
                    false, false, 3.5f);
        drawScanlines (g, { x + 5.0f, y + 2.5f, juce::jmax (w - 10.0f, 0.0f), juce::jmax (h - 5.0f, 0.0f) }, 0.08f);
    }

    // The halo and both dot sizes share the centre x + 16 (10 + 6, 13 + 3 and 13.5 + 2.5), so
    // ticking an item does not shift its mark. A disabled, unticked item has no dot.
    if (item.isTicked)
    {
        if (! lit)
            fillDot (g, x + 10.0f, cy - 6.0f, 12.0f, withAlphaFraction (Palette::ledLime, 0.25));
        fillDot (g, x + 13.0f, cy - 3.0f, 6.0f, mark);
    }
    else if (item.isEnabled)
    {
        fillDot (g, x + 13.5f, cy - 2.5f, 5.0f, lit ? at (Palette::lcdInk, 0x40) : at (black, 0x8c));
    }

    const auto font = (item.isEnabled ? getPopupMenuFont() : condensedFont (11.5f)).withExtraKerningFactor (0.06f);
    // Keeps 28 on the left for the dot and 18 on the right for the submenu arrow.
    // getIdealPopupMenuItemSizeWithOptions adds 64 to the text width, and the 18 beyond these
    // insets gives room for the letter spacing, which its measuring font lacks.
    const Rectangle<float> textArea (x + 28.0f, y, juce::jmax (w - 28.0f - 18.0f, 0.0f), h);
    g.setFont (font);
    if (item.isTicked && ! lit)
    {
        drawGlowText (g, item.text, textArea, juce::Justification::centredLeft, Palette::ledLime, 0.8f);
    }
    else
    {
        g.setColour (lit ? Palette::lcdInk : (item.isEnabled ? at (Palette::text, 0xe0) : Palette::textDim));
        g.drawFittedText (item.text, textArea.toNearestInt(), juce::Justification::centredLeft, 1);
    }

    if (item.subMenu != nullptr)
    {
        juce::Path arrow;
        arrow.addTriangle (x + w - 17.0f, cy - 4.5f, x + w - 17.0f, cy + 4.5f, x + w - 12.5f, cy);
        g.setColour (lit ? Palette::lcdInk : at (Palette::ledLime, 0xcc));
        g.fillPath (arrow);
    }
}

void PindrelLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                const juce::String& sectionName,
                                                                const juce::PopupMenu::Options&)
{
    juce::Graphics::ScopedSaveState state (g);
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    const Rectangle<float> panel (x + 4.0f, y + 5.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 7.0f, 0.0f));
    drawInsetPanel (g, panel, 3.0f);

    const auto [title, subtitle] = sectionHeaderParts (sectionName);
    // The text starts 10 inside the panel (x + 14 against x + 4), and the 20 keeps the same gap on
    // the right.
    const float textWidth = juce::jmax (panel.getWidth() - 20.0f, 0.0f);
    const auto titleFont = condensedFont (11.5f).withExtraKerningFactor (0.16f);
    g.setFont (titleFont);
    drawGlowText (g, title, { x + 14.0f, panel.getY(), textWidth, panel.getHeight() }, juce::Justification::centredLeft,
                  Palette::ledLime, 1.0f);

    if (subtitle.isNotEmpty())
    {
        // Measured with the title's own font and letter spacing, so the subtitle starts 10 after
        // the title's end. A long title can use up the room, and the width then stops at 0.
        const float offset = titleFont.getStringWidthFloat (title) + 10.0f;
        g.setFont (condensedFont (10.5f));
        g.setColour (Palette::textSecondary);
        g.drawText (subtitle, Rectangle<float> (x + 14.0f + offset, panel.getY(), juce::jmax (textWidth - offset, 0.0f), panel.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    // Comes last so that the sheen lies over the text as well as the panel.
    drawGlassSheen (g, panel, 3.0f);
}

juce::Font PindrelLookAndFeel::getPopupMenuFont()
{
    return condensedFont (13.5f);
}

void PindrelLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                               int& idealWidth, int& idealHeight,
                                                               const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 11;
        return;
    }
    // The cast drops a fraction of a unit, which the added 64 more than covers.
    idealWidth = (int) getPopupMenuFont().getStringWidthFloat (text) + 64;
    idealHeight = 26;
}

//==============================================================================
void PindrelLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width, int height,
                                                     int, int, const juce::Image*, bool)
{
    juce::Graphics::ScopedSaveState state (g);
    const float w = (float) width, h = (float) height;
    const Rectangle<float> all (w, h);

    fillTexturedGradient (g, all, Colour (0xff3a444b), Colour (0xff272e33), 0.6f, 140, 0.9f);

    g.setColour (at (white, 0x1f));
    fillBox (g, 0.0f, 0.0f, w, 1.0f);
    g.setColour (Colour (0xff0a0b0c));
    fillBox (g, 0.0f, h - 1.0f, w, 1.0f);

    g.setFont (condensedFont (14.0f).withExtraKerningFactor (0.16f));
    g.setColour (window.isActiveWindow() ? Palette::textSecondary : Palette::textDim);
    // The title is centred on the whole bar, not on the space between icon and buttons that the
    // framework passes in, and ends in an ellipsis if it is too long.
    g.drawText (window.getName().toUpperCase(), all, juce::Justification::centred, true);
}

// Returns a new button for the framework to own. Types other than close and minimise get the stock
// button of the framework's fourth look.
juce::Button* PindrelLookAndFeel::createDocumentWindowButton (int buttonType)
{
    if (buttonType == juce::DocumentWindow::closeButton)
        return new WindowButton (true);
    if (buttonType == juce::DocumentWindow::minimiseButton)
        return new WindowButton (false);
    return LookAndFeel_V4::createDocumentWindowButton (buttonType);
}
