#include "engine/PindrelProcessor.h"
#include "engine/OutputStage.h"

#include <cmath>

namespace
{
// Beyond these a host's transport is broken: one block would span thousands of loop cycles, or a
// cycle number would not fit its integer.
constexpr double maxHostTempo = 1000.0;
constexpr double maxHostPosition = 1.0e12;

// Raw MIDI bytes are read directly so that nothing is copied or allocated per event.
struct RawMidi
{
    int status = 0;
    int data1 = 0;
    int data2 = 0;
};

RawMidi readRaw (const juce::MidiMessageMetadata& m) noexcept
{
    RawMidi r;
    if (m.numBytes >= 1)
        r.status = m.data[0];
    if (m.numBytes >= 2)
        r.data1 = m.data[1] & 0x7f;
    if (m.numBytes >= 3)
        r.data2 = m.data[2] & 0x7f;
    return r;
}

bool isNoteOff (const RawMidi& r) noexcept
{
    const int type = r.status & 0xf0;
    return type == 0x80 || (type == 0x90 && r.data2 == 0);
}

bool isNoteOn (const RawMidi& r) noexcept
{
    return (r.status & 0xf0) == 0x90 && r.data2 > 0;
}

bool isAllNotesOff (const RawMidi& r) noexcept
{
    return (r.status & 0xf0) == 0xb0 && (r.data1 == 123 || r.data1 == 120);
}
} // namespace

// Runs on the audio thread every block.
RowSoundParams PindrelProcessor::getRowSoundParams (int row) const noexcept
{
    RowSoundParams p;
    if (row < 0 || row >= pn::numRows)
        return p;

    const auto& values = rowParameterValues[(size_t) row];
    // A host can automate a parameter to NaN; the framework's clamps let it through.
    using pn::RowParam;
    auto read = [&values] (RowParam column, float fallback) {
        const auto* value = values[(size_t) pn::index (column)];
        const float v = value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
        return std::isfinite (v) ? v : fallback;
    };

    p.tune = read (RowParam::tune, p.tune);
    p.start = read (RowParam::start, 0.0f) / 100.0f;
    p.attackMs = read (RowParam::attack, p.attackMs);
    p.holdMs = read (RowParam::hold, p.holdMs);
    p.decayMs = read (RowParam::decay, p.decayMs);
    p.lowCutHz = read (RowParam::lowCut, p.lowCutHz);
    p.highCutHz = read (RowParam::highCut, p.highCutHz);
    p.lowCutRes = read (RowParam::lowCutRes, 0.0f) / 100.0f;
    p.highCutRes = read (RowParam::highCutRes, 0.0f) / 100.0f;
    p.lowCut24 = read (RowParam::lowCutSlope, 0.0f) > 0.5f;
    p.highCut24 = read (RowParam::highCutSlope, 0.0f) > 0.5f;
    p.toneFreqHz = read (RowParam::toneFreq, p.toneFreqHz);
    p.toneGainDb = read (RowParam::toneGain, p.toneGainDb);
    p.toneQ = read (RowParam::toneQ, p.toneQ);
    p.drive = read (RowParam::drive, 0.0f) / 100.0f;
    p.pan = read (RowParam::pan, 0.0f) / 100.0f;
    p.velSens = read (RowParam::velocity, 100.0f) / 100.0f;
    p.reverse = read (RowParam::reverse, 0.0f) > 0.5f;
    p.glideMs = read (RowParam::glide, p.glideMs);
    return p;
}

void PindrelProcessor::prepareToPlay (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    audioPrepared.store (true);
    sampler.setSampleRate (sampleRate);
    sampler.stopAllVoices();
    drumBus.prepare (sampleRate);

    // Pending notes are not dropped silently: their note-offs leave at the start of the next block.
    for (auto& off : pendingNoteOffs)
        if (off.samplesLeft >= 0)
            off.samplesLeft = 0;
}

// Bypassed by the host: silence, and the notes sent so far end now instead of hanging on the
// MIDI output until the bypass ends. Incoming MIDI passes through as the framework's default does.
void PindrelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    sampler.stopAllVoices();
    flushPendingNoteOffs (midi, 0);
}

void PindrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    buffer.clear();

    // MIDI input, grouped by sample position.
    gateOpenAtBlockStart = heldNoteCount > 0;
    numGateChanges = 0;
    const bool inSongMode = songMode.load();
    for (auto it = midi.begin(); it != midi.end();)
    {
        const int position = (*it).samplePosition;
        auto groupEnd = it;
        while (groupEnd != midi.end() && (*groupEnd).samplePosition == position)
            ++groupEnd;

        const bool heldBefore = heldNoteCount > 0;
        for (auto e = it; e != groupEnd; ++e)
        {
            const auto raw = readRaw (*e);
            if (isNoteOff (raw))
            {
                if (heldNotes[(size_t) raw.data1])
                {
                    heldNotes[(size_t) raw.data1] = false;
                    --heldNoteCount;
                }
            }
            else if (isAllNotesOff (raw))
            {
                heldNotes.fill (false);
                heldNoteCount = 0;
            }
        }
        for (auto e = it; e != groupEnd; ++e)
        {
            const auto raw = readRaw (*e);
            if (! isNoteOn (raw))
                continue;
            if (raw.data1 >= 36 && raw.data1 <= 43 && ! inSongMode)
                pendingSlot.store (raw.data1 - 36);
            if (! heldNotes[(size_t) raw.data1])
            {
                heldNotes[(size_t) raw.data1] = true;
                ++heldNoteCount;
            }
        }

        const bool heldAfter = heldNoteCount > 0;
        if (heldAfter != heldBefore)
        {
            // When the list is full the last entry takes the newest state, so the final state is kept.
            const int index = numGateChanges < maxGateChanges ? numGateChanges++ : maxGateChanges - 1;
            gateChanges[(size_t) index] = { position, heldAfter };
        }
        it = groupEnd;
    }
    midi.clear();

    // Newly published playback data, and the parameter changes the host delivered for this block.
    takePublishedPlayback();
    followRenderControls();

    // Stop requests come before any voice starts or renders.
    sampler.takeStopFlags();

    for (int r = 0; r < pn::numRows; ++r)
        sampler.rowParams[(size_t) r] = getRowSoundParams (r);

    for (int r = 0; r < pn::numRows; ++r)
    {
        const float velocity = auditionVelocity[(size_t) r].exchange (0.0f);
        if (velocity > 0.0f)
            sampler.startVoice (r, velocity, 0, (float) auditionPitch[(size_t) r].load(),
                                rowPitched[(size_t) r].load() ? (int) (0.35 * sampleRate) : -1);
    }

    // Transport.
    double bpm = tempoValue != nullptr ? tempoValue->load() : 130.0;
    bool tempoKnown = false;
    bool hostIsPlaying = false;
    bool positionUsable = true;
    double ppq = 0.0;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
            {
                // A broken transport's tempo counts as 0: nothing is scheduled. A NaN kept here
                // would also re-render the groove on every timer tick.
                bpm = std::isfinite (*hostBpm) && *hostBpm <= maxHostTempo ? *hostBpm : 0.0;
                tempoKnown = true;
            }
            if (position->getIsPlaying())
                if (const auto hostPpq = position->getPpqPosition())
                {
                    hostIsPlaying = true;
                    ppq = *hostPpq;
                    positionUsable = std::abs (ppq) < maxHostPosition;
                }
        }
    }

    hostTempoKnown.store (tempoKnown);
    hostPlaying.store (hostIsPlaying);
    triggerGateActive = hostIsPlaying && midiTrigger.load();
    if (! hostIsPlaying && hostWasPlaying)
    {
        heldNotes.fill (false);
        heldNoteCount = 0;
    }
    if (hostIsPlaying && ! hostWasPlaying && previewPlaying.load())
        previewPlaying.store (false);
    hostWasPlaying = hostIsPlaying;
    currentBpm.store (bpm);
    audioHasRun.store (true);

    const bool wasPlaying = playing.load();
    bool blockPlays = false;
    if (hostIsPlaying)
    {
        blockPlays = true;
    }
    else if (previewPlaying.load())
    {
        if (! wasPlaying)
            previewBeats = 0.0;
        ppq = previewBeats;
        previewBeats += bpm * ((double) n / sampleRate) / 60.0;
        blockPlays = true;
    }
    else if (wasPlaying)
    {
        sampler.stopAllVoices();
        flushPendingNoteOffs (midi, 0);
    }
    const bool firstBlock = blockPlays && ! wasPlaying;
    playing.store (blockPlays);

    // Scheduling.
    if (blockPlays && bpm > 0.0 && positionUsable)
    {
        // Millisecond offsets become beats at this block's tempo, whenever the lists were made.
        if (bpm != audioEventsBpm)
        {
            for (int s = 0; s < pn::numSlots; ++s)
            {
                // A stale list is made at this tempo when it plays.
                const double length = audioSlotBeats[(size_t) s] > 0.0 ? audioSlotBeats[(size_t) s] : 4.0;
                if (! audioEventsStale[(size_t) s])
                    retimePlaybackEvents (audioEvents[(size_t) s], bpm, length, *audioSortScratch);
                if (! audioFillsStale[(size_t) s])
                    retimePlaybackEvents (audioFillEvents[(size_t) s], bpm, length, *audioSortScratch);
            }
            audioEventsBpm = bpm;
        }

        const double spb = 60.0 * sampleRate / bpm;
        const double end = ppq + n / spb;
        if (audioChainCount >= 1)
        {
            playSong (ppq, end, ppq, spb, n, midi);
        }
        else
        {
            songPosition.store (-1);
            int slot = juce::jlimit (0, pn::numSlots - 1, currentSlot.load());
            int target = pendingSlot.load();
            double from = ppq;
            if (target >= 0 && target < pn::numSlots)
            {
                double switchAt = 4.0 * std::ceil (ppq / 4.0 - 0.000000001);
                bool switches = switchAt >= ppq && switchAt < end;
                if (! switches && firstBlock)
                {
                    switchAt = ppq;
                    switches = true;
                }
                if (switches)
                {
                    playSlot (slot, ppq, switchAt, ppq, spb, n, midi);
                    currentSlot.store (target);
                    int expected = target; // a slot queued meanwhile stays queued
                    pendingSlot.compare_exchange_strong (expected, -1);
                    slot = target;
                    from = switchAt;
                }
            }
            playSlot (slot, from, end, ppq, spb, n, midi);
            const double length = audioSlotBeats[(size_t) slot] > 0.0 ? audioSlotBeats[(size_t) slot] : 4.0;
            playheadBeats.store (std::fmod (std::max (ppq, 0.0), length));
        }
    }
    else
    {
        playheadBeats.store (-1.0);
        songPosition.store (-1);
        const int queued = pendingSlot.exchange (-1);
        if (queued >= 0 && queued < pn::numSlots)
            currentSlot.store (queued);
    }

    sendDueNoteOffs (midi, n);

    // Routing: every row renders into the main output unless it has an enabled stereo bus of its own.
    // The main bus owns the buffer's first channels; a host that hands over fewer channels than the
    // buses declare gets the main output only.
    const int mainChannels = std::min (buffer.getNumChannels(), getChannelCountOfBus (false, 0));
    float* mainLeft = mainChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* mainRight = mainChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    RowBuffers rows;
    rows.left.fill (mainLeft);
    rows.right.fill (mainRight);

    const bool split = splitOutputs.load() && wrapperType != wrapperType_Standalone;
    if (split && buffer.getNumChannels() >= getTotalNumOutputChannels())
    {
        for (int i = 0; i < pn::numRows && i + 1 < getBusCount (false); ++i)
        {
            auto rowBus = getBusBuffer (buffer, false, i + 1);
            if (rowBus.getNumChannels() >= 2)
            {
                rows.left[(size_t) i] = rowBus.getWritePointer (0);
                rows.right[(size_t) i] = rowBus.getWritePointer (1);
            }
        }
    }

    sampler.render (rows, n);

    if (! split && mainLeft != nullptr)
    {
        const float lowCut = busLowCutValue != nullptr ? busLowCutValue->load() : 0.0f;
        drumBus.lowCutHz = lowCut < 1.0f ? 0.0f : lowCut;
        drumBus.glue = (busGlueValue != nullptr ? busGlueValue->load() : 0.0f) / 100.0f;
        drumBus.drive = (busDriveValue != nullptr ? busDriveValue->load() : 0.0f) / 100.0f;
        drumBus.process (mainLeft, mainRight != nullptr ? mainRight : mainLeft, n);
    }

    // Volume and clip only where audio was written: the main pair, and the row pairs that took
    // their rows. Every other channel was cleared and stays silent either way.
    const float volume = volumeValue != nullptr ? volumeValue->load() : 0.0f;
    const float gain = pn::volumeGain (volume);
    auto finish = [n, gain] (float* data) {
        if (data != nullptr)
            pn::volumeAndClip (data, data, 0, n, gain);
    };
    finish (mainLeft);
    finish (mainRight);
    for (int r = 0; r < pn::numRows; ++r)
        if (rows.left[(size_t) r] != mainLeft)
        {
            finish (rows.left[(size_t) r]);
            finish (rows.right[(size_t) r]);
        }
}
