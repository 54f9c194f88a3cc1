#include "sounds/PluginState.h"

#include "engine/PindrelProcessor.h"
#include "sounds/BuiltInKits.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

using juce::String;
using juce::ValueTree;

namespace
{
const juce::Identifier idData ("PindrelData"), idLane ("Lane"), idSlots ("Slots"), idSlot ("Slot");

bool isFinite (double v) { return std::isfinite (v); }
} // namespace

//==============================================================================
int64_t pn::parseLeadingInteger (const String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    constexpr int64_t limit = (int64_t) 1 << 40;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = std::min (limit, value * 10 + (int64_t) (*p - '0'));
        ++p;
    }
    return negative ? -value : value;
}

bool pn::isValidUtf8 (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return numBytes == 0;
    return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data),
                                                  (int) std::min (numBytes, (size_t) std::numeric_limits<int>::max()));
}

bool pn::xmlNestingWithin (const char* text, size_t numBytes, int maxDepth)
{
    if (text == nullptr)
        return true;
    if (numBytes > maxStateXmlBytes)
        return false;
    // The guard reads the text the way the framework's parser does only where the text is as the
    // writers make it; anything else is refused, since the parser keeps going after an error and
    // may then read quoted text as markup (nesting the guard never counted) or loop for ever.
    const auto at = [&] (size_t i) { return i < numBytes ? text[i] : '\0'; };
    const auto startsWithAt = [&] (size_t i, const char* head) {
        const auto length = std::strlen (head);
        return i <= numBytes && numBytes - i >= length && std::strncmp (text + i, head, length) == 0;
    };
    const auto isBlank = [] (char c) { return c == ' ' || (c >= 9 && c <= 13); };
    const auto isNameChar = [] (char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    };

    // The XML declaration may only open the text (after a byte order mark and blanks).
    size_t declarationAt = startsWithAt (0, "\xef\xbb\xbf") ? 3 : 0;
    while (isBlank (at (declarationAt)))
        ++declarationAt;

    // Everywhere: no processing instruction but the declaration (the parser loops for ever on one
    // followed by text), and no escape but the writers' (the parser skips an unknown one to the
    // next ';' anywhere, a malformed number past a quote).
    for (size_t i = 0; at (i) != '\0'; ++i)
    {
        if (at (i) == '<' && at (i + 1) == '?')
        {
            if (i != declarationAt || ! startsWithAt (i, "<?xml") || ! isBlank (at (i + 5)))
                return false;
        }
        else if (at (i) == '&')
        {
            size_t j = i + 1;
            if (startsWithAt (j, "amp;") || startsWithAt (j, "lt;") || startsWithAt (j, "gt;") || startsWithAt (j, "quot;") || startsWithAt (j, "apos;"))
                continue;
            if (at (j++) != '#')
                return false;
            const bool hex = at (j) == 'x';
            j += hex ? 1 : 0;
            size_t digits = 0;
            while (digits < 9 && (hex ? std::isxdigit ((unsigned char) at (j)) : std::isdigit ((unsigned char) at (j))))
                ++j, ++digits;
            if (digits == 0 || digits > 8 || at (j) != ';')
                return false;
        }
    }

    int depth = 0, elements = 0;
    size_t i = 0;
    while (at (i) != '\0')
    {
        if (at (i++) != '<')
            continue;
        // Unterminated comments, sections and tags are refused: the parser reads an open root
        // tag cut short as a whole empty element.
        const auto skipPast = [&] (const char* end) {
            while (at (i) != '\0' && ! startsWithAt (i, end))
                ++i;
            if (at (i) == '\0')
                return false;
            i += std::strlen (end);
            return true;
        };
        if (startsWithAt (i, "!--"))
        {
            if (! skipPast ("-->"))
                return false;
            continue;
        }
        if (startsWithAt (i, "![CDATA["))
        {
            if (! skipPast ("]]>"))
                return false;
            continue;
        }
        const char first = at (i);
        if (first == '!')
            return false; // a DTD: never written, and its entities are the parser's to expand
        if (first == '?')
        {
            if (! skipPast ("?>"))
                return false;
            continue;
        }
        if (first == '/')
        {
            depth = std::max (0, depth - 1);
            continue;
        }

        // An opening tag as the writers make it: a name, then attributes name="value" (or with
        // single quotes) separated by blanks, then ">" or "/>".
        if (! isNameChar (first))
            return false;
        while (isNameChar (at (i)))
            ++i;
        int attributes = 0;
        bool selfClosing = false;
        for (;;)
        {
            while (isBlank (at (i)))
                ++i;
            if (at (i) == '/' && at (i + 1) == '>')
            {
                selfClosing = true;
                i += 2;
                break;
            }
            if (at (i) == '>')
            {
                ++i;
                break;
            }
            if (! isNameChar (at (i)))
                return false;
            while (isNameChar (at (i)))
                ++i;
            while (isBlank (at (i)))
                ++i;
            if (at (i++) != '=')
                return false;
            while (isBlank (at (i)))
                ++i;
            const char quote = at (i++);
            if (quote != '"' && quote != '\'')
                return false;
            while (at (i) != '\0' && at (i) != quote)
                ++i;
            if (at (i++) != quote)
                return false;
            // The tree's property sets search linearly: many attributes on one element cost their square.
            if (++attributes > maxStateXmlAttributes)
                return false;
        }
        if (++elements > maxStateXmlElements)
            return false;
        if (! selfClosing && ++depth > maxDepth)
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> pn::parseStateXml (const String& text)
{
    if (! xmlNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxStateXmlDepth))
        return {};
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    // Anything the parser had to step over (an unmatched tag, a bad escape) is refused whole.
    if (document.getLastParseError().isNotEmpty())
        return {};
    return xml;
}

String pn::boundedText (const String& text, int maxCharacters, int maxBytes)
{
    auto p = text.getCharPointer();
    const auto start = p;
    for (int characters = 0, bytes = 0; ! p.isEmpty(); ++characters)
    {
        const auto width = (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);
        if (characters >= maxCharacters || bytes + width > maxBytes)
            break;
        bytes += width;
        ++p;
    }
    return p.isEmpty() ? text : String (start, p);
}

double pn::finiteOr (const juce::var& value, double defaultValue)
{
    if (value.isVoid())
        return defaultValue;
    const double v = value.isString() ? value.toString().getDoubleValue() : (double) value;
    return isFinite (v) ? v : defaultValue;
}

namespace
{
int64_t readInteger (const ValueTree& tree, const juce::Identifier& id, int64_t defaultValue)
{
    if (! tree.hasProperty (id))
        return defaultValue;
    const auto& v = tree[id];
    if (v.isString())
        return pn::parseLeadingInteger (v.toString());
    const double d = (double) v;
    return isFinite (d) ? (int64_t) juce::jlimit (-1.0e12, 1.0e12, d) : defaultValue;
}

bool isExactlyOne (const juce::var& v)
{
    return v.isString() ? v.toString() == "1" : ! v.isVoid() && (double) v == 1.0;
}

int readInt (const ValueTree& tree, const juce::Identifier& id, int defaultValue, int low, int high)
{
    return (int) juce::jlimit ((int64_t) low, (int64_t) high, readInteger (tree, id, defaultValue));
}

uint32_t readSeed (const ValueTree& tree, const juce::Identifier& id, uint32_t defaultValue)
{
    return (uint32_t) (uint64_t) readInteger (tree, id, (int64_t) defaultValue);
}

bool readBool (const ValueTree& tree, const juce::Identifier& id, bool defaultValue)
{
    return tree.hasProperty (id) ? (bool) tree[id] : defaultValue;
}

juce::var seedVar (uint32_t seed)
{
    return juce::var ((juce::int64) seed);
}
} // namespace

//==============================================================================
String rowStepsToText (const RowSteps& steps)
{
    String text;
    text.preallocateBytes (128 * 16);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& s = steps[i];
        if (i > 0)
            text << ' ';
        text << (int) s.velocity << ':' << (int) s.rolls << ':' << (int) std::nearbyint (s.humanise * 1000.0f) << ':'
             << (int) s.pitch << ':' << (int) s.length << ':' << (int) s.chance << ':' << (int) s.offset;
    }
    return text;
}

