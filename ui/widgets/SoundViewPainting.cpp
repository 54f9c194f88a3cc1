// The sound view's painting and its two caches (waveform peaks, spectrum).

#include "ui/widgets/SoundView.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
// The waveform and the filter view's spectrum both use this colour and lower its alpha where they
// draw.
const juce::Colour waveColour (0xffa4ec4a);
const juce::Colour infoColour (0xff4f8f2e);
const juce::Colour gridColour (0xff0c2012);
const juce::Colour gridMiddleColour (0xff12301a);

// Whether the cache key names this very sample (a weak key never mistakes a new
// sample at the address of a freed one for it).
bool sameSample (const std::weak_ptr<const pn::SampleData>& key, const SampleDataPtr& sample)
{
    // owner_before compares ownership, not addresses: two pointers share an owner when neither
    // sorts before the other. An empty key counts as expired, so a cache that was never filled
    // can't match.
    return sample != nullptr && ! key.expired() && ! key.owner_before (sample) && ! sample.owner_before (key);
}

// Null data or a count of zero gives 0. Otherwise the wider side of the range wins: samples
// between -0.8 and 0.5 give 0.8.
float largestMagnitude (const float* data, int count)
{
    if (data == nullptr || count <= 0)
        return 0.0f;
    const auto range = juce::FloatVectorOperations::findMinAndMax (data, count);
    return juce::jmax (-range.getStart(), range.getEnd());
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour fill, juce::Colour outline)
{
    // The box is the fill's edge; the 1.6 px outline is centred on it and so reaches 0.8 px past
    // the radius.
    const auto box = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (fill);
    g.fillEllipse (box);
    g.setColour (outline);
    g.drawEllipse (box, 1.6f);
}
} // namespace

//==============================================================================
// Column i covers frames [i L / n, max ((i + 1) L / n, that + 1)); the products
// are 64-bit, as 20 s at 384 kHz times a wide view passes the range of int.
std::vector<float> SoundView::buildPeaks (const juce::AudioBuffer<float>& audio, int columns)
{
    // A view without width still gets one column, so the result is never empty and the divisions
    // by n hold.
    const int n = juce::jmax (columns, 1);
    std::vector<float> result ((size_t) n, 0.0f);
    const juce::int64 length = audio.getNumSamples();
    // Silence keeps its zeros and skips the scan and the scaling.
    if (length <= 0 || audio.getNumChannels() <= 0 || audio.hasBeenCleared())
        return result;

    const float* first = audio.getReadPointer (0);
    // The second channel, or channel 0 again for mono; further channels aren't read.
    const float* last = audio.getReadPointer (juce::jmin (audio.getNumChannels() - 1, 1));
    float largest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // With 10 frames in 4 columns the bounds are 0-2, 2-5, 5-7 and 7-10, with no frame left
        // out. With 3 frames in 6 columns, columns 0 and 1 both read frame 0, because the "begin +
        // 1" keeps a column from being empty.
        const juce::int64 begin = (juce::int64) i * length / n;
        const juce::int64 end = juce::jmin (length, juce::jmax ((juce::int64) (i + 1) * length / n, begin + 1));
        const int count = (int) (end - begin);
        float peak = largestMagnitude (first + begin, count);
        if (last != first)
            peak = juce::jmax (peak, largestMagnitude (last + begin, count));
        result[(size_t) i] = peak;
        largest = juce::jmax (largest, peak);
    }
    // The loudest column becomes 1, whatever the sample's level. The floor of 0.0001 limits the
    // gain to 10000 and avoids a division by zero.
    const float scale = 1.0f / juce::jmax (largest, 0.0001f);
    for (auto& v : result)
        v *= scale;
    return result;
}

