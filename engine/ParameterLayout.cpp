/*
 * Builds the whole parameter layout from tables: the global controls first, then one set of sound
 * parameters for each row, then the preview tempo. One spec table describes a row's parameters,
 * and createParameterLayout applies it to each row key, so all rows share the same ranges,
 * defaults and texts. Each parameter's value travels through a pair of functions, one that formats
 * it for display and one that reads typed text back, and a special word such as "Off" has to be
 * known to both. The same spec table gives the suffix order that rowParameterIndex searches.
 */
#include "engine/ParameterLayout.h"

#include <cmath>

using juce::String;

namespace pn
{
// Filled from rowKeyIds on the first call and kept for the life of the program, so the returned
// reference stays valid.
const juce::StringArray& rowKeys()
{
    static const juce::StringArray keys (rowKeyIds, (int) std::size (rowKeyIds));
    return keys;
}

// Indexed by row like rowKeys, so both lists must keep the same order and length. No assertion
// ties them together: a missing entry would give an empty row name, since StringArray returns an
// empty string for an index out of range.
const juce::StringArray& rowDisplayNames()
{
    static const juce::StringArray names { "Kick",   "Snare", "Clap",    "Rim",      "Closed Hat", "Open Hat",
                                           "Shaker", "Perc",  "Track 9", "Track 10", "Track 11",   "Track 12" };
    return names;
}

namespace
{
String lower (const String& t)
{
    return t.trim().toLowerCase();
}

// Only the text is trimmed and lowered, so `word` must be given in lower case to match.
bool isWord (const String& text, const char* word)
{
    return lower (text) == word;
}

// Units after the number are ignored, and text without any number gives 0.
float leadingNumber (const String& text)
{
    // Skips everything before the first digit, sign or point ("Q 1.00", "L50").
    auto t = text.trim();
    int i = 0;
    while (i < t.length() && ! (juce::CharacterFunctions::isDigit (t[i]) || t[i] == '-' || t[i] == '+' || t[i] == '.'))
        ++i;
    return (float) t.substring (i).getDoubleValue();
}
} // namespace

// A plain number counts as milliseconds: "80" and "80 ms" give 80, "1.25 s" gives 1250.
float parseMilliseconds (const String& text)
{
    const auto t = lower (text);
    const float v = leadingNumber (t);
    // Tested before "s" because "ms" ends in "s" too; the other way round "80 ms" would become
    // 80000.
    if (t.endsWith ("ms"))
        return v;
    if (t.endsWith ("s"))
        return v * 1000.0f;
    return v;
}

// "200 Hz" and "200" give 200, while "2.5 kHz" and "2.5k" give 2500.
float parseHertz (const String& text)
{
    const auto t = lower (text);
    const float v = leadingNumber (t);
    return t.endsWith ("khz") || t.endsWith ("k") ? v * 1000.0f : v;
}

// The inverse of the pan text: "L50" gives -50, "R30" gives 30, and "C" or empty text the centre.
// A bare "-20" keeps its sign and gives -20.
float parsePan (const String& text)
{
    const auto t = lower (text);
    if (t == "c" || t.isEmpty())
        return 0.0f;
    // The sign is dropped here because the letter decides the side; "L-50" is still left. The last
    // return reads the number again to get the sign back.
    const float v = std::abs (leadingNumber (t));
    if (t.startsWith ("l"))
        return -v;
    if (t.startsWith ("r"))
        return v;
    return leadingNumber (t);
}
} // namespace pn

