// libFuzzer target: arbitrary bytes into the host state reader, arbitrary text into the
// state tree reader and the undo snapshot reader. After every input the model must hold
// only legal values.

#include "engine/PindrelProcessor.h"
#include "sounds/PluginState.h"
#include "tests/ModelChecks.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The processor's clock: each input comes a retirement period after the one before.
juce::uint32 fuzzMilliseconds = 0;
constexpr juce::uint32 retiredSampleAgeMs = 2000;

// Built once and never torn down: the fuzzer ends with exit(), after which the framework's
// own statics are already gone.
PindrelProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = [] {
        auto* made = new PindrelProcessor();
        made->millisecondClock.source = [] { return fuzzMilliseconds; };
        return made;
    }();
    juce::ignoreUnused (juce);
    return *p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    if (size == 0)
        return 0;

    const int mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0)
    {
        p.setStateInformation (data, (int) size);
    }
    else
    {
        // Text reaches these readers as strings, which are well-formed by then.
        if (! pn::isValidUtf8 (data, size))
            return 0;
        const auto text = juce::String::fromUTF8 ((const char*) data, (int) size);
        if (mode == 1)
        {
            // Through the guard every product reader uses: the bare parser overflows its stack on
            // nesting the product never hands it.
            if (auto xml = pn::parseStateXml (text))
                p.readState (juce::ValueTree::fromXml (*xml), true);
        }
        else
        {
            p.restoreSnapshot (text);
        }
    }

    // Samples the input replaced go as the processor's timer lets them go (no audio block is
    // running here), so a long run holds only what the model holds.
    fuzzMilliseconds += retiredSampleAgeMs + 1;
    p.sampler.purgeRetired (p.millisecondClock.now(), retiredSampleAgeMs);

    const auto problem = model_checks::findIllegalValue (p);
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "illegal model value: %s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
