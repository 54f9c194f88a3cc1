/*
 * Turns logged framework assertions into test failures. The installed logger prints each message,
 * and splits one with the assertion prefix into file and line to look it up among the live
 * allowances. A match only counts a hit, an unmatched one fails the running test, and one that
 * arrives outside a test raises the counter behind unattributedAssertions. One mutex guards the
 * allowances, since messages may come from other threads than the test's.
 */
#include "tests/AssertionGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace testing_helpers
{
namespace
{
struct Allowance
{
    std::string file;
    int line = 0;
    int hits = 0;
};

std::mutex allowancesLock;
std::map<int, Allowance> allowances;
// Ids count up and are not reused, so two allowances for the same file and line stay separate; the
// map is walked in id order, so the older one takes the hit.
int nextAllowanceId = 1;
std::atomic<int> unattributed { 0 };

const juce::String assertionPrefix ("JUCE Assertion failure in ");

// Sees every message the framework logs; an assertion that no allowance names fails the running
// test (gtest's failures may be added from any thread).
class AssertionLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (! message.startsWith (assertionPrefix))
            return;

        const auto where = message.substring (assertionPrefix.length()).trim();
        // Split at the last colon: "a.cpp:120" gives "a.cpp" and 120.
        const auto file = where.upToLastOccurrenceOf (":", false, false).toStdString();
        const int line = where.fromLastOccurrenceOf (":", false, false).getIntValue();
        {
            // Held for the lookup only, so the failure below is added without the lock.
            const std::lock_guard<std::mutex> guard (allowancesLock);
            for (auto& [id, allowance] : allowances)
                if (allowance.file == file && allowance.line == line)
                {
                    ++allowance.hits;
                    return;
                }
        }

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << "framework assertion failed at " << where.toStdString();
        else
            unattributed.fetch_add (1);
    }
};

AssertionLogger& logger()
{
    static AssertionLogger instance;
    return instance;
}
} // namespace

AllowAssertion::AllowAssertion (std::string file, int line)
{
    const std::lock_guard<std::mutex> guard (allowancesLock);
    id = nextAllowanceId++;
    allowances[id] = { std::move (file), line, 0 };
}

AllowAssertion::~AllowAssertion()
{
    const std::lock_guard<std::mutex> guard (allowancesLock);
    allowances.erase (id);
}

int AllowAssertion::hits() const
{
    const std::lock_guard<std::mutex> guard (allowancesLock);
    const auto found = allowances.find (id);
    return found != allowances.end() ? found->second.hits : 0;
}

void installAssertionLogger()
{
    juce::Logger::setCurrentLogger (&logger());
}

void removeAssertionLogger()
{
    juce::Logger::setCurrentLogger (nullptr);
}

int unattributedAssertions()
{
    return unattributed.load();
}
} // namespace testing_helpers
