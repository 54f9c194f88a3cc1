/*
 * Fetches a small JSON document naming the newest version, checks it, and keeps the result in
 * memory and in a text file for the next start. requestCheck raises a flag and wakes the checker's
 * thread; run then passes through fetchVersionInfo, parseVersionInfo and writeUpdateCache and
 * publishes the result under the checker's lock. One FetchCancel is shared by the fetching thread,
 * the deadline's thread and the thread that destroys the checker. Its cancelled state lasts until
 * reset, so run resets it before each fetch.
 */
#include "ui/editor/UpdateChecker.h"

#include "engine/FileChecks.h"
#include "sounds/PluginState.h"
#include "ui/editor/UpdateAddresses.h"

#include <condition_variable>
#include <ctime>
#include <limits>
#include <thread>

namespace pn
{
namespace
{
constexpr int maxRedirects = 5;
constexpr size_t maxBodyBytes = (size_t) 64 << 10;
// A longer cache file is not read at all, rather than cut, so its entry comes out as if the file
// were missing.
constexpr int maxCacheBytes = 16 << 10;
constexpr int maxVersionLength = 32;
constexpr int maxVersionPartDigits = 9; // getIntValue of ten digits overflows

// Digits and dots only, at most 32 characters, no part over 9 digits.
bool isVersionText (const juce::String& v)
{
    if (v.isEmpty() || v.length() > maxVersionLength || ! v.containsOnly ("0123456789."))
        return false;
    // "1.10.2" passes with parts of 1, 2 and 1 digits; "1.1234567890" fails on its ten-digit
    // second part.
    for (const auto& part : juce::StringArray::fromTokens (v, ".", ""))
        if (part.length() > maxVersionPartDigits)
            return false;
    return true;
}

// The framework's JSON parser recurses once per nesting level: a 64 KiB body of brackets would
// take the thread's stack. The version document nests one level.
bool jsonNestingWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;
    // Brackets inside a string are text and must not count as nesting.
    bool inString = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (inString)
        {
            // The character after a backslash is skipped unread, so an escaped quote does not end
            // the string.
            if (c == '\\' && ! p.isEmpty())
                p.getAndAdvance();
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > maxDepth)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

// The empty parts keep positions aligned: "1..2" gives "1", "" and "2", and the empty one later
// reads as 0.
juce::StringArray versionParts (const juce::String& v)
{
    juce::StringArray parts;
    parts.addTokens (v, ".", ""); // keeps empty parts
    return parts;
}

// Cancels the watched stream at the deadline, from a thread of its own: the stream's calls
// block the fetching thread until data arrives.
class DeadlineWatch
{
public:
    DeadlineWatch (FetchCancel& c, int milliseconds)
        : cancel (c),
          thread ([this, milliseconds] {
              std::unique_lock<std::mutex> l (lock);
              // The predicate makes an early finish stick: if done is set before this wait begins,
              // it returns at once and nothing is cancelled.
              if (! woken.wait_for (l, std::chrono::milliseconds (milliseconds), [this] { return done; }))
                  cancel.cancel();
          })
    {
    }

    // Joining here means that the thread cannot touch the FetchCancel once this object is gone.
    // The flag is set under the lock, since otherwise the wake could fall between the thread's
    // test and its sleep, and the join would last until the deadline.
    ~DeadlineWatch()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            done = true;
        }
        woken.notify_all();
        thread.join();
    }

private:
    FetchCancel& cancel;
    std::mutex lock;
    std::condition_variable woken;
    bool done = false;
    // Declared last because members are built in declaration order: the thread starts in the
    // initialiser list and uses the lock, the condition and the flag straight away.
    std::thread thread;
};

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET: the body of a 200 answer (true), or the next address of a redirect (true, body
// empty); false for anything else.
bool fetchOnce (const juce::String& address, const UpdateCheckSettings& settings, FetchCancel& cancel, juce::String& body,
                juce::String& location)
{
    juce::WebInputStream stream (juce::URL::createWithoutParsing (address), false);
    // Following no redirects here hands each new address back to fetchVersionInfo, which checks it
    // before it is requested.
    stream.withConnectionTimeout (settings.connectionTimeoutMs).withNumRedirectsToFollow (0);
    // The watch comes before connect, so that a connect that blocks can be cancelled too.
    if (! cancel.watch (stream))
        return false;

    // Built after the stream and so destroyed before it: on every return below, the FetchCancel
    // drops its pointer while the stream still exists.
    struct Unwatch
    {
        FetchCancel& c;
        ~Unwatch() { c.unwatch(); }
    } unwatch { cancel };

    if (! stream.connect (nullptr) || cancel.isCancelled())
        return false;
    const int status = stream.getStatusCode();
    if (isRedirect (status))
    {
        location = stream.getResponseHeaders()["Location"];
        // A redirect without a Location is a failure: the caller takes an empty location to mean
        // that the body is final.
        return location.isNotEmpty();
    }
    if (status != 200)
        return false;

    juce::MemoryBlock data;
    char chunk[4096];
    while (! stream.isExhausted())
    {
        const int n = stream.read (chunk, (int) sizeof (chunk));
        if (cancel.isCancelled())
            return false;
        if (n <= 0)
            break;
        // Tested before appending, so exactly 65536 bytes pass and one more fails the whole fetch
        // instead of cutting the body.
        if (data.getSize() + (size_t) n > maxBodyBytes)
            return false;
        data.append (chunk, (size_t) n);
    }
    // A read of zero or less ends the loop for an error as well as for the end of data, and
    // isError tells the two apart.
    if (stream.isError() || ! isValidUtf8 (data.getData(), data.getSize()))
        return false;
    body = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
    return true;
}

std::mutex& sharedCheckerLock()
{
    static std::mutex lock;
    return lock;
}

// Weak, so that this static does not keep the thread alive after the last holder lets go.
std::weak_ptr<UpdateChecker>& sharedChecker()
{
    static std::weak_ptr<UpdateChecker> checker;
    return checker;
}
} // namespace

