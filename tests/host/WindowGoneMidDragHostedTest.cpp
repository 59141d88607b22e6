// A control held while its window goes away, under a window manager, as on a
// desktop: the host hides its window (as Ardour does when the user closes a
// plug-in window) or deletes the editor while the mouse button is down, and the
// button is released afterwards. The X server then ends the pointer grab and
// sends the release to another window, so the plug-in never receives it (under
// a bare X server it still does). The drag must end as a release would have
// ended it, with the host told that its gesture is over, and the first click in
// the window afterwards must act as a click. Held: a knob (the attachment's
// gesture) and a band marker on the chart (the window's own gesture).
//
// Runs on a private X display with openbox (scripts/with-xvfb.sh
// --window-manager openbox), never on the shared one.

#include "QuillmarshWindowProbes.h"
#include "WindowManagerTest.h"

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
struct HeldControl
{
    const char* parameterId;
    juce::Point<int> pressAt;
    juce::Point<int> dragTo; // in the editor, over eight motion events
};

void PrintTo (const HeldControl& held, std::ostream* os) { *os << held.parameterId; }

class WindowGoneMidDragHostedTest : public WindowManagerTest, public ::testing::WithParamInterface<HeldControl>
{
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_NE (dragged, nullptr);
        ASSERT_EQ (plugin->getNormalised ("bypass"), 0.0f);
    }

    // Presses the control and drags it, holding the button; the host has seen
    // the drag's gesture begin and the value move. Returns the value the drag
    // left.
    float pressAndDrag (HostedEditorWindow& window)
    {
        window.pressAt (GetParam().pressAt);
        window.dragTo (GetParam().dragTo, 8);

        EXPECT_TRUE (runMessageLoopUntil ([&] { return log.begun[dragged->getParameterIndex()] == 1; }, 2s))
            << "the host never saw the drag's one gesture begin (begun: "
            << log.begun[dragged->getParameterIndex()] << ")";
        EXPECT_TRUE (runMessageLoopUntil ([&] { return dragged->getValue() != valueBefore; }, 2s))
            << "the drag did not move " << GetParam().parameterId;
        runMessageLoopFor (100ms);
        EXPECT_EQ (log.ended[dragged->getParameterIndex()], 0) << "the gesture ended with the button still down";
        return dragged->getValue();
    }

    // The first click on BYPASS switches it, and moves nothing else.
    void expectFirstClickSwitchesBypass (HostedEditorWindow& window, float valueDragged)
    {
        window.clickAt (bypassButtonBounds.getCentre());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return plugin->getNormalised ("bypass") == 1.0f; }, 3s))
            << "the first click did not switch bypass";
        runMessageLoopFor (100ms);
        EXPECT_EQ (dragged->getValue(), valueDragged)
            << "the click moved " << GetParam().parameterId << " to " << plugin->getText (GetParam().parameterId);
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

    juce::AudioProcessorParameter* dragged = plugin->parameter (GetParam().parameterId);
    const float valueBefore = dragged != nullptr ? dragged->getValue() : 0.0f;
};

TEST_P (WindowGoneMidDragHostedTest, HidingTheWindowMidDragEndsTheDragOnReleaseAndTheNextClickClicks)
{
    HostedEditorWindow window (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (window));
    const auto valueDragged = pressAndDrag (window);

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
    EXPECT_EQ (log.begun[dragged->getParameterIndex()], 1);
    EXPECT_EQ (dragged->getValue(), valueDragged) << "the release undid or moved the drag";

    pointer.mapWindow (hostWindow);
    ASSERT_NE (window.waitForPluginView(), 0u) << "the window did not come back";
    expectFirstClickSwitchesBypass (window, valueDragged);
}

TEST_P (WindowGoneMidDragHostedTest, DeletingTheEditorMidDragLeavesTheNextWindowsFirstClickAClick)
{
    auto window = std::make_unique<HostedEditorWindow> (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (*window));
    const auto valueDragged = pressAndDrag (*window);

    window.reset();
    runMessageLoopFor (100ms);
    pointer.releaseButton (1);
    runMessageLoopFor (200ms);
    ASSERT_EQ (plugin->instance().getActiveEditor(), nullptr);
    expectEveryGestureEnded();
    EXPECT_EQ (log.ended[dragged->getParameterIndex()], 1);
    EXPECT_EQ (dragged->getValue(), valueDragged);

    HostedEditorWindow reopened (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (reopened));
    expectFirstClickSwitchesBypass (reopened, valueDragged);
}

// The THRESHOLD knob dragged up, and the high band marker dragged left from
// 20 kHz to about 2.3 kHz.
INSTANTIATE_TEST_SUITE_P (HeldControls, WindowGoneMidDragHostedTest,
                          ::testing::Values (HeldControl { "threshold", thresholdKnobCentre,
                                                           thresholdKnobCentre - juce::Point<int> (0, 64) },
                                             HeldControl { "bandHigh", highMarkerAtNoLimit,
                                                           highMarkerAtNoLimit - juce::Point<int> (300, 0) }));
} // namespace
