#include "engine/PindrelProcessor.h"
#include "sounds/FolderHandle.h"
#include "sounds/MidiExport.h"
#include "sounds/PluginState.h"
#include "sounds/PrivateFolder.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double ticksPerBeat = (double) pn::exportTicksPerQuarter;
constexpr double drumNoteTicks = 120.0;

juce::String styleName (int style)
{
    return getStyleNames()[juce::jlimit (0, getStyleNames().size() - 1, style)];
}

double exportTempo (double bpm) noexcept
{
    return bpm > 0.0 && std::isfinite (bpm) ? bpm : 130.0;
}

// Ticks are rounded here, the way the file writer would round them, so that events that land on
// the same tick keep the order in which they were added: a note-off before the next note-on.
double toTick (double ticks) noexcept
{
    return (double) juce::roundToInt (ticks);
}

// Adds the export events (clip times) as notes, then the end-of-track event. Every event lies
// within 0..end of track: a hit the feel moves before the start sits at tick 0, one past the end
// on its last tick, and a note that would ring past the end is cut there, so end-of-track is the
// last event of the track and no note is shorter than a tick. Drum files use each row's fixed
// note on channel 10 with short notes; a row file uses channel 1, note 60 + the event's note and
// its own length when it has one.
void addNotes (juce::MidiMessageSequence& sequence, PlaybackEvents events, double totalBeats, bool rowFile)
{
    const double end = toTick (std::max (totalBeats, 0.0) * ticksPerBeat);
    if (end < 1.0)
    {
        sequence.addEvent (juce::MidiMessage::endOfTrack(), 0.0);
        sequence.updateMatchedPairs();
        return;
    }
    // In time order, so that a note-off and the next note-on of that note on one tick keep their
    // order (clip times need not be sorted).
    std::stable_sort (events.begin(), events.end(),
                      [] (const PlaybackEvent& a, const PlaybackEvent& b) { return a.time < b.time; });
    for (const auto& e : events)
    {
        const int velocity = juce::jlimit (1, 127, (int) std::lround (e.velocity * 127.0f));
        const double onFraction = juce::jlimit (0.0, end, e.time * ticksPerBeat);
        const double on = juce::jlimit (0.0, end - 1.0, toTick (onFraction));
        const int channel = rowFile ? 1 : 10;
        const int note = rowFile ? juce::jlimit (0, 127, 60 + e.note) : rowMidiNote (e.row);
        const double ticks = rowFile && e.lengthBeats > 0.0 ? e.lengthBeats * ticksPerBeat - 1.0 : drumNoteTicks;
        const double off = juce::jlimit (on + 1.0, end, toTick (onFraction + ticks));

        sequence.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), on);
        sequence.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), off);
    }
    sequence.addEvent (juce::MidiMessage::endOfTrack(), end);
    sequence.updateMatchedPairs();
}
} // namespace

double PindrelProcessor::buildExportEvents (const FeelSettings& feel, const RowMask& excluded, PlaybackEvents& out,
                                            bool asClip) const
{
    out.clear();
    if (! (songMode.load() && ! songChain.empty()))
        return appendExportEvents (pattern, feel, excluded, out, 0.0, 0, asClip);

    // The chain as playback publishes it: its first 16 entries that name a slot; an entry's
    // position in that list is its chance cycle, as in the first pass of the song.
    double total = 0.0;
    pn::forEachPlayedChainEntry (songChain, [&] (const SongChainEntry& entry, int position) {
        const Pattern p = entry.fill ? getSlotFillPattern (entry.slot) : getSlotPattern (entry.slot);
        total += appendExportEvents (p, feel, excluded, out, total, position, asClip);
        return true;
    });
    return total;
}

void PindrelProcessor::addTempoAndMeter (juce::MidiMessageSequence& sequence) const
{
    const double bpm = exportTempo (currentBpm.load());
    // The tempo field holds three bytes.
    const auto micros = juce::jlimit ((long long) 1, (long long) 0xffffff, std::llround (60000000.0 / bpm));
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent ((int) micros), 0.0);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
}

juce::MidiMessageSequence PindrelProcessor::makeGrooveMidiSequence (bool withFeel) const
{
    const auto feel = pn::exportFeel (makeFeelSettings(), withFeel);
    auto excluded = getSilentRows();
    for (int r = 0; r < pn::numRows; ++r)
        if (pattern.kind[(size_t) r] == 1)
            excluded[(size_t) r] = true;

    PlaybackEvents events;
    const double total = buildExportEvents (feel, excluded, events, true);

    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, "Pindrel " + styleName (getStyle())), 0.0);
    addTempoAndMeter (sequence);
    addNotes (sequence, events, total, false);
    return sequence;
}

juce::MidiMessageSequence PindrelProcessor::makeRowMidiSequence (int row, bool withFeel) const
{
    juce::MidiMessageSequence sequence;
    if (row < 0 || row >= pn::numRows)
        return sequence;

    const auto feel = pn::exportFeel (makeFeelSettings(), withFeel);
    RowMask excluded;
    excluded.fill (true);
    excluded[(size_t) row] = false;

    PlaybackEvents events;
    const double total = buildExportEvents (feel, excluded, events, true);

    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, pn::withoutHiddenCharacters (getRowName (row))), 0.0);
    addTempoAndMeter (sequence);
    addNotes (sequence, events, total, true);
    return sequence;
}

juce::String PindrelProcessor::writeMidiFile (bool withFeel)
{
    const auto folder = pn::privateTempSubfolder ("Pindrel");
    const auto name = exportFileStem() + ".mid";
    return pn::writeMidiSequence (makeGrooveMidiSequence (withFeel), folder, name) ? folder.fileFor (name).getFullPathName()
                                                                                   : juce::String();
}

bool PindrelProcessor::writeRowMidiFile (int row, bool withFeel, const juce::File& target)
{
    if (row < 0 || row >= pn::numRows)
        return false;
    return pn::writeMidiSequence (makeRowMidiSequence (row, withFeel), target);
}

juce::String PindrelProcessor::exportFileStem() const
{
    const double bpm = currentBpm.load();
    const auto rounded = std::isfinite (bpm) && std::abs (bpm) < 1.0e9 ? (juce::int64) std::llround (bpm) : (juce::int64) 0;

    juce::String stem = "Pindrel " + styleName (getStyle()) + " " + juce::String (rounded) + "bpm";
    if (songMode.load() && ! songChain.empty())
        stem << " song";
    else
        stem << " " << juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, pn::numSlots - 1, modelSlot)));
    return juce::File::createLegalFileName (stem.replace ("/", "-"));
}

bool PindrelProcessor::isRowExportable (int row) const
{
    if (isRowSilent (row))
        return false;

    auto hasHits = [row] (const Pattern& p) {
        const auto& steps = p.steps[(size_t) row];
        const int length = p.getRowLength (row);
        for (int j = 0; j < length; ++j)
            if (steps[(size_t) j].velocity > 0)
                return true;
        return false;
    };

    if (! (songMode.load() && ! songChain.empty()))
        return hasHits (pattern);

    // In song mode every pattern the export plays counts.
    bool anyHits = false;
    pn::forEachPlayedChainEntry (songChain, [&] (const SongChainEntry& entry, int) {
        anyHits = hasHits (entry.fill ? getSlotFillPattern (entry.slot) : getSlotPattern (entry.slot));
        return ! anyHits;
    });
    return anyHits;
}
