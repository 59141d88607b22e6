// Typing into the window after clicks of every kind, under a window manager, as
// on a desktop. Automation and remote-desktop tools, assistive click tools and
// touchpad taps send a click's press and release back to back; a click like that,
// on the background, a knob or nothing before, must not leave the window deaf to
// the keys that follow: a click on a knob's value box, a number and Return set
// the value, and the save dialog's name field takes the name typed. A click in
// a window of the host's own takes the keys away from the plug-in, for good.
//
// What decides where keys go is the X input focus. On a click in the plug-in's
// window the window manager moves it to the host's top-level window and sends
// the host WM_TAKE_FOCUS with the click's time; the host answers by giving the
// focus to a window of its own with that time, early or late, while the
// plug-in takes the focus for its window on the press. The X server orders
// these by their time stamps, so only a request stamped later than the click
// is sure to outlast the host's answer.
//
// Each row is a test of its own, with a new plug-in and window: a row that
// fails leaves nothing behind for the next. Runs on a private X display with
// openbox (scripts/with-xvfb.sh --window-manager openbox), never on the shared
// one; CTest runs it a second time on an X server whose clock runs slow, where
// every answer falls within its click's millisecond, as on a fast machine.

#include "EditorPlaces.h"
#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "QuillmarshWindowProbes.h"
#include "Snapshots.h"
#include "TopLevelWindows.h"
#include "WindowManagerTest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
// Places in the editor.
const juce::Point<int> background { 792, 600 };
const juce::Point<int> thresholdValueBox { 70, 550 };
// On the top edge of THRESHOLD's value box while it is open for typing: drawn in
// the focused outline's colour only while its editor has the keyboard focus.
const juce::Point<int> thresholdValueBoxEdge { 70, 540 };
constexpr std::uint32_t focusedOutline = 0xff00d2ffu;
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

// The clicks a user makes before the one that asks for the keys, 0.3 s apart
// as a hand makes them (the last of them 0.3 s before that one).
struct Row
{
    const char* name;
    std::vector<ClickOn> clicksBefore;
};

constexpr auto pauseBetweenClicks = 300ms;

void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }

const std::vector<Row> rows {
    { "nothing before, in a new window", {} },
    { "background, quick", { { background, Click::quick } } },
    { "knob, quick", { { thresholdKnobCentre, Click::quick } } },
    { "background then knob, quick", { { background, Click::quick }, { thresholdKnobCentre, Click::quick } } },
    { "background, held", { { background, Click::held } } },
    { "knob, held", { { thresholdKnobCentre, Click::held } } },
    { "knob held, background quick", { { thresholdKnobCentre, Click::held }, { background, Click::quick } } },
};

// The rows with quick clicks only, for the host that answers late.
const std::vector<Row> quickRows { rows[0], rows[1], rows[2] };

std::string rowName (const ::testing::TestParamInfo<Row>& info)
{
    std::string name;

    for (const auto* c = info.param.name; *c != 0; ++c)
        if (juce::CharacterFunctions::isLetterOrDigit (*c))
            name += *c;

    return name;
}