void rowStepsFromText (const String& text, RowSteps& steps)
{
    steps.fill (Step {});
    if (text.isEmpty())
        return;

    juce::StringArray words;
    words.addTokens (text.substring (0, 1 << 16), " ", "");
    for (int i = 0; i < std::min (words.size(), pn::maxSteps); ++i)
    {
        juce::StringArray fields;
        fields.addTokens (words[i], ":", "");
        auto field = [&] (int index, int64_t missing) {
            return index < fields.size() ? pn::parseLeadingInteger (fields[index]) : missing;
        };

        auto& s = steps[(size_t) i];
        s.velocity = (uint8_t) juce::jlimit ((int64_t) 0, (int64_t) 127, field (0, 0));
        s.rolls = (uint8_t) juce::jlimit ((int64_t) 1, (int64_t) 3, field (1, 1));
        s.humanise = juce::jlimit (-1.0f, 1.0f, (float) ((double) juce::jlimit ((int64_t) -1000000, (int64_t) 1000000, field (2, 0)) / 1000.0));
        s.pitch = (int8_t) juce::jlimit ((int64_t) -36, (int64_t) 36, field (3, 0));
        s.length = (uint8_t) juce::jlimit ((int64_t) 1, (int64_t) 128, field (4, 1));
        s.chance = (uint8_t) juce::jlimit ((int64_t) 1, (int64_t) 100, field (5, 100));
        s.offset = (int8_t) juce::jlimit ((int64_t) -20, (int64_t) 20, field (6, 0));
    }
}

