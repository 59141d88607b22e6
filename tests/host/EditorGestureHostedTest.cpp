// Change gestures as the host sees them while the user drags a control of the
// hosted window: a drag is one gesture on the control's parameter alone, open
// for as long as the button is held (also while the pointer rests), and every
// gesture the window begins has to end, also when the host closes the window
// while the mouse button is still held.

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
    const char* name;
    const char* parameterId;
    juce::Point<int> pressAt;    // in the editor
    juce::Point<int> dragBy;     // in pixels, over several motion events
    // How long the pointer rests, the button held, halfway through the drag.
    std::chrono::milliseconds restHalfway { 0 };
};

void PrintTo (const DragCase& dragCase, std::ostream* os) { *os << dragCase.name; }

class EditorGestureHostedTest : public ::testing::TestWithParam<DragCase>
{
protected:
    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
};

TEST_P (EditorGestureHostedTest, ADragIsOneGestureUntilTheWindowClosesWithTheButtonHeld)
{
    const auto& dragCase = GetParam();
    auto* dragged = plugin->parameter (dragCase.parameterId);
    ASSERT_NE (dragged, nullptr);
    const auto index = dragged->getParameterIndex();

    HostGestureLog log (plugin->instance());

    const auto valueBefore = dragged->getValue();

    // The pointer outlives the window: the button is released after it closed.
    X11Input x11;
    auto window = std::make_unique<HostedEditorWindow> (plugin->instance());
    ASSERT_TRUE (waitUntilPainted (*window));

    constexpr int steps = 8;
    window->pressAt (dragCase.pressAt);
    window->dragTo (dragCase.pressAt + dragCase.dragBy / 2, steps / 2);

    if (dragCase.restHalfway > 0ms)
    {
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dragged->getValue() != valueBefore; }, 2s))
            << "the first half of the drag did not move the parameter";
        runMessageLoopFor (dragCase.restHalfway);
        EXPECT_EQ (log.ended[index], 0) << "the gesture ended while the button was held still";
    }

    const auto valueHalfway = dragged->getValue();
    window->dragTo (dragCase.pressAt + dragCase.dragBy, steps - steps / 2);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return log.begun[index] == 1; }, 2s))
        << "the host never saw the drag's gesture begin";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dragged->getValue() != valueHalfway; }, 2s))
        << "the second half of the drag did not move the parameter";
    runMessageLoopFor (100ms);
    EXPECT_EQ (log.begun[index], 1) << "the drag was more than one gesture";
    EXPECT_EQ (log.ended[index], 0) << "the gesture ended with the button still held";
    EXPECT_EQ (log.openGestures(), dragged->getName (64) + " (1 begun, 0 ended)")
        << "a gesture on another parameter";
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
        SCOPED_TRACE (parameter->getName (64).toStdString());
        EXPECT_EQ (log.ended[parameter->getParameterIndex()], log.begun[parameter->getParameterIndex()])
            << "a gesture was left open";
    }

    EXPECT_EQ (log.ended[index], 1);
    EXPECT_EQ (dragged->getValue(), valueDragged) << "closing the window undid the drag";
}

// A rotary knob (vertical drags), the same knob held still for well over a
// second halfway (nothing may take a drag the user still holds for a lost
// one), and the linear style slider.
INSTANTIATE_TEST_SUITE_P (Controls, EditorGestureHostedTest,
                          ::testing::Values (DragCase { "threshold", "threshold", thresholdKnobCentre, { 0, -60 } },
                                             DragCase { "thresholdHeldStill", "threshold", thresholdKnobCentre,
                                                        { 0, -60 }, 1500ms },
                                             DragCase { "style", "style", { 120, 391 }, { 300, 0 } }));
} // namespace
