// A knob held while its window goes away, under a window manager, as on a
// desktop: the host hides its window (as Ardour does when the user closes a
// plug-in window) or deletes the editor while the mouse button is down, and the
// button is released afterwards. The X server then ends the pointer grab and
// sends the release to another window, so the plug-in never receives it (under
// a bare X server it still does). The drag must end as a release would have
// ended it, with the host told that its gesture is over, and the first click in
// the window afterwards must act as a click.
//
// Runs on a private X display with openbox (scripts/with-xvfb.sh
// --window-manager openbox), never on the shared one.

#include "HostGestureLog.h"
#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "QuillmarshWindowProbes.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
class WindowGoneMidDragHostedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (pointer.windowManagerIsRunning()) << "these tests need a window manager on the display";
        ASSERT_FALSE (pointer.anyButtonDown());
        // Away from where the windows open: a hovered button is drawn brighter.
        pointer.moveTo (1900, 1060);
        ASSERT_NE (threshold, nullptr);
        ASSERT_EQ (plugin->getNormalised ("bypass"), 0.0f);
    }

    void TearDown() override
    {
        if (pointer.anyButtonDown())
            pointer.releaseButton (1);
    }

    // Presses the threshold knob and drags it upwards, holding the button; the
    // host has seen the drag's gesture begin and the value move. Returns the
    // value the drag left.
    float pressAndDragThreshold (HostedEditorWindow& window)
    {
        const auto start = window.screenPositionOf (thresholdKnobCentre);
        pointer.moveTo (start.x, start.y);
        runMessageLoopFor (50ms);
        pointer.pressButton (1);
        runMessageLoopFor (50ms);

        for (int step = 1; step <= 8; ++step)
        {
            pointer.moveTo (start.x, start.y - 8 * step);
            runMessageLoopFor (30ms);
        }

        EXPECT_TRUE (runMessageLoopUntil ([&] { return log.begun[threshold->getParameterIndex()] == 1; }, 2s))
            << "the host never saw the drag's gesture begin";
        EXPECT_TRUE (runMessageLoopUntil ([&] { return threshold->getValue() != thresholdBefore; }, 2s))
            << "the drag did not move the threshold";
        runMessageLoopFor (100ms);
        return threshold->getValue();
    }

    // The first click on BYPASS switches it, and moves nothing else.
    void expectFirstClickSwitchesBypass (HostedEditorWindow& window, float thresholdDragged)
    {
        window.clickAt (bypassButtonBounds.getCentre());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return plugin->getNormalised ("bypass") == 1.0f; }, 3s))
            << "the first click did not switch bypass";
        runMessageLoopFor (100ms);
        EXPECT_EQ (threshold->getValue(), thresholdDragged)
            << "the click moved the threshold to " << plugin->getText ("threshold") << " dB";
        EXPECT_TRUE (log.allEnded()) << "open after the click: " << log.openGestures();
    }

    void expectEveryGestureEnded()
    {
        for (auto* parameter : plugin->instance().getParameters())
        {
            const auto index = parameter->getParameterIndex();
            SCOPED_TRACE (parameter->getName (64).toStdString());
            EXPECT_EQ (log.ended[index], log.begun[index]) << "a gesture was left open";
        }
    }

    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
    juce::AudioProcessorParameter* threshold = plugin->parameter ("threshold");
    const float thresholdBefore = threshold != nullptr ? threshold->getValue() : 0.0f;
    HostGestureLog log { plugin->instance() };
    // The pointer, and the windows as the X server has them; it outlives every
    // window of a test.
    X11Input pointer;
};

TEST_F (WindowGoneMidDragHostedTest, HidingTheWindowMidDragEndsTheDragOnReleaseAndTheNextClickClicks)
{
    HostedEditorWindow window (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (window));
    const auto dragged = pressAndDragThreshold (window);

    // The host hides its window as GTK does, by unmapping it; the window
    // manager withdraws it. The editor stays.
    const auto hostWindow = window.topLevelWindow();
    ASSERT_NE (hostWindow, 0u);
    pointer.unmapWindow (hostWindow);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! window.pluginViewRect().has_value(); }, 2s));
    runMessageLoopFor (100ms);
    pointer.releaseButton (1);

    // While the window is still hidden.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return log.allEnded(); }, 2s))
        << "the host is still inside a gesture: " << log.openGestures();
    expectEveryGestureEnded();
    EXPECT_EQ (threshold->getValue(), dragged) << "the release undid or moved the drag";

    pointer.mapWindow (hostWindow);
    ASSERT_NE (window.waitForPluginView(), 0u) << "the window did not come back";
    expectFirstClickSwitchesBypass (window, dragged);
}

TEST_F (WindowGoneMidDragHostedTest, DeletingTheEditorMidDragLeavesTheNextWindowsFirstClickAClick)
{
    auto window = std::make_unique<HostedEditorWindow> (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (*window));
    const auto dragged = pressAndDragThreshold (*window);

    window.reset();
    runMessageLoopFor (100ms);
    pointer.releaseButton (1);
    runMessageLoopFor (200ms);
    ASSERT_EQ (plugin->instance().getActiveEditor(), nullptr);
    expectEveryGestureEnded();
    EXPECT_EQ (threshold->getValue(), dragged);

    HostedEditorWindow reopened (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (reopened));
    expectFirstClickSwitchesBypass (reopened, dragged);
}
} // namespace
