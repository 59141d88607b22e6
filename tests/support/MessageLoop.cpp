/*
 * Runs the JUCE message loop in 5 ms slices, testing a condition between slices against a
 * steady-clock deadline.
 */
#include "MessageLoop.h"

#include <juce_events/juce_events.h>

namespace quillmarsh::testing
{
bool runMessageLoopUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    // The condition is checked before the deadline, so one that already holds returns true even
    // with a zero timeout.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void runMessageLoopFor (std::chrono::milliseconds duration)
{
    runMessageLoopUntil ([] { return false; }, duration);
}
} // namespace quillmarsh::testing
