#include "tests/AnalysisFixtures.h"
#include "tests/bench/BenchEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// An 8-bar 48 kHz stereo loop at 130 BPM (kicks and swung hats), written once.
juce::File eightBarLoop()
{
    static const juce::File file = [] {
        analysis_fixtures::LoopSpec spec;
        spec.bars = 8;
        spec.swing = 0.6;
        spec.kicks = true;
        const auto left = analysis_fixtures::makeLoop (spec);
        auto right = left;
        for (auto& s : right)
            s *= 0.7f;
        const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pindrel-bench-loop.wav");
        analysis_fixtures::writeWav (f, { left, right }, spec.rate);
        return f;
    }();
    return file;
}

template <typename T>
T* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            if (auto* t = dynamic_cast<T*> (child))
                return t;
        if (auto* found = findById<T> (*child, id))
            return found;
    }
    return nullptr;
}
} // namespace

// The loop dropped on the window's groove box, as the user drops it: the time until the groove
// is stored (the iteration time), and the longest the message thread spent on one message
// meanwhile (stall_ms, the largest over all iterations). Goal: no stall over 5 ms.
static void BM_EditorReferenceLoop (benchmark::State& state)
{
    const auto loop = eightBarLoop();
    BenchEditor rig;
    auto* box = findById<GrooveRefBox> (*rig.editor, "grooveBox");
    if (box == nullptr)
    {
        state.SkipWithError ("no groove box");
        return;
    }
    juce::uint32 clock = 0;
    box->clock = [&clock] { return clock; };
    double worstStall = 0.0;

    for (auto _ : state)
    {
        rig.processor->grooveReference = GrooveReference();
        const double start = juce::Time::getMillisecondCounterHiRes();
        box->filesDropped ({ loop.getFullPathName() }, 0, 0);
        while (! rig.processor->grooveReference.valid)
        {
            const double before = juce::Time::getMillisecondCounterHiRes();
            if (juce::dispatchNextMessageOnSystemQueue (true))
                worstStall = std::max (worstStall, juce::Time::getMillisecondCounterHiRes() - before);
            else
                juce::Thread::yield();
        }
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);

        clock += 1000; // the loading display's 900 ms, so the next drop is taken
        box->timerCallback();
    }
    state.counters["stall_ms"] = worstStall;
}
BENCHMARK (BM_EditorReferenceLoop)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);

// The same loop read, analysed and stored in one call, as the window did on its message thread:
// all of it is a stall.
static void BM_ReferenceLoopInOneCall (benchmark::State& state)
{
    const auto loop = eightBarLoop();
    PindrelProcessor processor;
    for (auto _ : state)
        benchmark::DoNotOptimize (processor.loadGrooveFromLoop (loop));
}
BENCHMARK (BM_ReferenceLoopInOneCall)->Unit (benchmark::kMillisecond);
