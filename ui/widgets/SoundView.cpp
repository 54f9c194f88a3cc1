// The sound view's state, geometry, hit tests and mouse handling; the painting
// and the caches are in SoundViewPainting.cpp.

#include "ui/widgets/SoundView.h"

#include <cmath>
#include <utility>

namespace
{
using pn::RowParam;

// The order matters: 0 to 3 belong to the sample view and 4 to 6 to the filter view, and the hit
// tests and menu code compare against these ranges. No handle is -1.
constexpr int startHandle = 0, attackHandle = 1, holdHandle = 2, decayHandle = 3;
constexpr int lowCutHandle = 4, highCutHandle = 5, toneHandle = 6;
constexpr float grabRadius = 12.0f;

// The parameters each handle moves (a press opens a gesture on each).
struct HandleParameters
{
    std::array<RowParam, 2> ids {};
    // Entries of ids past count hold a zero-initialised parameter that the handle does not move,
    // so loops must stop at end().
    int count = 0;
    const RowParam* begin() const noexcept { return ids.data(); }
    const RowParam* end() const noexcept { return ids.data() + count; }
};

// An unknown handle such as -1 gives an empty range, so loops over it do nothing.
HandleParameters handleParameters (int handle) noexcept
{
    switch (handle)
    {
        case startHandle: return { { RowParam::start }, 1 };
        case attackHandle: return { { RowParam::attack }, 1 };
        case holdHandle: return { { RowParam::hold }, 1 };
        case decayHandle: return { { RowParam::decay }, 1 };
        case lowCutHandle: return { { RowParam::lowCut, RowParam::lowCutRes }, 2 };
        case highCutHandle: return { { RowParam::highCut, RowParam::highCutRes }, 2 };
        case toneHandle: return { { RowParam::toneFreq, RowParam::toneGain }, 2 };
        default: return {};
    }
}

// The same index addresses both parameters and gestureOpen, which have one entry per row
// parameter.
size_t slot (RowParam param) noexcept
{
    return (size_t) pn::index (param);
}

const char* const sampleTooltip =
    "Drag the handles to shape the sound. Start sets where playback begins, Attack controls the fade-in, Hold sets the "
    "full-level portion and Decay controls the fade-out. The handle you're about to grab lights up. Double-click to reset it.";
const char* const filterTooltip =
    "Drag Low Cut and High Cut left or right to adjust the frequency range, and up or down to adjust resonance. Right-click "
    "a cut to switch between 12 dB and 24 dB slopes. Drag TONE to boost or cut a frequency band, or scroll on it to adjust "
    "its width. Double-click a node to reset it.";
} // namespace

SoundView::SoundView()
{
    updateTooltip();
}

// A gesture begun must end before its attachment goes.
SoundView::~SoundView()
{
    clearRowParameters();
}

//==============================================================================
void SoundView::setRow (int newRow, bool isPitched, RowParameters newParameters)
{
    endGestures();
    parameters = std::move (newParameters);
    // The sample reference and the view mode are left alone here, so the earlier sample stays
    // until setSample replaces it.
    row = newRow;
    pitched = isPitched;
    params = {};
    hoveredHandle = draggedHandle = lastGrabbedHandle = -1;
    peakSample.reset();
    spectrumSample.reset();
    repaint();
}

void SoundView::clearRowParameters()
{
    // The gestures must close while the attachments still exist. Afterwards findRowParameter
    // returns null for each slot and writes do nothing, while params keeps its last values.
    endGestures();
    draggedHandle = -1;
    for (auto& p : parameters)
        p = {};
}

void SoundView::setSample (const SampleDataPtr& newSample)
{
    sample = newSample;
    repaint();
}

