/*
 * Takes a drum loop by drop or file chooser, asks the owner to analyse it and shows a loading
 * display until the answer is in and a minimum time has passed. Both ways in meet in loadLoop,
 * which starts the timer; analysisFinished only marks the answer as received, and timerCallback
 * ends the display. The groove shown afterwards is not taken from the answer: it changes when the
 * owner calls setGroove.
 */
#include "ui/widgets/GrooveRefBox.h"

#include "ui/look/DrawingKit.h"
#include "ui/look/FontBank.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<float>;

// Shared by the meter's phase in paint and the end test in timerCallback, so the meter is full by
// the time the display may close.
constexpr juce::uint32 minLoadingMs = 900;
const char* const loopExtensions = "wav;aif;aiff;flac;ogg;mp3";
// Longer paths name no file here (PATH_MAX); the framework's clean-up of a path is slow on long ones.
constexpr int maxPathBytes = 4096;

// The loop named by a dropped or chosen path, or none.
juce::File loopFile (const juce::String& path)
{
    // The length is tested first, so an overlong path never reaches the File constructor below.
    if (path.getNumBytesAsUTF8() > (size_t) maxPathBytes || ! juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);
    // The extension test ignores case and looks at the name alone; whether the file exists is not
    // asked here.
    return file.hasFileExtension (loopExtensions) ? file : juce::File();
}

// One height per icon bar, as a fraction of 22 pixels. The loop in paint reads nine entries, so
// the two counts must change together.
const float barHeights[] = { 0.2f, 0.55f, 1.0f, 0.4f, 0.8f, 0.25f, 0.65f, 0.35f, 0.15f };
} // namespace

void drawDashedRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour)
{
    juce::Path outline;
    outline.addRoundedRectangle (area, corner);
    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, outline, dashes, 2);
    if (dashed.isEmpty())
        return;
    g.setColour (colour);
    g.fillPath (dashed);
}

//==============================================================================
GrooveRefBox::GrooveRefBox() = default;

GrooveRefBox::~GrooveRefBox() = default;

juce::uint32 GrooveRefBox::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

void GrooveRefBox::setGroove (bool valid, const juce::String& name, float swingPercent)
{
    // An unchanged groove costs no repaint, so the owner may call this as often as it likes.
    if (valid == grooveValid && name == grooveName && swingPercent == grooveSwing)
        return;
    grooveValid = valid;
    grooveName = name;
    grooveSwing = swingPercent;
    repaint();
}

juce::String GrooveRefBox::chooserPatterns()
{
    juce::StringArray patterns;
    for (const auto& e : juce::StringArray::fromTokens (loopExtensions, ";", ""))
        patterns.add ("*." + e);
    for (const auto& e : juce::StringArray::fromTokens (loopExtensions, ";", ""))
        patterns.add ("*." + e.toUpperCase());
    return patterns.joinIntoString (";");
}

//==============================================================================
void GrooveRefBox::loadLoop (const juce::File& file)
{
    // Without a listener nobody would answer with analysisFinished and the loading display would
    // never end, so the loop is refused.
    if (loading || ! onLoopChosen)
        return;
    // The state is complete before onLoopChosen runs at the end, so an owner that answers from
    // within that call finds loading set; analysisFinished would otherwise drop the answer.
    loading = true;
    analysisDone = false;
    loopName = file.getFileNameWithoutExtension();
    startTime = now();
    startTimer (33);
    repaint();
    onLoopChosen (file);
}

juce::String GrooveRefBox::statusFor (const LoopAnalysis& result)
{
    if (result.error.isNotEmpty())
        return result.error;
    const auto& groove = result.groove;
    // Leaves a bracket open that both endings below close. With 2 bars, a tempo of 119.6 and a
    // swing of 0.574 the message ends in "(2 bars at 120 BPM, swing 57.4%)."
    juce::String text = "Groove copied from " + result.fileName + " (" + juce::String (groove.bars)
                        + (groove.bars == 1 ? " bar" : " bars") + " at " + juce::String (std::lround (groove.tempo)) + " BPM";
    if (groove.hasSwing)
        return text + ", swing " + juce::String (groove.swing * 100.0, 1) + "%).";
    return text + ", no off-16ths so swing is unchanged).";
}

void GrooveRefBox::analysisFinished (const LoopAnalysis& result)
{
    // Drops an answer that nobody waits for, and a second answer to the same loop.
    if (! loading || analysisDone)
        return;
    analysisDone = true;
    // A cancelled analysis sends no message, yet it still counts as done so that the display can
    // end.
    if (! result.cancelled && onStatus)
        onStatus (statusFor (result));
    repaint();
}

void GrooveRefBox::timerCallback()
{
    // Both conditions are needed: a quick analysis waits for the clock, a slow one keeps the
    // display up. The unsigned difference stays right when the millisecond counter wraps round to
    // zero.
    if (analysisDone && now() - startTime >= minLoadingMs)
    {
        stopTimer();
        loading = false;
    }
    repaint();
}

