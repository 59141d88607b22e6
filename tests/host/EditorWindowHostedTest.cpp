// The editor as a DAW shows it: the built Quillmarsh.vst3 loaded through JUCE's
// VST3 hosting, its editor opened in a real top-level window on the X display,
// and clicked the way a user clicks, through the X server.

#include "HangWatchdog.h"
#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "QuillmarshWindowProbes.h"
#include "Snapshots.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
constexpr int editorWidth = 1060;
constexpr int editorHeight = 750;

// The test-only plug-in whose editor reports the presses it receives.
juce::File clickProbeBundle()
{
    // <bundle>/Contents/<architecture>/QuillmarshClickProbe.so
    return juce::File (QUILLMARSH_CLICK_PROBE_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

// A parameter's plain value as the host reads it: the plug-in's own text for it.
int plainIntValue (const HostedPlugin& plugin, const juce::String& parameterId)
{
    return plugin.getText (parameterId).getIntValue();
}

class EditorWindowHostedTest : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
};

TEST_F (EditorWindowHostedTest, OpensAt1060By750InATopLevelWindow)
{
    HostedEditorWindow window (plugin->instance());
    ASSERT_NE (window.waitForPluginView(), 0u) << "the plug-in put no window of its own into the host's";

    EXPECT_TRUE (window.window().isOnDesktop());
    EXPECT_TRUE (window.window().isShowing());
    EXPECT_EQ (window.editor().getWidth(), editorWidth);
    EXPECT_EQ (window.editor().getHeight(), editorHeight);

    // The window the user sees, as the X server has it.
    const auto view = window.pluginViewRect();
    ASSERT_TRUE (view.has_value());
    EXPECT_EQ (view->width, editorWidth);
    EXPECT_EQ (view->height, editorHeight);

    // What the screen shows there is the window's own painting, once its first
    // paint (the whole window) has come through the host's event loop: the empty
    // IN meter's well and the bypass button's fill, pixel for pixel.
    juce::Image screen;
    const auto painted = runMessageLoopUntil ([&]
                                              {
                                                  screen = window.screenshotOfPluginView();
                                                  return screen.isValid()
                                                         && screen.getPixelAt (846, 420).getARGB() == 0xff040914u;
                                              },
                                              5s);
    saveSnapshot (screen, "hosted-editor-window");
    ASSERT_TRUE (painted) << "the plug-in's window never showed its painting";
    EXPECT_EQ (screen.getPixelAt (720, 50).getARGB(), 0xff180826u);
}

// JUCE 7.0.5's hosting offers no resize flag of its own for a hosted view (its
// editor wrapper never calls setResizable, so isResizable() is always false). What
// it does do is ask the view's canResize whenever the host resizes the wrapper:
// only a resizable view is handed the new size (checkSizeConstraint, onSize); a
// fixed one keeps its own size and the host lays it out at that size.
TEST_F (EditorWindowHostedTest, KeepsItsSizeWhenTheHostResizesItsWindow)
{
    HostedEditorWindow window (plugin->instance());
    ASSERT_NE (window.waitForPluginView(), 0u);

    window.editor().setSize (1300, 900);
    runMessageLoopFor (200ms);

    const auto view = window.pluginViewRect();
    ASSERT_TRUE (view.has_value());
    EXPECT_EQ (view->width, editorWidth);
    EXPECT_EQ (view->height, editorHeight);

    for (auto* child : window.editor().getChildren())
        EXPECT_EQ (child->getBounds().toString(), juce::Rectangle<int> (editorWidth, editorHeight).toString());
}

// The click machinery itself, on a plug-in whose editor reports each press it
// receives: a click at a point of the host's window reaches the plug-in's own
// window at that very point, and the host sees the parameters the editor wrote.
TEST_F (EditorWindowHostedTest, AnX11ClickReachesThePluginWindowAtThePointClicked)
{
    auto probe = HostedPlugin::load (clickProbeBundle());
    HostedEditorWindow window (probe->instance());
    ASSERT_NE (window.waitForPluginView(), 0u);
    ASSERT_EQ (plainIntValue (*probe, "presses"), 0);

    // What the screen shows there is the probe's own painting, pixel for pixel,
    // once its first paint has come through the host's event loop (on a busy
    // machine the window can be mapped a while before it is painted): its
    // background and its grid lines every 50 pixels.
    juce::Image screen;
    const auto painted = runMessageLoopUntil ([&]
                                              {
                                                  screen = window.screenshotOfPluginView();
                                                  return screen.isValid()
                                                         && screen.getPixelAt (25, 25).getARGB() == 0xff202830u;
                                              },
                                              5s);
    ASSERT_TRUE (painted) << "the probe's window never showed its painting";
    ASSERT_EQ (screen.getWidth(), editorWidth);
    ASSERT_EQ (screen.getHeight(), editorHeight);
    EXPECT_EQ (screen.getPixelAt (25, 25).getARGB(), 0xff202830u);
    EXPECT_EQ (screen.getPixelAt (50, 25).getARGB(), 0xff3a4654u);
    EXPECT_EQ (screen.getPixelAt (1025, 700).getARGB(), 0xff3a4654u);
    EXPECT_EQ (screen.getPixelAt (1026, 699).getARGB(), 0xff202830u);

    const juce::Point<int> targets[] { bypassButtonBounds.getCentre(), { 3, 4 }, { 1050, 742 } };
    int presses = 0;

    for (const auto target : targets)
    {
        SCOPED_TRACE (target.toString());
        window.clickAt (target);
        ++presses;

        ASSERT_TRUE (runMessageLoopUntil ([&] { return plainIntValue (*probe, "presses") == presses; }, 3s))
            << "the host saw " << plainIntValue (*probe, "presses") << " presses";
        EXPECT_EQ (plainIntValue (*probe, "pressX"), target.x);
        EXPECT_EQ (plainIntValue (*probe, "pressY"), target.y);
    }
}

// The user's A/B switch: a click on the window's bypass button, and the host
// sees its bypass parameter change.
TEST_F (EditorWindowHostedTest, AClickOnTheBypassButtonSwitchesTheHostsBypassParameter)
{
    HostedEditorWindow window (plugin->instance());
    ASSERT_NE (window.waitForPluginView(), 0u);
    ASSERT_EQ (plugin->getNormalised ("bypass"), 0.0f);

    for (const float expected : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (expected);
        window.clickAt (bypassButtonBounds.getCentre());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return plugin->getNormalised ("bypass") == expected; }, 3s))
            << "the host sees bypass at " << plugin->getNormalised ("bypass");

        // And the button on the screen shows the new state, once the pointer has
        // left it (a hovered button is drawn brighter).
        const auto away = window.screenPositionOf ({ 1000, 600 });
        window.x11().moveTo (away.x, away.y);
        const auto fill = expected > 0.5f ? 0xff241028u : 0xff180826u;
        EXPECT_TRUE (runMessageLoopUntil ([&] { return window.screenshotOfPluginView().getPixelAt (720, 50).getARGB() == fill; },
                                          3s));
    }
}