// The random values are written as the shortest decimal text that reads back as the same float,
// and read with the standard parser of that form: the framework's number texts do not round-trip
// a float exactly, and the standard ones do not depend on the locale.
String rowRandomToText (const RowSteps& steps)
{
    std::string text;
    text.reserve (steps.size() * 12);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        char word[32];
        const auto written = std::to_chars (word, word + sizeof (word), steps[i].humanise);
        if (i > 0)
            text += ' ';
        text.append (word, written.ec == std::errc() ? written.ptr : word);
    }
    return String (text);
}

void rowRandomFromText (const String& text, RowSteps& steps)
{
    constexpr size_t maxBytes = 4096;
    const auto bytes = text.getNumBytesAsUTF8();
    if (bytes == 0 || bytes > maxBytes)
        return;

    const char* p = text.toRawUTF8();
    const char* const end = p + bytes;
    std::array<float, pn::maxSteps> values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0 && (p == end || *p++ != ' '))
            return;
        const auto read = std::from_chars (p, end, values[i]);
        if (read.ec != std::errc() || read.ptr == p || ! std::isfinite (values[i]) || std::abs (values[i]) > 1.0f)
            return;
        p = read.ptr;
    }
    if (p != end)
        return;

    for (size_t i = 0; i < values.size(); ++i)
        if (std::nearbyint (values[i] * 1000.0f) == std::nearbyint (steps[i].humanise * 1000.0f))
            steps[i].humanise = values[i];
}

String grooveToText (const GrooveReference& g)
{
    String text;
    text << String (g.swing, 4) << ' ' << (g.hasSwing ? 1 : 0) << ' ' << g.bars << ' ' << String (g.tempo, 2) << ' '
         << g.onsetCount << " |";
    for (auto v : g.velocityFactor)
        text << ' ' << String (v, 3);
    text << " |";
    for (auto t : g.timing)
        text << ' ' << String (t, 4);
    return text;
}

