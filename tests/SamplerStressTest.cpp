#include "engine/SamplerEngine.h"
#include "sounds/BuiltInKits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Swaps row samples on one thread while another renders, as the message thread and the
// audio thread do. Built with -fsanitize=thread (ctest -L tsan) it checks the hand-over:
// published samples are complete before the audio thread sees them, and no retired
// sample is released while a voice still reads it. Retired samples are released as soon
// as the block rule allows (no minimum age), and voices play slowly enough to outlive
// many blocks, so a voice left playing a retired sample would be caught.
TEST (SamplerStress, RowSamplesSwapWhileAnotherThreadRenders)
{
    SamplerEngine engine { builtInKitRowSounds (0) };
    engine.setSampleRate (48000.0);
    for (size_t r = 0; r < (size_t) pn::numRows; ++r)
    {
        engine.rowParams[r].lowCutHz = 80.0f;
        engine.rowParams[r].glideMs = 15.0f;
        engine.rowParams[r].tune = -24.0f;
    }

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::ScopedNoDenormals noDenormals;
        std::vector<float> out ((size_t) pn::numRows * 1024);
        RowBuffers buffers;
        for (size_t r = 0; r < (size_t) pn::numRows; ++r)
        {
            buffers.left[r] = out.data() + r * 1024;
            buffers.right[r] = r % 3 == 0 ? nullptr : out.data() + r * 1024 + 512;
        }
        for (int block = 0; ! done.load(); ++block)
        {
            engine.takeStopFlags();
            for (int r = 0; r < pn::numRows; ++r)
                if ((block + r) % 3 == 0)
                    engine.startVoice (r, 0.9f, (block * 37 + r * 11) % 512, -40.0f - (float) (block % 5), r >= 8 ? 30000 : -1);
            engine.render (buffers, 512);
            blocks.store (block + 1);
        }
        engine.stopAllVoices();
    });

    int swaps = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (2500);
    while (std::chrono::steady_clock::now() < until || blocks.load() < 50)
    {
        const int row = swaps % pn::numRows;
        auto sample = makeSampleData();
        const bool mono = swaps % 2 == 0;
        sample->audio.setSize (mono ? 1 : 2, 2400 + (swaps % 7) * 500);
        for (int c = 0; c < sample->audio.getNumChannels(); ++c)
            for (int i = 0; i < sample->audio.getNumSamples(); ++i)
                sample->audio.setSample (c, i, (float) ((i + swaps) % 64) / 64.0f - 0.5f);
        if (! mono)
            sample->prepareReversed();
        engine.setRowSample (row, std::move (sample));
        engine.rowGain[(size_t) row].store (0.5f + (float) (swaps % 2) * 0.5f);
        engine.purgeRetired (juce::Time::getMillisecondCounter(), 0);
        ++swaps;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    done.store (true);
    audio.join();

    EXPECT_GT (swaps, 100);
    EXPECT_GE (blocks.load(), 50);
    engine.purgeRetired (juce::Time::getMillisecondCounter() + 1000, 0);
    EXPECT_TRUE (engine.retired.empty());
}
