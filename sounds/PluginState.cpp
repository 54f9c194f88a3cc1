/*
 * Turns step rows, grooves and song chains into state text and back, and checks text, XML and
 * names that come from outside. The writers emit words separated by blanks; the readers clamp
 * numbers into range, fall back to a default or refuse the whole text, so damaged input raises no
 * error. A row is read in two passes: rowStepsFromText resets and fills the steps, then
 * rowRandomFromText refines their humanise values, so the order matters. XML passes
 * xmlNestingWithin before parseStateXml lets the parser see it. The functions share no changing
 * state and work only on their arguments.
 */
#include "sounds/PluginState.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

using juce::String;

namespace
{
bool isFinite (double v)
{
    return std::isfinite (v);
}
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
    // Capping at 2^40 after each digit keeps value * 10 + 9 far inside 64 bits, so a digit run of
    // any length cannot overflow. Callers clamp or range-check the result afterwards.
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
    // A null pointer counts as valid only as an empty block.
    if (data == nullptr)
        return numBytes == 0;
    // The count is capped before the cast, since a larger size_t could turn into a negative int.
    return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data),
                                                  (int) std::min (numBytes, (size_t) std::numeric_limits<int>::max()));
}

bool pn::xmlNestingWithin (const char* text, size_t numBytes, int maxDepth)
{
    if (text == nullptr)
        return true;
    // The size is checked first, so both passes below run over a bounded text.
    if (numBytes > maxStateXmlBytes)
        return false;
    // The guard reads the text the way the framework's parser does only where the text is as the
    // writers make it; anything else is refused, since the parser keeps going after an error and
    // may then read quoted text as markup (nesting the guard never counted) or loop for ever.
    const auto at = [&] (size_t i) { return i < numBytes ? text[i] : '\0'; };
    // The test i <= numBytes comes before the subtraction, which would otherwise wrap round to a
    // huge length. Like at(), this makes looking ahead near the end harmless: it simply does not
    // match.
    const auto startsWithAt = [&] (size_t i, const char* head) {
        const auto length = std::strlen (head);
        return i <= numBytes && numBytes - i >= length && std::strncmp (text + i, head, length) == 0;
    };
    const auto isBlank = [] (char c) { return c == ' ' || (c >= 9 && c <= 13); };
    // Only ASCII name characters count, so a tag or attribute name with any other letter is
    // refused below.
    const auto isNameChar = [] (char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
               || c == '.';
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
            // The blank after "<?xml" is required because longer names begin the same way:
            // "<?xml-stylesheet" is refused here.
            if (i != declarationAt || ! startsWithAt (i, "<?xml") || ! isBlank (at (i + 5)))
                return false;
        }
        else if (at (i) == '&')
        {
            // This pass does not know about comments or CDATA sections, so a bare "&" is refused
            // inside them too.
            size_t j = i + 1;
            if (startsWithAt (j, "amp;") || startsWithAt (j, "lt;") || startsWithAt (j, "gt;") || startsWithAt (j, "quot;")
                || startsWithAt (j, "apos;"))
                continue;
            if (at (j++) != '#')
                return false;
            const bool hex = at (j) == 'x';
            j += hex ? 1 : 0;
            size_t digits = 0;
            // Counting stops at nine digits, one more than allowed, so that an overlong number
            // shows up in the test below. "&#x41;" gives two digits and passes; nine digits give
            // digits == 9 and fail.
            while (digits < 9 && (hex ? std::isxdigit ((unsigned char) at (j)) : std::isdigit ((unsigned char) at (j))))
                ++j, ++digits;
            if (digits == 0 || digits > 8 || at (j) != ';')
                return false;
        }
    }

    // The second pass follows the structure: depth is the number of elements open at this point,
    // elements the total of opening tags so far.
    int depth = 0, elements = 0;
    size_t i = 0;
    while (at (i) != '\0')
    {
        if (at (i++) != '<')
            continue;
        // Unterminated comments, sections and tags are refused: the parser reads an open root
        // tag cut short as a whole empty element.
        const auto skipPast = [&] (const char* end) {
            // Reaching the end of the text means the construct was never closed. On success i
            // stands just behind the end mark, where the outer loop goes on.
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
        // The first pass has refused every other processing instruction, so this can only be the
        // leading XML declaration.
        if (first == '?')
        {
            if (! skipPast ("?>"))
                return false;
            continue;
        }
        if (first == '/')
        {
            // Stopping at 0 matters: if stray closing tags made the depth negative, the same
            // number of extra levels could be opened later without reaching maxDepth.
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
            // A "/" without ">" right behind it matches neither ending and is refused as a bad
            // attribute name.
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
            // Everything up to the matching quote is skipped, so a "<" or ">" within a value is
            // not counted as markup.
            while (at (i) != '\0' && at (i) != quote)
                ++i;
            // At the end of the text at() gives a zero, which is not the quote, so an unclosed
            // value is refused here.
            if (at (i++) != quote)
                return false;
            // The tree's property sets search linearly: many attributes on one element cost their square.
            if (++attributes > maxStateXmlAttributes)
                return false;
        }
        if (++elements > maxStateXmlElements)
            return false;
        // A self-closing element opens no level: "<a><b/></a>" reaches depth 1 but counts as two
        // elements.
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
    // This call does the parsing, so the error text below is meaningful only after it.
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
        // Both limits are tested before the character is taken, so a multi-byte character is kept
        // whole or dropped. With maxBytes 4, characters of 1, 2 and 3 bytes give the first two (3
        // bytes), as the third would make 6.
        if (characters >= maxCharacters || bytes + width > maxBytes)
            break;
        bytes += width;
        ++p;
    }
    return p.isEmpty() ? text : String (start, p);
}