void SoundView::setParameterValue (RowParam param, float v)
{
    if (! std::isfinite (v))
        return;
    // Percentages arrive as 0 to 100 and are stored as fractions, so a start of 25 becomes 0.25;
    // switches count as on above 0.5. value() converts back, so a change of unit here has to be
    // made there too.
    switch (param)
    {
        case RowParam::tune: params.tune = v; break;
        case RowParam::start: params.start = v / 100.0f; break;
        case RowParam::attack: params.attackMs = v; break;
        case RowParam::hold: params.holdMs = v; break;
        case RowParam::decay: params.decayMs = v; break;
        case RowParam::lowCut: params.lowCutHz = v; break;
        case RowParam::highCut: params.highCutHz = v; break;
        case RowParam::drive: params.drive = v / 100.0f; break;
        case RowParam::pan: params.pan = v / 100.0f; break;
        case RowParam::velocity: params.velSens = v / 100.0f; break;
        case RowParam::reverse: params.reverse = v > 0.5f; break;
        case RowParam::glide: params.glideMs = v; break;
        case RowParam::lowCutRes: params.lowCutRes = v / 100.0f; break;
        case RowParam::highCutRes: params.highCutRes = v / 100.0f; break;
        case RowParam::lowCutSlope: params.lowCut24 = v > 0.5f; break;
        case RowParam::highCutSlope: params.highCut24 = v > 0.5f; break;
        case RowParam::toneFreq: params.toneFreqHz = v; break;
        case RowParam::toneGain: params.toneGainDb = v; break;
        case RowParam::toneQ: params.toneQ = v; break;
        case RowParam::nudge:
        case RowParam::swing: return; // not part of the sound
    }
    repaint();
}

void SoundView::setViewMode (int mode)
{
    endGestures();
    // Any mode other than 1 falls back to the sample view.
    viewMode = mode == 1 ? 1 : 0;
    // With draggedHandle at -1, further drag events of a press still held are ignored, so they
    // cannot move a handle of the other view.
    hoveredHandle = draggedHandle = -1;
    updateTooltip();
    repaint();
}

void SoundView::updateTooltip()
{
    setTooltip (viewMode == 1 ? filterTooltip : sampleTooltip);
}

//==============================================================================
SoundView::RowParameter* SoundView::findRowParameter (RowParam param)
{
    // A null attachment is what marks a parameter the row does not have.
    auto& p = parameters[slot (param)];
    return p.attachment != nullptr ? &p : nullptr;
}

void SoundView::writeRowParameter (RowParam param, float newValue)
{
    auto* p = findRowParameter (param);
    if (p == nullptr || ! std::isfinite (newValue))
        return;
    // During a drag the gesture is already open, so the value joins it. Outside one, as with the
    // wheel or the menu, the write has to open and close its own gesture.
    if (gestureOpen[slot (param)])
        p->attachment->setValueAsPartOfGesture (newValue);
    else
        p->attachment->setValueAsCompleteGesture (newValue);
}

void SoundView::setRowParameter (RowParam param, float newValue)
{
    // params is not written here: the new value gets there through setParameterValue. Code that
    // reads params after this call depends on that report having arrived.
    writeRowParameter (param, newValue);
    repaint();
    if (onChange)
        onChange();
}

void SoundView::beginGestures (int handle)
{
    // Parameters that are missing or already open are skipped, so a begin is not sent twice for
    // one end. The flag is set first, so a write made from within beginGesture already counts as
    // part of the gesture.
    for (auto param : handleParameters (handle))
        if (auto* p = findRowParameter (param); p != nullptr && ! gestureOpen[slot (param)])
        {
            gestureOpen[slot (param)] = true;
            p->attachment->beginGesture();
        }
}

void SoundView::endGestures()
{
    // Each flag is cleared before its endGesture call, so calling this again, even from a
    // listener, does not end the same gesture twice. That lets callers use it freely when nothing
    // is open.
    for (size_t i = 0; i < gestureOpen.size(); ++i)
        if (std::exchange (gestureOpen[i], false) && parameters[i].attachment != nullptr)
            parameters[i].attachment->endGesture();
}

// The parameter's plain value as the row's settings hold it.
float SoundView::value (RowParam param) const noexcept
{
    // The reverse of setParameterValue for the parameters shown: a stored resonance of 0.3 reads
    // as 30, and a switch reads as 1 or 0.
    switch (param)
    {
        case RowParam::start: return params.start * 100.0f;
        case RowParam::attack: return params.attackMs;
        case RowParam::hold: return params.holdMs;
        case RowParam::decay: return params.decayMs;
        case RowParam::lowCut: return params.lowCutHz;
        case RowParam::highCut: return params.highCutHz;
        case RowParam::lowCutRes: return params.lowCutRes * 100.0f;
        case RowParam::highCutRes: return params.highCutRes * 100.0f;
        case RowParam::lowCutSlope: return params.lowCut24 ? 1.0f : 0.0f;
        case RowParam::highCutSlope: return params.highCut24 ? 1.0f : 0.0f;
        case RowParam::toneFreq: return params.toneFreqHz;
        case RowParam::toneGain: return params.toneGainDb;
        case RowParam::toneQ: return params.toneQ;
        case RowParam::tune: return params.tune;
        case RowParam::reverse: return params.reverse ? 1.0f : 0.0f;
        // Not shown here.
        case RowParam::drive:
        case RowParam::pan:
        case RowParam::velocity:
        case RowParam::glide:
        case RowParam::nudge:
        case RowParam::swing: return 0.0f;
    }
    return 0.0f;
}

