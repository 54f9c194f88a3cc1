#pragma once

#include <functional>

namespace pn
{
// SIGTERM and SIGINT as a request to quit. The framework's own SIGINT handler quits without saving,
// and SIGTERM would end the program outright; these handlers only write a byte to a pipe that the
// message loop watches, so onQuitRequested runs on the message thread like any other event.
// One at a time; the previous handlers come back when it goes.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    bool isInstalled() const noexcept { return installed; }

private:
    std::function<void()> onQuitRequested;
    int pipeFds[2] = { -1, -1 };
    bool installed = false;
};
} // namespace pn
