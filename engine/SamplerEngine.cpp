#include "engine/SamplerEngine.h"

// Placeholder until the sampler lands: holds samples, renders nothing.
void clearRowBuffers (RowBuffers& buffers) noexcept
{
    buffers.left.fill (nullptr);
    buffers.right.fill (nullptr);
}

SamplerEngine::SamplerEngine()
{
    for (int r = 0; r < pn::numRows; ++r)
    {
        rowGain[(size_t) r].store (1.0f);
        rowSampleRaw[(size_t) r].store (nullptr);
        stopRow[(size_t) r].store (false);
    }
}

void SamplerEngine::setRowSample (int row, SampleDataPtr sample)
{
    if (row < 0 || row >= pn::numRows || sample == nullptr)
        return;
    retired.push_back ({ rowSamples[(size_t) row], juce::Time::getMillisecondCounter() });
    rowSamples[(size_t) row] = std::move (sample);
    rowSampleRaw[(size_t) row].store (rowSamples[(size_t) row].get());
    stopRow[(size_t) row].store (true);
}

SampleDataPtr SamplerEngine::getRowSample (int row) const
{
    return row >= 0 && row < pn::numRows ? rowSamples[(size_t) row] : nullptr;
}

void SamplerEngine::purgeRetired (uint32_t, uint32_t) {}
void SamplerEngine::setSampleRate (double rate) noexcept { sampleRate = rate > 0 ? rate : 48000.0; }
void SamplerEngine::stopAllVoices() noexcept {}
void SamplerEngine::takeStopFlags() noexcept {}
void SamplerEngine::stopRowVoices (int) noexcept {}
void SamplerEngine::startVoice (int, float, int, float, int) noexcept {}
void SamplerEngine::render (const RowBuffers&, int numSamples) noexcept { clock += numSamples; }