juce::String SoundView::valueText (RowParam param) const
{
    const auto& p = parameters[slot (param)];
    // Without a formatter the plain value is shown with one decimal.
    return p.valueText ? p.valueText (value (param)) : juce::String (value (param), 1);
}

//==============================================================================
float SoundView::frequencyToX (float frequency) const noexcept
{
    // The axis is logarithmic over three decades, 20 Hz to 20 kHz, hence the ratio of 1000. At a
    // width of 300, 200 Hz lands at 300 * log(10) / log(1000) = 100. The limit also keeps zero and
    // negative input away from the logarithm.
    const float f = juce::jlimit (20.0f, 20000.0f, frequency);
    return (float) getWidth() * std::log (f / 20.0f) / std::log (1000.0f);
}

float SoundView::xToFrequency (float x) const noexcept
{
    // The inverse of frequencyToX: x = 100 of 300 gives 20 * 1000^(1/3) = 200 Hz. The minimum
    // width of 1 avoids dividing by zero before the view has a size.
    const float fraction = juce::jlimit (0.0f, 1.0f, x / (float) juce::jmax (getWidth(), 1));
    return 20.0f * std::pow (1000.0f, fraction);
}

SoundView::HeldSample SoundView::holdSample() const
{
    HeldSample held;
    if (row < 0 || row >= 12)
        return held;
    // The lock keeps the sample alive as long as the returned HeldSample lives, so shown must not
    // be used after that object is gone.
    held.sample = sample.lock();
    if (held.sample != nullptr)
    {
        const auto& s = *held.sample;
        // The reversed buffer is used only when it is as long as the forward one; otherwise the
        // forward audio stands in even with reverse on.
        held.shown = params.reverse && s.reversed.getNumSamples() == s.audio.getNumSamples() ? &s.reversed : &s.audio;
    }
    return held;
}

SoundView::Geometry SoundView::sampleGeometry() const
{
    return geometryOf (holdSample());
}

// A rate not above 0 (or not finite) would make the duration infinite or NaN:
// such a sample has no time axis, so nothing of it reaches a parameter.
SoundView::Geometry SoundView::geometryOf (const HeldSample& held) const
{
    Geometry g;
    const int frames = held.frames();
    // frames() is 0 without a sample, so the first test has to come before the rate is read
    // through the pointer.
    if (frames < 2 || ! (held.sample->sourceRate > 0.0) || ! std::isfinite (held.sample->sourceRate))
        return g;

    // Capping the start at 0.9 leaves at least a tenth of the sample on the axis, and matches the
    // 90 percent limit of the start drag.
    const float start = juce::jlimit (0.0f, 0.9f, params.start);
    const float width = (float) juce::jmax (getWidth(), 1);
    g.valid = true;
    g.frames = frames;
    g.x0 = width * start;
    // w is the x of the right edge, not the length of the played part, which is w - x0.
    g.w = width;
    g.top = 6.0f;
    g.bottom = (float) getHeight() - 6.0f;
    // Tuning up shortens the sound. 48000 frames at 48 kHz with start 0.25 and tune +12 last 1.0 *
    // 0.75 / 2 = 0.375 s. The floor of 1 ms keeps timeToX from dividing by zero.
    g.duration = juce::jmax (0.001, (double) frames / held.sample->sourceRate * (1.0 - (double) start)
                                        / std::pow (2.0, (double) params.tune / 12.0));
    return g;
}

juce::Point<float> SoundView::handlePosition (int handle) const
{
    const auto held = holdSample();
    return handlePosition (handle, geometryOf (held));
}