// A DAW's audio thread keeps calling processBlock while the user opens and
// closes the window again and again.
TEST_F (EditorWindowHostedTest, OpensAndClosesTwentyTimesConcurrentlyWithAudio)
{
    auto& instance = plugin->instance();
    plugin->setPlain ("chartEnable", 1.0f);
    plugin->setPlain ("colorEnable", 1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outputFinite { true };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, plugin->getBlockSize());
                           juce::MidiBuffer midi;
                           juce::Random random (7);

                           while (running.load())
                           {
                               for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                                   for (int i = 0; i < buffer.getNumSamples(); ++i)
                                       buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                               instance.processBlock (buffer, midi);

                               for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                                   for (int i = 0; i < buffer.getNumSamples(); ++i)
                                       if (! std::isfinite (buffer.getSample (ch, i)))
                                           outputFinite = false;

                               ++blocks;
                               std::this_thread::sleep_for (1ms);
                           }
                       });

    HangWatchdog watchdog;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        watchdog.run (10s, "opening and closing the hosted editor, round " + std::to_string (round), [&]
                      {
                          HostedEditorWindow window (instance);
                          EXPECT_NE (window.waitForPluginView(), 0u);
                          runMessageLoopFor (60ms);
                      });
        EXPECT_EQ (instance.getActiveEditor(), nullptr);
    }

    const auto blocksWhileOpen = blocks.load();
    running = false;
    audio.join();

    EXPECT_GT (blocksWhileOpen, 20);
    EXPECT_TRUE (outputFinite.load());
}
} // namespace