class TypingHostedTest : public WindowManagerTest
{
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE (waitUntilPainted (window));
        view = window.waitForPluginView();
        ASSERT_NE (view, 0u);
    }

    // A click at a place of the editor, once the plug-in's view is the window
    // under the pointer there (nothing covers it).
    void click (ClickOn c)
    {
        const auto target = window.screenPositionOf (c.place);
        pointer.moveTo (target.x, target.y);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return pointer.windowAt (target.x, target.y) == view; }, 10s))
            << "the plug-in's view is not under the pointer at (" << c.place.x << ", " << c.place.y << ")";
        pointer.pressButton (1);

        if (c.kind == Click::held)
            runMessageLoopFor (100ms);

        pointer.releaseButton (1);
    }

    void clickBefore (const Row& row)
    {
        for (const auto& c : row.clicksBefore)
        {
            click (c);
            runMessageLoopFor (pauseBetweenClicks);
        }
    }

    // Keys typed at a typist's pace, then Return.
    void type (const std::string& text)
    {
        for (const auto ch : text)
        {
            pointer.tapKey (ch == '-' ? static_cast<unsigned long> (XK_minus) : static_cast<unsigned long> (ch));
            runMessageLoopFor (20ms);
        }

        pointer.tapKey (XK_Return);
    }

    // What the screen shows at a point of the editor.
    std::uint32_t pixelAt (juce::Point<int> editorPoint)
    {
        const auto at = window.screenPositionOf (editorPoint);
        const auto pixels = pointer.capture ({ at.x, at.y, 1, 1 });
        return pixels.empty() ? 0u : pixels.front();
    }

    // THRESHOLD's value box has opened for typing and its editor has the keys,
    // as the plug-in draws it.
    bool waitUntilTheValueBoxIsOpen()
    {
        return runMessageLoopUntil ([&] { return pixelAt (thresholdValueBoxEdge) == focusedOutline; }, 10s);
    }

    bool waitForFocusWithin (unsigned long w)
    {
        return runMessageLoopUntil ([&] { return pointer.isWithin (pointer.inputFocus(), w); }, 10s);
    }

    // Where the X input focus is, for the messages.
    std::string whereTheFocusIs()
    {
        const auto focus = pointer.inputFocus();
        std::ostringstream text;
        text << "the X focus is on window 0x" << std::hex << focus;

        if (pointer.isWithin (focus, view))
            text << " (the plug-in's view)";
        else if (pointer.isWithin (focus, window.topLevelWindow()))
            text << " (the host's plug-in window)";

        return text.str();
    }

    bool thresholdIs (float dB) { return plugin->getText ("threshold").getFloatValue() == dB; }

    // With THRESHOLD's value box open: a value typed and Return set it.
    void typeIntoTheValueBoxAndExpectTheThresholdToTakeIt()
    {
        type ("-27");
        const auto taken = runMessageLoopUntil ([&] { return thresholdIs (-27.0f); }, 10s);
        EXPECT_TRUE (taken) << "typed -27, the threshold is " << plugin->getText ("threshold") << " dB; "
                            << whereTheFocusIs();

        if (! taken)
            saveWhatTheWindowShows();
    }

    // The window as it shows when a row fails, for a person to look at.
    void saveWhatTheWindowShows()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = (juce::String ("typing-") + test->test_suite_name() + "-" + test->name()).replaceCharacter ('/', '-');
        const auto file = saveSnapshot (window.screenshotOfPluginView(), name);
        std::cout << "the window as it shows: " << file.getFullPathName() << std::endl;
    }

    HostedEditorWindow window { plugin->instance() };
    unsigned long view = 0;
};

class TypingAfterClicksHostedTest : public TypingHostedTest, public ::testing::WithParamInterface<Row>
{
};

class LateHostAnswerHostedTest : public TypingHostedTest, public ::testing::WithParamInterface<Row>
{
};

TEST_P (TypingAfterClicksHostedTest, AValueTypedIntoTheThresholdBoxIsTaken)
{
    clickBefore (GetParam());
    click ({ thresholdValueBox, Click::quick });
    ASSERT_TRUE (waitUntilTheValueBoxIsOpen()) << "the value box did not open with the keys; " << whereTheFocusIs();
    EXPECT_TRUE (waitForFocusWithin (view)) << whereTheFocusIs();

    typeIntoTheValueBoxAndExpectTheThresholdToTakeIt();
}

TEST_P (TypingAfterClicksHostedTest, TheSaveDialogTakesTheNameTyped)
{
    const auto presets = juce::File (home.path()).getChildFile (".config/Kestrune/Quillmarsh/Presets");
    clickBefore (GetParam());

    auto before = topLevelWindows (pointer);
    click ({ presetDisplay, Click::quick });
    const auto menu = waitForNewTopLevelWindow (pointer, before);
    ASSERT_NE (menu, 0u) << "no menu showed; " << whereTheFocusIs();
    // The menu takes its keys through the plug-in's view.
    ASSERT_TRUE (waitForFocusWithin (view)) << whereTheFocusIs();

    before = topLevelWindows (pointer);

    for (int i = 0; i < 3; ++i)
    {
        pointer.tapKey (XK_Down);
        runMessageLoopFor (20ms);
    }

    pointer.tapKey (XK_Return);
    ASSERT_TRUE (waitUntilGone (pointer, menu)) << "the menu did not take its keys; " << whereTheFocusIs();
    const auto dialog = waitForNewTopLevelWindow (pointer, before);
    ASSERT_NE (dialog, 0u) << "no save dialog showed";
    EXPECT_TRUE (waitForFocusWithin (dialog)) << "the dialog does not have the keys; " << whereTheFocusIs();

    type ("typed name");
    EXPECT_TRUE (waitUntilGone (pointer, dialog)) << "Return did not close the dialog; " << whereTheFocusIs();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return presets.getChildFile ("typed name.qlmpreset").existsAsFile(); },
                                      10s))
        << "no preset saved under the name typed; the presets folder holds: "
        << presets.findChildFiles (juce::File::findFiles, false).size() << " files";
}

