#include "engine/DrumBus.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
DrumBus makeBus (float lowCut, float glue, float drive, double rate = 48000.0)
{
    // The rate is prepared first; the three amounts are plain fields that can be changed between
    // process calls.
    DrumBus bus;
    bus.prepare (rate);
    bus.lowCutHz = lowCut;
    bus.glue = glue;
    bus.drive = drive;
    return bus;
}

// Runs a constant stereo signal long enough for the detector to settle.
std::pair<float, float> settle (DrumBus& bus, float left, float right, bool mono = false)
{
    std::vector<float> l (48000, left), r (48000, right);
    bus.process (l.data(), mono ? nullptr : r.data(), (int) l.size());
    // Only the last sample counts, one second in at 48 kHz. In mono the right value is the
    // untouched input.
    return { l.back(), r.back() };
}
} // namespace

TEST (DrumBus, AllAmountsZeroLeaveTheBufferBitExact)
{
    juce::Random random (7);
    std::vector<float> left (1000), right (1000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 4.0f - 2.0f;
        right[i] = random.nextFloat() * 4.0f - 2.0f;
    }
    left[3] = 1.0e-42f; // a denormal passes as it is too
    const auto l0 = left, r0 = right;

    auto bus = makeBus (0.0f, 0.0f, 0.0f);
    bus.process (left.data(), right.data(), (int) left.size());
    // Comparing bytes also catches a flipped sign of zero or a flushed denormal.
    EXPECT_EQ (std::memcmp (left.data(), l0.data(), left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (right.data(), r0.data(), right.size() * sizeof (float)), 0);

    // Negative amounts must act like zero. The buffers still hold the original samples after the
    // first pass, so l0 remains the reference.
    auto negative = makeBus (-5.0f, -1.0f, -0.5f);
    negative.process (left.data(), right.data(), (int) left.size());
    EXPECT_EQ (std::memcmp (left.data(), l0.data(), left.size() * sizeof (float)), 0);
}

TEST (DrumBus, DriveCurve)
{
    struct Case
    {
        float drive, x, expected;
    };
    const float full = (float) (std::tanh (6.0) / std::sqrt (6.0));
    const Case cases[] = {
        { 1.0f, 0.001f, (float) (std::tanh (0.006) / std::sqrt (6.0)) }, // about 2.45 x
        { 1.0f, 1.0f, full },                                            // about 0.408
        { 1.0f, -1.0f, -full },
        { 0.5f, 1.0f, (float) (1.0 + 0.5 * (std::tanh (3.5) / std::sqrt (3.5) - 1.0)) },
    };
    for (const auto& c : cases)
    {
        auto bus = makeBus (0.0f, 0.0f, c.drive);
        float l = c.x, r = c.x;
        bus.process (&l, &r, 1);
        EXPECT_NEAR (l, c.expected, 1e-6f) << c.drive << " " << c.x;
        EXPECT_NEAR (r, c.expected, 1e-6f);
    }
    EXPECT_NEAR (full, 0.408f, 0.001f);
    auto bus = makeBus (0.0f, 0.0f, 1.0f);
    float small = 0.001f;
    bus.process (&small, nullptr, 1);
    EXPECT_NEAR (small / 0.001f, 2.449f, 0.001f);
}

TEST (DrumBus, GlueThresholdSlopeAndMakeUp)
{
    // Glue 1: threshold -24 dB, slope 0.75, make-up 5.4 dB.
    auto loud = makeBus (0.0f, 1.0f, 0.0f);
    // 1.0 is 0 dB, 24 dB over the threshold: 18 dB of reduction plus 5.4 dB make-up leaves -12.6
    // dB, about 0.234.
    EXPECT_NEAR (settle (loud, 1.0f, 1.0f).first, std::pow (10.0, (5.4 - 24.0 * 0.75) / 20.0), 1e-4);

    auto quiet = makeBus (0.0f, 1.0f, 0.0f);
    // 0.01 is -40 dB, below the threshold, so only the make-up applies and gives about 0.0186.
    EXPECT_NEAR (settle (quiet, 0.01f, 0.01f).first, 0.01 * std::pow (10.0, 5.4 / 20.0), 1e-5);

    // Stereo-linked: the louder channel sets the gain of both.
    auto linked = makeBus (0.0f, 1.0f, 0.0f);
    const auto [l, r] = settle (linked, 0.01f, 1.0f);
    EXPECT_NEAR (l, 0.01 * std::pow (10.0, (5.4 - 18.0) / 20.0), 1e-5);
    EXPECT_NEAR (r, std::pow (10.0, (5.4 - 18.0) / 20.0), 1e-4);

    // Mono use detects on the left channel alone, with right empty or equal to left.
    auto mono = makeBus (0.0f, 1.0f, 0.0f);
    EXPECT_NEAR (settle (mono, 0.01f, 1.0f, true).first, 0.01 * std::pow (10.0, 5.4 / 20.0), 1e-5);
    auto same = makeBus (0.0f, 1.0f, 0.0f);
    std::vector<float> buffer (48000, 0.01f);
    // With one buffer as both channels the gain must be applied once; twice would give about
    // 0.035.
    same.process (buffer.data(), buffer.data(), (int) buffer.size());
    EXPECT_NEAR (buffer.back(), 0.01 * std::pow (10.0, 5.4 / 20.0), 1e-5);
}

TEST (DrumBus, LowCutIsAButterworthHighPassCappedAt045OfTheRate)
{
    auto capped = makeBus (30000.0f, 0.0f, 0.0f);
    auto edge = makeBus (21600.0f, 0.0f, 0.0f);
    float a = 0.0f, b = 0.0f;
    capped.process (&a, nullptr, 1);
    edge.process (&b, nullptr, 1);
    EXPECT_EQ (capped.filters[0].b0, edge.filters[0].b0);
    EXPECT_EQ (capped.filters[0].a1, edge.filters[0].a1);
    EXPECT_EQ (capped.filters[1].a2, edge.filters[1].a2);
    EXPECT_EQ (capped.cachedCutoff, 30000.0f);

    // -3 dB at the cutoff and DC removed, down to the lowest cutoffs, whose poles lie so near 1
    // that coefficients and states in single precision make another filter (at 1 Hz one with a
    // pole on the unit circle).
    const double rate = 48000.0;
    for (const double fc : { 1.0, 5.0, 100.0 })
    {
        auto bus = makeBus ((float) fc, 0.0f, 0.0f, rate);
        const double periods = fc < 10.0 ? 4.0 : 100.0;
        const auto settled = (size_t) (rate * 8.0 / fc), measured = (size_t) (rate * periods / fc);
        std::vector<float> l (settled + measured), r (settled + measured);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = (float) std::sin (juce::MathConstants<double>::twoPi * fc * (double) i / rate);
            r[i] = 0.5f;
        }
        bus.process (l.data(), r.data(), (int) l.size());
        double sum = 0.0;
        for (size_t i = settled; i < l.size(); ++i)
            sum += (double) l[i] * l[i];
        EXPECT_NEAR (10.0 * std::log10 (sum / (double) measured / 0.5), -3.01, 0.02) << fc << " Hz";
        EXPECT_NEAR (r.back(), 0.0f, 1e-5f) << fc << " Hz";
    }

    // The states carry over a cutoff change.
    auto bus = makeBus (100.0f, 0.0f, 0.0f, rate);
    settle (bus, 0.3f, 0.5f);
    const auto z1 = (float) bus.filters[0].z1;
    bus.lowCutHz = 200.0f;
    float x = 0.0f;
    bus.process (&x, nullptr, 1);
    EXPECT_EQ (x, z1); // b0 * 0 + the old state
}