//==============================================================================
bool GrooveRefBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && loopFile (files[0]) != juce::File();
}

void GrooveRefBox::fileDragEnter (const juce::StringArray&, int, int)
{
    dropHighlight = true;
    repaint();
}

void GrooveRefBox::fileDragExit (const juce::StringArray&)
{
    dropHighlight = false;
    repaint();
}

void GrooveRefBox::filesDropped (const juce::StringArray& files, int, int)
{
    dropHighlight = false;
    // A drop during loading gets this far but is ignored by loadLoop; the highlight goes in either
    // case.
    if (! files.isEmpty())
        if (const auto file = loopFile (files[0]); file != juce::File())
            loadLoop (file);
    repaint();
}

juce::Rectangle<int> GrooveRefBox::clearButton() const
{
    const int w = getWidth(), h = getHeight();
    // Leaves 5 pixels to the right of the 24 pixel button while it fits: a width of 200 puts it at
    // 171 to 195. Below 34 it is centred instead, so a width of 30 puts it at 3.
    const int c = w >= 34 ? w - 29 : (w - 24) / 2;
    return { c, (h - 24) / 2, 24, 24 };
}

void GrooveRefBox::mouseDown (const juce::MouseEvent& e)
{
    if (loading)
        return;
    const bool right = e.mods.isRightButtonDown();
    // With a groove loaded, a right press anywhere clears it and a left press does so only on the
    // cross. Without one, a right press does nothing and a left press opens the chooser.
    if (grooveValid && (right || clearButton().contains (e.getPosition())))
    {
        // The box does not reset its own groove here; it keeps showing it until setGroove says
        // otherwise.
        if (onClear)
            onClear();
        if (onStatus)
            onStatus ("Back to Pindrel's own groove.");
        repaint();
        return;
    }
    if (right)
        return;

    // Held in a member because the chooser must stay alive until its asynchronous callback has
    // run; a new press replaces the earlier chooser.
    chooser = std::make_unique<juce::FileChooser> ("Choose a drum loop to copy its groove", juce::File(), chooserPatterns());
    juce::Component::SafePointer<GrooveRefBox> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& chosen) {
                              if (safe != nullptr)
                                  safe->grooveFileChosen (chosen);
                          });
}

void GrooveRefBox::grooveFileChosen (const juce::FileChooser& chosen)
{
    // A cancelled chooser gives an empty file, which the test below drops.
    const auto file = chosen.getResult();
    if (file != juce::File() && file.existsAsFile())
        loadLoop (file);
}

