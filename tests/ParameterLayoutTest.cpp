/*
 * Pins the processor's parameter list: its order, ids, names, ranges, defaults and the texts shown
 * for values. Two helpers serve the checks, one finding a parameter by id and one turning a plain
 * value into its text by way of the 0 to 1 position. The layout is 13 global controls, 12 blocks
 * of 21 row parameters and the tempo, and indices are computed from that, so a parameter inserted
 * early shifts those after it. The last test ties the named constants to the same strings.
 */
#include "engine/PindrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter* param (PindrelProcessor& p, const juce::String& id)
{
    auto* result = p.parameters.getParameter (id);
    EXPECT_NE (result, nullptr) << id;
    return result;
}

juce::String textAt (PindrelProcessor& p, const juce::String& id, float plain)
{
    auto* prm = param (p, id);
    // getText expects a position from 0 to 1, so the plain value goes through the parameter's
    // range first, including any skew.
    return prm->getText (prm->convertTo0to1 (plain), 0);
}
} // namespace

TEST (ParameterLayout, OrderIdsAndNames)
{
    PindrelProcessor p;
    const auto& params = p.getParameters();
    // 13 globals + 12 rows x 21 + 1 tempo = 266. The test stops here on a mismatch, since the
    // indices below rely on it.
    ASSERT_EQ (params.size(), 266);

    // The processor's list holds the base type, which has no id, so the cast is needed to read it.
    auto idOf = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID(); };

    const char* globals[] = { "style",    "bars",   "swing",  "density",    "ghosts",   "skip",     "variation",
                              "humanize", "accent", "volume", "bus_lowcut", "bus_glue", "bus_drive" };
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (idOf (i), globals[i]);

    EXPECT_EQ (idOf (13), "kick_tune");
    // The last row starts at 13 + 11 x 21 = 244, and its last suffix is 20 further on.
    EXPECT_EQ (idOf (264), "t12_toneq");
    EXPECT_EQ (idOf (265), "tempo");

    // Every row block holds the 21 suffixes in order.
    for (int row = 0; row < 12; ++row)
        for (int s = 0; s < 21; ++s)
            EXPECT_EQ (idOf (13 + row * 21 + s), pn::rowKeys()[row] + "_" + rowParameterSuffixes()[s]);

    struct NameCase
    {
        const char* id;
        const char* name;
    };
    const NameCase names[] = {
        { "style", "Style" },
        { "bars", "Length" },
        { "bus_lowcut", "Bus Low Cut" },
        { "tempo", "Preview Tempo" },
        { "kick_tune", "Kick Tune" },
        { "chh_lcres", "Closed Hat Low Cut Resonance" },
        { "t12_toneq", "Track 12 Tone Width" },
        { "ohh_hcslope", "Open Hat High Cut 24 dB" },
        { "snare_vel", "Snare Velocity" },
    };
    for (const auto& c : names)
        EXPECT_EQ (param (p, c.id)->getName (100), c.name) << c.id;
}