// The power at every second column's frequency by the Goertzel recurrence over
// the first 16384 frames, Hann-weighted mono; each level serves its column and
// the next one where that exists.
std::vector<float> SoundView::buildSpectrum (const juce::AudioBuffer<float>& audio, double sourceRate, int columns)
{
    const int frames = audio.getNumSamples();
    // Written as ! (rate > 0) so that NaN is refused too. The minimum of 64 frames also keeps size
    // - 1, the window's divisor below, above zero.
    if (frames < 64 || audio.getNumChannels() <= 0 || ! (sourceRate > 0.0) || ! std::isfinite (sourceRate))
        return {};

    const int n = juce::jmax (columns, 1);
    const int size = juce::jmin (frames, 16384);
    std::vector<double> windowed ((size_t) size, 0.0);
    if (! audio.hasBeenCleared())
    {
        const int channels = audio.getNumChannels();
        for (int c = 0; c < channels; ++c)
        {
            const float* data = audio.getReadPointer (c);
            for (int i = 0; i < size; ++i)
                windowed[(size_t) i] += (double) data[i];
        }
        const double twoPi = juce::MathConstants<double>::twoPi;
        // The window rises from 0 at the first frame to about 1 in the middle and back to 0 at the
        // last, which keeps the cut at both ends from smearing over the spectrum. Dividing by the
        // channel count turns the sum into an average.
        for (int i = 0; i < size; ++i)
            windowed[(size_t) i] *= (0.5 - 0.5 * std::cos (twoPi * i / (size - 1))) / channels;
    }

    std::vector<float> result ((size_t) n, -90.0f);
    float highest = -1.0e9f;
    for (int x = 0; x < n; x += 2)
    {
        // Columns are spaced evenly in pitch, from 20 Hz at x = 0 towards 20 kHz at x = n. With n
        // = 400, column 200 is 20 * 1000^0.5, about 632 Hz.
        const double f = 20.0 * std::pow (1000.0, (double) x / n);
        const double coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * f / sourceRate);
        double s1 = 0.0, s2 = 0.0;
        // One pass over the whole window for each computed column: a view 600 px wide costs 300
        // passes of up to 16384 frames, which is why updateSpectrum keeps the result.
        for (double v : windowed)
        {
            const double s0 = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The squared magnitude follows from the last two states alone, so no complex arithmetic
        // is needed.
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        // The floor keeps the logarithm finite: zero power becomes -120 dB.
        const auto level = (float) (10.0 * std::log10 (juce::jmax (power, 1.0e-12)));
        result[(size_t) x] = level;
        if (x + 1 < n)
            result[(size_t) x + 1] = level;
        highest = juce::jmax (highest, level);
    }
    // Levels become relative to the strongest column, which lands on 0 dB; drawFilterView's scale
    // from -60 to 0 relies on that.
    for (auto& v : result)
        v -= highest;
    return result;
}

// Rebuilds the waveform when the sample, the direction or the width differs from the last build;
// otherwise a repaint reuses it. held.shown must not be null when a build is needed, and
// drawSampleView calls this after its check on the frame count.
void SoundView::updatePeaks (const HeldSample& held)
{
    const int width = juce::jmax (getWidth(), 1);
    // Reversed playback is recognised by a shown buffer that isn't the sample's own. The sample
    // alone wouldn't tell the two directions apart, so this is part of the key.
    const bool reversed = held.shown != nullptr && held.shown != &held.sample->audio;
    if (sameSample (peakSample, held.sample) && peakReversed == reversed && peakWidth == width)
        return;
    peakSample = held.sample;
    peakReversed = reversed;
    peakWidth = width;
    peaks = buildPeaks (*held.shown, width);
    ++peakBuilds;
}

// Works like updatePeaks but reads the sample's own audio, not the shown buffer, so turning
// reverse on or off causes no rebuild and the key needs no direction.
void SoundView::updateSpectrum (const HeldSample& held)
{
    const int width = juce::jmax (getWidth(), 1);
    if (sameSample (spectrumSample, held.sample) && spectrumWidth == width)
        return;
    spectrumSample = held.sample;
    spectrumWidth = width;
    spectrum = buildSpectrum (held.sample->audio, held.sample->sourceRate, width);
    ++spectrumBuilds;
}

//==============================================================================
void SoundView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto held = holdSample(); // the sample lives at least as long as this paint

    g.setColour (Palette::lcdDark);
    g.fillRoundedRectangle (area, 6.0f);

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path screen;
    screen.addRoundedRectangle (area, 6.0f);
    // The rounded clip holds until the end of paint, so the views, the readout and the scanlines
    // all stay inside the corners.
    g.reduceClipRegion (screen);

    // Mode 1 is the filter view; any other value draws the sample view.
    if (viewMode == 1)
        drawFilterView (g, held);
    else
        drawSampleView (g, held);
    // Drawn after the view so that it covers the curves, and before the scanlines so that they run
    // over it too.
    drawReadout (g, geometryOf (held));

    drawScanlines (g, area, 0.18f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
    g.fillRect (6.0f, 1.0f, area.getWidth() - 12.0f, 1.0f);
    g.setColour (juce::Colour (0xff030507));
    // Moved in by half a pixel, so the 1 px stroke lies wholly within the bounds.
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
}