//==============================================================================
void GrooveRefBox::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const Rect inner (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0));

    if (loading)
    {
        // Half full after 450 ms, and held at 1 when the analysis takes longer than the minimum.
        const float phase = juce::jlimit (0.0f, 1.0f, (float) (now() - startTime) / (float) minLoadingMs);
        drawLoading (g, inner, phase);
        return;
    }

    if (grooveValid)
    {
        g.setColour (juce::Colour (0xff3d454b));
        g.fillRoundedRectangle (inner, 7.0f);
        g.setColour (dropHighlight ? Palette::lime : Palette::lime.withAlpha ((juce::uint8) 0x8c));
        g.drawRoundedRectangle (inner, 7.0f, 1.5f);
    }
    else
    {
        g.setColour (juce::Colour (dropHighlight ? 0xff181c19 : 0xff0b0d0c));
        g.fillRoundedRectangle (inner, 5.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x8c), 0.0f, 0.0f,
                                                 juce::Colours::transparentBlack, 0.0f, 10.0f, false));
        g.fillRoundedRectangle (inner, 5.0f);
        if (w - 5 > 5)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
            g.fillRect (5.0f, (float) h - 2.0f, (float) (w - 10), 1.0f);
        }
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
        g.drawRoundedRectangle (inner, 5.0f, 1.0f);
        drawDashedRoundedRect (g, { 5.5f, 5.5f, (float) juce::jmax (w - 11, 0), (float) juce::jmax (h - 11, 0) }, 3.0f,
                               withAlphaFraction (Palette::ledLime, dropHighlight ? 0.95 : 0.35));
    }

    // The waveform icon
    const float level = grooveValid || dropHighlight ? 1.0f : 0.8f;
    // The width inside margins of 14 pixels is dealt out from left to right: up to 30 for the
    // icon, up to 12 for the gap and the rest for the text.
    const int t = juce::jmax (w - 28, 0);
    const int m = juce::jmin (t, 30);
    // The icon keeps its 30 pixels and is centred on the room it got: at a width of 48 that room
    // is 20, so it starts at 9 instead of 14.
    const float x0 = 14.0f + (float) (m - 30) / 2.0f;
    const float mid = (float) (h - 22) / 2.0f + 11.0f;
    g.setColour (Palette::ledLime.withAlpha (level));
    for (int i = 0; i < 9; ++i)
    {
        const float bar = juce::jmax (barHeights[i] * 22.0f, 2.0f);
        g.fillRoundedRectangle (x0 + 0.8333333f + 3.3333333f * (float) i, mid - bar / 2.0f, 1.6666666f, bar, 1.0f);
    }

    // The two lines
    const int gap = juce::jmin (t - m, 12);
    const int textX = 14 + m + gap;
    int textWidth = t - m - gap;
    // Keeps the text clear of the button drawn at the right end.
    if (grooveValid)
        textWidth -= juce::jmin (textWidth, 30);
    const bool wide = w >= 300;

    const float firstHeight = (float) ((h - h / 2) - 5);
    const auto first = grooveValid ? (wide ? "GROOVE FROM " + grooveName.toUpperCase() : grooveName.toUpperCase())
                                   : juce::String ("LOAD GROOVE");
    g.setFont (condensedFont (12.0f).withExtraKerningFactor (0.08f));
    drawGlowText (g, first, Rect ((float) textX, 5.0f, (float) textWidth, juce::jmax (firstHeight, 0.0f)),
                  juce::Justification::bottomLeft, Palette::ledLime, 0.9f);

    juce::String second;
    if (grooveValid)
        second = grooveSwing > 0.0f ? "Swing " + juce::String (grooveSwing, 1) + "%, accents and feel on"
                                    : juce::String ("Accents and feel on");
    else
        second = wide ? "Drop a drum loop here, or click to choose one" : "Drop a loop here";
    const int secondHeight = firstHeight > 0.0f ? juce::jmax ((h - h / 2) - 8, 0) : 0;
    g.setFont (semiBoldFont (10.0f));
    g.setColour (Palette::text.withAlpha ((juce::uint8) 0xcc));
    g.drawFittedText (second, { textX, h / 2 + 3, textWidth, secondHeight }, juce::Justification::topLeft, 1, 0.85f);

    if (grooveValid)
    {
        // The same rectangle that mouseDown tests, so the cross is always where a click on it
        // counts.
        const auto button = clearButton().toFloat();
        g.setColour (juce::Colour (0xff2c3135));
        g.fillEllipse (button);
        const auto centre = button.getCentre();
        g.setColour (Palette::text);
        g.drawLine (centre.x - 4.0f, centre.y - 4.0f, centre.x + 4.0f, centre.y + 4.0f, 1.6f);
        g.drawLine (centre.x - 4.0f, centre.y + 4.0f, centre.x + 4.0f, centre.y - 4.0f, 1.6f);
    }
}

void GrooveRefBox::drawLoading (juce::Graphics& g, juce::Rectangle<float> r, float phase) const
{
    g.setColour (juce::Colour (0xff0b0d0c));
    g.fillRoundedRectangle (r, 5.0f);
    const auto screen = r.reduced (3.0f);
    drawLcdScreen (g, screen, 3.0f);

    const float textX = screen.getX() + 12.0f;
    float textWidth = juce::jmax (screen.getWidth() - 24.0f, 0.0f);

    if (getWidth() >= 300)
    {
        const float meter = juce::jmin (120.0f, textWidth);
        const float left = textX + textWidth - meter;
        // Rounded to whole segments: a phase of 0.5 lights 6 of the 12.
        const int lit = (int) std::lround (12.0f * phase);
        const float y = screen.getCentreY() - 6.0f;
        // A segment is drawn only if its 7 pixels fit: 120 pixels hold all twelve, the last ending
        // at 117, while a meter of 50 holds five.
        for (int i = 0; i < 12 && 10.0f * (float) i + 7.0f <= meter; ++i)
        {
            g.setColour (Palette::lcdInk.withAlpha (i < lit ? 0.85f : 0.13f));
            g.fillRect (left + 10.0f * (float) i, y, 7.0f, 12.0f);
        }
        textWidth -= meter;
    }

    const float half = screen.getHeight() / 2.0f;
    // Cycles through one, two and three dots, a step every ninth of the phase, and rests at one
    // dot once the phase reaches 1.
    const int dots = ((int) (9.0f * phase)) % 3 + 1;
    g.setFont (condensedFont (15.0f).withExtraKerningFactor (0.1f));
    g.setColour (Palette::lcdInk.withAlpha ((juce::uint8) 0xe6));
    g.drawText ("LOADING GROOVE" + juce::String::repeatedString (".", dots),
                Rect (textX, screen.getY() + 5.0f, textWidth, juce::jmax (half - 5.0f, 0.0f)), juce::Justification::bottomLeft,
                true);

    g.setFont (monoFont (11.0f));
    g.setColour (Palette::lcdInk.withAlpha ((juce::uint8) 0x99));
    g.drawFittedText (loopName.toUpperCase() + "  /  READING SWING + ACCENTS",
                      Rect (textX, screen.getCentreY() + 3.0f, textWidth, juce::jmax (half - 3.0f, 0.0f)).toNearestInt(),
                      juce::Justification::topLeft, 1, 0.85f);
}
