// The update check: version texts, the address rule, fetches against a loopback server of the
// test's own (tests/update_server.py), and the window's side of it (UPDATE TO, the messages of
// a manual check, the shared checker's lifetime).

#include "ui/editor/OpenExternal.h"
#include "ui/editor/UpdateAddresses.h"
#include "ui/editor/UpdateChecker.h"

#include "tests/EditorRig.h"
#include "tests/MenuTestHelpers.h"
#include "tests/UpdateServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using juce::String;
using testing_helpers::EditorRig;
using update_testing::LoopbackServer;
using update_testing::ScopedUpdateSettings;
using Wrapper = juce::AudioProcessor::WrapperType;

#define REQUIRE_SERVER(server)                                                                                                   \
    if (! (server).isRunning())                                                                                                  \
    GTEST_SKIP() << "the loopback server did not start (needs /usr/bin/python3)"

// Whether a thread of the process carries the checker's name.
bool checkerThreadRuns()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == pn::UpdateChecker::threadName)
            return true;
    return false;
}

// The thread names itself once it runs, and leaves the process list a moment after it ended.
bool checkerThreadBecomes (bool running)
{
    return testing_helpers::pumpUntil ([running] { return checkerThreadRuns() == running; });
}

using testing_helpers::findItem;
using testing_helpers::OpenSpy;

// Ticks the window until the checker has finished `checks` checks (the result is counted before).
bool waitForChecks (EditorRig& rig, int checks)
{
    const auto& checker = rig.editor->getUpdateChecker();
    return testing_helpers::pumpUntil ([&] {
        rig.tick();
        return checker->checksFinished.load() >= checks;
    });
}

juce::File cacheFolder()
{
    return pn::getUpdateCacheFile().getParentDirectory();
}
} // namespace