TEST (ParameterLayout, RangesAndDefaults)
{
    PindrelProcessor p;
    struct Case
    {
        const char* id;
        float start, end, interval, def;
    };
    const Case cases[] = {
        { "swing", 50, 75, 0.5f, 58 },
        { "density", 0, 100, 1, 50 },
        { "variation", 0, 100, 1, 40 },
        { "humanize", 0, 100, 1, 20 },
        { "volume", -30, 6, 0.1f, 0 },
        { "bus_lowcut", 0, 250, 1, 0 },
        { "tempo", 70, 180, 1, 132 },
        { "kick_tune", -24, 24, 0.1f, 0 },
        { "kick_hold", 0, 1000, 1, 1000 },
        { "kick_decay", 5, 3000, 1, 300 },
        { "kick_lowcut", 20, 2000, 1, 20 },
        { "kick_highcut", 200, 20000, 1, 20000 },
        { "kick_pan", -100, 100, 1, 0 },
        { "kick_vel", 0, 100, 1, 100 },
        { "kick_nudge", -40, 40, 0.5f, 0 },
        { "kick_swing", -20, 20, 0.5f, 0 },
        { "kick_tonefreq", 60, 12000, 1, 1000 },
        { "kick_toneq", 0.3f, 6, 0.01f, 1 },
    };
    for (const auto& c : cases)
    {
        auto* prm = param (p, c.id);
        const auto& range = prm->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.interval) << c.id;
        // getDefaultValue gives a 0 to 1 position, so it is converted back to plain units. The
        // trip through a skewed range can cost a little precision, hence the tolerance.
        EXPECT_NEAR (prm->convertFrom0to1 (prm->getDefaultValue()), c.def, 1e-4) << c.id;
    }

    // Centred skews put the centre at the middle of the travel.
    struct Centre
    {
        const char* id;
        float centre;
    };
    // On a linear scale 60 of 0 to 250 would sit at 0.24; the skew moves it to 0.5, giving the low
    // values more of the travel.
    const Centre centres[] = { { "bus_lowcut", 60 },  { "kick_attack", 20 },     { "kick_hold", 150 },
                               { "kick_decay", 300 }, { "kick_lowcut", 200 },    { "kick_highcut", 2000 },
                               { "kick_glide", 80 },  { "kick_tonefreq", 1000 }, { "kick_toneq", 1.2f } };
    for (const auto& c : centres)
    {
        const auto& range = param (p, c.id)->getNormalisableRange();
        EXPECT_NEAR (range.convertTo0to1 (c.centre), 0.5f, 1e-3) << c.id;
    }

    // A row outside 0 to 11 falls back to the first row, on both sides.
    EXPECT_EQ (PindrelProcessor::getRowParameterId (12, "tune"), "kick_tune");
    EXPECT_EQ (PindrelProcessor::getRowParameterId (-1, "pan"), "kick_pan");
    EXPECT_EQ (PindrelProcessor::getRowParameterId (11, "toneq"), "t12_toneq");
}

