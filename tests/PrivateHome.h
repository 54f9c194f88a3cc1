#pragma once

// A HOME of a tool's own for as long as the object lives, for the programs that open the real
// window outside the test runner (benchmarks, screenshots): the user's window settings and update
// cache neither change what they measure or draw nor are written. Its settings file says the
// first-run tips were seen, and the update check asks no address.

#include "ui/editor/SettingsFile.h"
#include "ui/editor/UpdateAddresses.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace testing_helpers
{
struct PrivateHome
{
    explicit PrivateHome (const char* name)
        : previous (std::getenv ("HOME"))
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "", false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        pn::writeSetting ("firstRunTipsDone", 1.0);
        auto offline = pn::updateCheckSettings();
        offline.addresses.endpoint = {};
        pn::setUpdateCheckSettingsForTests (offline);
    }

    ~PrivateHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    PrivateHome (const PrivateHome&) = delete;
    PrivateHome& operator= (const PrivateHome&) = delete;

    juce::String previous;
    juce::File home;
};
} // namespace testing_helpers