//==============================================================================
TEST (UpdateCheck, IsNewerVersion)
{
    struct Case
    {
        const char *a, *b;
        bool newer;
    };
    const Case cases[] = {
        { "1.0.1", "1.0.0", true },     { "1.0", "1.0.0", false },
        { "1.10", "1.9", true },        { "", "1.0.0", false },
        { "1.0.1b", "1.0.0", false },   { "2", "1.9.9", true },
        { "1.0.0", "1.0.0", false },    { " 1.2.0 ", "1.0.0", true },
        { "0.9", "1.0.0", false },      { "1..1", "1.0.0", true },
        { "1.0.0.0.1", "1.0", true },   { "9999999999", "1.0.0", false },
        { "1.999999999", "1.2", true }, { "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0", "1.0.0", false }, // 33 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ (pn::isNewerVersion (c.a, c.b), c.newer) << c.a << " against " << c.b;
}

TEST (UpdateCheck, AddressRuleParsesRatherThanMatchesPrefixes)
{
    pn::UpdateCheckSettings s;
    s.addresses.siteRoot = "https://nemorra.example/pindrel/";
    s.addresses.accountPage = "https://nemorra.example/pindrel/account";

    struct Case
    {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        { "https://nemorra.example/pindrel/download/1.2.0", true },
        { "https://NEMORRA.example:443/pindrel/x?y=1&z=2#top", true },
        { "https://nemorra.example/pindrel", true },
        { "https://nemorra.example/pindrelx/download", false }, // a prefix, not a path under it
        { "https://nemorra.example/other/download", false },
        { "https://nemorra.example.evil.example/pindrel/x", false },
        { "https://nemorra.example@evil.example/pindrel/x", false }, // a user part
        { "https://user@nemorra.example/pindrel/x", false },
        { "https://nemorra.example:8443/pindrel/x", false },
        { "http://nemorra.example/pindrel/x", false },
        { "file:///etc/passwd", false },
        { "https://nemorra.example/pindrel/../account", false },
        { "https://nemorra.example/pindrel/%2e%2e/x", false },
        { "https://nemorra.example/pindrel/a\"b", false },
        { "https://nemorra.example/pindrel/a'b", false },
        { "https://nemorra.example/pindrel/a;b", false },
        { "https://nemorra.example/pindrel/a b", false },
        { "https://nemorra.example/pindrel/a`b", false },
        { "https://nemorra.example/pindrel/%zz", false },
        { "-https://nemorra.example/pindrel/x", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pn::isSiteAddress (c.address, s), c.allowed) << c.address;

    const auto tooLong = "https://nemorra.example/pindrel/" + String::repeatedString ("a", 2048);
    EXPECT_FALSE (pn::isSiteAddress (tooLong, s));
    EXPECT_EQ (pn::siteAddressOrAccountPage ("https://evil.example/", s), s.addresses.accountPage);

    // Plain http passes only to 127.0.0.1 and only where the settings allow it.
    s.addresses.siteRoot = "http://127.0.0.1:8080/";
    EXPECT_FALSE (pn::isSiteAddress ("http://127.0.0.1:8080/x", s));
    s.allowLoopbackHttp = true;
    EXPECT_TRUE (pn::isSiteAddress ("http://127.0.0.1:8080/x", s));
    EXPECT_FALSE (pn::isSiteAddress ("http://localhost:8080/x", s));
    s.addresses.siteRoot = "http://localhost:8080/";
    EXPECT_FALSE (pn::isSiteAddress ("http://localhost:8080/x", s));

    EXPECT_EQ (pn::resolveLocation ("/next", "http://127.0.0.1:80/a/b?c"), "http://127.0.0.1:80/next");
    EXPECT_EQ (pn::resolveLocation ("//other.example/x", "https://a.example/"), "https://other.example/x");
    EXPECT_EQ (pn::resolveLocation ("https://b.example/y", "https://a.example/"), "https://b.example/y");
    EXPECT_EQ (pn::resolveLocation ("next", "https://a.example/"), String());
}

TEST (UpdateCheck, ShippedAddressesArePlaceholdersOnTheSite)
{
    const auto shipped = pn::shippedUpdateAddresses();
    pn::UpdateCheckSettings s;
    s.addresses = shipped;
    for (const auto& address : { shipped.siteRoot, shipped.endpoint, shipped.accountPage, shipped.guidePage })
    {
        EXPECT_TRUE (address.startsWith ("https://nemorra.example/")) << address;
        EXPECT_TRUE (pn::isSiteAddress (address, s)) << address;
    }
    EXPECT_EQ (shipped.supportMail, "support@nemorra.example");
}

TEST (UpdateCheck, ParseVersionInfo)
{
    ScopedUpdateSettings scoped ("https://nemorra.example", "https://nemorra.example/version.json");
    const String site = "https://nemorra.example/download/1.2.0", account = "https://nemorra.example/account";

    struct Case
    {
        String body, version, url;
    };
    const Case cases[] = {
        { R"({"version":" 1.2.0 ","url":" https://nemorra.example/download/1.2.0 "})", "1.2.0", site },
        { R"({"version":"1.2.0","url":"https://elsewhere.example/download"})", "1.2.0", account },
        { R"({"version":"1.2.0","url":"https://nemorra.example/dl\";x"})", "1.2.0", account },
        { R"({"version":"1.2.0"})", "1.2.0", account },
        { R"({"version":"1.0.1b","url":"https://nemorra.example/download/1.2.0"})", "", site },
        { R"({"version":1.2,"url":"https://nemorra.example/download/1.2.0"})", "", site },
        { R"({"version":"1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0","url":""})", "", account },
        { R"({"version":"1.1234567890","url":""})", "", account },
        { R"(["1.2.0"])", "", account },
        { "not json", "", account },
        { String::repeatedString ("[", 50000), "", account }, // deeper than the parser's stack
    };
    for (const auto& c : cases)
    {
        const auto info = pn::parseVersionInfo (c.body);
        EXPECT_EQ (info.version, c.version) << c.body.substring (0, 80);
        EXPECT_EQ (info.url, c.url) << c.body.substring (0, 80);
    }
}

//==============================================================================
// Fetches against the loopback server: what each answer gives and what the server saw.
TEST (UpdateCheck, FetchFollowsTheRulesOfTheRoute)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);
    ScopedUpdateSettings scoped (server.base(), {});

    struct Case
    {
        const char* route;
        const char* version; // after parsing; empty for a failed fetch
        const char* logged;  // a line the server must have logged
        const char* notLogged;
    };
    const Case cases[] = {
        { "/good", "1.0.0", "GET /good", nullptr },
        { "/newer", "1.2.0", "GET /newer", nullptr },
        { "/chain/5", "1.2.0", "GET /chain/0", nullptr },
        { "/chain/6", "", "GET /chain/1", "GET /chain/0" }, // the sixth redirect is not followed
        { "/tohost", "", "GET /tohost", "GET /newer" },     // 127.0.0.1 to localhost is another host
        { "/missing", "", "GET /missing", nullptr },
        { "/huge", "", "GET /huge", nullptr },
        { "/notjson", "", "GET /notjson", nullptr },
        { "/badversion", "", "GET /badversion", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.route);
        scoped.settings.addresses.endpoint = server.base() + c.route;
        scoped.apply();
        const int seen = server.log().size();
        const auto body = pn::fetchVersionInfo();
        EXPECT_EQ (pn::parseVersionInfo (body).version, c.version);
        auto logged = server.log();
        logged.removeRange (0, seen);
        EXPECT_TRUE (logged.contains (c.logged)) << logged.joinIntoString (", ");
        if (c.notLogged != nullptr)
        {
            EXPECT_FALSE (logged.contains (c.notLogged)) << logged.joinIntoString (", ");
        }
    }
}

TEST (UpdateCheck, PlainHttpAndAnUntrustedCertificateAreRefused)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);

    {
        // The shipped rule: no plain http, not even to the loopback interface.
        ScopedUpdateSettings scoped (server.base(), server.base() + "/newer");
        scoped.settings.allowLoopbackHttp = false;
        scoped.apply();
        EXPECT_EQ (pn::fetchVersionInfo(), String());
        EXPECT_TRUE (server.log().isEmpty());
    }

    if (server.httpsPort == 0)
        GTEST_SKIP() << "openssl is missing: no self-signed certificate";
    ScopedUpdateSettings scoped (server.tlsBase(), server.tlsBase() + "/newer");
    EXPECT_EQ (pn::fetchVersionInfo(), String());
    EXPECT_TRUE (server.logs ("TLS ACCEPT")); // the request went out, and the handshake was refused
    EXPECT_FALSE (server.log().contains ("TLS GET /newer"));
}

// A server that sends its headers and then nothing, and one that accepts and never answers: the
// fetch is cancelled at its deadline (the connection time-out alone would take 30 s) and the
// connection closes.
TEST (UpdateCheck, StallsEndAtTheDeadline)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);
    ScopedUpdateSettings scoped (server.base(), {});
    scoped.settings.connectionTimeoutMs = 30000;
    scoped.settings.deadlineMs = 1000;

    const struct
    {
        String endpoint, root, closed;
    } cases[] = { { server.base() + "/stall", server.base(), "CLOSED /stall" },
                  { server.silentBase() + "/newer", server.silentBase(), "CLOSED silent" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.closed);
        scoped.settings.addresses.siteRoot = c.root + "/";
        scoped.settings.addresses.endpoint = c.endpoint;
        scoped.apply();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (pn::fetchVersionInfo(), String());
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (20));
        EXPECT_TRUE (server.logs (c.closed));
    }
}