namespace
{
using Attributes = juce::AudioParameterFloatAttributes;
using ToText = std::function<String (float, int)>;
using FromText = std::function<float (const String&)>;

String withDecimals (float v, int decimals)
{
    return String (v, decimals);
}

// Negative numbers bring their own minus sign and zero gets none. The unit includes its leading
// space, so 3 with " dB" reads "+3.0 dB".
String signedText (float v, int decimals, const char* unit)
{
    return (v > 0.0f ? "+" : "") + withDecimals (v, decimals) + unit;
}

// A maxLength of zero or less means no limit.
String clip (const String& s, int maxLength)
{
    return maxLength > 0 ? s.substring (0, maxLength) : s;
}

// One sound parameter as it is repeated for each row. The suffix completes the id and namePart the
// display name; namePart starts with a space because it is appended directly to the row's name.
struct RowParameterSpec
{
    const char* suffix;
    const char* namePart;
    // True makes an on/off parameter, for which only defaultValue counts: the range, label and
    // text functions are not used.
    bool isSwitch;
    juce::NormalisableRange<float> range;
    float defaultValue;
    // The unit passed to the framework. It stays empty where toText already writes the unit into
    // the text.
    const char* label;
    ToText toText;     // null: the framework's default text
    FromText fromText; // null: the framework's default reader
};

// The order must follow RowParam, because positions in this list serve as row parameter indices.
// Each call builds the table anew, so callers should keep the result instead of calling in a loop.
std::vector<RowParameterSpec> rowParameterSpecs()
{
    using R = juce::NormalisableRange<float>;
    auto plain = [] (float a, float b, float step) { return R (a, b, step); };

    // The returned reader holds its own copy of offValue, so it remains valid after this function
    // has returned.
    auto hertzReader = [] (float offValue) {
        return FromText ([offValue] (const String& t) { return pn::lower (t) == "off" ? offValue : pn::parseHertz (t); });
    };

    std::vector<RowParameterSpec> specs;
    // The plus sign starts above 0.04, so that 0.04 reads "0.0 st" and not "+0.0 st".
    specs.push_back ({ pn::suffix (pn::RowParam::tune), " Tune", false, plain (-24.0f, 24.0f, 0.1f), 0.0f, "",
                       [] (float v, int n) { return clip ((v > 0.04f ? "+" : "") + withDecimals (v, 1) + " st", n); },
                       [] (const String& t) { return pn::leadingNumber (t); } });
    specs.push_back ({ pn::suffix (pn::RowParam::start), " Start", false, plain (0.0f, 90.0f, 0.1f), 0.0f, "",
                       [] (float v, int n) { return clip (withDecimals (v, 1) + "%", n); },
                       [] (const String& t) { return pn::leadingNumber (t); } });
    specs.push_back ({ pn::suffix (pn::RowParam::attack), " Attack", false, makeCentredRange (0.0f, 200.0f, 0.1f, 20.0f), 0.0f,
                       "", [] (float v, int n) { return clip (formatMilliseconds (v), n); },
                       [] (const String& t) { return pn::parseMilliseconds (t); } });
    // The top of the range has a word of its own: 1000 reads "Full" instead of "1.00 s", and
    // typing "full" gives 1000 again.
    specs.push_back ({ pn::suffix (pn::RowParam::hold), " Hold", false, makeCentredRange (0.0f, 1000.0f, 1.0f, 150.0f), 1000.0f,
                       "", [] (float v, int n) { return clip (v >= 1000.0f ? String ("Full") : formatMilliseconds (v), n); },
                       [] (const String& t) {
                           if (pn::isWord (t, "full"))
                               return 1000.0f;
                           return pn::parseMilliseconds (t);
                       } });
    specs.push_back ({ pn::suffix (pn::RowParam::decay), " Decay", false, makeCentredRange (5.0f, 3000.0f, 1.0f, 300.0f), 300.0f,
                       "", [] (float v, int n) { return clip (formatMilliseconds (v), n); },
                       [] (const String& t) { return pn::parseMilliseconds (t); } });
    // Both 20 and 21 read "Off" and 22 is the first value shown in hertz. Typing "off" gives 20,
    // the bottom of the range.
    specs.push_back ({ pn::suffix (pn::RowParam::lowCut), " Low Cut", false, makeCentredRange (20.0f, 2000.0f, 1.0f, 200.0f),
                       20.0f, "", [] (float v, int n) { return clip (v <= 21.0f ? String ("Off") : formatHertz (v), n); },
                       [] (const String& t) {
                           if (pn::isWord (t, "off"))
                               return 20.0f;
                           return pn::parseHertz (t);
                       } });
    specs.push_back ({ pn::suffix (pn::RowParam::highCut), " High Cut", false, makeCentredRange (200.0f, 20000.0f, 1.0f, 2000.0f),
                       20000.0f, "", [] (float v, int n) { return clip (v >= 19900.0f ? String ("Off") : formatHertz (v), n); },
                       [] (const String& t) {
                           if (pn::isWord (t, "off"))
                               return 20000.0f;
                           // "19.9 kHz" stands for every value up to 19899 Hz, which still filters; a
                           // plain number (20000 to switch the filter off) is taken as typed.
                           const float hz = pn::parseHertz (t);
                           // "19.9 kHz" becomes 19899 and so stays below the 19900 where the text
                           // turns to "Off". "20 kHz" is not capped, nor is a plain "19950", and
                           // both read "Off".
                           return pn::lower (t).containsChar ('k') && hz < 20000.0f ? std::min (hz, 19899.0f) : hz;
                       } });
    specs.push_back (
        { pn::suffix (pn::RowParam::drive), " Drive", false, plain (0.0f, 100.0f, 1.0f), 0.0f, "%", nullptr, nullptr });
    // The letter carries the side and the number the distance: -50 reads "L50", which parsePan
    // turns back into -50.
    specs.push_back ({ pn::suffix (pn::RowParam::pan), " Pan", false, plain (-100.0f, 100.0f, 1.0f), 0.0f, "",
                       [] (float v, int n) {
                           if (std::abs (v) < 0.5f)
                               return clip ("C", n);
                           return clip ((v < 0.0f ? "L" : "R") + String (juce::roundToInt (std::abs (v))), n);
                       },
                       [] (const String& t) { return pn::parsePan (t); } });
    specs.push_back (
        { pn::suffix (pn::RowParam::velocity), " Velocity", false, plain (0.0f, 100.0f, 1.0f), 100.0f, "%", nullptr, nullptr });
    specs.push_back (
        { pn::suffix (pn::RowParam::reverse), " Reverse", true, plain (0.0f, 1.0f, 1.0f), 0.0f, "", nullptr, nullptr });
    specs.push_back ({ pn::suffix (pn::RowParam::glide), " Glide", false, makeCentredRange (0.0f, 500.0f, 1.0f, 80.0f), 0.0f, "",
                       [] (float v, int n) { return clip (v < 0.5f ? String ("Off") : formatMilliseconds (v), n); },
                       [] (const String& t) { return pn::isWord (t, "off") ? 0.0f : pn::parseMilliseconds (t); } });
    // Below half a step the text is a plain "0 ms". The reader takes the number as milliseconds
    // whatever unit follows it.
    specs.push_back (
        { pn::suffix (pn::RowParam::nudge), " Nudge", false, plain (-40.0f, 40.0f, 0.5f), 0.0f, "",
          [] (float v, int n) { return clip (std::abs (v) < 0.25f ? String ("0 ms") : signedText (v, 1, " ms"), n); },
          [] (const String& t) { return pn::leadingNumber (t); } });
    // Zero is shown as "Main", and the reader maps that word back to 0.
    specs.push_back ({ pn::suffix (pn::RowParam::swing), " Swing", false, plain (-20.0f, 20.0f, 0.5f), 0.0f, "",
                       [] (float v, int n) { return clip (std::abs (v) < 0.25f ? String ("Main") : signedText (v, 1, "%"), n); },
                       [] (const String& t) { return pn::isWord (t, "main") ? 0.0f : pn::leadingNumber (t); } });
    specs.push_back ({ pn::suffix (pn::RowParam::lowCutRes), " Low Cut Resonance", false, plain (0.0f, 100.0f, 1.0f), 0.0f, "%",
                       nullptr, nullptr });
    specs.push_back ({ pn::suffix (pn::RowParam::highCutRes), " High Cut Resonance", false, plain (0.0f, 100.0f, 1.0f), 0.0f, "%",
                       nullptr, nullptr });
    specs.push_back (
        { pn::suffix (pn::RowParam::lowCutSlope), " Low Cut 24 dB", true, plain (0.0f, 1.0f, 1.0f), 0.0f, "", nullptr, nullptr });
    specs.push_back ({ pn::suffix (pn::RowParam::highCutSlope), " High Cut 24 dB", true, plain (0.0f, 1.0f, 1.0f), 0.0f, "",
                       nullptr, nullptr });
    // The text has no "Off" here; typing "off" returns to the default of 1000 Hz.
    specs.push_back ({ pn::suffix (pn::RowParam::toneFreq), " Tone Frequency", false,
                       makeCentredRange (60.0f, 12000.0f, 1.0f, 1000.0f), 1000.0f, "",
                       [] (float v, int n) { return clip (formatHertz (v), n); }, hertzReader (1000.0f) });
    specs.push_back ({ pn::suffix (pn::RowParam::toneGain), " Tone Gain", false, plain (-12.0f, 12.0f, 0.1f), 0.0f, "",
                       [] (float v, int n) { return clip (std::abs (v) < 0.05f ? String ("Off") : signedText (v, 1, " dB"), n); },
                       [] (const String& t) { return pn::isWord (t, "off") ? 0.0f : pn::leadingNumber (t); } });
    // The reader skips the "Q", so "Q 1.00" reads back as 1.
    specs.push_back ({ pn::suffix (pn::RowParam::toneQ), " Tone Width", false, makeCentredRange (0.3f, 6.0f, 0.01f, 1.2f), 1.0f,
                       "", [] (float v, int n) { return clip ("Q " + withDecimals (v, 2), n); },
                       [] (const String& t) { return pn::leadingNumber (t); } });
    // Debug builds stop here when an entry is missing or out of order. The suffixes come from
    // RowParam itself, so a mismatch in the loop means the entries were pushed in the wrong order.
    jassert (specs.size() == (size_t) pn::numRowParameters);
    for (size_t i = 0; i < specs.size(); ++i)
        jassert (String (specs[i].suffix) == pn::rowParamSuffixes[i]);
    return specs;
}
} // namespace