std::vector<juce::ValueTree> pn::childrenOfType (const juce::ValueTree& parent, const juce::Identifier& type, int maxCount)
{
    std::vector<juce::ValueTree> found;
    for (const auto& child : parent)
    {
        if ((int) found.size() >= maxCount)
            break;
        if (child.hasType (type))
            found.push_back (child);
    }
    return found;
}

bool pn::isHiddenNameCharacter (juce::juce_wchar c) noexcept
{
    // The space (0x20) and the no-break space (0xa0) lie just outside the ranges and are kept.
    // 0x2028 to 0x202e covers the two separators together with the bidirectional embeddings and
    // overrides, 0x2066 to 0x2069 the isolates.
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e)
           || (c >= 0x2066 && c <= 0x2069);
}

String pn::withoutHiddenCharacters (const String& text)
{
    String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! isHiddenNameCharacter (c))
            kept += c;
    return kept;
}

String pn::cleanTrackName (const String& text)
{
    String kept;
    // Counts only kept characters, so hidden ones and leading blanks do not use up the limit.
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && characters < maxTrackNameCharacters;)
    {
        const auto c = p.getAndAdvance();
        // Blanks are dropped as long as nothing has been kept, which also catches a blank that
        // follows a leading hidden character.
        if (isHiddenNameCharacter (c) || (characters == 0 && juce::CharacterFunctions::isWhitespace (c)))
            continue;
        kept += c;
        ++characters;
    }
    // The end is trimmed last, because the cut at the limit can itself leave a blank there.
    return boundedText (kept, maxTrackNameCharacters, maxFileNameBytes).trimEnd();
}

double pn::finiteOr (const juce::var& value, double defaultValue)
{
    // A missing property reads as void and must be caught first: converted to a number it would
    // give 0 instead of the default.
    if (value.isVoid())
        return defaultValue;
    const double v = value.isString() ? value.toString().getDoubleValue() : (double) value;
    return isFinite (v) ? v : defaultValue;
}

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
        // The humanise value is written in thousandths, so 0.12345 becomes 123; rowRandomToText
        // keeps the rest. A step may read "100:1:250:-12:1:100:0", with humanise 0.25 and pitch
        // -12.
        text << (int) s.velocity << ':' << (int) s.rolls << ':' << (int) std::nearbyint (s.humanise * 1000.0f) << ':'
             << (int) s.pitch << ':' << (int) s.length << ':' << (int) s.chance << ':' << (int) s.offset;
    }
    return text;
}

