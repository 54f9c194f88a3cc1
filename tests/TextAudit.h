#pragma once

// Every text a component tree draws, as the renderer receives it: the glyphs of each text with
// their font, where their ink lands in the root's pixels, and the clip they were drawn in. The
// recorder renders as well, through the framework's software renderer, so what the components
// read back from the context (clip, font) is what they would get on screen.

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace text_audit
{
struct DrawnText
{
    juce::Component* component = nullptr; // the component whose paint drew it
    juce::String text;                     // the characters drawn (blanks where the glyphs leave gaps)
    juce::Rectangle<float> ink;            // the glyphs' outlines, in the root's pixels
    juce::Rectangle<float> clip;           // the clip it was drawn in, in the root's pixels
    float fontHeight = 0.0f;               // in the root's pixels
    float capHeight = 0.0f;                // the height of a capital H in this font, in the root's pixels
    float horizontalScale = 1.0f;          // below 1: squeezed to fit its box

    bool clipped (float slack = 0.5f) const { return ! clip.expanded (slack).contains (ink); }
    juce::String describe() const
    {
        return "\"" + text + "\" (" + (component != nullptr ? component->getComponentID() + " " : juce::String())
               + ink.toString() + ", height " + juce::String (fontHeight, 2) + ")";
    }
};

class Recorder : public juce::LowLevelGraphicsContext
{
public:
    explicit Recorder (juce::Image target)
        : image (target),
          inner (image)
    {
    }

    juce::Component* painting = nullptr; // tags what is drawn from now on
    std::vector<DrawnText> texts;

    // Ends the text being collected (the next glyph starts a new one).
    void endText()
    {
        if (current.text.isNotEmpty())
            texts.push_back (current);
        current = {};
    }

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override
    {
        endText();
        transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (transform);
        inner.setOrigin (o);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        endText();
        transform = t.followedBy (transform);
        inner.addTransform (t);
    }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        endText();
        return inner.clipToRectangle (r);
    }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override
    {
        endText();
        return inner.clipToRectangleList (r);
    }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override
    {
        endText();
        inner.excludeClipRectangle (r);
    }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        endText();
        inner.clipToPath (p, t);
    }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        endText();
        inner.clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override
    {
        endText();
        saved.push_back ({ transform, fillAlpha, opacity });
        inner.saveState();
    }
    void restoreState() override
    {
        endText();
        pop();
        inner.restoreState();
    }
    void beginTransparencyLayer (float layerOpacity) override
    {
        endText();
        saved.push_back ({ transform, fillAlpha, opacity });
        inner.beginTransparencyLayer (layerOpacity);
    }
    void endTransparencyLayer() override
    {
        endText();
        pop();
        inner.endTransparencyLayer();
    }
    void setFill (const juce::FillType& f) override
    {
        endText();
        fillAlpha = f.isColour() ? f.colour.getFloatAlpha() : 1.0f;
        inner.setFill (f);
    }
    void setOpacity (float o) override
    {
        endText();
        opacity = o;
        inner.setOpacity (o);
    }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        endText();
        inner.fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        endText();
        inner.fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& r) override
    {
        endText();
        inner.fillRectList (r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        endText();
        inner.fillPath (p, t);
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        endText();
        inner.drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override
    {
        endText();
        inner.drawLine (l);
    }
    void setFont (const juce::Font& f) override
    {
        if (! (f == font))
            endText();
        font = f;
        inner.setFont (f);
    }
    const juce::Font& getFont() override { return inner.getFont(); }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        inner.drawGlyph (glyph, t);
        auto* typeface = font.getTypefacePtr().get();
        // A glow's halo passes (a fifth of the text's alpha at most) are no text to read.
        if (typeface == nullptr || fillAlpha * opacity < 0.2f)
            return;

        juce::Path outline;
        typeface->getOutlineForGlyph (glyph, outline);
        const float h = font.getHeight(), hs = font.getHorizontalScale();
        const auto toRoot = juce::AffineTransform::scale (h * hs, h).followedBy (t).followedBy (transform);
        const auto ink = outline.getBoundsTransformed (toRoot);
        const auto origin = juce::Point<float> (t.getTranslationX(), t.getTranslationY()).transformedBy (transform);

        // A glyph that does not follow the last one (back over it, or off its baseline) starts
        // another text: a glow pass drawing the text again, or the next text.
        const auto c = characterOf (*typeface, glyph);
        const float scaleX = std::hypot (transform.mat00, transform.mat10);
        const float scaleY = std::hypot (transform.mat01, transform.mat11);
        const float advance = font.getStringWidthFloat (juce::String::charToString (c)) * scaleX;
        const float gap = origin.x - (lastOrigin.x + lastAdvance);
        if (current.text.isNotEmpty()
            && (origin.x < lastOrigin.x + 0.5f * lastAdvance || gap > h * scaleY || std::abs (origin.y - lastOrigin.y) > 0.5f))
            endText();

        if (current.text.isEmpty())
        {
            current.component = painting;
            current.fontHeight = h * scaleY;
            current.capHeight = capRatio (*typeface) * h * scaleY;
            current.horizontalScale = hs;
            current.clip = clipInRoot();
            current.ink = ink;
        }
        else
        {
            if (gap > 0.12f * h * scaleY)
                current.text << " ";
            current.ink = current.ink.getUnion (ink);
        }
        current.text << juce::String::charToString (c);
        lastOrigin = origin;
        lastAdvance = advance;
    }

private:
    void pop()
    {
        if (! saved.empty())
        {
            transform = saved.back().transform;
            fillAlpha = saved.back().fillAlpha;
            opacity = saved.back().opacity;
            saved.pop_back();
        }
    }

    juce::Rectangle<float> clipInRoot() const
    {
        const auto c = inner.getClipBounds().toFloat();
        juce::Path p;
        p.addRectangle (c);
        return p.getBoundsTransformed (transform);
    }

    // The ink height of "H" over the font height, per typeface.
    float capRatio (juce::Typeface& typeface)
    {
        auto found = capRatios.find (&typeface);
        if (found != capRatios.end())
            return found->second;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions ("H", glyphs, offsets);
        juce::Path h;
        if (! glyphs.isEmpty())
            typeface.getOutlineForGlyph (glyphs[0], h);
        return capRatios[&typeface] = h.getBounds().getHeight();
    }

    juce::juce_wchar characterOf (juce::Typeface& typeface, int glyph)
    {
        auto& map = characters[&typeface];
        if (map.empty())
        {
            juce::String all;
            for (juce::juce_wchar c = 33; c < 127; ++c)
                all << juce::String::charToString (c);
            for (const juce::juce_wchar c : { 0xb7, 0x2026, 0x266f, 0x25b6 })
                all << juce::String::charToString (c);
            for (int i = 0; i < all.length(); ++i)
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                typeface.getGlyphPositions (juce::String::charToString (all[i]), glyphs, offsets);
                if (! glyphs.isEmpty() && map.find (glyphs[0]) == map.end())
                    map[glyphs[0]] = all[i];
            }
        }
        const auto found = map.find (glyph);
        return found != map.end() ? found->second : (juce::juce_wchar) '?';
    }

    juce::Image image;
    juce::LowLevelGraphicsSoftwareRenderer inner;
    juce::AffineTransform transform;
    float fillAlpha = 1.0f, opacity = 1.0f;
    struct Saved
    {
        juce::AffineTransform transform;
        float fillAlpha, opacity;
    };
    std::vector<Saved> saved;
    juce::Font font;
    DrawnText current;
    juce::Point<float> lastOrigin;
    float lastAdvance = 0.0f;
    std::map<juce::Typeface*, float> capRatios;
    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> characters;
};