juce::Point<float> SoundView::handlePosition (int handle, const Geometry& g) const
{
    const float height = (float) getHeight();
    // Filter handles depend on the settings and the view's size alone, so they exist without a
    // sample.
    if (handle >= lowCutHandle && handle <= toneHandle)
    {
        if (viewMode != 1)
            return {};
        // The plot has a margin of 4 pixels above and below and spans 48 dB, from +18 at the top
        // to -30. 0 dB therefore lies 18 / 48 = 0.375 of the way down: at height 104, c is 96 and
        // zeroDb is 40.
        const float c = height - 8.0f;
        const float zeroDb = c * 0.375f + 4.0f;
        // A low cut at 20 Hz would sit on the left edge, so it is held 6 pixels inside where it
        // can still be grabbed. Resonance lifts the handle by up to 0.32 of the height.
        if (handle == lowCutHandle)
            return { juce::jmax (frequencyToX (params.lowCutHz), 6.0f), zeroDb - params.lowCutRes * 0.32f * height };
        if (handle == highCutHandle)
            return { juce::jmin (frequencyToX (params.highCutHz), (float) getWidth() - 6.0f),
                     zeroDb - params.highCutRes * 0.32f * height };
        // At height 104 a gain of +12 dB gives (18 - 12) / 48 * 96 + 4 = 16. dragFilterHandle
        // inverts this formula, so the two must change together.
        return { frequencyToX (params.toneFreqHz), (18.0f - params.toneGainDb) / 48.0f * c + 4.0f };
    }

    if (viewMode != 0 || ! g.valid || handle < startHandle || handle > decayHandle)
        return {};

    const double a = params.attackMs / 1000.0, h = params.holdMs / 1000.0, d = params.decayMs / 1000.0;
    const float right = g.w - 5.0f;
    // In a narrow view the start can lie right of the limit: at width 40 and start 0.9, x0 is 36
    // but right is 35. Taking the larger keeps the bounds in order.
    auto along = [&] (double seconds) { return juce::jlimit (g.x0, juce::jmax (g.x0, right), g.timeToX (seconds)); };
    // A hold of 1000 ms or more means the level stays full to the end, so the hold handle moves to
    // the right edge and there is no decay handle.
    const bool full = params.holdMs >= 1000.0f;

    switch (handle)
    {
        case startHandle: return { g.x0, g.bottom - 1.0f };
        // Kept at least 5 pixels right of the start, so a zero attack does not sit on the start
        // line.
        case attackHandle: return { juce::jmax (along (a), g.x0 + 5.0f), g.top };
        case holdHandle:
            if (pitched)
                return {};
            return { full ? right : along (a + h), g.top };
        case decayHandle:
            if (pitched || full)
                return {};
            // The times add up: attack 10, hold 50 and decay 200 ms put this handle at 260 ms.
            return { along (a + h + d), g.bottom };
        default: return {};
    }
}

int SoundView::handleAt (juce::Point<float> point) const
{
    const auto held = holdSample();
    return handleAt (point, geometryOf (held));
}

int SoundView::handleAt (juce::Point<float> point, const Geometry& g) const
{
    const int first = viewMode == 1 ? lowCutHandle : startHandle;
    const int last = viewMode == 1 ? toneHandle : decayHandle;

    int nearest = -1;
    float nearestDistance = 0.0f, lastGrabbedDistance = -1.0f;
    for (int h = first; h <= last; ++h)
    {
        const auto position = handlePosition (h, g);
        // The origin stands for a handle that does not exist, such as hold on a pitched row.
        if (position.isOrigin())
            continue;
        const float distance = position.getDistanceFrom (point);
        if (distance > grabRadius)
            continue;
        if (h == lastGrabbedHandle)
            lastGrabbedDistance = distance;
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = h;
            nearestDistance = distance;
        }
    }
    // The handle grabbed last wins unless another is at least 4 pixels nearer, so overlapping
    // handles do not swap between presses. With the last one 9 pixels away and another at 6, 9 <
    // 10 keeps the last; at 11 the other is taken.
    if (nearest >= 0)
        return lastGrabbedDistance >= 0.0f && lastGrabbedDistance < nearestDistance + 4.0f ? lastGrabbedHandle : nearest;

    if (viewMode == 1 || ! g.valid)
        return -1;

    // Regions: the start line, then the segments of the envelope.
    const float x = point.x, y = point.y;
    const float height = (float) getHeight();
    // Tested before the attack region, which begins at the same x and would otherwise claim the
    // right half of the start line. The reach widens from 5 to 10 pixels in the bottom 20.
    if (std::abs (x - g.x0) <= 5.0f || (y >= height - 20.0f && std::abs (x - g.x0) <= 10.0f))
        return startHandle;
    const float attackX = handlePosition (attackHandle, g).x;
    if (x >= g.x0 && x <= attackX)
        return attackHandle;
    const auto hold = handlePosition (holdHandle, g);
    // A pitched row has no hold or decay, so nothing right of the attack reacts.
    if (hold.isOrigin())
        return -1;
    // Only the upper half grabs the hold; a press below it, between attack and hold, hits nothing.
    if (x >= attackX && x <= hold.x && y <= height / 2.0f)
        return holdHandle;
    const auto decay = handlePosition (decayHandle, g);
    if (! decay.isOrigin() && x >= hold.x && x <= decay.x && y > 14.0f)
        return decayHandle;
    return -1;
}