// Skews the range so that the middle of the control lands on `centre`, which must lie strictly
// between start and end. With 0, 200 and 20, the lower half of the travel covers 0 to 20 and the
// upper half 20 to 200.
juce::NormalisableRange<float> makeCentredRange (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.setSkewForCentre (centre);
    return range;
}

// Values run from 0 to 100 in whole steps, so code that wants a 0..1 amount has to divide by 100.
// The 1 beside the id is the framework's version hint.
std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (const String& id, const String& name, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), defaultValue,
                                                        Attributes().withLabel ("%"));
}

// Gives 5.5 as "5.5 ms", 80 as "80 ms" and 1250 as "1.25 s", all of which parseMilliseconds reads
// back. Seconds keep two decimals, so 1234 shows as "1.23 s" and comes back as 1230.
String formatMilliseconds (float v)
{
    if (v < 10.0f)
        return String (v, 1) + " ms";
    if (v < 1000.0f)
        return String (juce::roundToInt (v)) + " ms";
    return String (v / 1000.0f, 2) + " s";
}

// Kilohertz keep one decimal, so 1234 shows as "1.2 kHz" and typing that text back gives 1200.
String formatHertz (float v)
{
    if (v < 1000.0f)
        return String (juce::roundToInt (v)) + " Hz";
    return String (v / 1000.0f, 1) + " kHz";
}