//==============================================================================
// The window against a good server: the result is stored, counted and shown, and a manual check
// reports it.
TEST (UpdateNotice, AGoodAnswerIsStoredCountedAndShown)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);

    struct Case
    {
        const char* route;
        const char* version;
        bool newer;
        const char* manualMessage;
    };
    const Case cases[] = {
        { "/newer", "1.2.0", true, "Pindrel 1.2.0 is out. Click UPDATE TO 1.2.0 (bottom right) to get it." },
        { "/good", "1.0.0", false, "You have the latest version of Pindrel (1.0.0)." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.route);
        pn::getUpdateCacheFile().deleteFile();
        ScopedUpdateSettings scoped (server.base(), server.base() + c.route);
        EditorRig rig (Wrapper::wrapperType_VST3);
        auto& checker = *rig.editor->getUpdateChecker();
        EXPECT_EQ (checker.checksRequested.load(), 1); // no check today yet
        ASSERT_TRUE (waitForChecks (rig, 1));
        EXPECT_EQ (checker.resultCount.load(), 1);

        const auto url = server.base() + "/download/" + c.version;
        EXPECT_EQ (pn::getUpdateCacheFile().loadFileAsString(), pn::todayString() + "\r\n" + c.version + "\r\n" + url + "\r\n");
        EXPECT_EQ (cacheFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 2) // update.txt, Settings.xml
            << "a temporary file was left";

        rig.tick();
        auto& update = rig.get<juce::TextButton> ("updateButton");
        EXPECT_EQ (update.isVisible(), c.newer);
        EXPECT_EQ (update.getButtonText(), String ("UPDATE TO ") + c.version);
        if (c.newer)
        {
            EXPECT_EQ (update.getTooltip(), "A new version of Pindrel (1.2.0) is available. Click here to download it "
                                            "from your account at nemorra.example.");
        }

        // "Check For Updates Now": first the checking message, then the answer's.
        findItem (rig.editor->buildHelpMenu(), "Check For Updates Now")->action();
        EXPECT_EQ (rig.status(), "Checking nemorra.example for a newer Pindrel...");
        ASSERT_TRUE (waitForChecks (rig, 2));
        rig.tick();
        EXPECT_EQ (checker.resultCount.load(), 2);
        EXPECT_EQ (rig.status(), c.manualMessage);

        OpenSpy spy;
        update.triggerClick();
        testing_helpers::drainMessages();
        EXPECT_EQ (spy.targets, juce::StringArray (url));
    }
}