juce::String SoundView::handleLabel (int handle) const
{
    // The slope is added only while the cut is on, and the resonance only above half a percent.
    // The caller decides what counts as on, since the two cuts are off at opposite ends of the
    // axis.
    auto cut = [this] (const char* name, RowParam frequency, RowParam resonance, bool on, bool steep, float res) {
        juce::String text = name + valueText (frequency);
        if (on)
        {
            text << (steep ? "  24 dB" : "  12 dB");
            if (res > 0.005f)
                text << "  RES " << valueText (resonance);
        }
        return text;
    };

    switch (handle)
    {
        case startHandle: return "START " + valueText (RowParam::start);
        case attackHandle: return "ATTACK " + valueText (RowParam::attack);
        case holdHandle: return "HOLD " + valueText (RowParam::hold);
        case decayHandle: return "DECAY " + valueText (RowParam::decay);
        case lowCutHandle:
            return cut ("LOW CUT ", RowParam::lowCut, RowParam::lowCutRes, params.lowCutHz > 21.0f, params.lowCut24,
                        params.lowCutRes);
        case highCutHandle:
            return cut ("HIGH CUT ", RowParam::highCut, RowParam::highCutRes, params.highCutHz < 19900.0f, params.highCut24,
                        params.highCutRes);
        case toneHandle:
            return "TONE " + valueText (RowParam::toneFreq) + "  " + valueText (RowParam::toneGain) + "  "
                   + valueText (RowParam::toneQ);
        default: return {};
    }
}

bool SoundView::isHandleActive (int handle) const noexcept
{
    // During a drag the dragged handle alone is active, whatever the pointer passes over. The
    // first test stops -1 from matching when nothing is hovered.
    return handle >= 0 && (draggedHandle >= 0 ? draggedHandle : hoveredHandle) == handle;
}

//==============================================================================
void SoundView::mouseMove (const juce::MouseEvent& e)
{
    const int h = handleAt (e.position);
    if (h != hoveredHandle)
    {
        hoveredHandle = h;
        repaint();
    }
    setMouseCursor (h == startHandle ? juce::MouseCursor::LeftRightResizeCursor
                    : h >= 0         ? juce::MouseCursor::DraggingHandCursor
                                     : juce::MouseCursor::NormalCursor);
    updateTooltip();
}

void SoundView::mouseExit (const juce::MouseEvent&)
{
    // A drag that leaves the view keeps its highlight.
    if (draggedHandle < 0 && hoveredHandle >= 0)
    {
        hoveredHandle = -1;
        repaint();
    }
}

