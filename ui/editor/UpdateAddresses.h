#pragma once

#include <juce_core/juce_core.h>

// The maker's addresses that the help menu and the update check use, and the rule every
// address from outside (the version document, a redirect, the update cache) must pass before
// it is fetched or opened.
namespace pn
{
struct UpdateAddresses
{
    juce::String endpoint;    // the version document
    juce::String siteRoot;    // everything fetched or opened lies under it
    juce::String accountPage; // opened in place of a download address that is not
    juce::String guidePage;
    juce::String supportMail;
    juce::String siteName; // as the window's texts name the site
};

struct UpdateCheckSettings
{
    UpdateAddresses addresses;
    bool allowLoopbackHttp = false; // plain http to 127.0.0.1 passes the rule as well
    int connectionTimeoutMs = 8000;
    int deadlineMs = 15000; // for the whole fetch, redirects and body included
};

// The addresses this build was configured with (CMake cache settings).
UpdateAddresses shippedUpdateAddresses();

// The settings in force: the shipped addresses and limits unless a test replaced them. Any thread.
UpdateCheckSettings updateCheckSettings();

// For tests only: replaces the settings in force for the whole process; returns the previous.
UpdateCheckSettings setUpdateCheckSettingsForTests (const UpdateCheckSettings& settings);

// Whether the address may be fetched or opened. It is parsed, not prefix-matched: at most
// 2 KiB of RFC 3986 characters, leaving out the quote, the apostrophe and ';' (which a mail
// client or a handler script may read specially) and brackets; the site root's scheme, which
// must be https (or http to 127.0.0.1 where the settings allow it); no user part; the site
// root's exact host and port; a path in or under the root's path, with no dot segments and
// no encoded dot, slash or backslash.
bool isSiteAddress (const juce::String& address, const UpdateCheckSettings& settings);

// The address when it passes isSiteAddress, else the account page.
juce::String siteAddressOrAccountPage (const juce::String& address, const UpdateCheckSettings& settings);

// A redirect's Location made absolute against the address that answered it: an absolute
// address stays, "//host/..." takes the scheme and "/path" the origin of that address.
// Anything else (a relative path) gives an empty text.
juce::String resolveLocation (const juce::String& location, const juce::String& answeredAddress);
} // namespace pn