// The style parameter's value is an index into this list, so reordering the names would change
// what a saved index selects.
const juce::StringArray& getStyleNames()
{
    static const juce::StringArray names { "2-Step", "4x4 Garage", "Speed Garage", "Bassline", "Broken / Breakbeat" };
    return names;
}

// The parameter holds the index and not the number of bars: index 2 means 4 bars.
const juce::StringArray& getBarsChoices()
{
    static const juce::StringArray choices { "1 bar", "2 bars", "4 bars" };
    return choices;
}

const juce::StringArray& rowParameterSuffixes()
{
    // The spec table is built once for this list; the strings are copied, so they outlive it.
    static const juce::StringArray suffixes = [] {
        juce::StringArray s;
        for (const auto& spec : rowParameterSpecs())
            s.add (spec.suffix);
        return s;
    }();
    return suffixes;
}

// Expects the suffix alone, without the row key: "decay" gives 4, the same number as
// RowParam::decay. The match is case-sensitive and an unknown suffix gives -1.
int rowParameterIndex (const String& suffix)
{
    return rowParameterSuffixes().indexOf (suffix);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using juce::ParameterID;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { pn::ids::style, 1 }, "Style", getStyleNames(), 0));
    // The default of 1 is an index and selects "2 bars".
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { pn::ids::bars, 1 }, "Length", getBarsChoices(), 1));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { pn::ids::swing, 1 }, "Swing",
                                                             juce::NormalisableRange<float> (50.0f, 75.0f, 0.5f), 58.0f,
                                                             Attributes().withLabel ("%")));
    layout.add (makePercentParameter (pn::ids::density, "Density", 50.0f));
    layout.add (makePercentParameter (pn::ids::ghosts, "Ghosts", 50.0f));
    layout.add (makePercentParameter (pn::ids::skip, "Skip", 50.0f));
    layout.add (makePercentParameter (pn::ids::variation, "Variation", 40.0f));
    layout.add (makePercentParameter (pn::ids::humanize, "Humanize", 20.0f));
    layout.add (makePercentParameter (pn::ids::accent, "Accent", 50.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { pn::ids::volume, 1 }, "Volume",
                                                             juce::NormalisableRange<float> (-30.0f, 6.0f, 0.1f), 0.0f,
                                                             Attributes().withLabel ("dB")));
    // The range starts at 0, which stands for "Off"; the reader turns that word back into 0.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        ParameterID { pn::ids::busLowCut, 1 }, "Bus Low Cut", makeCentredRange (0.0f, 250.0f, 1.0f, 60.0f), 0.0f,
        Attributes()
            .withLabel ("Hz")
            .withStringFromValueFunction (
                [] (float v, int n) { return clip (v < 1.0f ? String ("Off") : String (juce::roundToInt (v)) + " Hz", n); })
            .withValueFromStringFunction ([] (const String& t) { return pn::isWord (t, "off") ? 0.0f : pn::parseHertz (t); })));
    layout.add (makePercentParameter (pn::ids::busGlue, "Bus Glue", 0.0f));
    layout.add (makePercentParameter (pn::ids::busDrive, "Bus Drive", 0.0f));

    // Fetched once before the loop, as each call would rebuild the table.
    const auto specs = rowParameterSpecs();
    for (int row = 0; row < (int) std::size (pn::rowKeyIds); ++row)
    {
        const auto& key = pn::rowKeys()[row];
        const auto& rowName = pn::rowDisplayNames()[row];
        for (const auto& spec : specs)
        {
            // Row "kick" with suffix "tune" gives the id "kick_tune" and the name "Kick Tune".
            // Saved projects refer to these ids, so neither part may change.
            const ParameterID id { key + "_" + spec.suffix, 1 };
            const String name = rowName + spec.namePart;
            if (spec.isSwitch)
            {
                layout.add (std::make_unique<juce::AudioParameterBool> (id, name, spec.defaultValue > 0.5f));
                continue;
            }
            auto attributes = Attributes().withLabel (spec.label);
            // The with... functions return a changed copy, hence the assignment back. Specs
            // without text functions keep the framework's own conversion.
            if (spec.toText)
                attributes = attributes.withStringFromValueFunction (spec.toText);
            if (spec.fromText)
                attributes = attributes.withValueFromStringFunction (spec.fromText);
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, name, spec.range, spec.defaultValue, attributes));
        }
    }

    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { pn::ids::tempo, 1 }, "Preview Tempo",
                                                             juce::NormalisableRange<float> (70.0f, 180.0f, 1.0f), 132.0f,
                                                             Attributes().withLabel ("BPM")));
    return layout;
}
