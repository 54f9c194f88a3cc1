#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pn
{
// Runs job (0), job (1) ... job (numJobs - 1) on up to maxThreads threads, the calling one among
// them, and returns once all have finished. For offline work whose jobs share nothing they write.
// Plain threads rather than the framework's ThreadPool: these are joined here, where a pool's
// destructor would drop the jobs that had not started.
template <typename Job>
void runInParallel (int numJobs, Job&& job, int maxThreads = 4)
{
    if (numJobs <= 0)
        return;
    const int hardware = (int) std::max (1u, std::thread::hardware_concurrency());
    const int threads = std::max (1, std::min ({ numJobs, maxThreads, hardware }));

    std::atomic<int> next { 0 };
    auto work = [&] {
        for (int i = next++; i < numJobs; i = next++)
            job (i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve ((size_t) (threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back (work);
    work();
    for (auto& helper : helpers)
        helper.join();
}
} // namespace pn
