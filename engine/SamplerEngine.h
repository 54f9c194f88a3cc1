#pragma once

#include "engine/Clock.h"
#include "engine/Pattern.h"
#include "engine/RowSoundParams.h"
#include "engine/SampleData.h"
#include "engine/SamplerVoice.h"

#include <atomic>
#include <memory>
#include <vector>

// A row sample that left the engine, kept alive until the audio thread can no longer hold it.
struct RetiredSample
{
    SampleDataPtr sample;
    uint32_t retiredAtMs = 0;
    uint64_t audioPhase = 0; // SamplerEngine::audioPhase when it left
};

// Per-row output channel pairs the sampler renders into.
struct RowBuffers
{
    std::array<float*, pn::numRows> left {};
    std::array<float*, pn::numRows> right {};
};

void clearRowBuffers (RowBuffers& buffers) noexcept;

struct SamplerRenderScratch;

class SamplerEngine
{
public:
    static constexpr int numVoices = 48;
    // A closed hat chokes the open hat's voices that have sounded this long.
    static constexpr int closedHatRow = 4;
    static constexpr int openHatRow = 5;
    static constexpr double chokeSeconds = 0.035;

    using DefaultSamples = std::array<SampleDataPtr, pn::numRows>;

    // Rows start empty, or with the given samples (null leaves a row empty).
    SamplerEngine();
    explicit SamplerEngine (const DefaultSamples& defaultSamples);
    ~SamplerEngine();

    // Message thread.
    void setRowSample (int row, SampleDataPtr sample);
    SampleDataPtr getRowSample (int row) const;
    // Drops retired samples older than maxAgeMs (unsigned millisecond arithmetic) once the
    // audio thread has finished the block it was in when they left.
    void purgeRetired (uint32_t nowMs, uint32_t maxAgeMs = 2000);

    // Audio thread (or an offline render).
    void setSampleRate (double rate) noexcept;
    void stopAllVoices() noexcept;
    // Takes every row's stop flag and silences that row's voices at once. A block of the
    // audio thread runs from here to the end of render(); voices start in between.
    void takeStopFlags() noexcept;
    void stopRowVoices (int row) noexcept;
    void startVoice (int row, float velocity, int delay, float pitch, int gate) noexcept;
    // At most how many samples a voice that startVoice would start with these arguments sounds,
    // counted from the end of its delay: the end of its envelope when it has one, else the rest of
    // its sample at the slowest rate its pitch can glide to. 0 when it would start nothing.
    int64_t voiceLengthBound (int row, float pitch, int gate) const noexcept;
    void render (const RowBuffers& rowBuffers, int numSamples) noexcept;
    // Offline: moves every voice on by numSamples as render would, without sound. Positions,
    // envelopes, fades, stops and glides advance and voices end where they would; the filters'
    // states stand still. For following the voice pool through a stretch that is not heard.
    void advance (int numSamples) noexcept;

    // The filters and drive run in an AVX2 copy where the processor has AVX2 (the same bits as
    // the baseline copy); turning it off makes every engine use the baseline copy, so that the
    // two can be compared on one machine. Any thread; takes effect from the next block.
    static bool hasWideFilters() noexcept;
    static void allowWideFilters (bool allowed) noexcept;

    std::array<std::atomic<float>, pn::numRows> rowGain;
    std::array<RowSoundParams, pn::numRows> rowParams {};
    int64_t clock = 0;
    uint64_t nextSerial = 0;
    std::array<SamplerVoice, numVoices> voices {};
    std::array<SampleDataPtr, pn::numRows> rowSamples {};
    std::array<std::atomic<const pn::SampleData*>, pn::numRows> rowSampleRaw;
    std::array<std::atomic<bool>, pn::numRows> stopRow;
    std::vector<RetiredSample> retired;
    // Stamps retirements; the framework's counter when none is set.
    const pn::Clock* retireClock = nullptr;
    double sampleRate = 48000.0;
    // Odd while the audio thread is inside a block, even between blocks; its release at the
    // end of a block orders every read of a retired sample before the sample is released.
    std::atomic<uint64_t> audioPhase { 0 };
    // Working memory of render(), made with the engine.
    std::unique_ptr<SamplerRenderScratch> renderScratch;
};