GrooveReference grooveFromText (const String& text)
{
    if (text.getNumBytesAsUTF8() > 4096)
        return {};
    juce::StringArray sections;
    sections.addTokens (text, "|", "");
    if (sections.size() != 3)
        return {};

    juce::StringArray words[3];
    for (int i = 0; i < 3; ++i)
        words[i].addTokens (sections[i].trim(), " ", "");
    if (words[0].size() <= 4 || words[1].size() != 16 || words[2].size() != 16)
        return {};

    auto number = [] (const String& w, double fallback) {
        const double v = w.getDoubleValue();
        return isFinite (v) ? v : fallback;
    };

    GrooveReference g;
    g.swing = juce::jlimit (0.5, 0.75, number (words[0][0], 0.5));
    g.hasSwing = pn::parseLeadingInteger (words[0][1]) != 0;
    g.bars = (int32_t) juce::jlimit ((int64_t) 1, (int64_t) 1024, pn::parseLeadingInteger (words[0][2]));
    g.tempo = number (words[0][3], 0.0);
    g.onsetCount = (int32_t) juce::jlimit ((int64_t) 0, (int64_t) 1000000, pn::parseLeadingInteger (words[0][4]));
    if (! (g.tempo > 0.0))
        return {};
    for (int i = 0; i < 16; ++i)
    {
        g.velocityFactor[(size_t) i] = (float) juce::jlimit (0.5, 1.25, number (words[1][i], 1.0));
        g.timing[(size_t) i] = juce::jlimit (-0.25, 0.25, number (words[2][i], 0.0));
    }
    g.valid = true;
    return g;
}

String chainToStateText (const std::vector<SongChainEntry>& chain)
{
    juce::StringArray words;
    for (const auto& e : chain)
        words.add (String (e.slot) + (e.fill ? "f" : ""));
    return words.joinIntoString (" ");
}

std::vector<SongChainEntry> chainFromStateText (const String& text)
{
    std::vector<SongChainEntry> chain;
    juce::StringArray words;
    words.addTokens (text.substring (0, 4096), " ", "");
    for (const auto& word : words)
    {
        if (word.isEmpty())
            continue;
        if ((int) chain.size() >= pn::maxChainEntries)
            break;
        const auto slot = pn::parseLeadingInteger (word);
        if (slot < 0 || slot >= pn::numSlots)
            continue;
        chain.push_back ({ (int) slot, word.containsChar ('f') });
    }
    return chain;
}

//==============================================================================
namespace
{
ValueTree laneTree (const RowSteps& steps, int division)
{
    ValueTree lane (idLane);
    lane.setProperty ("steps", rowStepsToText (steps), nullptr);
    lane.setProperty ("random", rowRandomToText (steps), nullptr);
    lane.setProperty ("div", division, nullptr);
    return lane;
}
} // namespace

