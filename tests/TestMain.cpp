#include "tests/AssertionGuard.h"
#include "tests/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
// Each test leaves the desktop as it found it: no windows, menus or modal components, so that
// no test depends on what ran before it. What is found is reported on the test and cleared.
class DesktopCheck : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override
    {
        // Menus and windows that were closed go on the next messages; what stays was left open.
        testing_helpers::drainMessages();
        auto& desktop = juce::Desktop::getInstance();
        if (const int n = desktop.getNumComponents(); n > 0)
        {
            juce::StringArray names;
            for (int i = 0; i < n; ++i)
                if (auto* c = desktop.getComponent (i))
                    names.add (c->getName().isNotEmpty() ? c->getName() : juce::String (typeid (*c).name()));
            ADD_FAILURE() << "the test left " << n << " window(s) on the desktop: " << names.joinIntoString (", ");
        }
        if (juce::PopupMenu::dismissAllActiveMenus())
            ADD_FAILURE() << "the test left a menu open";
        auto* modal = juce::ModalComponentManager::getInstance();
        if (const int n = modal->getNumModalComponents(); n > 0)
        {
            ADD_FAILURE() << "the test left " << n << " modal component(s)";
            modal->cancelAllModalComponents();
        }
    }
};
} // namespace

// Every test run gets its own HOME and TMPDIR, so nothing touches the user's settings, presets
// or temporary files; the message manager exists for timers and asynchronous calls.
int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/pindrel-tests-XXXXXX";
    if (const char* dir = mkdtemp (homeTemplate))
    {
        const std::string home (dir);
        const std::string tmp = home + "/tmp";
        juce::File (tmp).createDirectory();
        // Closed to others whatever the umask: the private folder is made only in such a folder.
        ::chmod (tmp.c_str(), 0700);
        setenv ("HOME", home.c_str(), 1);
        setenv ("TMPDIR", tmp.c_str(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    // Appended after the result printer, so its failures are printed with the test they belong to.
    ::testing::UnitTest::GetInstance()->listeners().Append (new DesktopCheck());

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing_helpers::installAssertionLogger();
        result = RUN_ALL_TESTS();
        testing_helpers::removeAssertionLogger();
    }
    if (const int stray = testing_helpers::unattributedAssertions(); stray > 0)
    {
        std::fprintf (stderr, "%d framework assertion(s) were hit outside any test\n", stray);
        result = 1;
    }
    juce::File (homeTemplate).deleteRecursively();
    return result;
}
