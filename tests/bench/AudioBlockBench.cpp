#include "engine/PindrelProcessor.h"
#include "tests/AudioTestHelpers.h"

#include <benchmark/benchmark.h>

// processBlock at 48 kHz while a dense 12-row groove at 1/32 with rolls plays (realtime_fraction:
// processing time per second of audio). Goals: under 0.0015 in 512-sample blocks, under 0.003 in
// 64-sample ones. First argument 1: the host automates the tempo, so every block times the event
// lists again; second argument: the block size.
static void BM_ProcessBlockDenseGroove (benchmark::State& state)
{
    const bool tempoAutomated = state.range (0) != 0;
    const int blockSize = (int) state.range (1);
    PindrelProcessor p;
    p.setParameterPlain ("density", 100.0f);
    p.setParameterPlain ("skip", 100.0f);
    for (int r = 0; r < 8; ++r)
        p.pattern.division[(size_t) r] = 3;
    for (int i = 0; i < 4; ++i)
        p.addTrack (0);
    p.generate();
    for (int r = 8; r < 12; ++r)
        for (int j = 0; j < p.pattern.getRowLength (r); ++j)
        {
            p.pattern.steps[(size_t) r][(size_t) j].velocity = 90;
            p.pattern.steps[(size_t) r][(size_t) j].rolls = (uint8_t) (1 + j % 3);
        }
    p.rebuildPlayback();

    audio_test::FakePlayHead head;
    const bool answers = true;
    head.answers = &answers;
    head.bpm = 132.0;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);

    int64_t events = 0;
    for (auto _ : state)
    {
        if (tempoAutomated)
            head.bpm = head.bpm == 132.0 ? 132.01 : 132.0;
        midi.clear();
        p.processBlock (buffer, midi);
        events += midi.getNumEvents();
        head.ppq += blockSize * head.bpm / (60.0 * 48000.0);
    }
    p.setPlayHead (nullptr);
    state.counters["midi_per_block"] = benchmark::Counter ((double) events / (double) state.iterations());
    state.counters["realtime_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / 48000.0,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ProcessBlockDenseGroove)->Args ({ 0, 512 })->Args ({ 1, 512 })->Args ({ 0, 64 })->Unit (benchmark::kMicrosecond);
