#pragma once

// The loopback version endpoint of tests/update_server.py, started for one test, and the update
// check's settings pointed at it for as long as the objects live.

#include "ui/editor/UpdateAddresses.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace update_testing
{
// Python's own: the script needs nothing beyond its standard library.
inline juce::String pythonProgram()
{
    if (juce::File ("/usr/bin/python3").existsAsFile())
        return "/usr/bin/python3";
    return {};
}

class LoopbackServer
{
public:
    LoopbackServer()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("update-server", "", false);
        folder.createDirectory();
        const auto python = pythonProgram();
        if (python.isEmpty())
            return;
        const auto script = juce::File (PINDREL_SOURCE_DIR).getChildFile ("tests/update_server.py");
        process = std::make_unique<juce::ChildProcess>();
        if (! process->start (juce::StringArray { python, script.getFullPathName(), folder.getFullPathName() }, 0))
            return;

        // The script writes its ports once it listens; a busy machine may take a while.
        const auto portsFile = folder.getChildFile ("ports");
        for (int i = 0; i < 600 && ! portsFile.existsAsFile() && process->isRunning(); ++i)
            juce::Thread::sleep (50);
        const auto ports = juce::StringArray::fromTokens (portsFile.loadFileAsString(), " \n", "");
        if (ports.size() >= 3)
        {
            httpPort = ports[0].getIntValue();
            httpsPort = ports[1].getIntValue();
            silentPort = ports[2].getIntValue();
        }
    }

    ~LoopbackServer()
    {
        if (process != nullptr)
            process->kill();
        process.reset();
        folder.deleteRecursively();
    }

    bool isRunning() const { return httpPort > 0; }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (httpPort); }
    juce::String tlsBase() const { return "https://127.0.0.1:" + juce::String (httpsPort); }
    juce::String silentBase() const { return "http://127.0.0.1:" + juce::String (silentPort); }

    // The lines logged so far: "GET /newer", "TLS ACCEPT", "CLOSED /stall" and so on.
    juce::StringArray log() const
    {
        return juce::StringArray::fromLines (folder.getChildFile ("requests.log").loadFileAsString().trimEnd());
    }

    // Whether the line shows up within a generous limit (the server writes it from its own thread).
    bool logs (const juce::String& line, int limitMs = 20000) const
    {
        for (int waited = 0; waited < limitMs; waited += 20)
        {
            if (log().contains (line))
                return true;
            juce::Thread::sleep (20);
        }
        return log().contains (line);
    }

    int httpPort = 0, httpsPort = 0, silentPort = 0;

private:
    juce::File folder;
    std::unique_ptr<juce::ChildProcess> process;
};

// The check's settings for a test: the site is `root` (http to 127.0.0.1 allowed), the endpoint
// `endpoint`, the deadlines generous unless the test shortens them. The previous settings
// come back with the object's end.
struct ScopedUpdateSettings
{
    ScopedUpdateSettings (const juce::String& root, const juce::String& endpoint)
    {
        settings = pn::updateCheckSettings();
        settings.addresses.siteRoot = root + "/";
        settings.addresses.endpoint = endpoint;
        settings.addresses.accountPage = root + "/account";
        settings.allowLoopbackHttp = true;
        settings.connectionTimeoutMs = 8000;
        settings.deadlineMs = 20000;
        previous = pn::setUpdateCheckSettingsForTests (settings);
    }
    ~ScopedUpdateSettings() { pn::setUpdateCheckSettingsForTests (previous); }

    // Applies a change made to `settings`.
    void apply() { pn::setUpdateCheckSettingsForTests (settings); }

    pn::UpdateCheckSettings settings, previous;
};
} // namespace update_testing