void SoundView::mouseDown (const juce::MouseEvent& e)
{
    const auto held = holdSample();
    const auto g = geometryOf (held);
    const int h = handleAt (e.position, g);
    if (h < 0)
        return;

    if (e.mods.isRightButtonDown())
    {
        // Sample handles have no menu, so a right press on one ends here without starting a drag.
        if (h >= lowCutHandle)
        {
            // The menu is asynchronous and outlives this call; the deletion check dismisses it if
            // the view is deleted first.
            auto options = juce::PopupMenu::Options()
                               .withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 })
                               .withDeletionCheck (*this);
            if (menuParent != nullptr)
                options = options.withParentComponent (menuParent.getComponent());
            buildHandleMenu (h).showMenuAsync (options);
        }
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    // A press never nests inside one that did not end.
    endGestures();
    draggedHandle = hoveredHandle = lastGrabbedHandle = h;
    beginGestures (h);
    dragStartY = e.position.y;
    // Keeps the handle from jumping to the pointer: with the handle at 100 and the press at 104
    // the offset is -4, so moving to 124 puts it at 120. In the filter view the frequency follows
    // the pointer directly.
    grabOffsetX = viewMode == 0 ? handlePosition (h, g).x - e.position.x : 0.0f;
    // Resonance moves relative to its value at the press, so that value and dragStartY have to be
    // stored now, before the drag changes it.
    startResonance = h == lowCutHandle ? params.lowCutRes : h == highCutHandle ? params.highCutRes : 0.0f;
    repaint();
}

void SoundView::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedHandle < 0)
        return;
    const float x = juce::jlimit (0.0f, (float) getWidth(), e.position.x + grabOffsetX);
    const float y = juce::jlimit (0.0f, (float) getHeight(), e.position.y);

    if (viewMode == 1)
    {
        dragFilterHandle (x, y);
        return;
    }
    const auto held = holdSample();
    // Rebuilt for each event, because dragging the start changes x0 and the duration. If the
    // sample goes away mid-drag the moves are dropped, but the gesture stays open until the
    // release.
    const auto g = geometryOf (held);
    if (g.valid)
        dragSampleHandle (x, g);
}

void SoundView::dragFilterHandle (float x, float y)
{
    const float width = (float) juce::jmax (getWidth(), 1);
    const float height = (float) getHeight();
    const float m = juce::jlimit (0.0f, 1.0f, x / width);
    const float sweep = 20.0f * std::pow (1000.0f, m);
    auto resonance = [&] {
        // A travel of 0.32 of the height covers the full range, as in handlePosition. At height
        // 100, moving up 16 pixels from 0.25 gives 16 / 32 + 0.25 = 0.75, written as 75.
        return juce::jlimit (0.0f, 1.0f, (dragStartY - y) / (0.32f * juce::jmax (height, 1.0f)) + startResonance) * 100.0f;
    };

    switch (draggedHandle)
    {
        case lowCutHandle:
            // The last 4 pixels at the left edge snap to 20 Hz, the value Turn Off also sets;
            // elsewhere the frequency stays within 21 to 2000 Hz. The high cut mirrors this at the
            // right edge with 20000.
            setRowParameter (RowParam::lowCut, x <= 4.0f ? 20.0f : juce::jlimit (21.0f, 2000.0f, sweep));
            setRowParameter (RowParam::lowCutRes, resonance());
            break;
        case highCutHandle:
            setRowParameter (RowParam::highCut, x >= (float) getWidth() - 4.0f ? 20000.0f : juce::jlimit (200.0f, 19800.0f, sweep));
            setRowParameter (RowParam::highCutRes, resonance());
            break;
        case toneHandle:
            setRowParameter (RowParam::toneFreq, juce::jlimit (60.0f, 12000.0f, xToFrequency (x)));
            setRowParameter (RowParam::toneGain,
                             juce::jlimit (-12.0f, 12.0f, 18.0f - (y - 4.0f) / juce::jmax (height - 8.0f, 1.0f) * 48.0f));
            break;
        default: break;
    }
}

void SoundView::dragSampleHandle (float x, const Geometry& g)
{
    // Seconds after the start line, the inverse of timeToX. With x0 100, w 300 and a duration of 2
    // s, x = 200 gives 1 s. Left of the start r is negative, and the limits below raise it to each
    // parameter's minimum.
    double r = (double) (x - g.x0) / (double) juce::jmax (g.w - g.x0, 1.0f) * g.duration;
    switch (draggedHandle)
    {
        // The start is a share of the whole width, not of the part after x0: x = 90 of 300 gives
        // 30 percent.
        case startHandle: setRowParameter (RowParam::start, juce::jlimit (0.0f, 90.0f, x / g.w * 100.0f)); break;
        case attackHandle: setRowParameter (RowParam::attack, (float) juce::jlimit (0.0, 200.0, 1000.0 * r)); break;
        case holdHandle:
            r -= params.attackMs / 1000.0;
            // Within 6 pixels of the right edge the hold jumps to 1000, the full hold, whose
            // handle is drawn 5 pixels from that edge. Anywhere else it stops at 999, so a full
            // hold is not reached by length alone.
            setRowParameter (RowParam::hold, x >= g.w - 6.0f ? 1000.0f : (float) juce::jlimit (0.0, 999.0, 1000.0 * r));
            break;
        case decayHandle:
            // Decay counts from the end of the hold: with attack 10 and hold 50 ms, a pointer at
            // 260 ms sets 200.
            r -= (params.attackMs + params.holdMs) / 1000.0;
            setRowParameter (RowParam::decay, (float) juce::jlimit (5.0, 3000.0, 1000.0 * r));
            break;
        default: break;
    }
}