ValueTree PindrelProcessor::writeState (bool extended)
{
    auto state = parameters.copyState();

    ValueTree data (idData);
    data.setProperty ("bars", pattern.bars, nullptr);
    if (extended)
    {
        data.setProperty ("multiOut", splitOutputs.load(), nullptr);
        data.setProperty ("midiTrigger", midiTrigger.load(), nullptr);
        data.setProperty ("key", grooveKey, nullptr);
    }
    data.setProperty ("preset", presetName, nullptr);
    data.setProperty ("builtInKit", builtInKit, nullptr);
    data.setProperty ("fillSeed", seedVar (fillSeed), nullptr);
    data.setProperty ("varySeed", seedVar (varySeed), nullptr);
    data.setProperty ("refName", grooveReferenceName, nullptr);
    data.setProperty ("refGroove", grooveReference.valid ? grooveToText (grooveReference) : String(), nullptr);

    for (int r = 0; r < pn::numRows; ++r)
    {
        const auto ri = (size_t) r;
        auto lane = laneTree (pattern.steps[ri], pattern.division[ri]);
        lane.setProperty ("active", pattern.inUse[ri], nullptr);
        lane.setProperty ("kind", (int) pattern.kind[ri], nullptr);
        lane.setProperty ("name", rowNames[ri], nullptr);
        lane.setProperty ("solo", rowSolo[ri], nullptr);
        lane.setProperty ("seed", seedVar (rowSeeds[ri]), nullptr);
        lane.setProperty ("locked", rowLocked[ri], nullptr);
        lane.setProperty ("held", rowHeld[ri], nullptr);
        lane.setProperty ("muted", rowMuted[ri], nullptr);
        lane.setProperty ("gain", (double) sampler.rowGain[ri].load(), nullptr);
        if (pn::rowHasOwnGhostAmount (r))
            lane.setProperty ("ghosts", (double) rowGhostAmounts[ri].load(), nullptr);
        const auto sample = sampler.getRowSample (r);
        lane.setProperty ("sample", sample != nullptr ? sample->source : String(), nullptr);
        if (extended && manualRootNote (r) >= 0)
            lane.setProperty ("note", manualRootNote (r), nullptr);
        data.appendChild (lane, nullptr);
    }

    if (extended)
    {
        // The slot being edited is written from the live model; the model itself stays as it is.
        auto written = slots;
        written[(size_t) modelSlot] = currentSlotRecord();

        data.setProperty ("slot", modelSlot, nullptr);
        ValueTree slotsTree (idSlots);
        for (const auto& slot : written)
        {
            ValueTree slotTree (idSlot);
            slotTree.setProperty ("used", slot.used, nullptr);
            if (slot.used)
            {
                slotTree.setProperty ("bars", slot.pattern.bars, nullptr);
                slotTree.setProperty ("fill", seedVar (slot.fillSeed), nullptr);
                slotTree.setProperty ("vary", seedVar (slot.varySeed), nullptr);
                for (int r = 0; r < pn::numRows; ++r)
                {
                    const auto ri = (size_t) r;
                    auto lane = laneTree (slot.pattern.steps[ri], slot.pattern.division[ri]);
                    lane.setProperty ("seed", seedVar (slot.rowSeeds[ri]), nullptr);
                    lane.setProperty ("locked", slot.locked[ri], nullptr);
                    lane.setProperty ("held", slot.held[ri], nullptr);
                    slotTree.appendChild (lane, nullptr);
                }
            }
            slotsTree.appendChild (slotTree, nullptr);
        }
        data.appendChild (slotsTree, nullptr);
        data.setProperty ("chain", chainToStateText (songChain), nullptr);
        data.setProperty ("song", songMode.load(), nullptr);
        data.setProperty ("songFill", songFillSeed, nullptr);
    }

    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (idData))
            state.removeChild (i, nullptr);
    state.appendChild (data, nullptr);
    return state;
}

