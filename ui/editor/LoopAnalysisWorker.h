#pragma once

#include "engine/LoopAnalysis.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Runs reference-loop analyses on a thread of its own, one after another, so that the message
// thread never waits for one; each result is posted back to the message thread. Destroying the
// worker cancels what runs (it stops at its next chunk read) and waits for it.
class LoopAnalysisWorker
{
public:
    // Runs on the worker; `cancelled` turns true once the worker wants it to stop.
    using Analyse = std::function<LoopAnalysis (const std::function<bool()>& cancelled)>;
    // Runs on the message thread with the result, unless the analysis was cancelled.
    using Done = std::function<void (const LoopAnalysis&)>;

    LoopAnalysisWorker();
    ~LoopAnalysisWorker();

    void start (Analyse analyse, Done done);
    int getNumPending() const; // analyses queued or running

    // A latch for tests: while held, an analysis waits before it starts (a cancel still ends it).
    void hold();
    void release();
    // Whether an analysis is waiting on the latch.
    bool isWaitingOnLatch() const noexcept { return waiting.load(); }

private:
    class Job;
    juce::ThreadPool pool;
    std::atomic<bool> held { false }, waiting { false };
    juce::WaitableEvent released { true };

    JUCE_DECLARE_NON_COPYABLE (LoopAnalysisWorker)
};