// Failures store nothing, count nothing and say nothing after "Checking ...".
TEST (UpdateNotice, AFailedCheckStoresAndSaysNothing)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);
    for (const auto* route : { "/missing", "/badversion", "/huge", "/chain/6" })
    {
        SCOPED_TRACE (route);
        ScopedUpdateSettings scoped (server.base(), server.base() + route);
        EditorRig rig (Wrapper::wrapperType_VST3);
        ASSERT_TRUE (waitForChecks (rig, 1));
        findItem (rig.editor->buildHelpMenu(), "Check For Updates Now")->action();
        ASSERT_TRUE (waitForChecks (rig, 2));
        rig.tick();
        EXPECT_EQ (rig.editor->getUpdateChecker()->resultCount.load(), 0);
        EXPECT_EQ (rig.status(), "Checking nemorra.example for a newer Pindrel...");
        EXPECT_FALSE (rig.find ("updateButton")->isVisible());
        EXPECT_FALSE (pn::getUpdateCacheFile().exists());
    }
}

// A check that succeeded today is not repeated; the cached version shows at the first tick.
TEST (UpdateNotice, TodaysCacheFetchesNothingAndShowsTheCachedVersion)
{
    ScopedUpdateSettings scoped ("https://nemorra.example", {}); // nothing is ever asked
    ASSERT_TRUE (pn::writeUpdateCache ({ pn::todayString(), "1.2.0", "https://nemorra.example/download" }));

    EditorRig rig (Wrapper::wrapperType_VST3);
    EXPECT_EQ (rig.editor->getUpdateChecker()->checksRequested.load(), 0);
    rig.tick();
    auto& update = rig.get<juce::TextButton> ("updateButton");
    EXPECT_TRUE (update.isVisible());
    EXPECT_EQ (update.getButtonText(), "UPDATE TO 1.2.0");

    // The HELP menu offers the download too.
    OpenSpy spy;
    const auto menu = rig.editor->buildHelpMenu();
    ASSERT_NE (findItem (menu, "Get Pindrel 1.2.0..."), nullptr);
    findItem (menu, "Get Pindrel 1.2.0...")->action();
    EXPECT_EQ (spy.targets, juce::StringArray ("https://nemorra.example/download"));
}

