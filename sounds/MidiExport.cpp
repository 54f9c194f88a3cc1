/*
 * Renders patterns into event lists for export and writes finished sequences as MIDI files.
 * exportFeel gives the settings to render with, and appendExportEvents returns the length in beats
 * by which a caller can shift the next pattern. The writer for a juce::File opens the parent
 * folder and hands over to the one that works through a FolderHandle.
 */
#include "sounds/MidiExport.h"
#include "sounds/FolderHandle.h"

#include "engine/PindrelProcessor.h"

#include <cmath>

namespace pn
{
FeelSettings exportFeel (FeelSettings feel, bool withFeel) noexcept
{
    if (! withFeel)
    {
        // Straight is 0.5 for the overall swing, but 0 for the row values below.
        feel.swing = 0.5;
        feel.humanizeMs = 0.0;
        feel.humanize = 0.0f;
        feel.rowNudgeMs.fill (0.0);
        feel.rowSwing.fill (0.0);
        feel.useHitOffsets = false;
        feel.hasGroove = false;
    }
    return feel;
}

bool writeMidiSequence (const juce::MidiMessageSequence& sequence, const FolderHandle& folder, const juce::String& name)
{
    auto out = folder.createFile (name);
    if (out == nullptr)
        return false;

    juce::MidiFile file;
    file.setTicksPerQuarterNote (exportTicksPerQuarter);
    file.addTrack (sequence);
    bool written = file.writeTo (*out, 1);
    out->flush();
    written = written && ! out->hasFailed();
    const auto expectedSize = out->getPosition();
    // Closes the file before its size is compared; the expected size had to be read while the
    // stream still existed.
    out.reset();

    written = written && folder.fileSize (name) == expectedSize;
    if (! written)
        folder.removeFile (name);
    return written;
}

bool writeMidiSequence (const juce::MidiMessageSequence& sequence, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;
    return writeMidiSequence (sequence, FolderHandle::open (target.getParentDirectory()), target.getFileName());
}
} // namespace pn

double appendExportEvents (const Pattern& pattern, const FeelSettings& feel, const RowMask& excluded, PlaybackEvents& out,
                           double offsetBeats, int64_t cycle, bool asClip)
{
    PlaybackEvents rendered;
    rendered.reserve (PindrelProcessor::eventReserve);
    renderPlaybackEvents (pattern, feel, excluded, rendered);
    for (auto e : rendered)
    {
        if (! e.passesChance (cycle))
            continue;
        // At tempo 120 a millisecond is 0.002 beats, so a hit on beat 0 with an offset of -10 ms
        // goes to -0.02 instead of the pattern's end.
        if (asClip)
        {
            // The time before the renderer wrapped it into the pattern.
            const double unwrapped = e.gridBeat + e.offsetMs * (feel.tempo / 60000.0);
            if (std::isfinite (unwrapped))
                e.time = unwrapped;
        }
        e.time += offsetBeats;
        // The chance has been decided for this cycle, so a later test must not drop the event
        // again.
        e.chance = 100;
        out.push_back (e);
    }
    // The renderer wraps events into the snapped length, so the length is the snapped one too.
    return snapBars (pattern.bars) * 4.0;
}