void rowStepsFromText (const String& text, RowSteps& steps)
{
    // Resetting first means that steps without a word in the text end up at their defaults, not at
    // old values.
    steps.fill (Step {});
    if (text.isEmpty())
        return;

    juce::StringArray words;
    // The text is cut before splitting, which bounds the number of words. A doubled blank makes an
    // empty word that still takes up one step.
    words.addTokens (text.substring (0, 1 << 16), " ", "");
    for (int i = 0; i < std::min (words.size(), pn::maxSteps); ++i)
    {
        juce::StringArray fields;
        fields.addTokens (words[i], ":", "");
        // The default applies only to a field beyond the end of the word, so shorter words still
        // load. A field that is present but empty reads as 0 and is then clamped: an empty chance
        // becomes 1, a missing one 100.
        auto field = [&] (int index, int64_t missing) {
            return index < fields.size() ? pn::parseLeadingInteger (fields[index]) : missing;
        };

        auto& s = steps[(size_t) i];
        // Clamping happens in 64 bits, before the narrowing cast: 300 becomes 127, where a bare
        // cast to uint8_t would give 44.
        s.velocity = (uint8_t) juce::jlimit ((int64_t) 0, (int64_t) 127, field (0, 0));
        s.rolls = (uint8_t) juce::jlimit ((int64_t) 1, (int64_t) 3, field (1, 1));
        s.humanise = juce::jlimit (
            -1.0f, 1.0f, (float) ((double) juce::jlimit ((int64_t) -1000000, (int64_t) 1000000, field (2, 0)) / 1000.0));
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
        // std::to_chars writes no terminating zero, so the end comes from written.ptr. A failed
        // conversion would add an empty word, at which the reader refuses the whole text.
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
    // Values are collected here first, so a refusal halfway through leaves the steps untouched.
    std::array<float, pn::maxSteps> values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0 && (p == end || *p++ != ' '))
            return;
        const auto read = std::from_chars (p, end, values[i]);
        // std::from_chars also accepts "inf" and "nan", hence the separate test for finite values.
        if (read.ec != std::errc() || read.ptr == p || ! std::isfinite (values[i]) || std::abs (values[i]) > 1.0f)
            return;
        p = read.ptr;
    }
    if (p != end)
        return;

    // Both sides are compared in thousandths, as the step text stores them. With 0.123 in the
    // step, 0.12345 is taken since both round to 123, while 0.2 is ignored and the step text wins.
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
    // Splitting keeps empty parts, so this demands exactly two bars.
    if (sections.size() != 3)
        return {};

    juce::StringArray words[3];
    // Without the trim, the blanks beside each bar would count as empty words and upset the exact
    // counts below.
    for (int i = 0; i < 3; ++i)
        words[i].addTokens (sections[i].trim(), " ", "");
    // The first section needs at least five words and ignores further ones; the two lists must
    // have exactly 16 each.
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
    // An unusable tempo has become 0 above, so it refuses the whole groove, while other bad
    // numbers are only clamped or replaced.
    if (! (g.tempo > 0.0))
        return {};
    for (int i = 0; i < 16; ++i)
    {
        g.velocityFactor[(size_t) i] = (float) juce::jlimit (0.5, 1.25, number (words[1][i], 1.0));
        g.timing[(size_t) i] = juce::jlimit (-0.25, 0.25, number (words[2][i], 0.0));
    }
    // Set only once all checks have passed.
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
        // Only accepted entries count towards the limit; empty and refused words do not.
        if ((int) chain.size() >= pn::maxChainEntries)
            break;
        const auto slot = pn::parseLeadingInteger (word);
        // The range is tested on the 64-bit value before the cast to int. A refused word leaves no
        // gap: with eight slots, "9 2f" gives a single entry, slot 2 as a fill.
        if (slot < 0 || slot >= pn::numSlots)
            continue;
        chain.push_back ({ (int) slot, word.containsChar ('f') });
    }
    return chain;
}
