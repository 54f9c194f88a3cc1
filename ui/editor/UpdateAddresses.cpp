/*
 * Decides whether an address from outside lies under the configured site root, and makes redirect
 * targets absolute. The root and the candidate go through the same parse into scheme, host, port
 * and path, and isSiteAddress compares those parts, not the raw text. resolveLocation only joins
 * text and does not judge the host, so its result still has to pass isSiteAddress. The settings in
 * force sit in one static guarded by one mutex and are handed out by copy; the address checks take
 * them as an argument and need no lock.
 */
#include "ui/editor/UpdateAddresses.h"

#include <mutex>
#include <utility>

// The build passes the addresses in (CMake cache settings PINDREL_UPDATE_URL and its kin).
#ifndef PINDREL_UPDATE_URL
#error "PINDREL_UPDATE_URL and the other addresses come from the build"
#endif

namespace pn
{
namespace
{
constexpr int maxAddressBytes = 2048;

// parse fills this step by step, so the fields mean something only after it has returned true.
struct Parts
{
    juce::String scheme, host, path; // scheme and host in lower case; path starts with '/'
    int port = 0;
};

bool isHexDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// RFC 3986's unreserved and reserved characters and percent escapes, less ' ; [ ].
bool hasOnlyAddressCharacters (const juce::String& text)
{
    static const juce::String allowed ("-._~:/?#@!$&()*+,=");
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (c == '%')
        {
            // For "%4" at the end of the text, the second look-up reads the terminator, which is
            // no hex digit. The short circuit keeps the index from going past it.
            if (! isHexDigit (text[i + 1]) || ! isHexDigit (text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (! letterOrDigit && ! allowed.containsChar (c))
            return false;
    }
    return true;
}

bool isHostName (const juce::String& host)
{
    // containsOnly also holds for an empty text, hence the separate test.
    return host.isNotEmpty() && host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-");
}

// Dot segments and the escapes that a server may decode into a dot, a slash or a backslash
// would let a path leave the root's path after the comparison.
bool isPlainPath (const juce::String& path)
{
    const auto lower = path.toLowerCase();
    if (lower.contains ("%2e") || lower.contains ("%2f") || lower.contains ("%5c"))
        return false;
    // Whole segments are compared: "/a/../b" fails, "/a..b" passes.
    for (const auto& segment : juce::StringArray::fromTokens (path, "/", ""))
        if (segment == "." || segment == "..")
            return false;
    return true;
}

bool parse (const juce::String& address, Parts& out)
{
    if (address.isEmpty() || (int) address.getNumBytesAsUTF8() > maxAddressBytes || ! hasOnlyAddressCharacters (address))
        return false;

    const int schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return false;
    out.scheme = address.substring (0, schemeEnd).toLowerCase();
    if (out.scheme != "https" && out.scheme != "http")
        return false;

    const auto rest = address.substring (schemeEnd + 3);
    const int authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);
    if (authority.containsChar ('@'))
        return false;

    // With two colons, as in "a:1:2", the host becomes "a:1", which isHostName refuses.
    const int colon = authority.lastIndexOfChar (':');
    out.host = (colon < 0 ? authority : authority.substring (0, colon)).toLowerCase();
    if (! isHostName (out.host))
        return false;
    // Filling in the default makes an https address with ":443" equal to one without a port.
    out.port = out.scheme == "https" ? 443 : 80;
    if (colon >= 0)
    {
        const auto port = authority.substring (colon + 1);
        // Five digits always fit an int; a value such as 99999 gets through here and fails the
        // range test below.
        if (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789"))
            return false;
        out.port = port.getIntValue();
        if (out.port < 1 || out.port > 65535)
            return false;
    }

    out.path =
        authorityEnd < 0
            ? juce::String()
            : rest.substring (authorityEnd).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    if (out.path.isEmpty())
        out.path = "/";
    return out.path.startsWithChar ('/') && isPlainPath (out.path);
}

bool isUnderPath (const juce::String& path, const juce::String& rootPath)
{
    // Roots "/app" and "/app/" both give "/app/", so "/app" and "/app/x" match but "/apple" does
    // not.
    const auto folder = rootPath.endsWithChar ('/') ? rootPath : rootPath + "/";
    return path == folder.dropLastCharacters (1) || path.startsWith (folder);
}

std::mutex& settingsLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a reference, so the caller must hold settingsLock() for as long as it uses it.
UpdateCheckSettings& settingsInForce()
{
    static UpdateCheckSettings settings { shippedUpdateAddresses() };
    return settings;
}
} // namespace

UpdateAddresses shippedUpdateAddresses()
{
    UpdateAddresses a;
    a.endpoint = PINDREL_UPDATE_URL;
    a.siteRoot = PINDREL_SITE_ROOT;
    a.accountPage = PINDREL_ACCOUNT_URL;
    a.guidePage = PINDREL_GUIDE_URL;
    a.supportMail = PINDREL_SUPPORT_MAIL;
    a.siteName = PINDREL_SITE_NAME;
    return a;
}

UpdateCheckSettings updateCheckSettings()
{
    const std::lock_guard<std::mutex> lock (settingsLock());
    // The copy is made before the lock is released.
    return settingsInForce();
}

UpdateCheckSettings setUpdateCheckSettingsForTests (const UpdateCheckSettings& settings)
{
    const std::lock_guard<std::mutex> lock (settingsLock());
    return std::exchange (settingsInForce(), settings);
}

bool isSiteAddress (const juce::String& address, const UpdateCheckSettings& settings)
{
    // A root that does not parse makes every address fail.
    Parts root, parts;
    if (! parse (settings.addresses.siteRoot, root) || ! parse (address, parts))
        return false;
    const bool rootSchemeAllowed = root.scheme == "https" || (settings.allowLoopbackHttp && root.host == "127.0.0.1");
    return rootSchemeAllowed && parts.scheme == root.scheme && parts.host == root.host && parts.port == root.port
           && isUnderPath (parts.path, root.path);
}

juce::String siteAddressOrAccountPage (const juce::String& address, const UpdateCheckSettings& settings)
{
    return isSiteAddress (address, settings) ? address : settings.addresses.accountPage;
}

juce::String resolveLocation (const juce::String& location, const juce::String& answeredAddress)
{
    const auto target = location.trim();
    const int schemeEnd = answeredAddress.indexOf ("://");
    if (target.isEmpty() || schemeEnd <= 0)
        return {};
    // Must come before the single slash test, which "//h/x" would also meet. The scheme is kept
    // with its colon: "https:" + "//h/x".
    if (target.startsWith ("//"))
        return answeredAddress.substring (0, schemeEnd + 1) + target;
    if (target.startsWithChar ('/'))
    {
        const auto afterScheme = answeredAddress.substring (schemeEnd + 3);
        const int authorityEnd = afterScheme.indexOfAnyOf ("/?#");
        const auto origin = answeredAddress.substring (0, schemeEnd + 3)
                            + (authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd));
        return origin + target;
    }
    const int targetSchemeEnd = target.indexOf ("://");
    if (targetSchemeEnd > 0
        && target.substring (0, targetSchemeEnd).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return target;
    return {};
}
} // namespace pn