//==============================================================================
void PindrelProcessor::readState (const ValueTree& tree, bool extended)
{
    if (! tree.hasType (parameters.state.getType()))
        return;
    // Listeners hear of the load once it is whole, not of each sample on the way.
    const ModelChangeBatch batch (*this);

    // Only what the format defines is kept: one "PARAM" per known parameter with its id and a finite,
    // legal value. Unknown children and attributes are dropped here, or every later state, undo
    // snapshot and preset would carry them on. The framework takes a parameter's value from the
    // first child naming its id, whatever the child's type.
    ValueTree copy (tree.getType());
    for (const auto& child : tree)
    {
        if (! child.hasProperty ("id"))
            continue;
        const auto id = child["id"].toString();
        auto* param = parameters.getParameter (id);
        if (param == nullptr || copy.getChildWithProperty ("id", id).isValid())
            continue;
        const auto& range = param->getNormalisableRange();
        const double fallback = param->convertFrom0to1 (param->getDefaultValue());
        ValueTree kept ("PARAM");
        kept.setProperty ("id", id, nullptr);
        kept.setProperty ("value", juce::jlimit ((double) range.start, (double) range.end, pn::finiteOr (child["value"], fallback)), nullptr);
        copy.appendChild (kept, nullptr);
    }

    // Parameters: older states lack the newer ones; every value is made finite and legal.
    using pn::RowParam;
    const juce::StringArray backFilled { pn::suffix (RowParam::lowCutRes),   pn::suffix (RowParam::highCutRes),
                                         pn::suffix (RowParam::lowCutSlope), pn::suffix (RowParam::highCutSlope),
                                         pn::suffix (RowParam::toneFreq),    pn::suffix (RowParam::toneGain),
                                         pn::suffix (RowParam::toneQ) };
    juce::StringArray backFillIds;
    for (const auto& key : pn::rowKeys())
        for (const auto& suffix : backFilled)
            backFillIds.add (key + "_" + suffix);
    backFillIds.add (pn::ids::accent);
    for (const auto& id : backFillIds)
        if (auto* param = parameters.getParameter (id))
            if (! copy.getChildWithProperty ("id", id).isValid())
            {
                ValueTree child ("PARAM");
                child.setProperty ("id", id, nullptr);
                child.setProperty ("value", (double) param->convertFrom0to1 (param->getDefaultValue()), nullptr);
                copy.appendChild (child, nullptr);
            }
    parameters.replaceState (copy);

    const auto data = tree.getChildWithName (idData);
    if (data.isValid())
    {
        pattern.bars = snapBars (readInt (data, "bars", 2, 1, 4));
        if (extended)
        {
            splitOutputs.store (readBool (data, "multiOut", false));
            midiTrigger.store (readBool (data, "midiTrigger", false));
            grooveKey = readInt (data, "key", -1, -1, 11);
        }
        presetName = pn::boundedText (data.getProperty ("preset", String()).toString(), pn::maxPresetNameCharacters, pn::maxPresetNameBytes);
        builtInKit = readInt (data, "builtInKit", 0, 0, 4);
        fillSeed = readSeed (data, "fillSeed", 0);
        varySeed = readSeed (data, "varySeed", 0);
        grooveReference = grooveFromText (data.getProperty ("refGroove", String()).toString());
        grooveReferenceName = grooveReference.valid ? pn::boundedText (data.getProperty ("refName", String()).toString(), pn::maxFileNameBytes, pn::maxFileNameBytes) : String();

        const float globalGhosts = getParameterValue (pn::ids::ghosts);
        for (int j = 0; j < pn::numRows; ++j)
        {
            const auto jj = (size_t) j;
            auto lane = data.getChild (j);
            if (! lane.hasType (idLane))
                lane = ValueTree (idLane);

            const bool trackRow = j >= pn::numDrumRows;
            const auto kindBefore = pattern.kind[jj];
            pattern.steps[jj].fill (Step {});
            pattern.inUse[jj] = trackRow ? readBool (lane, "active", false) : true;
            pattern.kind[jj] = (uint8_t) (trackRow && isExactlyOne (lane["kind"]) ? 1 : 0);
            pattern.division[jj] = (uint8_t) readInt (lane, "div", 1, 0, 3);
            rowNames[jj] = trackRow ? pn::boundedText (lane.getProperty ("name", String()).toString(), pn::maxTrackNameCharacters, pn::maxFileNameBytes) : String();
            rowSolo[jj] = readBool (lane, "solo", false);
            rowStepsFromText (lane.getProperty ("steps", String()).toString(), pattern.steps[jj]);
            rowRandomFromText (lane.getProperty ("random", String()).toString(), pattern.steps[jj]);
            rowSeeds[jj] = readSeed (lane, "seed", 1);
            rowLocked[jj] = readBool (lane, "locked", false);
            rowHeld[jj] = readBool (lane, "held", false);
            rowMuted[jj] = readBool (lane, "muted", false);
            sampler.rowGain[jj].store ((float) juce::jlimit (0.0, 1.5, pn::finiteOr (lane["gain"], 1.0)));

            const bool hasGhosts = pn::rowHasOwnGhostAmount (j);
            const double ghostDefault = pn::rowFollowsGhostsControl (j) ? globalGhosts : 0.0;
            // A ghost amount that is present but not finite gives 0, like a negative one.
            const double ghosts = hasGhosts ? pn::finiteOr (lane["ghosts"], lane.hasProperty ("ghosts") ? 0.0 : ghostDefault) : 0.0;
            rowGhostAmounts[jj].store ((float) juce::jlimit (0.0, 100.0, ghosts));

            const String source = lane.getProperty ("sample", String()).toString();
            if (extended)
            {
                manualRoot[jj] = lane.hasProperty ("note") ? readInt (lane, "note", -1, -1, 11) : -1;
                manualRootSource[jj] = manualRoot[jj] >= 0 ? source : String();
            }

            // The sample rule: keep what is loaded, else a kit sound, the built-in sound or the file.
            const auto current = sampler.getRowSample (j);
            const bool kindChanged = kindBefore != pattern.kind[jj];
            if (current != nullptr && current->source == source && ! (source.isEmpty() && kindChanged))
                continue;

            int kit = 0, drum = 0;
            if (pattern.kind[jj] != 1 && parseBuiltInSampleId (source, kit, drum))
                sampler.setRowSample (j, builtInKitSample (juce::jlimit (0, 4, kit), drum));
            else if (source.isEmpty() || source.startsWith ("builtin:") || ! juce::File::isAbsolutePath (source))
                useBuiltInSound (j);
            else if (! loadRowSample (j, juce::File (source)))
                useBuiltInSound (j);
        }

        if (extended)
        {
            const auto slotsTree = data.getChildWithName (idSlots);
            for (int i = 0; i < pn::numSlots; ++i)
            {
                auto& slot = slots[(size_t) i];
                slot = PatternSlot {};
                const auto slotTree = slotsTree.isValid() ? slotsTree.getChild (i) : ValueTree();
                if (! slotTree.isValid())
                    continue;
                slot.used = readBool (slotTree, "used", false);
                if (! slot.used)
                    continue;
                slot.pattern = pattern;
                slot.pattern.bars = snapBars (readInt (slotTree, "bars", pattern.bars, 1, 4));
                slot.fillSeed = readSeed (slotTree, "fill", 0);
                slot.varySeed = readSeed (slotTree, "vary", 0);
                for (int k = 0; k < std::min (slotTree.getNumChildren(), pn::numRows); ++k)
                {
                    const auto lane = slotTree.getChild (k);
                    const auto kk = (size_t) k;
                    rowStepsFromText (lane.getProperty ("steps", String()).toString(), slot.pattern.steps[kk]);
                    rowRandomFromText (lane.getProperty ("random", String()).toString(), slot.pattern.steps[kk]);
                    slot.pattern.division[kk] = (uint8_t) readInt (lane, "div", 1, 0, 3);
                    slot.rowSeeds[kk] = readSeed (lane, "seed", 1);
                    slot.locked[kk] = readBool (lane, "locked", false);
                    slot.held[kk] = readBool (lane, "held", false);
                }
            }

            rowFocused.fill (false);
            modelSlot = readInt (data, "slot", 0, 0, pn::numSlots - 1);
            slots[(size_t) modelSlot].used = false;
            // The queue is emptied first, so the audio thread cannot switch to a slot queued before.
            pendingSlot.store (-1);
            currentSlot.store (modelSlot);
            songChain = chainFromStateText (data.getProperty ("chain", String()).toString());
            songMode.store (readBool (data, "song", false) && ! songChain.empty());
            if (! songMode.load())
                songPosition.store (-1);
            songFillSeed = (int) readInteger (data, "songFill", 1);
        }
    }

    syncGeneratorMirrors();
    rebuildPlayback();
    notifyModelChanged (pn::allChanged);
}

