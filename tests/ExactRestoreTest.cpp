// A restored state, an undone and redone groove and a loaded preset play exactly what was saved:
// every step's random value comes back bit for bit, so the rendered audio and MIDI match sample
// for sample.

#include "engine/PindrelProcessor.h"
#include "sounds/PluginState.h"
#include "tests/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace audio_test;

namespace
{
constexpr double rate = 48000.0;

// Eight bars, by default at 125 BPM.
Rendering renderEightBars (PindrelProcessor& p, double bpm = 125.0)
{
    return renderFromStart (p, rate, bpm, (int64_t) std::llround (8 * 4 * 60.0 / bpm * rate), 512);
}

void expectSame (const Rendering& a, const Rendering& b, const char* what)
{
    ASSERT_GT (a.midi.size(), 100u) << what;
    EXPECT_EQ (a.midi, b.midi) << what;
    ASSERT_EQ (a.left.size(), b.left.size()) << what;
    size_t differing = 0;
    for (size_t i = 0; i < a.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            ++differing;
    EXPECT_EQ (differing, 0u) << what << ": samples that differ";
}

// A groove whose random values matter: humanised timing and velocity, nudges and per-hit offsets.
void humanisedGroove (PindrelProcessor& p)
{
    p.setParameterPlain ("humanize", 80.0f);
    p.setParameterPlain ("density", 90.0f);
    p.setParameterPlain (PindrelProcessor::getRowParameterId (4, "nudge"), 7.0f);
    p.generate();
    p.pattern.steps[1][4].offset = -9;
    p.rebuildPlayback();
}

bool sameRandomValues (const Pattern& a, const Pattern& b)
{
    for (size_t r = 0; r < a.steps.size(); ++r)
        for (size_t j = 0; j < a.steps[r].size(); ++j)
            if (std::memcmp (&a.steps[r][j].humanise, &b.steps[r][j].humanise, sizeof (float)) != 0)
                return false;
    return true;
}
} // namespace

TEST (ExactRestore, HostStatePlaysWhatWasSaved)
{
    PindrelProcessor original;
    humanisedGroove (original);
    original.switchSlot (2);
    humanisedGroove (original); // slot C holds a second groove
    const auto slotC = original.pattern;
    original.switchSlot (0);
    const auto played = renderEightBars (original);

    juce::MemoryBlock state;
    original.getStateInformation (state);
    PindrelProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (sameRandomValues (restored.pattern, original.pattern));
    expectSame (played, renderEightBars (restored), "restored instance");

    // The slot that was not being edited comes back exactly too.
    restored.switchSlot (2);
    EXPECT_TRUE (sameRandomValues (restored.pattern, slotC));

    // Saved again, the state is the same bytes.
    juce::MemoryBlock again;
    PindrelProcessor third;
    third.setStateInformation (state.getData(), (int) state.getSize());
    third.getStateInformation (again);
    EXPECT_TRUE (again == state);
}

TEST (ExactRestore, UndoThenRedoPlaysTheSameGroove)
{
    PindrelProcessor p;
    humanisedGroove (p);
    p.updateUndoHistory();    // the reset request takes this groove as the baseline
    const double bpm = 125.0; // not the tempo the groove was first rendered at
    const auto first = renderEightBars (p, bpm);

    p.generate();
    for (int i = 0; i < 3; ++i)
        p.updateUndoHistory();
    ASSERT_EQ (p.undoStack.size(), 1u);
    const auto second = renderEightBars (p, bpm);

    p.undo();
    expectSame (first, renderEightBars (p, bpm), "after UNDO");
    p.redo();
    expectSame (second, renderEightBars (p, bpm), "after UNDO and REDO");
}

TEST (ExactRestore, PresetPlaysWhatWasSaved)
{
    PindrelProcessor p;
    humanisedGroove (p);
    const auto played = renderEightBars (p);
    ASSERT_EQ (p.savePreset ("Exact Groove", {}), juce::String());

    PindrelProcessor loaded;
    ASSERT_EQ (loaded.loadPreset (juce::File (p.presetFile)), juce::String());
    expectSame (played, renderEightBars (loaded), "loaded preset");
}

TEST (ExactRestore, RandomTextRoundTripsEveryFloat)
{
    RowSteps steps {};
    const float values[] = { 0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             0.0005f,
                             -0.0015f,
                             1.0e-38f,
                             1.4e-45f,
                             std::nextafter (1.0f, 0.0f),
                             std::nextafter (-0.5f, 0.0f),
                             0.333333343f,
                             -0.999999f };
    juce::Random random (7);
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].humanise = i < std::size (values) ? values[i] : random.nextFloat() * 2.0f - 1.0f;

    RowSteps back {};
    rowStepsFromText (rowStepsToText (steps), back);
    rowRandomFromText (rowRandomToText (steps), back);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ (std::memcmp (&back[i].humanise, &steps[i].humanise, sizeof (float)), 0) << i << ": " << back[i].humanise;
}

