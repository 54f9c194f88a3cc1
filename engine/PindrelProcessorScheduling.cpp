#include "engine/PindrelProcessor.h"

#include <algorithm>
#include <cmath>

int rowMidiNote (int row) noexcept
{
    static constexpr int notes[] = { 36, 38, 39, 37, 42, 46, 70, 60, 40, 41, 43, 45 };
    return row >= 0 && row < pn::numRows ? notes[row] : 36;
}

namespace
{
// Hits are placed on the sample grid of the block: an event belongs to a range when its sample
// position lies in the range's sample positions. Deciding membership on samples rather than on
// beats keeps consecutive blocks from dropping or doubling a hit that falls exactly on a block
// boundary, and gives the same sample positions whatever the block size. The tiny bias keeps an
// event that falls exactly on a sample from landing one sample early through rounding noise.
struct SampleGrid
{
    double blockStart;
    double samplesPerBeat;

    int64_t position (double beat) const noexcept { return (int64_t) std::floor ((beat - blockStart) * samplesPerBeat + 1.0e-6); }
};

// Calls fn (event, offset) for every event of the list inside [from, to) when shifted by `shift` beats.
template <typename Fn>
void forEventsIn (const PlaybackEvents& events, double shift, double from, double to, const SampleGrid& grid, int numSamples,
                  Fn&& fn)
{
    const int64_t first = std::max<int64_t> (0, grid.position (from));
    const int64_t last = std::min<int64_t> (numSamples, grid.position (to));
    if (first >= last)
        return;

    // Events are sorted by time; a margin of a sample either side, then the exact sample test.
    const double margin = 2.0 / grid.samplesPerBeat;
    auto it = std::lower_bound (events.begin(), events.end(), from - shift - margin,
                                [] (const PlaybackEvent& e, double t) { return e.time < t; });
    for (; it != events.end() && it->time < to - shift + margin; ++it)
    {
        const int64_t offset = grid.position (shift + it->time);
        if (offset >= first && offset < last)
            fn (*it, (int) offset);
    }
}
// Which pending note-off is due first; on one sample, the one whose note began first.
bool dueBefore (const PendingNoteOff& a, const PendingNoteOff& b) noexcept
{
    return a.samplesLeft < b.samplesLeft || (a.samplesLeft == b.samplesLeft && (int32_t) (a.serial - b.serial) < 0);
}
} // namespace

void PindrelProcessor::playSlot (int slot, double a, double b, double c, double spb, int n, juce::MidiBuffer& midi) noexcept
{
    if (a >= b || slot < 0 || slot >= pn::numSlots)
        return;

    const SampleGrid grid { c, spb };
    const double length = audioSlotBeats[(size_t) slot] > 0.0 ? audioSlotBeats[(size_t) slot] : 4.0;
    const auto& events = slotEvents (slot);
    const auto firstCycle = (int64_t) std::floor (a / length) - 1;
    const auto lastCycle = (int64_t) std::floor (b / length) + 1;
    for (int64_t cycle = firstCycle; cycle <= lastCycle; ++cycle)
    {
        forEventsIn (events, (double) cycle * length, a, b, grid, n, [&] (const PlaybackEvent& e, int offset) {
            if (e.passesChance (cycle))
                triggerHit (e, offset, spb, midi);
        });
    }
}

void PindrelProcessor::playSong (double a, double b, double c, double spb, int n, juce::MidiBuffer& midi) noexcept
{
    const int count = juce::jlimit (0, pn::maxChainEntries, audioChainCount);
    if (count <= 0 || a >= b)
        return;

    std::array<double, pn::maxChainEntries> starts {};
    std::array<double, pn::maxChainEntries> lengths {};
    double total = 0.0;
    for (int k = 0; k < count; ++k)
    {
        const int slot = juce::jlimit (0, pn::numSlots - 1, audioChain[(size_t) k].slot);
        starts[(size_t) k] = total;
        lengths[(size_t) k] = audioSlotBeats[(size_t) slot] > 0.0 ? audioSlotBeats[(size_t) slot] : 4.0;
        total += lengths[(size_t) k];
    }

    const SampleGrid grid { c, spb };
    const auto firstCycle = (int64_t) std::floor (a / total) - 1;
    const auto lastCycle = (int64_t) std::floor (b / total) + 1;
    for (int64_t j = firstCycle; j <= lastCycle; ++j)
    {
        for (int k = 0; k < count; ++k)
        {
            const double m = (double) j * total + starts[(size_t) k];
            const double spanEnd = m + lengths[(size_t) k];
            if (m >= b || spanEnd <= a)
                continue;
            const auto& entry = audioChain[(size_t) k];
            const int slot = juce::jlimit (0, pn::numSlots - 1, entry.slot);
            const auto& fillEvents = entry.fill ? slotFillEvents (slot) : audioFillEvents[(size_t) slot];
            const auto& events = entry.fill && ! fillEvents.empty() ? fillEvents : slotEvents (slot);
            const int64_t cycle = (int64_t) count * j + k;
            forEventsIn (events, m, std::max (a, m), std::min (b, spanEnd), grid, n, [&] (const PlaybackEvent& e, int offset) {
                if (e.passesChance (cycle))
                    triggerHit (e, offset, spb, midi);
            });
        }
    }

    const double l = std::fmod (std::max (a, 0.0), total);
    int playingEntry = 0;
    for (int k = 0; k < count; ++k)
        if (starts[(size_t) k] <= l)
            playingEntry = k;
    songPosition.store (playingEntry);
    playheadBeats.store (l - starts[(size_t) playingEntry]);
}

