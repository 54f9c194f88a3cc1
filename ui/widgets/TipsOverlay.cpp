/*
 * Draws a guide over whatever lies below it and walks through `tips` one at a time, with `index`
 * as its record of progress. Layout and paint both start from targetArea, which asks the current
 * tip for its rectangle, and bubbleBounds places the bubble from that. nextTip moves the index and
 * lays out again; past the end paint draws nothing, hitTest lets clicks through and onDone is
 * called. Fill `tips` before the first layout, because resized works out the button caption.
 */
#include "ui/widgets/TipsOverlay.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"
#include "ui/look/PindrelLookAndFeel.h"

namespace
{
constexpr int highlightMargin = 5;
constexpr int bubbleWidth = 380, bubbleHeight = 126;
} // namespace

TipsOverlay::TipsOverlay()
{
    nextButton.setColour (juce::TextButton::buttonOnColourId, Palette::ledLime);
    nextButton.setColour (juce::TextButton::textColourOnId, Palette::lcdInk);
    nextButton.setToggleState (true, juce::dontSendNotification); // always shows lit
    skipButton.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    for (auto* b : { &nextButton, &skipButton })
    {
        b->getProperties().set (LookProperty::fontSize, 11);
        b->setWantsKeyboardFocus (false); // the keys stay with the overlay
        addAndMakeVisible (*b);
    }
    nextButton.setComponentID ("tipsNextButton");
    skipButton.setComponentID ("tipsSkipButton");
    nextButton.onClick = [this] { nextTip(); };
    skipButton.onClick = [this] {
        if (onDone)
            onDone();
    };

    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

TipsOverlay::~TipsOverlay()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Rectangle<int> TipsOverlay::targetArea() const
{
    // An empty std::function throws when called, so a tip without a target returns an empty
    // rectangle at 0, 0 instead. With placement 0 the bubble then starts at x 24, y 18 in a window
    // with enough room.
    if (! isShowingATip() || ! tips[(size_t) index].target)
        return {};
    return tips[(size_t) index].target().expanded (highlightMargin);
}

juce::Rectangle<int> TipsOverlay::bubbleBounds() const
{
    const int W = getWidth(), H = getHeight();
    const auto t = targetArea();
    const int placement = isShowingATip() ? tips[(size_t) index].placement : 0;

    int x = 0, y = 0;
    // The fixed numbers follow from the bubble size and an 18 px gap: 190 and 63 are half of 380
    // and 126, and 144 is 126 + 18. Change them together with bubbleWidth and bubbleHeight.
    if (placement == 1)
    {
        x = t.getRight() + 18;
        y = t.getY() + t.getHeight() / 2 - 63;
    }
    else if (placement == 2)
    {
        x = t.getX() + t.getWidth() / 2 - 190;
        y = t.getY() - 144;
    }
    else
    {
        x = t.getX() + t.getWidth() / 2 - 190;
        y = t.getBottom() + 18;
    }
    // Keeps 24 px free at the sides and 8 px above and below. In a window 1000 wide x ends at 572
    // + 24 = 596, and 596 + 380 leaves 24 at the right. The inner jmax keeps the limit from
    // falling under the margin in a small window, where the returned size shrinks instead.
    x = juce::jmax (24, juce::jmin (x, juce::jmax (W - 428, 0) + 24));
    y = juce::jmax (8, juce::jmin (y, juce::jmax (H - 142, 0) + 8));
    return { x, y, juce::jmin (juce::jmax (W - 48, 0), bubbleWidth), juce::jmin (juce::jmax (H - 16, 0), bubbleHeight) };
}

void TipsOverlay::nextTip()
{
    ++index;
    if (isShowingATip())
    {
        // The overlay's size has not changed, so no layout would come by itself; the buttons must
        // follow the bubble to the new target.
        resized();
        repaint();
        return;
    }
    // Comes last: the owner may remove the overlay inside onDone, so no member may be used after
    // the call.
    if (onDone)
        onDone();
    else
        setVisible (false);
}

void TipsOverlay::resized()
{
    const auto b = bubbleBounds();
    // Space is given out in order: NEXT first, then the gap, then SKIP with what is left. With 100
    // px inside, NEXT takes 76, the gap 7 and SKIP 17.
    const int a = juce::jmax (b.getWidth() - 32, 0);
    const int nextWidth = juce::jmin (a, 76);
    const int skipWidth = juce::jmin (a - nextWidth - juce::jmin (a - nextWidth, 7), 86);
    const int h = juce::jmin (juce::jmax (b.getHeight() - 24, 0), 24);
    const int top = b.getBottom() - 12 - h;
    nextButton.setBounds (b.getRight() - 16 - nextWidth, top, nextWidth, h);
    skipButton.setBounds (nextButton.getX() - 7 - skipWidth, top, skipWidth, h);

    const juce::String caption = index == (int) tips.size() - 1 ? "GOT IT" : "NEXT";
    if (nextButton.getButtonText() != caption)
    {
        nextButton.setButtonText (caption);
        nextButton.repaint();
    }
}

void TipsOverlay::paint (juce::Graphics& g)
{
    if (! isShowingATip())
        return;

    const auto t = targetArea().toFloat();
    const auto b = bubbleBounds();
    const auto bf = b.toFloat();

    // 1-2. The dim with the target cut out, and the target's outline.
    juce::Path dim;
    dim.addRectangle (getLocalBounds().toFloat());
    dim.addRoundedRectangle (t, 6.0f);
    // Even-odd filling leaves out the area covered by both shapes, which makes the hole over the
    // target.
    dim.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x94));
    g.fillPath (dim);
    g.setColour (Palette::ledLime);
    g.drawRoundedRectangle (t, 6.0f, 1.5f);

    // 3. Shadow.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (bf.translated (3.0f, 5.0f), 8.0f);

    // 4. The bubble and its pointer toward the target.
    juce::Path bubble;
    bubble.addRoundedRectangle (bf, 8.0f);
    const int placement = tips[(size_t) index].placement;
    const auto ti = targetArea();
    if (placement == 1)
    {
        // Aims the pointer at the target's middle but keeps it 16 px from the bubble's corners, as
        // the window edge may have pushed the bubble aside. jlimit needs an upper bound not below
        // the lower one, hence the jmax for a low bubble.
        const auto c =
            (float) juce::jlimit (b.getY() + 16, juce::jmax (b.getY() + 16, b.getBottom() - 16), ti.getY() + ti.getHeight() / 2);
        bubble.addTriangle (bf.getX() + 1.0f, c - 9.0f, bf.getX() + 1.0f, c + 9.0f, bf.getX() - 11.0f, c);
    }
    else
    {
        const auto c =
            (float) juce::jlimit (b.getX() + 20, juce::jmax (b.getX() + 20, b.getRight() - 20), ti.getX() + ti.getWidth() / 2);
        if (placement == 2)
            bubble.addTriangle (c - 9.0f, bf.getBottom() - 1.0f, c + 9.0f, bf.getBottom() - 1.0f, c, bf.getBottom() + 11.0f);
        else
            bubble.addTriangle (c - 9.0f, bf.getY() + 1.0f, c + 9.0f, bf.getY() + 1.0f, c, bf.getY() - 11.0f);
    }
    g.setColour (juce::Colour (0xff101310));
    g.fillPath (bubble);
    g.setColour (Palette::ledLime);
    g.strokePath (bubble, juce::PathStrokeType (1.5f));

    // 5-7. The title line: the counter at the right, the title glowing at the left.
    const int textX = b.getX() + 17, textWidth = juce::jmax (b.getWidth() - 34, 0);
    const int titleHeight = juce::jmin (juce::jmax (b.getHeight() - 24, 0), 26);
    const juce::Rectangle<int> titleLine (textX, b.getY() + 12, textWidth, titleHeight);
    const auto& tip = tips[(size_t) index];

    g.setFont (condensedFont (11.0f).withExtraKerningFactor (0.08f));
    g.setColour (Palette::textSecondary);
    g.drawText (juce::String (index + 1) + " / " + juce::String ((int) tips.size()), titleLine, juce::Justification::centredRight,
                false);

    g.setFont (condensedFontExact (22.0f).withExtraKerningFactor (0.03f));
    drawGlowText (g, tip.title, titleLine.toFloat(), juce::Justification::centredLeft, Palette::ledLime, 0.9f);

    // 8. The body, leaving 30 px for the buttons.
    const int r = juce::jmax (b.getHeight() - 24, 0) - titleHeight;
    // At full size 126 - 24 = 102 px are shared out: 26 for the title, 6 for the gap, 40 for the
    // text and 30 for the buttons.
    const int gap = juce::jmin (r, 6);
    const int bodyHeight = r - gap - juce::jmin (r - gap, 30);
    g.setFont (semiBoldFont (14.0f));
    g.setColour (juce::Colour (0xffe1e6d7));
    g.drawFittedText (tip.text, textX, b.getY() + 12 + titleHeight + gap, textWidth, bodyHeight, juce::Justification::topLeft, 3,
                      0.95f);
}

bool TipsOverlay::hitTest (int x, int y)
{
    if (! isShowingATip())
        return false;
    return ! targetArea().contains (x, y);
}

bool TipsOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    if (plain && (code == juce::KeyPress::returnKey || code == juce::KeyPress::rightKey))
        nextTip();
    else if (plain && code == juce::KeyPress::escapeKey && onDone)
        onDone();
    return true; // every key stays here, with or without effect
}

// A control that took the focus away (a click in the highlight) gives it back, later: the
// focus must not move inside the framework's focus callback. Text fields may keep it.
void TipsOverlay::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || focused == this || ! isShowing() || focused->getTopLevelComponent() != getTopLevelComponent()
        || dynamic_cast<juce::TextEditor*> (focused) != nullptr)
        return;
    // The overlay can be deleted or hidden before the message arrives, so the pointer is guarded
    // and isShowing is asked again.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TipsOverlay> (this)] {
        if (safe != nullptr && safe->isShowing())
            safe->grabKeyboardFocus();
    });
}
