// Change gestures as the host sees them while the user drags a control of the
// hosted window: every gesture the window begins has to end, also when the
// host closes the window while the mouse button is still held.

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
struct DragCase
{
    const char* parameterId;
    juce::Point<int> pressAt;    // in the editor
    juce::Point<int> dragBy;     // in pixels, over several motion events
};

void PrintTo (const DragCase& dragCase, std::ostream* os) { *os << dragCase.parameterId; }

class EditorGestureHostedTest : public ::testing::TestWithParam<DragCase>
{
protected:
    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
};

TEST_P (EditorGestureHostedTest, ClosingTheWindowMidDragEndsTheGestureAndKeepsTheValue)
{
    const auto& dragCase = GetParam();
    auto* dragged = plugin->parameter (dragCase.parameterId);
    ASSERT_NE (dragged, nullptr);

    HostGestureLog log (plugin->instance());

    const auto valueBefore = dragged->getValue();

    // The pointer outlives the window: the button is released after it closed.
    X11Input x11;
    auto window = std::make_unique<HostedEditorWindow> (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (*window));

    const auto start = window->screenPositionOf (dragCase.pressAt);
    x11.moveTo (start.x, start.y);
    runMessageLoopFor (50ms);
    x11.pressButton (1);
    runMessageLoopFor (50ms);

    constexpr int steps = 8;

    for (int step = 1; step <= steps; ++step)
    {
        x11.moveTo (start.x + dragCase.dragBy.x * step / steps, start.y + dragCase.dragBy.y * step / steps);
        runMessageLoopFor (30ms);
    }

    ASSERT_TRUE (runMessageLoopUntil ([&] { return log.begun[dragged->getParameterIndex()] == 1; }, 2s))
        << "the host never saw the drag's gesture begin";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dragged->getValue() != valueBefore; }, 2s))
        << "the drag did not move the parameter";
    const auto valueDragged = dragged->getValue();

    // The host closes the window with the button still down; the release comes
    // afterwards, to no window of the plug-in's.
    window.reset();
    runMessageLoopFor (100ms);
    x11.releaseButton (1);
    runMessageLoopFor (200ms);
    ASSERT_EQ (plugin->instance().getActiveEditor(), nullptr);

    for (auto* parameter : plugin->instance().getParameters())
    {
        const auto index = parameter->getParameterIndex();
        SCOPED_TRACE (parameter->getName (64).toStdString());
        EXPECT_EQ (log.ended[index], log.begun[index]) << "a gesture was left open";
    }

    EXPECT_EQ (log.ended[dragged->getParameterIndex()], 1);
    EXPECT_EQ (dragged->getValue(), valueDragged) << "closing the window undid the drag";
}

// A rotary knob (vertical drags) and the linear style slider.
INSTANTIATE_TEST_SUITE_P (Controls, EditorGestureHostedTest,
                          ::testing::Values (DragCase { "threshold", thresholdKnobCentre, { 0, -60 } },
                                             DragCase { "style", { 120, 391 }, { 300, 0 } }));
} // namespace