//==============================================================================
void FetchCancel::cancel()
{
    const std::lock_guard<std::mutex> l (lock);
    cancelled = true;
    // Called with the lock held: unwatch has to wait for it, so the stream cannot be destroyed
    // during the call.
    if (stream != nullptr)
        stream->cancel();
}

void FetchCancel::reset()
{
    const std::lock_guard<std::mutex> l (lock);
    cancelled = false;
}

bool FetchCancel::isCancelled() const
{
    const std::lock_guard<std::mutex> l (lock);
    return cancelled;
}

// The flag is tested and the pointer stored under one lock, so a cancel from another thread either
// refuses the stream or reaches it.
bool FetchCancel::watch (juce::WebInputStream& s)
{
    const std::lock_guard<std::mutex> l (lock);
    if (cancelled)
        return false;
    stream = &s;
    return true;
}

void FetchCancel::unwatch()
{
    const std::lock_guard<std::mutex> l (lock);
    stream = nullptr;
}

//==============================================================================
UpdateChecker::UpdateChecker()
    : juce::Thread (threadName)
{
    const auto cached = readUpdateCache();
    version = cached.version;
    url = cached.url;
    // Started after version and url are filled, which is why they are written above without the
    // lock.
    startThread();
}

UpdateChecker::~UpdateChecker()
{
    signalThreadShouldExit();
    // In the other order, run could reset the cancel before the exit flag was up, start a fetch,
    // and use up the wait below.
    fetchCancel.cancel();
    notify();
    stopThread (2000);
}

void UpdateChecker::requestCheck()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        // A flag, not a queue: requests that arrive during a fetch merge into one further check.
        checkRequested = true;
    }
    ++checksRequested;
    // The framework keeps a notify that finds nobody waiting, so a request made just before run's
    // wait still ends that wait.
    notify();
}

void UpdateChecker::run()
{
    while (! threadShouldExit())
    {
        bool requested = false;
        {
            const std::lock_guard<std::mutex> l (lock);
            requested = std::exchange (checkRequested, false);
        }
        if (! requested)
        {
            // Sleeps without a time limit. A wake with no request behind it only leads round the
            // loop and back here.
            wait (-1);
            continue;
        }

        // The destructor asks for the exit before it cancels: a cancel that came before this
        // reset is seen as the exit.
        fetchCancel.reset();
        if (threadShouldExit())
            return;
        const auto body = fetchVersionInfo (&fetchCancel);
        // An exit during the fetch leaves the cache, version and url as they were.
        if (threadShouldExit())
            return;

        const auto info = body.isNotEmpty() ? parseVersionInfo (body) : VersionInfo();
        // A failed or unusable answer keeps the earlier version and url and raises only
        // checksFinished.
        if (info.version.isNotEmpty())
        {
            writeUpdateCache ({ todayString(), info.version, info.url }); // a failed write is ignored
            {
                const std::lock_guard<std::mutex> l (lock);
                version = info.version;
                url = info.url;
            }
            // Raised after the values are stored, so a reader who sees the count change finds the
            // new version under the lock.
            ++resultCount;
        }
        ++checksFinished;
    }
}

std::shared_ptr<UpdateChecker> getSharedUpdateChecker()
{
    // Held through construction, so that two callers at once cannot each start a checker.
    const std::lock_guard<std::mutex> l (sharedCheckerLock());
    if (auto living = sharedChecker().lock())
        return living;
    auto checker = std::make_shared<UpdateChecker>();
    sharedChecker() = checker;
    return checker;
}

