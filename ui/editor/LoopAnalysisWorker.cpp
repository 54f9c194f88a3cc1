/*
 * Queues each analysis as a job on a pool with a single thread, so no two overlap. A job hands its
 * exit flag to the analysis as the cancel test, then posts the result to the message thread unless
 * it was cancelled. The hold and release latch is checked once, before the analysis begins.
 */
#include "ui/editor/LoopAnalysisWorker.h"

class LoopAnalysisWorker::Job : public juce::ThreadPoolJob
{
public:
    Job (LoopAnalysisWorker& w, Analyse a, Done d)
        : juce::ThreadPoolJob ("Loop analysis"),
          worker (w),
          analyse (std::move (a)),
          done (std::move (d))
    {
    }

    JobStatus runJob() override
    {
        if (worker.held.load())
        {
            worker.waiting.store (true);
            // Waits in slices of 20 ms because a cancel does not signal the event; the loop has to
            // look at shouldExit itself.
            while (worker.held.load() && ! shouldExit())
                worker.released.wait (20);
            worker.waiting.store (false);
        }
        if (shouldExit())
            return jobHasFinished;

        const auto result = analyse ([this] { return shouldExit(); });
        // Captures copies, since the pool may delete this job before the message thread runs the
        // callback.
        if (! result.cancelled && ! shouldExit())
            juce::MessageManager::callAsync ([d = done, result] { d (result); });
        return jobHasFinished;
    }

private:
    LoopAnalysisWorker& worker;
    Analyse analyse;
    Done done;
};

LoopAnalysisWorker::LoopAnalysisWorker()
    : pool (1)
{
}

LoopAnalysisWorker::~LoopAnalysisWorker()
{
    // Asks the running job to exit (it checks between chunk reads) and waits for it.
    pool.removeAllJobs (true, -1);
}

void LoopAnalysisWorker::start (Analyse analyse, Done done)
{
    // Passing true gives the pool ownership of the job, which it deletes when finished.
    pool.addJob (new Job (*this, std::move (analyse), std::move (done)), true);
}

int LoopAnalysisWorker::getNumPending() const
{
    return pool.getNumJobs();
}

void LoopAnalysisWorker::hold()
{
    released.reset();
    held.store (true);
}

void LoopAnalysisWorker::release()
{
    held.store (false);
    released.signal();
}
