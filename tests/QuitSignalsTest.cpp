/*
 * Raises real SIGTERM and SIGINT signals in the test process to check that pn::QuitSignals turns
 * them into a callback on the message thread, and that the handlers it found come back when it is
 * destroyed. Each raise waits for an installed instance, because the default action would end the
 * process.
 */
#include "standalone/QuitSignals.h"

#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// The handler a signal has now.
void (*handlerOf (int signal)) (int)
{
    struct sigaction current
    {
    };
    ::sigaction (signal, nullptr, &current);
    return current.sa_handler;
}
} // namespace

TEST (QuitSignals, TermAndIntBecomeAQuitRequestOnTheMessageThread)
{
    for (const int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal);
        int requests = 0;
        pn::QuitSignals signals ([&] {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            ++requests;
        });
        ASSERT_TRUE (signals.isInstalled()); // or the signal below ends the test run
        ASSERT_EQ (::raise (signal), 0);
        EXPECT_TRUE (testing_helpers::pumpUntil ([&] { return requests == 1; }));
    }
}

TEST (QuitSignals, TheHandlersBeforeComeBackAndOnlyOneSetIsInstalled)
{
    // SIG_IGN gives the test a recognisable handler to find again afterwards; termBefore keeps the
    // process's own for the last line.
    const auto termBefore = ::signal (SIGTERM, SIG_IGN);
    const auto intBefore = handlerOf (SIGINT);
    {
        pn::QuitSignals signals ({});
        ASSERT_TRUE (signals.isInstalled());
        EXPECT_NE (handlerOf (SIGTERM), SIG_IGN);
        pn::QuitSignals another ({});
        EXPECT_FALSE (another.isInstalled());
    }
    EXPECT_EQ (handlerOf (SIGTERM), SIG_IGN);
    EXPECT_EQ (handlerOf (SIGINT), intBefore);
    ::signal (SIGTERM, termBefore);
}
