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
// Built once and never torn down: the fuzzer ends with exit(), after which the framework's
// own statics are already gone.
PindrelProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = new PindrelProcessor();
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

    const auto problem = model_checks::findIllegalValue (p);
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "illegal model value: %s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
