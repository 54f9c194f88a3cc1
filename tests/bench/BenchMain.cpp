/*
 * Runs the registered benchmarks while one JUCE initialiser and one PrivateHome stay alive around
 * them.
 */
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "tests/PrivateHome.h"

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const testing_helpers::PrivateHome home ("pindrel-bench-home");
    benchmark::Initialize (&argc, argv);
    // Initialize has removed the flags it knows, so a mistyped one is left over and ends the run
    // with 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
