#pragma once

#include "EditorPlaces.h"
#include "HostedEditorWindow.h"

#include <chrono>

namespace quillmarsh::testing
{
// The window takes input once it is up and has painted (the bypass button's
// fill, unbypassed, shows); a press that comes before may be lost.
inline bool waitUntilPainted (HostedEditorWindow& window)
{
    if (window.waitForPluginView() == 0)
        return false;

    return runMessageLoopUntil ([&]
                                {
                                    const auto screen = window.screenshotOfPluginView();
                                    return screen.isValid() && screen.getPixelAt (720, 50).getARGB() == 0xff180826u;
                                },
                                std::chrono::seconds (5));
}
} // namespace quillmarsh::testing
