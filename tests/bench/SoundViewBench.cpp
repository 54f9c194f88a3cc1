#include "ui/look/FontBank.h"
#include "ui/widgets/SoundView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// 20 s of stereo at 48 kHz: a decaying tone with noise, the longest sample a row keeps.
SampleDataPtr longSample()
{
    auto s = makeSampleData();
    const int frames = 20 * 48000;
    s->audio.setSize (2, frames);
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
    {
        const float env = std::exp (-(float) i / 96000.0f);
        const float v = env * (0.6f * std::sin ((float) i * 0.0131f) + 0.2f * (random.nextFloat() - 0.5f));
        s->audio.setSample (0, i, v);
        s->audio.setSample (1, i, -v);
    }
    s->sourceRate = 48000.0;
    s->prepareReversed();
    return s;
}
} // namespace

// Both caches rebuilt, as a row change or a new sample costs: the peaks of every column and
// the spectrum of every second one, for the 222 px view of the window.
static void BM_SoundViewCaches (benchmark::State& state)
{
    const auto sample = longSample();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (SoundView::buildPeaks (sample->audio, 222));
        benchmark::DoNotOptimize (SoundView::buildSpectrum (sample->audio, sample->sourceRate, 222));
    }
}
BENCHMARK (BM_SoundViewCaches)->Unit (benchmark::kMillisecond);

// One paint of a page (0 envelope, 1 filter) with its cache built, at pixel scale 1 or 2,
// with a handle lit and a filter in use.
static void BM_SoundViewPaint (benchmark::State& state)
{
    const auto fonts = acquireFontBank();
    const int page = (int) state.range (0);
    const auto scale = (float) state.range (1);
    const auto sample = longSample();

    SoundView view;
    view.setSize (222, 52);
    view.setSample (sample);
    view.setParameterValue (pn::RowParam::hold, 80.0f);
    view.setParameterValue (pn::RowParam::lowCut, 150.0f);
    view.setParameterValue (pn::RowParam::toneGain, 5.0f);
    view.setViewMode (page);
    const auto lit = view.handlePosition (page == 0 ? 2 : 6);
    const auto now = juce::Time::getCurrentTime();
    view.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), lit, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &view, &view, now, lit, now, 0, false));

    juce::Image target (juce::Image::ARGB, juce::roundToInt (222 * scale), juce::roundToInt (52 * scale), true);
    auto paintOnce = [&] {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    };
    paintOnce(); // builds the page's cache
    for (auto _ : state)
        paintOnce();
    if (view.getPeakBuilds() + view.getSpectrumBuilds() != 1)
        state.SkipWithError ("a paint rebuilt a cache");
}
BENCHMARK (BM_SoundViewPaint)->Args ({ 0, 1 })->Args ({ 1, 1 })->Args ({ 0, 2 })->Args ({ 1, 2 })->Unit (benchmark::kMillisecond);