void SoundView::mouseUp (const juce::MouseEvent&)
{
    // A right press, or one that hit no handle, left nothing to finish.
    if (draggedHandle < 0)
        return;
    endGestures();
    draggedHandle = -1;
    repaint();
}

// The framework sends the double-click after the second release; whatever the
// order, the press's gestures end before the reset makes its own.
void SoundView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int h = handleAt (e.position);
    if (h < 0)
        return;
    endGestures();
    draggedHandle = -1;
    // resetHandle writes without reporting, so the repaint and the single onChange below cover all
    // of its parameters.
    resetHandle (h);
    repaint();
    if (onChange)
        onChange();
}

void SoundView::resetHandle (int handle)
{
    auto reset = [this] (RowParam param) {
        if (auto* p = findRowParameter (param))
            writeRowParameter (param, p->defaultValue);
    };
    for (auto param : handleParameters (handle))
        reset (param);
    // The width is not moved by dragging and so is not in handleParameters; without this line a
    // reset would leave it changed.
    if (handle == toneHandle)
        reset (RowParam::toneQ);
}

void SoundView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (viewMode != 1)
        return;
    const int h = handleAt (e.position);
    // Undoes a reversed scroll setting, so the same wheel movement has the same effect either way.
    const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (h == toneHandle)
        setRowParameter (RowParam::toneQ, juce::jlimit (0.3f, 6.0f, params.toneQ * std::exp (1.2f * d)));
    else if (h == lowCutHandle)
        setRowParameter (RowParam::lowCutRes, juce::jlimit (0.0f, 100.0f, params.lowCutRes * 100.0f + 40.0f * d));
    else if (h == highCutHandle)
        setRowParameter (RowParam::highCutRes, juce::jlimit (0.0f, 100.0f, params.highCutRes * 100.0f + 40.0f * d));
}

juce::PopupMenu SoundView::buildHandleMenu (int handle)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // The items can be chosen after the view has gone, so they hold this pointer rather than this.
    const juce::Component::SafePointer<SoundView> safe (this);

    // Each item ends with a repaint and a report, after those of its own writes.
    auto item = [safe] (std::function<void (SoundView&)> action) {
        return [safe, action] {
            if (safe == nullptr)
                return;
            action (*safe);
            safe->repaint();
            if (safe->onChange)
                safe->onChange();
        };
    };

    if (handle == toneHandle)
    {
        menu.addItem ("Reset Tone", item ([] (SoundView& v) { v.resetHandle (toneHandle); }));
        return menu;
    }
    if (handle != lowCutHandle && handle != highCutHandle)
        return menu;

    const bool low = handle == lowCutHandle;
    const auto slope = low ? RowParam::lowCutSlope : RowParam::highCutSlope;
    // Read once while the menu is built, so the tick marks show the slope at that moment.
    const bool steep = low ? params.lowCut24 : params.highCut24;
    menu.addItem ("12 dB/oct", true, ! steep, item ([slope] (SoundView& v) { v.setRowParameter (slope, 0.0f); }));
    menu.addItem ("24 dB/oct", true, steep, item ([slope] (SoundView& v) { v.setRowParameter (slope, 1.0f); }));
    menu.addSeparator();
    // Moves the cut to its end of the axis and clears the resonance, as two separate changes for
    // the host. The slope is kept for when the cut is used again.
    menu.addItem ("Turn Off", item ([low] (SoundView& v) {
                      v.setRowParameter (low ? RowParam::lowCut : RowParam::highCut, low ? 20.0f : 20000.0f);
                      v.setRowParameter (low ? RowParam::lowCutRes : RowParam::highCutRes, 0.0f);
                  }));
    return menu;
}
