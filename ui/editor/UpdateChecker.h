#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace juce
{
class WebInputStream;
}

namespace pn
{
// The version this build is.
inline const juce::String productVersion { "1.0.0" };

struct UpdateCacheEntry
{
    juce::String date, version, url;
};

struct VersionInfo
{
    juce::String version, url;
};

// Stops a fetch from another thread: cancel() cancels the stream it watches (the stream's loop
// sees it within a second) and every stream it is given afterwards, until reset().
class FetchCancel
{
public:
    void cancel();
    void reset();
    bool isCancelled() const;

    // Watches the stream while it is open; false (and nothing watched) once cancelled.
    bool watch (juce::WebInputStream& stream);
    void unwatch();

private:
    mutable std::mutex lock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
};

// The one background thread of the process that asks the maker's version endpoint for the
// newest version: it sleeps until a check is requested, fetches, and keeps what a good answer
// said in `version` and `url` (under `lock`) and in the update cache, counting the successes in
// `resultCount`. Editors share it through getSharedUpdateChecker.
class UpdateChecker : public juce::Thread
{
public:
    // Seeded from the update cache; the thread starts at once.
    UpdateChecker();
    // Asks the thread to exit, cancels a fetch in progress, wakes it and waits at most 2 s.
    ~UpdateChecker() override;

    void requestCheck();

    std::atomic<int> resultCount { 0 };    // successful checks
    std::atomic<int> checksFinished { 0 }; // every check that ended, with or without a result
    std::atomic<int> checksRequested { 0 };

    std::mutex lock; // guards version, url and checkRequested
    juce::String version, url;
    bool checkRequested = false;

    // The OS thread's name (glibc keeps 15 bytes of it).
    static constexpr const char* threadName = "Pindrel updates";

private:
    void run() override;
    FetchCancel fetchCancel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

// The process's checker, made and started when none is alive; it ends with the last holder.
std::shared_ptr<UpdateChecker> getSharedUpdateChecker();

juce::File getUpdateCacheFile();
UpdateCacheEntry readUpdateCache();
// Writes the three lines, each ended by "\r\n", through a hidden temporary file beside the cache.
bool writeUpdateCache (const UpdateCacheEntry& entry);
juce::String todayString(); // the local date as "%Y-%m-%d"

// Whether version text a is greater than b, part by part at the dots. A text that is empty,
// over 32 characters, has a character other than digits and dots or a part of more than
// 9 digits is never newer.
bool isNewerVersion (const juce::String& a, const juce::String& b);

// The body of the version document, or an empty text: GET of the endpoint when it passes the
// address rule, redirects followed by hand (at most 5, each Location passing the rule), status
// 200 only, at most 64 KiB, all within the deadline of the settings in force, after which (and
// on `cancel`) the stream is cancelled.
juce::String fetchVersionInfo (FetchCancel* cancel = nullptr);

// The version and download address of a version document: a version that is not digits and
// dots, or is longer than 32 characters or has a part over 9 digits, is empty; an address
// that fails the address rule becomes the account page.
VersionInfo parseVersionInfo (const juce::String& body);
} // namespace pn
