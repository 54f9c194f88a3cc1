// Every text of the window, at the smallest size and the default one, in the states that crowd
// it most: each reads whole (not clipped, cut or squeezed below 90 %), none lies over another,
// and every value read-out is at least 7 px tall in its capitals at scale 1.

#include "engine/ParameterIds.h"
#include "ui/editor/EditorPainting.h"

#include "tests/EditorRig.h"
#include "tests/TextAudit.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using testing_helpers::EditorRig;
using text_audit::DrawnText;
using Wrapper = juce::AudioProcessor::WrapperType;

std::vector<DrawnText> windowTexts (PindrelEditor& editor)
{
    // The editor paints its background from a cached picture: its texts are drawn here as the
    // cache draws them.
    return text_audit::recordTexts (editor, [&editor] (juce::Graphics& g) {
        BackgroundContent content;
        content.selectedRow = editor.getSelectedRow();
        drawHeader (g, editor.getLayout(), content);
        drawLcd (g, editor.getLayout().headerStrip, 9.0);
    });
}

// Texts that show a value (of a control, the groove or the play position) rather than name
// something.
bool isValueReadout (const DrawnText& t, PindrelEditor& editor)
{
    auto* c = t.component;
    if (c == &editor)
        return editor.getLayout().headerStrip.toFloat().intersects (t.ink) && t.text != "BAR"; // the beat counter
    if (dynamic_cast<juce::Label*> (c) != nullptr && dynamic_cast<juce::Slider*> (c->getParentComponent()) != nullptr)
        return true; // knob, fader and tempo values
    if (auto* fader = dynamic_cast<MacroFader*> (c))
        return t.text != fader->caption;
    if (dynamic_cast<PatternDisplay*> (c) != nullptr)
        return t.text.contains ("BPM");
    if (dynamic_cast<VelocityLane*> (c) != nullptr)
    {
        static const std::set<juce::String> captions { "VELOCITY", "NUDGE", "PITCH", "REPEAT", "< EARLY", "LATE >",
                                                       "+12",      "-12",   "TUNE TO KEY", "IN KEY" };
        return captions.count (t.text) == 0 && ! t.text.endsWith ("VELOCITY") && ! t.text.endsWith ("NUDGE")
               && ! t.text.endsWith ("PITCH") && ! t.text.startsWith ("Drag a");
    }
    return false;
}

// What does not read, one line each.
juce::StringArray textProblems (PindrelEditor& editor)
{
    juce::StringArray problems;
    const auto texts = windowTexts (editor);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const auto& t = texts[i];
        if (t.clipped())
            problems.add ("clipped at " + t.clip.toString() + ": " + t.describe());
        // A fitted text may give up a little width; below 90 % it reads poorly, and it may be cut.
        if (t.horizontalScale < 0.9f)
            problems.add ("squeezed to " + juce::String (t.horizontalScale, 2) + ": " + t.describe());
        if (isValueReadout (t, editor) && t.capHeight < 7.0f)
            problems.add ("capitals " + juce::String (t.capHeight, 2) + " px: " + t.describe());
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            const auto both = t.ink.getIntersection (texts[j].ink);
            if (both.getWidth() > 0.5f && both.getHeight() > 0.5f)
                problems.add ("over each other: " + t.describe() + " and " + texts[j].describe());
        }
    }

    // Labels and buttons cut a text that is too long for them without a sign in the glyphs:
    // their texts are measured against their boxes.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && ! label->isBeingEdited())
            {
                const auto font = label->getLookAndFeel().getLabelFont (*label);
                const auto box = label->getBorderSize().subtractedFrom (label->getLocalBounds());
                const float width = font.getStringWidthFloat (label->getText());
                if (width > (float) box.getWidth() + 0.5f)
                    problems.add ("\"" + label->getText() + "\" is " + juce::String (width, 1) + " px wide in a "
                                  + juce::String (box.getWidth()) + " px label (" + label->getComponentID() + ")");
            }
            walk (*child);
        }
    };
    walk (editor);
    return problems;
}

void setBars (EditorRig& rig, int bars)
{
    auto& p = rig.parameter (pn::ids::bars);
    rig.processor->timerCallback();
    p.setValueNotifyingHost (p.convertTo0to1 (bars == 1 ? 0.0f : bars == 2 ? 1.0f : 2.0f));
    rig.processor->timerCallback();
}

// Every hit of the row gets the value, alternating in sign (the first one negative).
void setEveryHit (EditorRig& rig, int row, int value, bool pitch)
{
    auto& steps = rig.processor->pattern.steps[(size_t) row];
    int n = 0;
    for (auto& s : steps)
        if (s.velocity > 0)
            (pitch ? s.pitch : s.offset) = (n++ % 2 == 0) ? -value : value;
    // A hit on the first step shows its label at the lane's left edge, beside the scale.
    steps[0].velocity = 100;
    (pitch ? steps[0].pitch : steps[0].offset) = -value;
    rig.processor->rebuildPlayback();
    rig.editor->refresh();
}
} // namespace

TEST (EditorText, EveryTextReadsWholeAtTheSmallestAndTheDefaultSize)
{
    struct State
    {
        const char* name;
        std::function<void (EditorRig&)> apply;
    };
    const State states[] = {
        { "two bars", [] (EditorRig&) {} },
        { "four bars, nudged hits",
          [] (EditorRig& rig) {
              setBars (rig, 4);
              rig.get<VelocityLane> ("velocityLane").setMode (VelocityLane::nudgeMode);
              setEveryHit (rig, 0, 20, false);
              rig.tick();
          } },
        { "pitched hits, a best-guess root",
          [] (EditorRig& rig) {
              rig.processor->grooveKey = 10;
              auto& lane = rig.get<VelocityLane> ("velocityLane");
              lane.setMode (VelocityLane::pitchMode);
              setEveryHit (rig, 0, 12, true);
              lane.setKey (10);
              lane.setRootNotes (45.0f, true, -1, 46.0f); // plays A#, only a best guess
          } },
        { "the longest feel's name on the display",
          [] (EditorRig& rig) {
              rig.processor->applyFeel (2); // "2-Step - Late Night Ghosts"
              rig.processor->timerCallback();
              rig.editor->refresh();
              rig.tick();
          } },
        { "twelve rows, the last selected",
          [] (EditorRig& rig) {
              for (int t = 0; t < 4; ++t)
                  rig.processor->addTrack (0);
              rig.editor->refresh();
              rig.editor->selectRow (11);
              rig.tick();
          } },
    };
    for (const auto& size : { juce::Point<int> (1280, 780), juce::Point<int> (1280, 800) })
        for (const auto& state : states)
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + ", " + state.name);
            EditorRig rig (Wrapper::wrapperType_Standalone);
            rig.editor->setSize (size.x, size.y);
            rig.tick();
            state.apply (rig);
            const auto problems = textProblems (*rig.editor);
            EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
        }
}
