// The host switches "styleLock" to SNAP while the plug-in's window is open, as
// automation or a restored project does. SNAP only keeps the user's own moves
// of the style slider on whole circuits: the host's switch must not make the
// window write "style". A write from inside the host's own parameter call never
// reaches the host, so the host would keep one style while the plug-in runs
// another, and the sound of the switch would depend on whether a window
// happened to be open.

#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "ParameterWrites.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
TEST (StyleLockHostedTest, TheHostsSwitchToSnapLeavesTheStyleWhereTheHostHasIt)
{
    TempHome home;

    for (const bool windowOpen : { false, true })
    {
        SCOPED_TRACE (windowOpen ? "window open" : "window closed");
        auto plugin = HostedPlugin::load();
        plugin->setPlain ("style", 1.5f);
        plugin->runSilence (plugin->getBlockSize());
        const auto hostStyle = plugin->getNormalised ("style");
        ASSERT_FLOAT_EQ (hostStyle, 0.75f);

        std::unique_ptr<HostedEditorWindow> window;

        if (windowOpen)
        {
            window = std::make_unique<HostedEditorWindow> (plugin->instance());
            ASSERT_NE (window->waitForPluginView(), 0u);
        }

        ParameterWrites styleWrites (*plugin->parameter ("style"));
        plugin->setNormalised ("styleLock", 1.0f);
        runMessageLoopFor (300ms);
        plugin->runSilence (plugin->getBlockSize());
        runMessageLoopFor (100ms);

        EXPECT_EQ (plugin->getNormalised ("styleLock"), 1.0f);
        EXPECT_EQ (plugin->getNormalised ("style"), hostStyle) << "the host's style moved";
        EXPECT_TRUE (styleWrites.values.empty());

        // What the plug-in itself holds, and runs: its state, as a new instance
        // takes it.
        auto restored = HostedPlugin::load();
        restored->restoreState (plugin->saveState());
        EXPECT_EQ (restored->getNormalised ("style"), hostStyle)
            << "the plug-in runs style " << restored->getText ("style") << " while the host has "
            << plugin->getText ("style");
        EXPECT_EQ (restored->getNormalised ("styleLock"), 1.0f);

        window.reset();
    }
}
} // namespace
