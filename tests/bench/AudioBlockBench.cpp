#include "engine/PindrelProcessor.h"
#include "tests/AudioTestHelpers.h"

#include <benchmark/benchmark.h>

#include <time.h>

// CPU time of this thread, so that the worst block does not count the time a busy machine took it away.
static double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

// A dense 12-row groove at 1/32 with rolls, playing at 132 BPM on the given transport.
static void playDenseGroove (PindrelProcessor& p, audio_test::FakePlayHead& head, const bool& answers, int blockSize)
{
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

    head.answers = &answers;
    head.bpm = 132.0;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, blockSize);
}

// processBlock at 48 kHz while a dense 12-row groove at 1/32 with rolls plays (realtime_fraction:
// processing time per second of audio). Goals: under 0.0015 in 512-sample blocks, under 0.003 in
// 64-sample ones. First argument 1: the host automates the tempo, so every block times the event
// lists again; second argument: the block size.
static void BM_ProcessBlockDenseGroove (benchmark::State& state)
{
    const bool tempoAutomated = state.range (0) != 0;
    const int blockSize = (int) state.range (1);
    PindrelProcessor p;
    audio_test::FakePlayHead head;
    const bool answers = true;
    playDenseGroove (p, head, answers, blockSize);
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

// The block that follows a density change at 64 samples (48 kHz): the audio thread generates the
// live pattern again and renders the playing slot's events, in the dense groove above. Goal: under
// 25 % of the block's time (0.333 ms) for the worst block (worst_block_ms, in the thread's CPU time). Argument 1: the message thread has just
// published new playback data too, which the same block takes over first.
static void BM_ProcessBlockAfterDensityChange (benchmark::State& state)
{
    const bool published = state.range (0) != 0;
    constexpr int blockSize = 64;
    PindrelProcessor p;
    audio_test::FakePlayHead head;
    const bool answers = true;
    playDenseGroove (p, head, answers, blockSize);
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    auto* density = p.parameters.getParameter ("density");

    double worst = 0.0;
    bool high = true;
    for (auto _ : state)
    {
        if (published)
        {
            state.PauseTiming();
            p.rebuildPlayback();
            state.ResumeTiming();
        }
        high = ! high;
        density->setValueNotifyingHost (high ? 1.0f : 0.97f);
        const double start = threadCpuMs();
        midi.clear();
        p.processBlock (buffer, midi);
        worst = std::max (worst, threadCpuMs() - start);
        head.ppq += blockSize * head.bpm / (60.0 * 48000.0);
    }
    p.setPlayHead (nullptr);
    state.counters["worst_block_ms"] = worst;
    state.counters["block_fraction"] = benchmark::Counter ((double) state.iterations() * blockSize / 48000.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ProcessBlockAfterDensityChange)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