void PindrelProcessor::triggerHit (const PlaybackEvent& e, int offset, double spb, juce::MidiBuffer& midi) noexcept
{
    if (triggerGateActive)
    {
        bool open = gateOpenAtBlockStart;
        for (int i = 0; i < numGateChanges; ++i)
            if (gateChanges[(size_t) i].samplePosition - 2 <= offset)
                open = gateChanges[(size_t) i].anyHeld;
        if (! open)
            return;
    }

    const bool pitched = e.lengthBeats > 0.0;
    const int gate = pitched ? std::max (1, (int) std::lround (e.lengthBeats * spb)) : -1;
    sampler.startVoice (e.row, e.velocity, offset, (float) (e.pitchOffset + e.note), gate);

    const int channel = pitched ? 2 : 10;
    const int note = pitched ? juce::jlimit (0, 127, 60 + e.note) : rowMidiNote (e.row);
    const int velocity = juce::jlimit (1, 127, (int) std::lround (e.velocity * 127.0f));

    // Note-offs due by now leave first, in the order the block's end would send them, so what
    // comes out does not depend on where the blocks begin.
    sendNoteOffsDueBy (midi, offset);

    // One pending note-off per channel and note: a retrigger first ends the sounding note.
    PendingNoteOff* slot = nullptr;
    for (auto& off : pendingNoteOffs)
        if (off.samplesLeft >= 0 && off.channel == channel && off.note == note)
        {
            midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), std::min (off.samplesLeft, offset));
            off.samplesLeft = -1;
            slot = &off;
        }
    if (slot == nullptr)
        for (auto& off : pendingNoteOffs)
            if (off.samplesLeft < 0)
            {
                slot = &off;
                break;
            }
    if (slot == nullptr)
    {
        // Every slot is busy: end the note due soonest now rather than leave a note hanging.
        slot = &pendingNoteOffs[0];
        for (auto& off : pendingNoteOffs)
            if (dueBefore (off, *slot))
                slot = &off;
        midi.addEvent (juce::MidiMessage::noteOff (slot->channel, slot->note, (juce::uint8) 0),
                       std::min (slot->samplesLeft, offset));
    }

    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), offset);

    const int hold = pitched ? std::max (gate - 1, 1) : (int) (0.06 * sampleRate);
    slot->note = note;
    slot->channel = channel;
    slot->samplesLeft = offset + hold; // counted from the start of this block
    slot->serial = noteOffSerial++;
}

void PindrelProcessor::sendNoteOffsDueBy (juce::MidiBuffer& midi, int lastSample) noexcept
{
    // In time order, and those on one sample in the order their notes began.
    for (;;)
    {
        PendingNoteOff* next = nullptr;
        for (auto& off : pendingNoteOffs)
            if (off.samplesLeft >= 0 && off.samplesLeft <= lastSample && (next == nullptr || dueBefore (off, *next)))
                next = &off;
        if (next == nullptr)
            break;
        midi.addEvent (juce::MidiMessage::noteOff (juce::jlimit (1, 16, next->channel), next->note & 0x7f, (juce::uint8) 0),
                       next->samplesLeft);
        next->samplesLeft = -1;
    }
}

void PindrelProcessor::sendDueNoteOffs (juce::MidiBuffer& midi, int numSamples) noexcept
{
    sendNoteOffsDueBy (midi, numSamples - 1);
    for (auto& off : pendingNoteOffs)
        if (off.samplesLeft >= 0)
            off.samplesLeft -= numSamples;
}

void PindrelProcessor::flushPendingNoteOffs (juce::MidiBuffer& midi, int position) noexcept
{
    for (auto& off : pendingNoteOffs)
        if (off.samplesLeft >= 0)
        {
            midi.addEvent (juce::MidiMessage::noteOff (juce::jlimit (1, 16, off.channel), off.note & 0x7f, (juce::uint8) 0),
                           position);
            off.samplesLeft = -1;
        }
}