void SoundView::drawReadout (juce::Graphics& g, const Geometry& geometry)
{
    // A dragged handle wins over a hovered one, so the readout stays with the drag when the
    // pointer passes over another handle. Negative means none.
    const int handle = draggedHandle >= 0 ? draggedHandle : hoveredHandle;
    if (handle < 0)
        return;
    const auto at = handlePosition (handle, geometry);
    // The point (0, 0) stands for a handle without a position, here and in the sample view's
    // drawing.
    if (at.isOrigin())
        return;

    const auto text = handleLabel (handle);
    const auto font = condensedFont (10.0f);
    const float width = (float) getWidth(), height = (float) getHeight();
    const float boxWidth = font.getStringWidthFloat (text) + 12.0f;
    // Centred on the handle but kept 3 px from both sides. In a view 200 px wide, a 60 px box for
    // a handle at x = 190 starts at 137 instead of 160. The left limit is applied last and wins if
    // the box is too wide.
    const float left = juce::jmax (3.0f, juce::jmin (at.x - boxWidth / 2.0f, width - 3.0f - boxWidth));
    // The box is 17 px high, so 27 leaves 10 px between it and the handle. Near the top edge it
    // goes below the handle instead, and the last limit keeps it 3 px above the bottom.
    float top = at.y - (handle == 0 ? 14.0f : 27.0f);
    if (top < 3.0f)
        top = at.y + 10.0f;
    top = juce::jmin (top, height - 20.0f);

    const juce::Rectangle<float> box (left, top, boxWidth, 17.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 217));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (Palette::lime);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, false);
}

//==============================================================================
void SoundView::drawSampleView (juce::Graphics& g, const HeldSample& held)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    for (int i = 1; i <= 3; ++i)
    {
        g.setColour (i == 2 ? gridMiddleColour : gridColour);
        // Rounding down puts the 1 px lines on whole pixels: a quarter of 90 is 22.5 and is drawn
        // at 22.
        g.fillRect (0.0f, std::floor (height * (float) i / 4.0f), width, 1.0f);
        g.setColour (gridColour);
        g.fillRect (std::floor (width * (float) i / 4.0f), 0.0f, 1.0f, height);
    }

    const auto geometry = geometryOf (held);
    // The same limit as in informationLine, which returns "NO SAMPLE" here.
    if (held.frames() < 2)
    {
        g.setColour (infoColour);
        g.setFont (condensedFont (11.0f));
        g.drawText (informationLine (held, geometry), getLocalBounds().toFloat(), juce::Justification::centred, false);
        return;
    }

    // The waveform, mirrored around the middle.
    updatePeaks (held);
    const float middle = height / 2.0f;
    juce::Path wave;
    const int n = (int) peaks.size();
    // A full peak reaches 44% of the height to each side. The minimum of half a pixel keeps
    // silence visible as a thin line.
    auto halfHeight = [&] (int i) { return juce::jmax (peaks[(size_t) i] * 0.44f * height, 0.5f); };
    wave.startNewSubPath (0.5f, middle - halfHeight (0));
    for (int i = 1; i < n; ++i)
        wave.lineTo ((float) i + 0.5f, middle - halfHeight (i));
    // Back from right to left along the lower edge, so the outline closes without crossing itself.
    for (int i = n; --i >= 0;)
        wave.lineTo ((float) i + 0.5f, middle + halfHeight (i));
    wave.closeSubPath();
    g.setColour (withAlphaFraction (waveColour, 0.2));
    g.fillPath (wave);
    g.setColour (withAlphaFraction (waveColour, 0.9));
    g.strokePath (wave, juce::PathStrokeType (1.1f));

    if (! geometry.valid)
        return;
    const float x0 = geometry.x0, w = geometry.w, top = geometry.top, bottom = geometry.bottom;

    // Darkens the part before the start marker, which the playback start skips.
    g.setColour (Palette::lcdDark.withAlpha ((juce::uint8) 184));
    g.fillRect (0.0f, 0.0f, x0, height);

    // The envelope: attack, hold along the top, then the decay (drum rows below a full hold).
    const auto attack = handlePosition (1, geometry);
    const auto hold = handlePosition (2, geometry);
    // A pitched row, or a hold of 1000 ms or more, has no decay: the line then stays at the top up
    // to the right edge.
    const bool decays = ! pitched && params.holdMs < 1000.0f;
    juce::Path line;
    line.startNewSubPath (x0, bottom);
    line.lineTo (attack);
    float endX = w;
    if (decays)
    {
        line.lineTo (hold);
        const double a = params.attackMs / 1000.0, h = params.holdMs / 1000.0, d = params.decayMs / 1000.0;
        for (int i = 1; i <= 16; ++i)
        {
            const double t = (double) i / 16.0;
            // With attack 10 ms, hold 90 ms, decay 400 ms and a duration of 1 s, t = 0.5 lies at
            // 0.3 of the way from x0 to w, at a quarter of the height. Times past the end are held
            // at w, so a long decay drops straight down there.
            const float x = x0 + (w - x0) * (float) juce::jlimit (0.0, 1.0, (a + h + d * t) / geometry.duration);
            line.lineTo (x, bottom - (float) ((1.0 - t) * (1.0 - t)) * (bottom - top));
            endX = x;
        }
    }
    else
    {
        line.lineTo (w, top);
    }
    // The fill gets its own closed copy; closing the line itself would stroke its base and sides
    // as well.
    auto shape = line;
    shape.lineTo (endX, bottom);
    shape.closeSubPath();
    g.setColour (Palette::lime.withAlpha ((juce::uint8) 15));
    g.fillPath (shape);
    g.setColour (Palette::lime.withAlpha ((juce::uint8) 217));
    g.strokePath (line, juce::PathStrokeType (1.5f));

    // The segment of the active handle.
    const auto decay = handlePosition (3, geometry);
    g.setColour (withAlphaFraction (Palette::lime, 0.08));
    if (isHandleActive (1))
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, 0.0f, attack.x, height));
    else if (isHandleActive (2) && ! hold.isOrigin())
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (attack.x, 0.0f, hold.x, middle));
    else if (isHandleActive (3) && ! decay.isOrigin())
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (hold.x, 0.0f, decay.x, height));

    // Start and end markers.
    const bool startActive = isHandleActive (0);
    const float bar = startActive ? 3.5f : 2.5f, square = startActive ? 13.0f : 11.0f;
    g.setColour (Palette::lime);
    // The start bar is centred on x0, while the end marker below lies wholly left of w so that the
    // view's edge doesn't cut it.
    g.fillRect (x0 - bar / 2.0f, top, bar, bottom - top);
    g.fillRect (juce::Rectangle<float> (square, square).withCentre ({ x0, bottom - 1.0f }));
    g.setColour (Palette::hot);
    g.fillRect (w - 2.5f, top, 2.5f, bottom - top);
    g.fillRect (juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ w - 4.5f, bottom - 1.0f }));

    // Drawn last so that the circles cover the lines. Handle 0 is the start marker above and isn't
    // part of this loop.
    for (int h = 1; h <= 3; ++h)
    {
        const auto at = handlePosition (h, geometry);
        if (at.isOrigin())
            continue;
        const bool active = isHandleActive (h);
        fillCircle (g, at, active ? 5.5f : 4.0f, active ? Palette::lime : Palette::lcdDark, Palette::lime);
    }

    auto infoArea = getLocalBounds().toFloat().reduced (14.0f, 4.0f);
    // Keeps the text clear of the start marker as it moves right.
    infoArea.setLeft (juce::jmax (infoArea.getX(), x0 + 20.0f));
    g.setColour (infoColour);
    g.setFont (condensedFont (10.0f));
    g.drawText (informationLine (held, geometry), infoArea, juce::Justification::bottomLeft, false);
}

