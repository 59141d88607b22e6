// The chart's band markers dragged and reset by the X server's pointer on the
// hosted window, under a window manager, as a user does it. A host records and
// plays automation by the change gestures it is told of: a marker's drag has
// to be one gesture on the limit being dragged, begun before its first value
// and ended after the release, as a knob's drag is, and the other limit must
// be neither written nor touched. A double-click's reset is one gesture on the
// limit it resets.
//
// Runs on a private X display with openbox (scripts/with-xvfb.sh
// --window-manager openbox), never on the shared one.

#include "ParameterWrites.h"
#include "QuillmarshWindowProbes.h"
#include "WindowManagerTest.h"

#include <cmath>
#include <regex>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
// The frequency the chart shows at a column of the editor: its plot spans
// 20 Hz to 20 kHz logarithmically from x 56 to x 1004.
float frequencyAtEditorX (int x)
{
    return 20.0f * std::pow (1000.0f, static_cast<float> (x - 56) / 948.0f);
}

class MarkerGestureHostedTest : public WindowManagerTest
{
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_NE (bandLow, nullptr);
        ASSERT_NE (bandHigh, nullptr);
        ASSERT_TRUE (waitUntilPainted (window));
    }

    float plainValue (const char* parameterId)
    {
        return plugin->getText (parameterId).getFloatValue();
    }

    // A drag's or reset's writes as the host saw them: one gesture around at
    // least `values` values, nothing before or after it.
    static void expectOneGesture (const ParameterWrites& writes, size_t values)
    {
        EXPECT_TRUE (std::regex_match (writes.order, std::regex ("\\[v+\\]"))) << "told: " << writes.order;
        EXPECT_GE (writes.values.size(), values) << "told: " << writes.order;
    }

    void drag (juce::Point<int> from, juce::Point<int> to, int steps)
    {
        window.pressAt (from);
        window.dragTo (to, steps);
        pointer.releaseButton (1);
        runMessageLoopFor (200ms);
    }

    juce::AudioProcessorParameter* bandLow = plugin->parameter ("bandLow");
    juce::AudioProcessorParameter* bandHigh = plugin->parameter ("bandHigh");
    HostedEditorWindow window { plugin->instance() };
};

TEST_F (MarkerGestureHostedTest, EachMarkersDragIsOneGestureOnItsLimitAlone)
{
    struct Drag
    {
        const char* parameterId;
        juce::Point<int> from, to;
        const char* other;
    };

    // The high marker from 20 kHz to about 2.3 kHz, then the low one from
    // 20 Hz to about 95 Hz, each in six steps.
    const Drag drags[] {
        { "bandHigh", highMarkerAtNoLimit, highMarkerAtNoLimit - juce::Point<int> (300, 0), "bandLow" },
        { "bandLow", lowMarkerAtNoLimit, lowMarkerAtNoLimit + juce::Point<int> (216, 0), "bandHigh" },
    };

    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.parameterId);
        ParameterWrites dragged (*plugin->parameter (d.parameterId));
        ParameterWrites other (*plugin->parameter (d.other));
        const auto otherBefore = plainValue (d.other);

        window.pressAt (d.from);
        window.dragTo (d.to, 6);
        runMessageLoopFor (100ms);
        EXPECT_TRUE (std::regex_match (dragged.order, std::regex ("\\[v+"))) << "held, told: " << dragged.order;

        pointer.releaseButton (1);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! dragged.order.empty() && dragged.order.back() == ']'; }, 2s))
            << "the release did not end the gesture: " << dragged.order;
        runMessageLoopFor (200ms);

        // Every step moves the marker by tens of pixels: each is written.
        expectOneGesture (dragged, 6);
        const auto expectedHz = frequencyAtEditorX (d.to.x);
        EXPECT_NEAR (plainValue (d.parameterId), expectedHz, expectedHz * 0.02f);
        EXPECT_EQ (dragged.values.back(), plugin->getNormalised (d.parameterId))
            << "the last value written is the one the host keeps";

        EXPECT_EQ (other.order, "") << d.other << " was written or touched";
        EXPECT_EQ (plainValue (d.other), otherBefore);
    }

    EXPECT_TRUE (log.allEnded()) << "open: " << log.openGestures();
}

TEST_F (MarkerGestureHostedTest, ADoubleClickResetIsOneGestureOnTheResetLimitAlone)
{
    // A band first, by two drags; then the high marker reset by a double-click
    // on it, then the low one.
    const auto highAt = highMarkerAtNoLimit - juce::Point<int> (300, 0);
    const auto lowAt = lowMarkerAtNoLimit + juce::Point<int> (216, 0);
    drag (highMarkerAtNoLimit, highAt, 3);
    drag (lowMarkerAtNoLimit, lowAt, 3);
    ASSERT_LT (plainValue ("bandHigh"), 3000.0f);
    ASSERT_GT (plainValue ("bandLow"), 80.0f);

    struct Reset
    {
        const char* parameterId;
        juce::Point<int> at;
        float resetTo;
        const char* other;
    };

    const Reset resets[] { { "bandHigh", highAt, 20000.0f, "bandLow" }, { "bandLow", lowAt, 20.0f, "bandHigh" } };

    for (const auto& r : resets)
    {
        SCOPED_TRACE (r.parameterId);
        ParameterWrites reset (*plugin->parameter (r.parameterId));
        ParameterWrites other (*plugin->parameter (r.other));
        const auto otherBefore = plainValue (r.other);

        window.clickAt (r.at, 2);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! reset.order.empty() && reset.order.back() == ']'; }, 2s))
            << "the double-click wrote no gesture: " << reset.order;
        runMessageLoopFor (200ms);

        EXPECT_EQ (reset.order, "[v]");
        EXPECT_EQ (plainValue (r.parameterId), r.resetTo);
        EXPECT_EQ (other.order, "") << r.other << " was written or touched";
        EXPECT_EQ (plainValue (r.other), otherBefore);
    }

    EXPECT_TRUE (log.allEnded()) << "open: " << log.openGestures();
}
} // namespace
