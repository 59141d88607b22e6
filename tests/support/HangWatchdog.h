#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quillmarsh::testing
{
// Guards code that could hang. A hung thread cannot be stopped, so when an armed
// watchdog is not disarmed in time, it prints what was running and aborts the whole
// test program: the run fails at once with that message instead of waiting for
// CTest's timeout. The guarded code runs on the caller's thread (the message thread
// in these tests), so anything may be guarded, a plug-in's construction included.
class HangWatchdog
{
public:
    HangWatchdog();
    ~HangWatchdog();

    HangWatchdog (const HangWatchdog&) = delete;
    HangWatchdog& operator= (const HangWatchdog&) = delete;

    void arm (std::chrono::milliseconds limit, std::string whatIsRunning);
    void disarm();

    // Runs work under the watchdog.
    template <typename Work>
    void run (std::chrono::milliseconds limit, std::string whatIsRunning, Work&& work)
    {
        arm (limit, std::move (whatIsRunning));
        work();
        disarm();
    }

private:
    void watch();

    std::mutex mutex;
    std::condition_variable wakeUp;
    bool armed = false;
    bool stopping = false;
    std::chrono::steady_clock::time_point deadline;
    std::string description;
    std::thread watcher;
};
} // namespace quillmarsh::testing
