#pragma once

#include "MessageLoop.h"
#include "X11Input.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace quillmarsh::testing
{
// The windows directly on the screen's root window that show (a menu, a dialog,
// the host's window...), bottom to top.
inline std::vector<unsigned long> topLevelWindows (X11Input& x11)
{
    return x11.viewableChildrenOf (x11.rootWindow());
}

// Runs the message loop until a top-level window that was not among `before`
// shows, lets it paint for `settle` and returns it (0 when none shows in time).
inline unsigned long waitForNewTopLevelWindow (X11Input& x11, const std::vector<unsigned long>& before,
                                               std::chrono::milliseconds settle = std::chrono::milliseconds (150))
{
    unsigned long found = 0;
    runMessageLoopUntil ([&]
                         {
                             for (auto w : topLevelWindows (x11))
                                 if (std::find (before.begin(), before.end(), w) == before.end())
                                     found = w;

                             return found != 0;
                         },
                         std::chrono::seconds (3));

    if (found != 0)
        runMessageLoopFor (settle);

    return found;
}

// Runs the message loop until the top-level window no longer shows; says
// whether it went in time.
inline bool waitUntilGone (X11Input& x11, unsigned long topLevel)
{
    return runMessageLoopUntil ([&]
                                {
                                    const auto now = topLevelWindows (x11);
                                    return std::find (now.begin(), now.end(), topLevel) == now.end();
                                },
                                std::chrono::seconds (3));
}
} // namespace quillmarsh::testing