// A random text that is missing, malformed or out of range leaves every step with the step text's
// three decimals; a single value that disagrees with its step's text is left out alone.
TEST (ExactRestore, RandomTextIsTakenOnlyWhenWellFormed)
{
    RowSteps steps {};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].humanise = 0.1234567f;
    const auto stepText = rowStepsToText (steps);
    const auto good = rowRandomToText (steps);
    juce::StringArray words;
    words.addTokens (good, " ", "");
    ASSERT_EQ (words.size(), 128);

    const auto withWord = [&] (int index, const juce::String& word) {
        auto w = words;
        w.set (index, word);
        return w.joinIntoString (" ");
    };
    juce::StringArray fewer = words, more = words;
    fewer.remove (0);
    more.add ("0.1234567");

    const juce::String malformed[] = {
        "",
        fewer.joinIntoString (" "),
        more.joinIntoString (" "),
        good + " ",
        " " + good,
        good.replaceFirstOccurrenceOf (" ", "  "),
        withWord (5, "nan"),
        withWord (5, "inf"),
        withWord (5, "1.5"),
        withWord (5, "0.1234567x"),
        withWord (5, "+0.1234567"),
        withWord (5, ""),
        good.replaceCharacter (' ', ','),
        good + juce::String::repeatedString (" ", 5000),
    };
    for (const auto& text : malformed)
    {
        RowSteps back {};
        rowStepsFromText (stepText, back);
        rowRandomFromText (text, back);
        for (const auto& s : back)
            ASSERT_EQ (s.humanise, 0.123f) << text.substring (0, 60);
    }

    // Step 7's text says another value (edited elsewhere): the step text wins there, only there.
    RowSteps back {};
    rowStepsFromText (stepText, back);
    back[7].humanise = -0.5f;
    rowRandomFromText (good, back);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ (back[i].humanise, i == 7 ? -0.5f : 0.1234567f) << i;
}

// A state written before the exact values existed reads as it always did; a reader that ignores
// the new attribute reads a new state as before.
TEST (ExactRestore, StatesWithoutExactValuesReadTheStepText)
{
    PindrelProcessor original;
    humanisedGroove (original);
    auto tree = original.writeState (true);
    auto data = tree.getChildWithName ("PindrelData");
    for (auto child : data)
        child.removeProperty ("random", nullptr);
    for (auto slot : data.getChildWithName ("Slots"))
        for (auto lane : slot)
            lane.removeProperty ("random", nullptr);

    PindrelProcessor restored;
    restored.readState (tree, true);
    int humanised = 0;
    for (size_t r = 0; r < 8; ++r)
        for (size_t j = 0; j < 128; ++j)
        {
            const float want = original.pattern.steps[r][j].humanise;
            const float got = restored.pattern.steps[r][j].humanise;
            EXPECT_EQ (got, (float) (std::nearbyint (want * 1000.0f) / 1000.0)) << r << " " << j;
            humanised += got != want ? 1 : 0;
        }
    EXPECT_GT (humanised, 0) << "three decimals must lose something for this test to mean anything";
}

namespace
{
std::vector<float> hostValues (PindrelProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

// Every parameter at a random legal value, as a host that knows the parameters' steps sends them.
void setLegalValues (PindrelProcessor& p, juce::Random& random)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));
}

// Raw values a host may send anywhere; a switch gets one that snaps back to where it stands, the
// case the framework's own restore leaves alone.
void disturb (PindrelProcessor& p, juce::Random& random)
{
    for (auto* param : p.getParameters())
    {
        const float now = param->getValue();
        float raw = random.nextFloat();
        if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
            raw = now < 0.5f ? 0.05f + 0.4f * raw : 0.55f + 0.4f * raw;
        param->setValueNotifyingHost (raw);
    }
}

void expectHostValues (PindrelProcessor& p, const std::vector<float>& want, const char* what)
{
    const auto& params = p.getParameters();
    ASSERT_EQ ((size_t) params.size(), want.size());
    for (int i = 0; i < params.size(); ++i)
        EXPECT_NEAR (params[i]->getValue(), want[(size_t) i], 1.0e-6f)
            << what << ": " << params[i]->getName (100) << " (" << dynamic_cast<juce::RangedAudioParameter*> (params[i])->paramID
            << ")";
}
} // namespace

// A restore sets the value the host sees for every parameter, switches and choices included: on the
// instance that saved it, on another instance, and on a fresh instance restoring the state it
// started with.
TEST (ExactRestore, EveryParameterShowsTheHostItsSavedValue)
{
    {
        PindrelProcessor p;
        int floats = 0, choices = 0, bools = 0;
        for (auto* param : p.getParameters())
        {
            floats += dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr ? 1 : 0;
            choices += dynamic_cast<juce::AudioParameterChoice*> (param) != nullptr ? 1 : 0;
            bools += dynamic_cast<juce::AudioParameterBool*> (param) != nullptr ? 1 : 0;
        }
        ASSERT_TRUE (floats > 0 && choices > 0 && bools > 0) << "every kind of parameter takes part";
    }

    for (const int seed : { 11, 12, 13, 14, 15, 16 })
    {
        juce::Random random (seed);

        // A fresh instance: its own first state back after the host moved everything.
        PindrelProcessor fresh;
        juce::MemoryBlock defaults;
        fresh.getStateInformation (defaults);
        const auto defaultValues = hostValues (fresh);
        disturb (fresh, random);
        fresh.setStateInformation (defaults.getData(), (int) defaults.getSize());
        expectHostValues (fresh, defaultValues, "fresh instance");

        // Random values saved, others set, the state restored.
        PindrelProcessor p;
        setLegalValues (p, random);
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto savedValues = hostValues (p);
        disturb (p, random);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        expectHostValues (p, savedValues, "same instance");

        // The restore as the first call of a new instance whose values the host moved first.
        PindrelProcessor other;
        disturb (other, random);
        other.setStateInformation (saved.getData(), (int) saved.getSize());
        expectHostValues (other, savedValues, "new instance");
    }
}