// A host that answers the window manager's WM_TAKE_FOCUS late, after the
// plug-in has taken the X focus for the click, with the click's time, as the
// protocol asks. Its answer must not take the keys: the plug-in's own request
// was stamped later than the click.
TEST_P (LateHostAnswerHostedTest, TheHostsAnswerDoesNotTakeTheKeys)
{
    clickBefore (GetParam());
    click ({ thresholdValueBox, Click::quick });
    const auto clickTime = pointer.lastPressTime();
    ASSERT_NE (clickTime, 0u) << "the X server told no time for the press";
    ASSERT_TRUE (waitUntilTheValueBoxIsOpen()) << "the value box did not open with the keys; " << whereTheFocusIs();
    ASSERT_TRUE (waitForFocusWithin (view)) << whereTheFocusIs();

    pointer.setInputFocus (window.topLevelWindow(), clickTime);

    typeIntoTheValueBoxAndExpectTheThresholdToTakeIt();
}

// After a click in another window of the host's (a DAW's mixer, say), the keys
// go there, and the plug-in does not take them back.
TEST_F (TypingHostedTest, AClickInAnotherHostWindowTakesTheKeysFromThePlugin)
{
    const auto thresholdBefore = plugin->getText ("threshold");

    // The host's own window, beside the plug-in's, with a text box of its own.
    juce::TextEditor hostText;
    juce::DocumentWindow hostWindow ("Mixer", juce::Colours::darkgrey, 0);
    hostText.setSize (360, 120);
    hostWindow.setUsingNativeTitleBar (true);
    hostWindow.setContentNonOwned (&hostText, true);
    hostWindow.setTopLeftPosition (1400, 300);
    hostWindow.setVisible (true);
    auto* hostPeer = hostWindow.getPeer();
    ASSERT_NE (hostPeer, nullptr);
    const auto hostTopLevel = reinterpret_cast<unsigned long> (hostPeer->getNativeHandle());
    ASSERT_TRUE (waitUntilDrawn (pointer, hostTopLevel));

    // The plug-in's value box open, with the keys.
    click ({ thresholdValueBox, Click::quick });
    ASSERT_TRUE (waitUntilTheValueBoxIsOpen()) << whereTheFocusIs();
    ASSERT_TRUE (waitForFocusWithin (view)) << whereTheFocusIs();
    runMessageLoopFor (300ms);

    const auto inHost = pointer.screenRectOf (hostTopLevel);
    ASSERT_TRUE (inHost.has_value());
    pointer.moveTo (inHost->x + inHost->width / 2, inHost->y + inHost->height / 2);
    pointer.pressButton (1);
    pointer.releaseButton (1);
    EXPECT_TRUE (waitForFocusWithin (hostTopLevel)) << whereTheFocusIs();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return hostText.hasKeyboardFocus (false); }, 10s));

    for (const auto key : { XK_4, XK_2 })
    {
        pointer.tapKey (static_cast<unsigned long> (key));
        runMessageLoopFor (20ms);
    }

    EXPECT_TRUE (runMessageLoopUntil ([&] { return hostText.getText() == "42"; }, 10s))
        << "the host's text box holds \"" << hostText.getText() << "\"; " << whereTheFocusIs();
    EXPECT_TRUE (pointer.isWithin (pointer.inputFocus(), hostTopLevel)) << whereTheFocusIs();
    EXPECT_EQ (plugin->getText ("threshold"), thresholdBefore) << "the plug-in took keys meant for the host";
}

INSTANTIATE_TEST_SUITE_P (Clicks, TypingAfterClicksHostedTest, ::testing::ValuesIn (rows), rowName);
INSTANTIATE_TEST_SUITE_P (QuickClicks, LateHostAnswerHostedTest, ::testing::ValuesIn (quickRows), rowName);
} // namespace
