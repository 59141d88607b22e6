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

// Runs the message loop until a window shows drawn on the screen: what the X
// server has of it is not one flat colour and is the same in two looks 50 ms
// apart (a menu or dialog that has just been mapped shows blank, then its
// content). Says whether it did in time.
inline bool waitUntilDrawn (X11Input& x11, unsigned long window,
                            std::chrono::milliseconds timeout = std::chrono::seconds (10))
{
    std::vector<std::uint32_t> previous;

    return runMessageLoopUntil ([&]
                                {
                                    const auto rect = x11.screenRectOf (window);

                                    if (! rect.has_value())
                                        return false;

                                    auto now = x11.capture (*rect);
                                    const auto flat = now.empty()
                                                      || std::all_of (now.begin(), now.end(),
                                                                      [&] (auto p) { return p == now.front(); });
                                    const auto steady = ! flat && now == previous;
                                    previous = std::move (now);

                                    if (! steady)
                                        runMessageLoopFor (std::chrono::milliseconds (50));

                                    return steady;
                                },
                                timeout);
}

// Runs the message loop until a top-level window that was not among `before`
// shows, and then until it is drawn, and returns it (0 when none shows drawn in
// time). The limits are generous: on a loaded machine a menu can take seconds.
inline unsigned long waitForNewTopLevelWindow (X11Input& x11, const std::vector<unsigned long>& before)
{
    unsigned long found = 0;
    runMessageLoopUntil ([&]
                         {
                             for (auto w : topLevelWindows (x11))
                                 if (std::find (before.begin(), before.end(), w) == before.end())
                                     found = w;

                             return found != 0;
                         },
                         std::chrono::seconds (10));

    return found != 0 && waitUntilDrawn (x11, found) ? found : 0;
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
                                std::chrono::seconds (10));
}
} // namespace quillmarsh::testing