juce::String SoundView::getInformationLine() const
{
    const auto held = holdSample();
    return informationLine (held, geometryOf (held));
}

juce::String SoundView::informationLine (const HeldSample& held, const Geometry& geometry) const
{
    // The frame count comes first, so a missing sample is named even though its geometry isn't
    // valid either.
    if (held.frames() < 2)
        return "NO SAMPLE";
    if (! geometry.valid)
        return {};
    juce::String info;
    if (pitched)
        info << "ROOT C3  ";
    // 22050 frames at 44100 Hz read "0.50 S".
    info << juce::String ((double) held.frames() / held.sample->sourceRate, 2) << " S";
    if (params.reverse)
        info << "  REV";
    return info;
}

//==============================================================================
void SoundView::drawFilterView (juce::Graphics& g, const HeldSample& held)
{
    const RowSoundParams p = params;
    const float width = (float) getWidth(), height = (float) getHeight();
    const float bottom = height;

    g.setFont (condensedFont (8.5f));
    for (float f : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
    {
        const float x = frequencyToX (f);
        g.setColour (gridColour);
        g.fillRect (x, 0.0f, 1.0f, height);
        g.setColour (juce::Colour (0xff2e5a2a));
        const auto label = f < 1000.0f ? juce::String ((int) f) : juce::String ((int) (f / 1000.0f)) + "k";
        g.drawText (label, juce::Rectangle<float> (x + 2.0f, bottom - 12.0f, 26.0f, 10.0f), juce::Justification::centredLeft,
                    false);
    }
    g.setColour (gridMiddleColour);
    // The 0 dB line: 0.375 is 18 / 48, so it meets the response curve below where that is flat.
    // Change both together.
    g.fillRect (0.0f, std::floor ((height - 8.0f) * 0.375f + 4.0f), width, 1.0f);

    const int n = juce::jmax (getWidth(), 1);
    // buildSpectrum returns nothing below 64 frames. It also does so for an unusable rate, hence
    // the size check before the columns are read.
    if (held.frames() >= 64)
    {
        updateSpectrum (held);
        if ((int) spectrum.size() == n)
        {
            // Maps -60 dB to the bottom and 0 dB to 80% of the height: at 100 px high, -30 dB lies
            // at y = 60. Levels outside are held at the ends.
            auto levelY = [&] (float v) { return bottom - juce::jlimit (0.0f, 1.0f, (v + 60.0f) / 60.0f) * 0.8f * height; };
            juce::Path dry, wet;
            dry.startNewSubPath (0.0f, bottom);
            wet.startNewSubPath (0.0f, bottom);
            for (int x = 0; x < n; ++x)
            {
                const float v = spectrum[(size_t) x];
                dry.lineTo ((float) x, levelY (v));
                // Adding decibels multiplies gains, so this is the sample's level after the
                // filters.
                wet.lineTo ((float) x, levelY (v + p.getFilterResponseDb (xToFrequency ((float) x))));
            }
            dry.lineTo ((float) n, bottom);
            wet.lineTo ((float) n, bottom);
            dry.closeSubPath();
            wet.closeSubPath();
            g.setColour (waveColour.withAlpha ((juce::uint8) 31));
            g.fillPath (dry);
            g.setColour (waveColour.withAlpha ((juce::uint8) 76));
            g.fillPath (wet);
            g.setColour (waveColour.withAlpha ((juce::uint8) 204));
            g.strokePath (wet, juce::PathStrokeType (1.0f));
        }
    }

    // A cut within a whisker of the range's ends, 20 Hz and 20 kHz, counts as off and gets no
    // shading.
    const bool lowCutOn = p.lowCutHz > 21.0f, highCutOn = p.highCutHz < 19900.0f;
    g.setColour (Palette::lcdDark.withAlpha ((juce::uint8) 115));
    if (lowCutOn)
        g.fillRect (0.0f, 0.0f, frequencyToX (p.lowCutHz), height);
    if (highCutOn)
    {
        const float x = frequencyToX (p.highCutHz);
        g.fillRect (x, 0.0f, width - x, height);
    }

    // The response of the row's filters.
    juce::Path curve;
    // Steps by two but lands exactly on n: for n = 5 it visits 0, 2, 4 and 5. The break ends the
    // loop, as x stays at n from then on.
    for (int x = 0;; x = juce::jmin (x + 2, n))
    {
        const float db = p.getFilterResponseDb (xToFrequency ((float) x));
        // 18 dB lies near the top and -30 dB near the bottom. At 104 px high, 0 dB gives 96 * 18 /
        // 48 + 4 = 40.
        const float y = juce::jlimit (1.0f, height - 1.0f, (height - 8.0f) * (18.0f - db) / 48.0f + 4.0f);
        if (x == 0)
            curve.startNewSubPath (0.0f, y);
        else
            curve.lineTo ((float) x, y);
        if (x >= n)
            break;
    }
    g.setColour (Palette::lime);
    g.strokePath (curve, juce::PathStrokeType (1.8f));

    const bool inUse[] = { lowCutOn, highCutOn, std::abs (p.toneGainDb) > 0.05f };
    for (int h = 4; h <= 6; ++h)
    {
        // These handles are placed without the sample view's geometry, so they appear without a
        // sample too.
        const auto at = handlePosition (h, Geometry {});
        const bool active = isHandleActive (h);
        const auto colour = h == 6 ? Palette::text : Palette::lime;
        // Hollow means neither active nor in use; inUse is in handle order, starting at handle 4.
        // The tone handle shows its name only while hollow.
        const bool filled = active || inUse[h - 4];
        fillCircle (g, at, active ? 6.0f : 4.5f, filled ? colour : Palette::lcdDark, colour);
        if (h == 6 && ! filled)
        {
            g.setColour (Palette::text.withAlpha ((juce::uint8) 178));
            g.setFont (condensedFont (8.5f));
            g.drawText ("TONE", juce::Rectangle<float> (at.x - 20.0f, at.y + 6.0f, 40.0f, 10.0f), juce::Justification::centred,
                        false);
        }
    }
}
