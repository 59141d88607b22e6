// Typing into the window after clicks of every kind, under a window manager, as
// on a desktop. Automation and remote-desktop tools, assistive click tools and
// touchpad taps send a click's press and release back to back; a click like that
// on the background or a knob must not leave the window deaf to the keys that
// follow: a click on a knob's value box, a number and Return set the value, and
// the save dialog's name field takes the name typed.
//
// Runs on a private X display with openbox (scripts/with-xvfb.sh
// --window-manager openbox), never on the shared one.

#include "EditorPlaces.h"
#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "QuillmarshWindowProbes.h"
#include "TopLevelWindows.h"
#include "WindowManagerTest.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
// Places in the editor.
const juce::Point<int> background { 792, 600 };
const juce::Point<int> thresholdValueBox { 70, 550 };
const juce::Point<int> presetDisplay { 470, 40 };

enum class Click
{
    quick, // press and release back to back, as xdotool's click sends them
    held   // the button held 100 ms, as a hand holds it
};

struct ClickOn
{
    juce::Point<int> place;
    Click kind;
};

struct Sequence
{
    const char* name;
    std::vector<ClickOn> clicks;
};

const std::vector<Sequence> sequences {
    { "nothing before", {} },
    { "background, quick", { { background, Click::quick } } },
    { "knob, quick", { { thresholdKnobCentre, Click::quick } } },
    { "background then knob, quick", { { background, Click::quick }, { thresholdKnobCentre, Click::quick } } },
    { "background, held", { { background, Click::held } } },
    { "knob, held", { { thresholdKnobCentre, Click::held } } },
    { "knob held, background quick", { { thresholdKnobCentre, Click::held }, { background, Click::quick } } },
};

class TypingAfterClicksHostedTest : public WindowManagerTest
{
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE (waitUntilPainted (window));
    }

    void click (ClickOn c)
    {
        const auto target = window.screenPositionOf (c.place);
        pointer.moveTo (target.x, target.y);
        runMessageLoopFor (60ms);
        pointer.pressButton (1);

        if (c.kind == Click::held)
            runMessageLoopFor (100ms);

        pointer.releaseButton (1);
        runMessageLoopFor (300ms);
    }

    void type (const std::string& text)
    {
        for (const auto ch : text)
        {
            pointer.tapKey (ch == '-' ? static_cast<unsigned long> (XK_minus) : static_cast<unsigned long> (ch));
            runMessageLoopFor (30ms);
        }

        pointer.tapKey (XK_Return);
        runMessageLoopFor (200ms);
    }

    HostedEditorWindow window { plugin->instance() };
};

TEST_F (TypingAfterClicksHostedTest, AValueTypedIntoTheThresholdBoxAfterAnyClicksIsTaken)
{
    int typed = -10;

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        typed -= 3;

        for (const auto& c : sequence.clicks)
            click (c);

        click ({ thresholdValueBox, Click::quick });
        type (std::to_string (typed));

        EXPECT_TRUE (runMessageLoopUntil ([&] { return plugin->getText ("threshold").getFloatValue() == (float) typed; },
                                          1s))
            << "typed " << typed << ", the threshold is " << plugin->getText ("threshold") << " dB";
    }
}

TEST_F (TypingAfterClicksHostedTest, TheSaveDialogTakesTheNameTypedAfterAnyClicks)
{
    const auto presets = juce::File (home.path()).getChildFile (".config/Kestrune/Quillmarsh/Presets");
    int number = 0;

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        const auto name = "take" + std::to_string (++number);

        for (const auto& c : sequence.clicks)
            click (c);

        auto before = topLevelWindows (pointer);
        click ({ presetDisplay, Click::quick });
        const auto menu = waitForNewTopLevelWindow (pointer, before, 300ms);
        ASSERT_NE (menu, 0u) << "no menu showed";

        before = topLevelWindows (pointer);

        for (int i = 0; i < 3; ++i)
        {
            pointer.tapKey (XK_Down);
            runMessageLoopFor (60ms);
        }

        pointer.tapKey (XK_Return);
        ASSERT_TRUE (waitUntilGone (pointer, menu)) << "the menu did not take its keys";
        const auto dialog = waitForNewTopLevelWindow (pointer, before, 300ms);
        ASSERT_NE (dialog, 0u) << "no save dialog showed";

        type (name);
        const auto closed = waitUntilGone (pointer, dialog);

        if (! closed)
        {
            pointer.tapKey (XK_Escape);
            waitUntilGone (pointer, dialog);
        }

        EXPECT_TRUE (closed) << "Return did not close the dialog";
        EXPECT_TRUE (presets.getChildFile (name + ".qlmpreset").existsAsFile()) << "no preset saved as " << name;
    }
}
} // namespace

