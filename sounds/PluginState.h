#pragma once

#include "engine/GrooveReference.h"
#include "engine/Pattern.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <vector>

// Step text of one row: 128 words "v:r:n:p:l:c:o".
juce::String rowStepsToText (const RowSteps& steps);
void rowStepsFromText (const juce::String& text, RowSteps& steps);

// Each step's random value at full precision (attribute "random" beside "steps"): 128 decimal
// words that read back as the same floats. The reader takes a value only from a text of exactly
// 128 finite values within -1..1, and only where it agrees with the three decimals that the step
// text already put into the step; anything else leaves the steps as the step text made them.
juce::String rowRandomToText (const RowSteps& steps);
void rowRandomFromText (const juce::String& text, RowSteps& steps);

// Groove text: "swing flag bars tempo onsets | 16 velocity factors | 16 timing offsets".
juce::String grooveToText (const GrooveReference& groove);
GrooveReference grooveFromText (const juce::String& text);

// Song chain text of the state: one word per entry, the slot index and "f" for a fill ("0 0 0 0f").
juce::String chainToStateText (const std::vector<SongChainEntry>& chain);
// Reads at most 16 entries; words naming a slot outside 0..7 are refused.
std::vector<SongChainEntry> chainFromStateText (const juce::String& text);

namespace pn
{
// The children of that type in their order, at most maxCount of them. Children of other types
// (from a newer version) are passed over wherever they stand, so they shift nothing.
std::vector<juce::ValueTree> childrenOfType (const juce::ValueTree& parent, const juce::Identifier& type, int maxCount);

// A leading decimal integer (optional sign; text after the digits ignored; no digits gives 0),
// saturated instead of overflowing.
int64_t parseLeadingInteger (const juce::String& text);

// A finite number from a state attribute, or the default when it is missing or not finite.
double finiteOr (const juce::var& value, double defaultValue);

// At most maxCharacters characters of the text and at most maxBytes bytes of its UTF-8, cut at a
// character. Free text from a state is bounded by what the editor can show.
juce::String boundedText (const juce::String& text, int maxCharacters, int maxBytes);
constexpr int maxTrackNameCharacters = 24; // the rename rule

// Whether a name never keeps the character: C0 and C1 controls (TAB, ESC, BEL and U+0085 among
// them), DEL, the line and paragraph separators and the bidirectional controls, with which a
// name shown or made part of a file name reads differently from what it holds ("kick\u202Egnp.exe").
bool isHiddenNameCharacter (juce::juce_wchar c) noexcept;
juce::String withoutHiddenCharacters (const juce::String& text);
// A track name as it is stored: hidden characters removed, blanks trimmed at both ends, at most
// maxTrackNameCharacters characters and maxFileNameBytes bytes. One pass that stops at the bound.
juce::String cleanTrackName (const juce::String& text);
constexpr int maxPresetNameCharacters = 60; // the preset name rule
// The preset name rule's UTF-8 bound: the name, the framework's temporary-file suffix ("_temp" and
// eight hex digits, a bracketed number when taken) and ".pindrel" stay within a file name's 255 bytes.
constexpr int maxPresetNameBytes = 200;
constexpr int maxFileNameBytes = 255;

// Whether bytes from outside (a state blob, a file) are well-formed UTF-8 up to their end or
// first zero byte. The framework's strings assume it: a malformed sequence reads past the text.
bool isValidUtf8 (const void* data, size_t numBytes);

// Whether XML text from outside is one the parser can take in bounded time and memory: at most
// maxStateXmlBytes bytes and maxStateXmlElements elements, each with at most maxStateXmlAttributes
// attributes, nesting at most maxDepth deep (the framework's parser recurses once per level), no
// DTD, no processing instruction but the leading XML declaration (the parser loops for ever on one
// followed by text), nothing left unterminated.
bool xmlNestingWithin (const char* text, size_t numBytes, int maxDepth);
constexpr int maxStateXmlDepth = 32;
constexpr size_t maxStateXmlBytes = (size_t) 4 << 20;
constexpr int maxStateXmlElements = 20000;
constexpr int maxStateXmlAttributes = 64;

// The element of state, snapshot or preset text from outside, or null when the text fails the
// guard above or the parser reports any error.
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);
} // namespace pn