//==============================================================================
void PindrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::MessageManagerLock messageLock;
    if (auto xml = writeState (true).createXml())
        copyXmlToBinary (*xml, destData);
}

void PindrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's binary XML form: "VC2!", a 32-bit little-endian text length, the text.
    // Text that is not well-formed UTF-8 is refused before the framework makes a string of it.
    if (data == nullptr || sizeInBytes < 9 || std::memcmp (data, "VC2!", 4) != 0)
        return;
    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto available = (size_t) std::min (textLength, sizeInBytes - 8);
    if (textLength <= 0 || ! pn::isValidUtf8 (bytes + 8, available)
        || ! pn::xmlNestingWithin (bytes + 8, available, pn::maxStateXmlDepth))
        return;

    // The text as the framework's binary reader takes it, parsed through the state guard.
    const auto xml = pn::parseStateXml (String::fromUTF8 (bytes + 8, (int) available));
    const juce::MessageManagerLock messageLock;
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return;

    readState (ValueTree::fromXml (*xml), true);
    history.clear();
    historyIndex = -1;
    pushHistory();
    undoResetRequested.store (true);
}

String PindrelProcessor::stateAsXmlText()
{
    if (auto xml = writeState (false).createXml())
        return xml->toString (juce::XmlElement::TextFormat().singleLine());
    return {};
}