TEST (ParameterLayout, ValueTexts)
{
    PindrelProcessor p;
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Many pairs straddle a threshold. A low cut reads "Off" at 21 and "22 Hz" at 22, a high cut
    // "19.9 kHz" at 19899 and "Off" at 19900. Times drop their decimal between 5.26 and 12.4 ms
    // and change to seconds for 1500 ms. Small offsets snap to a word: a pan of -0.4 reads "C" and
    // a swing of 0.2 reads "Main".
    const Case cases[] = {
        { "kick_hold", 1000, "Full" },     { "kick_hold", 999, "999 ms" },       { "kick_attack", 5.26f, "5.3 ms" },
        { "kick_attack", 12.4f, "12 ms" }, { "kick_decay", 1500, "1.50 s" },     { "kick_lowcut", 21, "Off" },
        { "kick_lowcut", 22, "22 Hz" },    { "kick_highcut", 19900, "Off" },     { "kick_highcut", 19899, "19.9 kHz" },
        { "snare_pan", -0.4f, "C" },       { "snare_pan", -50, "L50" },          { "snare_pan", 100, "R100" },
        { "rim_swing", 0.2f, "Main" },     { "rim_swing", 0.5f, "+0.5%" },       { "rim_nudge", -3, "-3.0 ms" },
        { "rim_nudge", 0, "0 ms" },        { "rim_nudge", 2.5f, "+2.5 ms" },     { "perc_tonegain", 0.04f, "Off" },
        { "perc_tonegain", 3, "+3.0 dB" }, { "perc_toneq", 1, "Q 1.00" },        { "bus_lowcut", 0, "Off" },
        { "bus_lowcut", 60, "60 Hz" },     { "kick_tune", 1, "+1.0 st" },        { "kick_tune", -2.5f, "-2.5 st" },
        { "kick_tune", 0, "0.0 st" },      { "kick_start", 12.5f, "12.5%" },     { "kick_glide", 0, "Off" },
        { "kick_glide", 80, "80 ms" },     { "kick_tonefreq", 2000, "2.0 kHz" }, { "kick_tonefreq", 440, "440 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.value), c.text) << c.id << " at " << c.value;

    // Typed texts come back as the value they name.
    struct Back
    {
        const char* id;
        const char* text;
        float value;
    };
    // "Off" stands for a different value per parameter: 20000 for the high cut, 20 for a row's low
    // cut, 0 for the bus. "19.9 kHz" must come back as 19899, since 19900 would itself show as
    // "Off".
    const Back back[] = {
        { "kick_hold", "Full", 1000 },
        { "kick_decay", "1.50 s", 1500 },
        { "kick_highcut", "2.0 kHz", 2000 },
        { "kick_highcut", "Off", 20000 },
        { "kick_lowcut", "Off", 20 },
        { "snare_pan", "L50", -50 },
        { "snare_pan", "R100", 100 },
        { "snare_pan", "C", 0 },
        { "perc_toneq", "Q 1.50", 1.5f },
        { "rim_swing", "Main", 0 },
        { "perc_tonegain", "Off", 0 },
        { "bus_lowcut", "Off", 0 },
        { "kick_glide", "Off", 0 },
        { "kick_tune", "+1.0 st", 1 },
        { "kick_decay", "300", 300 },
        // The ends of a filter's range, typed as numbers, switch it off.
        { "kick_highcut", "20000", 20000 },
        { "kick_highcut", "20 kHz", 20000 },
        { "kick_highcut", "19.9 kHz", 19899 },
        { "kick_lowcut", "20", 20 },
        { "bus_lowcut", "0", 0 },
        { "bus_lowcut", "1 Hz", 1 },
    };
    for (const auto& c : back)
    {
        auto* prm = param (p, c.id);
        EXPECT_NEAR (prm->convertFrom0to1 (prm->getValueForText (c.text)), c.value, 1e-3) << c.id << " " << c.text;
    }
}

// Every text a parameter shows reads back to a value that shows the same text.
TEST (ParameterLayout, EveryTextReadsBack)
{
    PindrelProcessor p;
    for (auto* raw : p.getParameters())
    {
        auto* prm = dynamic_cast<juce::RangedAudioParameter*> (raw);
        ASSERT_NE (prm, nullptr);
        // 401 evenly spaced positions, with both ends included, as that is where words such as
        // "Off" and "Full" appear.
        for (int i = 0; i <= 400; ++i)
        {
            const float norm = (float) i / 400.0f;
            const auto text = prm->getText (norm, 0);
            const float back = prm->getValueForText (text);
            // The texts are compared, not the positions, because rounding loses detail: 5.26 ms
            // shows as "5.3 ms" and need not return as 5.26.
            EXPECT_EQ (prm->getText (back, 0), text) << prm->getParameterID() << " at " << norm;
        }
    }
}

// The named ids are the layout's: the host-visible strings stay as the tests above pin them.
TEST (ParameterLayout, NamedIdsMatchTheLayout)
{
    PindrelProcessor p;
    const char* const named[] = { pn::ids::style,     pn::ids::bars,      pn::ids::swing,    pn::ids::density, pn::ids::ghosts,
                                  pn::ids::skip,      pn::ids::variation, pn::ids::humanize, pn::ids::accent,  pn::ids::volume,
                                  pn::ids::busLowCut, pn::ids::busGlue,   pn::ids::busDrive, pn::ids::tempo };
    for (const auto* id : named)
        EXPECT_NE (p.parameters.getParameter (id), nullptr) << id;

    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ (rowParameterSuffixes().size(), pn::numRowParameters);
    for (int s = 0; s < pn::numRowParameters; ++s)
        EXPECT_EQ (rowParameterSuffixes()[s], juce::String (pn::rowParamSuffixes[s])) << s;
    EXPECT_EQ (rowParameterIndex ("swing"), pn::index (pn::RowParam::swing));
    EXPECT_EQ (rowParameterIndex ("toneq"), pn::index (pn::RowParam::toneQ));

    ASSERT_EQ ((int) std::size (pn::rowKeyIds), pn::numRows);
    for (int r = 0; r < pn::numRows; ++r)
        EXPECT_EQ (pn::rowKeys()[r], juce::String (pn::rowKeyIds[r])) << r;
    // Builds an id from the enums alone, so it fails if the order of the rows or suffixes drifts
    // from the enum values.
    EXPECT_EQ (PindrelProcessor::getRowParameterId (pn::index (pn::Row::openHat), pn::suffix (pn::RowParam::decay)), "ohh_decay");

    for (int c = 0; c < pn::numGeneratorControls; ++c)
        EXPECT_NE (p.parameters.getParameter (pn::generatorControlIds[c]), nullptr) << c;

    // The rows with their own ghost amount, and the two that follow the Ghosts control.
    for (int r = 0; r < pn::numRows; ++r)
    {
        // The right side is the full list of rows, so a row that gains or loses its own amount
        // must be changed here too.
        EXPECT_EQ (pn::rowHasOwnGhostAmount (r), r == 0 || r == 1 || r == 3 || r == 6 || r == 7) << r;
        // Rows 1 and 3 are in both lists: following the Ghosts control does not exclude having an
        // amount of one's own.
        EXPECT_EQ (pn::rowFollowsGhostsControl (r), r == 1 || r == 3) << r;
    }
}
