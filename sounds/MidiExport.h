#pragma once

#include "engine/FeelRenderer.h"
#include "engine/GrooveGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace pn
{
class FolderHandle;

constexpr int exportTicksPerQuarter = 960;

// The feel inputs of a MIDI export: unchanged with feel; without it straight, unhumanised, with no
// nudges, row swing, hit offsets or groove. Accent and tempo stay.
FeelSettings exportFeel (FeelSettings feel, bool withFeel) noexcept;

// Writes the sequence as a one-track Standard MIDI File (format 1, 960 ticks per quarter note),
// replacing the target. True only when the whole file was written, flushed and closed; a failed
// write leaves no file behind.
bool writeMidiSequence (const juce::MidiMessageSequence& sequence, const juce::File& target);
// The same, into the named file of a folder held open.
bool writeMidiSequence (const juce::MidiMessageSequence& sequence, const FolderHandle& folder, const juce::String& name);
} // namespace pn

// Renders the pattern through the feel renderer (rows flagged in `excluded` left out), keeps the
// events that pass the chance test of loop cycle `cycle`, and appends them to `out` with
// `offsetBeats` added to their times and chance 100. Returns the pattern's length in beats.
// Played as a loop, a hit the feel moves across the pattern's start or end wraps to its other
// end; asClip keeps it where the feel put it instead (before the start, into the pattern before;
// past the end, into the one after), and the list then need not be in time order.
double appendExportEvents (const Pattern& pattern, const FeelSettings& feel, const RowMask& excluded, PlaybackEvents& out,
                           double offsetBeats, int64_t cycle, bool asClip = false);
