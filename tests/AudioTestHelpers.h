#pragma once

#include "engine/PindrelProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace audio_test
{
// A host transport: tempo, playing flag and position, advanced block by block by FakeHost.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! *answers)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        if (playing)
            info.setPpqPosition (ppq);
        return info;
    }

    const bool* answers = nullptr;
    double bpm = 120.0;
    bool playing = false;
    double ppq = 0.0;
};

// A MIDI message that left the processor, at its absolute sample position.
struct Note
{
    int64_t sample = 0;
    int status = 0;
    int note = 0;
    int velocity = 0;

    bool operator== (const Note& o) const
    {
        return sample == o.sample && status == o.status && note == o.note && velocity == o.velocity;
    }
};

inline std::ostream& operator<< (std::ostream& os, const Note& n)
{
    return os << "{" << n.sample << ", 0x" << std::hex << n.status << std::dec << ", " << n.note << ", " << n.velocity << "}";
}

// Drives a processor block by block like a host would.
struct FakeHost
{
    FakeHost (PindrelProcessor& p, double rate, int block)
        : processor (p),
          sampleRate (rate),
          blockSize (block),
          buffer (p.getTotalNumOutputChannels(), block)
    {
        head.answers = &answers;
        processor.setPlayHead (&head);
        processor.prepareToPlay (rate, block);

        // Tests publish their own events; the generated groove is taken away.
        const juce::SpinLock::ScopedLockType lock (processor.publishLock);
        for (auto& events : processor.pendingEvents)
            events.clear();
        for (auto& events : processor.pendingFillEvents)
            events.clear();
        processor.pendingSlotBeats.fill (4.0);
        processor.pendingChainCount = 0;
        processor.playbackDirty.store (true);
    }

    ~FakeHost() { processor.setPlayHead (nullptr); }

    // Renders about `samples` samples (whole blocks); returns the MIDI sent.
    std::vector<Note> run (int64_t samples)
    {
        std::vector<Note> out;
        for (int64_t done = 0; done < samples; done += blockSize)
            renderBlock (out);
        return out;
    }

    std::vector<Note> runUntilBeat (double beat)
    {
        std::vector<Note> out;
        while (head.ppq < beat)
            renderBlock (out);
        return out;
    }

    void renderBlock (std::vector<Note>& out)
    {
        lastBlockStart = samplesDone;
        juce::MidiBuffer midi;
        midi.swapWith (incoming);
        processor.processBlock (buffer, midi);
        for (const auto m : midi)
        {
            const auto msg = m.getMessage();
            out.push_back ({ samplesDone + m.samplePosition, (int) msg.getRawData()[0],
                             msg.getRawDataSize() > 1 ? (int) msg.getRawData()[1] : 0,
                             msg.getRawDataSize() > 2 ? (int) msg.getRawData()[2] : 0 });
        }
        if (head.playing)
            head.ppq += blockSize * head.bpm / (60.0 * sampleRate);
        samplesDone += blockSize;
    }

    // Absolute sample of a beat when the transport started at ppq 0 with sample 0.
    int64_t sampleOfBeat (double beat) const
    {
        return (int64_t) std::llround (beat * 60.0 * sampleRate / head.bpm) - startOffset;
    }
    int64_t blockStartSample() const { return lastBlockStart; }

    PindrelProcessor& processor;
    double sampleRate;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    FakePlayHead head;
    bool answers = true;
    juce::MidiBuffer incoming;
    int64_t samplesDone = 0;
    int64_t lastBlockStart = 0;
    int64_t startOffset = 0;
};

// What a processor sent while playing: the two main channels and the MIDI.
struct Rendering
{
    std::vector<float> left, right;
    std::vector<Note> midi;

    bool operator== (const Rendering& o) const { return left == o.left && right == o.right && midi == o.midi; }
};

// Plays the live groove from beat 0 like a host that renders faster than real time: block after
// block, no message loop, no timer. From sample changeAt on (when not -1) the tempo is laterBpm.
// beforeBlock (when set) runs before each block with the block's first sample, as a host's
// parameter changes for that block (or the message thread's work between two blocks) would.
inline Rendering renderFromStart (PindrelProcessor& p, double rate, double bpm, int64_t samples, int blockSize,
                                  double laterBpm = 0.0, int64_t changeAt = -1,
                                  const std::function<void (int64_t)>& beforeBlock = {})
{
    FakePlayHead head;
    const bool answers = true;
    head.answers = &answers;
    head.bpm = bpm;
    p.setPlayHead (&head);
    p.prepareToPlay (rate, blockSize);

    // A stopped block first sends what an earlier rendering left pending.
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    {
        juce::MidiBuffer discarded;
        p.processBlock (buffer, discarded);
    }
    head.playing = true;

    // The last block is cut short, so renderings in any block size cover the same samples.
    Rendering out;
    for (int64_t done = 0; done < samples; done += blockSize)
    {
        if (changeAt >= 0 && done >= changeAt)
            head.bpm = laterBpm;
        if (beforeBlock)
            beforeBlock (done);
        const int count = (int) std::min<int64_t> (blockSize, samples - done);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), count);
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        out.left.insert (out.left.end(), block.getReadPointer (0), block.getReadPointer (0) + count);
        out.right.insert (out.right.end(), block.getReadPointer (1), block.getReadPointer (1) + count);
        for (const auto m : midi)
            out.midi.push_back (
                { done + m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0 });
        head.ppq += count * head.bpm / (60.0 * rate);
    }
    p.setPlayHead (nullptr);
    return out;
}

inline PlaybackEvent drumEvent (double time, int row, float velocity)
{
    PlaybackEvent e;
    e.time = time;
    e.gridBeat = time;
    e.row = row;
    e.velocity = velocity;
    return e;
}

// Hands a slot's events to the audio thread exactly as the message thread publishes them.
inline void publishEvents (PindrelProcessor& p, int slot, std::vector<PlaybackEvent> events, double lengthBeats)
{
    std::sort (events.begin(), events.end(),
               [] (const auto& a, const auto& b) { return a.time < b.time || (a.time == b.time && a.row < b.row); });
    const juce::SpinLock::ScopedLockType lock (p.publishLock);
    p.pendingEvents[(size_t) slot].assign (events.begin(), events.end());
    p.pendingSlotBeats[(size_t) slot] = lengthBeats;
    p.playbackDirty.store (true);
}
} // namespace audio_test
