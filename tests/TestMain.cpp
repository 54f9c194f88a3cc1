#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test run gets its own HOME and TMPDIR, so nothing touches the user's
// settings, presets or temporary files; the message manager exists for timers
// and asynchronous calls.
int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/pindrel-tests-XXXXXX";
    if (const char* dir = mkdtemp (homeTemplate))
    {
        const std::string home (dir);
        const std::string tmp = home + "/tmp";
        juce::File (tmp).createDirectory();
        setenv ("HOME", home.c_str(), 1);
        setenv ("TMPDIR", tmp.c_str(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (homeTemplate).deleteRecursively();
    return result;
}