//==============================================================================
juce::File getUpdateCacheFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Nemorra Audio")
        .getChildFile ("Pindrel")
        .getChildFile ("update.txt");
}

UpdateCacheEntry readUpdateCache()
{
    // A regular file of a few lines: a FIFO would block, a device never end.
    juce::MemoryBlock data;
    if (auto stream = RegularFileInputStream::open (getUpdateCacheFile()))
        if (stream->getTotalLength() <= maxCacheBytes)
            stream->readIntoMemoryBlock (data);
    if (! isValidUtf8 (data.getData(), data.getSize()))
        data.reset();

    const auto lines =
        juce::StringArray::fromLines (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    const auto settings = updateCheckSettings();
    // A StringArray gives an empty string for an index past its end, so a missing or short file
    // yields empty fields.
    UpdateCacheEntry entry { lines[0].trim(), lines[1].trim(), lines[2].trim() };
    // The file can be edited by hand, so its url and version go through the same checks as a
    // fetched document.
    entry.url = siteAddressOrAccountPage (entry.url, settings);
    if (! isVersionText (entry.version))
        entry.version = {};
    return entry;
}

bool writeUpdateCache (const UpdateCacheEntry& entry)
{
    const auto file = getUpdateCacheFile();
    if (! file.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    const auto text = entry.date + "\r\n" + entry.version + "\r\n" + entry.url + "\r\n";
    // The text is written as UTF-8 without a byte order mark, which would become part of the date
    // line when read back. The null line ending leaves the "\r\n" above as they are. The old cache
    // stays until the new file is complete.
    return temporary.getFile().replaceWithText (text, false, false, nullptr) && temporary.overwriteTargetFileWithTemporary();
}

juce::String todayString()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

//==============================================================================
bool isNewerVersion (const juce::String& a, const juce::String& b)
{
    const auto x = a.trim(), y = b.trim();
    if (! isVersionText (x))
        return false;
    const auto xs = versionParts (x), ys = versionParts (y);
    // A missing part is empty and counts as 0: "1.10" against "1.9" is decided by 10 > 9, while
    // "1.0" and "1.0.0" come out equal, so neither is newer.
    for (int i = 0; i < juce::jmax (xs.size(), ys.size()); ++i)
    {
        // b is ours or the cache's; a part of b beyond 9 digits counts as larger than any of a's.
        const auto yPart = ys[i];
        const auto xv = (juce::int64) xs[i].getLargeIntValue();
        const auto yv =
            yPart.length() > maxVersionPartDigits ? std::numeric_limits<juce::int64>::max() : yPart.getLargeIntValue();
        if (xv != yv)
            return xv > yv;
    }
    return false;
}

juce::String fetchVersionInfo (FetchCancel* cancel)
{
    const auto settings = updateCheckSettings();
    auto address = settings.addresses.endpoint;
    if (! isSiteAddress (address, settings))
        return {};

    FetchCancel own;
    auto& control = cancel != nullptr ? *cancel : own;
    // One deadline covers all the redirects together. It is declared after own, so its thread is
    // joined before own goes away. A deadline that passes leaves the caller's FetchCancel
    // cancelled until its reset.
    const DeadlineWatch watch (control, settings.deadlineMs);

    for (int redirects = 0;; ++redirects)
    {
        juce::String body, location;
        if (! fetchOnce (address, settings, control, body, location))
            return {};
        if (location.isEmpty())
            return body;
        address = resolveLocation (location, address);
        // Redirects 0 to 4 are followed, which allows six requests; a redirect in the sixth answer
        // ends the fetch.
        if (redirects >= maxRedirects || ! isSiteAddress (address, settings))
            return {};
    }
}

VersionInfo parseVersionInfo (const juce::String& body)
{
    VersionInfo info;
    // Nesting that is too deep gives a void var, which has no object, so both fields stay empty as
    // for a body that is not JSON.
    const auto json = jsonNestingWithin (body, 4) ? juce::JSON::parse (body) : juce::var();
    if (auto* object = json.getDynamicObject())
    {
        const auto text = [object] (const char* key) {
            const auto& v = object->getProperty (key);
            // Other types are not converted: a version given as the number 2 counts as absent.
            return v.isString() ? v.toString().trim() : juce::String();
        };
        info.version = text ("version");
        info.url = text ("url");
    }
    // Runs after a failed parse too, so the url is filled in even when the version is empty.
    info.url = siteAddressOrAccountPage (info.url, updateCheckSettings());
    if (! isVersionText (info.version))
        info.version = {};
    return info;
}
} // namespace pn
