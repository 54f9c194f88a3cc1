#include "ui/editor/OpenExternal.h"

#include "tests/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testing_helpers::pumpUntil;

TEST (OpenExternal, TheHandlerSeesTheTargetAsItStands)
{
    juce::StringArray seen;
    auto previous = pn::setOpenExternalHandler ([&] (const juce::String& t) {
        seen.add (t);
        return true;
    });

    EXPECT_TRUE (pn::openExternal ("https://example.com/a b?c=\"d\"&e=$(f)"));
    EXPECT_TRUE (pn::openExternal ("/home/user/My Kits/it's"));
    // Refused before any handler runs: xdg-open would take a leading '-' as an option.
    EXPECT_FALSE (pn::openExternal (""));
    EXPECT_FALSE (pn::openExternal ("--manual"));

    EXPECT_EQ (seen, juce::StringArray ({ "https://example.com/a b?c=\"d\"&e=$(f)", "/home/user/My Kits/it's" }));
    pn::setOpenExternalHandler (std::move (previous));
}

TEST (OpenExternal, StartsXdgOpenWithOneUnchangedArgumentAndReapsIt)
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("open-external", "", false);
    ASSERT_TRUE (dir.createDirectory());
    const auto argvFile = dir.getChildFile ("argv");

    // A stand-in for the desktop's xdg-open: writes its process id, argument count and
    // arguments, each ended by a NUL, then exits.
    auto fake = dir.getChildFile ("xdg-open");
    fake.replaceWithText ("#!/bin/sh\n"
                          "out='"
                              + argvFile.getFullPathName()
                              + "'\n"
                                "printf '%s\\0' \"$$\" \"$#\" \"$@\" > \"$out.part\"\n"
                                "mv \"$out.part\" \"$out\"\n",
                          false, false, "\n");
    ASSERT_TRUE (fake.setExecutePermission (true));

    const auto ran = dir.getChildFile ("ran");
    const auto target = dir.getFullPathName() + "/it's a \"kit\" $(touch " + ran.getFullPathName() + ") `touch "
                        + ran.getFullPathName() + "`; touch " + ran.getFullPathName() + " & echo";

    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", dir.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (pn::openExternal (target)); // no handler to start
    setenv ("PATH", (dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const bool started = pn::openExternal (target);
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    ASSERT_TRUE (pumpUntil ([&] { return argvFile.existsAsFile(); }, 10000));
    juce::MemoryBlock written;
    argvFile.loadFileAsData (written);
    juce::StringArray args;
    const auto* bytes = static_cast<const char*> (written.getData());
    for (size_t i = 0, start = 0; i < written.getSize(); ++i)
        if (bytes[i] == 0)
        {
            args.add (juce::String::fromUTF8 (bytes + start, (int) (i - start)));
            start = i + 1;
        }
    ASSERT_EQ (args.size(), 3);
    EXPECT_EQ (args[1], "1");
    EXPECT_EQ (args[2], target);
    EXPECT_FALSE (ran.exists()); // no shell read the target

    // The exited handler is reaped on the message thread's timer: an unreaped child stays
    // in /proc as a zombie.
    const auto process = juce::File ("/proc").getChildFile (args[0]);
    EXPECT_TRUE (args[0].containsOnly ("0123456789") && args[0].getIntValue() > 0);
    EXPECT_TRUE (pumpUntil ([&] { return ! process.exists(); }, 10000));

    dir.deleteRecursively();
}
