// Two instances with their windows open, as on two tracks of a DAW, and the
// host closes one of them: the other window must go on taking clicks and
// repainting. The host hands every plug-in view the same run loop, and the
// plug-in's windows get their X events and messages through it.

#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "QuillmarshWindowProbes.h"
#include "Snapshots.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
// The bypass button's fill on the screen when the pointer is elsewhere, off and
// on.
const juce::Point<int> bypassFillPoint { 720, 50 };
constexpr juce::uint32 bypassOffFill = 0xff180826u;
constexpr juce::uint32 bypassOnFill = 0xff241028u;

// How the host takes the first window away.
enum class Closing
{
    windowOnly,          // the user closes it; the instance stays
    windowAndInstance,   // the track is deleted
};

struct ClosingCase
{
    const char* name;
    Closing closing;
};

const ClosingCase closingCases[] = {
    { "WindowClosed", Closing::windowOnly },
    { "WindowClosedAndInstanceDeleted", Closing::windowAndInstance },
};

// Names a case in the test output.
void PrintTo (const ClosingCase& c, std::ostream* out) { *out << c.name; }

class TwoEditorWindowsHostedTest : public ::testing::TestWithParam<ClosingCase>
{
protected:
    TempHome home;
    std::unique_ptr<HostedPlugin> first = HostedPlugin::load();
    std::unique_ptr<HostedPlugin> second = HostedPlugin::load();

    // A click on the window's bypass button: the host sees the parameter take the
    // new value, and the button on the screen is drawn in the new state once the
    // pointer has left it (a hovered button is drawn brighter). Nothing asks the
    // window to repaint but the click itself. Returns what the screen showed.
    static juce::Image clickBypassAndExpect (HostedPlugin& plugin, HostedEditorWindow& window, bool bypassed)
    {
        const auto expected = bypassed ? 1.0f : 0.0f;
        window.clickAt (bypassButtonBounds.getCentre());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return plugin.getNormalised ("bypass") == expected; }, 3s))
            << "the host sees bypass at " << plugin.getNormalised ("bypass");

        const auto away = window.screenPositionOf ({ 1000, 600 });
        window.x11().moveTo (away.x, away.y);
        const auto fill = bypassed ? bypassOnFill : bypassOffFill;
        juce::Image screen;
        EXPECT_TRUE (runMessageLoopUntil ([&]
                                          {
                                              screen = window.screenshotOfPluginView();
                                              return screen.isValid() && screen.getPixelAt (bypassFillPoint.x, bypassFillPoint.y).getARGB() == fill;
                                          },
                                          3s))
            << "the button shows 0x"
            << juce::String::toHexString (static_cast<juce::int64> (screen.getPixelAt (bypassFillPoint.x, bypassFillPoint.y).getARGB()));
        return screen;
    }
};

TEST_P (TwoEditorWindowsHostedTest, TheOtherWindowStillTakesClicksAndRepaints)
{
    auto firstWindow = std::make_unique<HostedEditorWindow> (first->instance(), juce::Point<int> { 20, 20 });
    HostedEditorWindow secondWindow (second->instance(), { 840, 290 });
    ASSERT_NE (firstWindow->waitForPluginView(), 0u);
    ASSERT_NE (secondWindow.waitForPluginView(), 0u);
    ASSERT_EQ (second->getNormalised ("bypass"), 0.0f);

    {
        SCOPED_TRACE ("both windows open");
        clickBypassAndExpect (*second, secondWindow, true);
    }

    firstWindow.reset();

    if (GetParam().closing == Closing::windowAndInstance)
        first.reset();

    runMessageLoopFor (100ms);

    {
        SCOPED_TRACE ("the other window closed");
        const auto screen = clickBypassAndExpect (*second, secondWindow, false);
        saveSnapshot (screen, juce::String ("two-windows-") + GetParam().name);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, TwoEditorWindowsHostedTest, ::testing::ValuesIn (closingCases),
                          [] (const ::testing::TestParamInfo<ClosingCase>& param) { return std::string (param.param.name); });
} // namespace
