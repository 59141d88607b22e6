/*
 * Aborts the program when guarded work runs past its limit. The constructor starts one watcher
 * thread, which sleeps on the condition variable until the watchdog is armed and then until the
 * deadline. arm and disarm change the shared state under the mutex, and the watcher checks that
 * state again after every wake-up. The destructor sets stopping and joins the thread.
 */
#include "HangWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace quillmarsh::testing
{
HangWatchdog::HangWatchdog()
    : watcher ([this] { watch(); })
{
}

HangWatchdog::~HangWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    wakeUp.notify_all();
    watcher.join();
}

void HangWatchdog::arm (std::chrono::milliseconds limit, std::string whatIsRunning)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        armed = true;
        deadline = std::chrono::steady_clock::now() + limit;
        description = std::move (whatIsRunning);
    }

    wakeUp.notify_all();
}

void HangWatchdog::disarm()
{
    const std::lock_guard<std::mutex> lock (mutex);
    armed = false;
}

void HangWatchdog::watch()
{
    std::unique_lock<std::mutex> lock (mutex);

    while (! stopping)
    {
        if (! armed)
        {
            wakeUp.wait (lock);
            continue;
        }

        wakeUp.wait_until (lock, deadline);

        // Checks again after waking, because a disarm, a re-arm or a spurious wake also ends the
        // wait.
        if (armed && ! stopping && std::chrono::steady_clock::now() >= deadline)
        {
            std::fprintf (stderr, "\n*** HANG: still running after its time limit, aborting the test program:\n%s\n",
                          description.c_str());
            std::fflush (stderr);
            std::abort();
        }
    }
}
} // namespace quillmarsh::testing