// Addresses from outside that leave the site, or carry quotes or ';', open the account page,
// handed over as one argument.
TEST (UpdateNotice, AHostileAddressOpensTheAccountPage)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);
    for (const auto* route : { "/offsite", "/quote", "/semicolon" })
    {
        SCOPED_TRACE (route);
        pn::getUpdateCacheFile().deleteFile();
        ScopedUpdateSettings scoped (server.base(), server.base() + route);
        EditorRig rig (Wrapper::wrapperType_VST3);
        ASSERT_TRUE (waitForChecks (rig, 1));
        ASSERT_EQ (rig.editor->getUpdateChecker()->resultCount.load(), 1);
        rig.tick();

        OpenSpy spy;
        rig.get<juce::TextButton> ("updateButton").triggerClick();
        testing_helpers::drainMessages();
        EXPECT_EQ (spy.targets, juce::StringArray (server.base() + "/account"));
        EXPECT_TRUE (pn::getUpdateCacheFile().loadFileAsString().contains (server.base() + "/account\r\n"));
    }

    // A cache file written by someone else is held to the same rule.
    ScopedUpdateSettings scoped (server.base(), {});
    ASSERT_TRUE (pn::writeUpdateCache ({ "2000-01-01", "1.2.0 x", "https://elsewhere.example/" }));
    const auto cached = pn::readUpdateCache();
    EXPECT_EQ (cached.version, String());
    EXPECT_EQ (cached.url, server.base() + "/account");
}

//==============================================================================
TEST (UpdateChecker, SharedByTheEditorsAndGoneWithTheLast)
{
    auto first = std::make_unique<EditorRig> (Wrapper::wrapperType_VST3);
    auto second = std::make_unique<EditorRig> (Wrapper::wrapperType_Standalone);
    EXPECT_EQ (first->editor->getUpdateChecker(), second->editor->getUpdateChecker());
    EXPECT_TRUE (checkerThreadBecomes (true));

    first.reset();
    EXPECT_TRUE (second->editor->getUpdateChecker()->isThreadRunning());
    second.reset();
    EXPECT_TRUE (checkerThreadBecomes (false));
}

// The last window closing while the server stalls: the fetch is cancelled, the thread ends by
// itself (a thread stopped by force fails the sanitizer build) and the connection closes.
TEST (UpdateChecker, ClosingTheLastEditorInAStallReturnsPromptly)
{
    LoopbackServer server;
    REQUIRE_SERVER (server);
    for (const auto& [endpoint, root, closed] :
         { std::tuple (server.base() + "/stall", server.base(), String ("CLOSED /stall")),
           std::tuple (server.silentBase() + "/newer", server.silentBase(), String ("CLOSED silent")) })
    {
        SCOPED_TRACE (closed);
        ScopedUpdateSettings scoped (root, endpoint);
        EditorRig rig (Wrapper::wrapperType_VST3);
        ASSERT_TRUE (server.logs (root == server.base() ? "GET /stall" : "ACCEPT silent"));

        const auto start = std::chrono::steady_clock::now();
        rig.closeEditor();
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
        EXPECT_TRUE (checkerThreadBecomes (false));
        EXPECT_TRUE (server.logs (closed));
    }
}