// Glow passes draw a text several times, shifted by up to a few pixels: the last copy (the text
// itself) stands for them all.
inline std::vector<DrawnText> withoutGlowCopies (const std::vector<DrawnText>& texts)
{
    std::vector<DrawnText> kept;
    for (const auto& t : texts)
    {
        bool replaced = false;
        for (auto& k : kept)
            if (k.component == t.component && k.text == t.text && std::abs (k.fontHeight - t.fontHeight) < 0.01f
                && std::abs (k.ink.getX() - t.ink.getX()) <= 2.5f && std::abs (k.ink.getY() - t.ink.getY()) <= 2.5f)
            {
                k = t;
                replaced = true;
                break;
            }
        if (! replaced)
            kept.push_back (t);
    }
    return kept;
}

// Paints every showing component of the tree on its own (its paint, then its children, then
// its paintOverChildren, each clipped to where it shows on screen) and returns the texts drawn,
// tagged with their component. The root's own painting may be replaced by `paintRoot` (a
// root that paints from a cached picture draws no texts the recorder could see).
inline std::vector<DrawnText> recordTexts (juce::Component& root, std::function<void (juce::Graphics&)> paintRoot = {})
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, root.getWidth()), juce::jmax (1, root.getHeight()), true);
    Recorder recorder (image);

    std::function<void (juce::Component&, juce::Rectangle<int>)> visit = [&] (juce::Component& c, juce::Rectangle<int> visible) {
        const auto bounds = root.getLocalArea (&c, c.getLocalBounds());
        const auto area = visible.getIntersection (bounds);
        if (area.isEmpty())
            return;
        const auto paintPart = [&] (auto&& draw) {
            recorder.saveState();
            {
                juce::Graphics g (recorder);
                g.setOrigin (bounds.getPosition());
                g.reduceClipRegion (area - bounds.getPosition());
                recorder.painting = &c;
                draw (g);
            }
            recorder.restoreState();
        };
        if (&c == &root && paintRoot)
            paintPart (paintRoot);
        else
            paintPart ([&c] (juce::Graphics& g) { c.paint (g); });
        for (auto* child : c.getChildren())
            if (child->isVisible())
                visit (*child, area);
        paintPart ([&c] (juce::Graphics& g) { c.paintOverChildren (g); });
    };
    visit (root, root.getLocalBounds());
    return withoutGlowCopies (recorder.texts);
}
} // namespace text_audit
