#include "EditorWindowChecks.h"

#include "DesktopEditorWindow.h"
#include "EditorPlaces.h"
#include "HostGestureLog.h"
#include "HostedPlugin.h"
#include "MessageLoop.h"
#include "PngFile.h"
#include "X11Agent.h"

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace quillmarsh::testing
{
namespace
{
constexpr int editorWidth = 1060;
constexpr int editorHeight = 750;
const juce::Point<int> windowTopLeft { 100, 80 };

// How long a click or a repaint may take to show. Wine reads X input and puts
// painted windows on the X screen only when the message loop runs out of
// messages, and with the chart on the window keeps it busy: now and then a
// pointer move or a repaint waits a second or more.
constexpr auto showsWithin = 10s;

// A place where the pointer rests between clicks: the metering station's panel,
// where nothing reacts to hovering (a hovered button is drawn brighter).
const juce::Point<int> restingPointer { 1000, 600 };

// A drag on the THRESHOLD knob: upwards (the knob turns with vertical drags),
// over several motion events.
const juce::Point<int> thresholdDrag { 0, -40 };
constexpr int dragSteps = 8;

// Colours that the Linux window's tests know at these places.
constexpr juce::uint32 emptyMeterWell = 0xff040914u;
constexpr juce::uint32 bypassActiveFill = 0xff180826u;
constexpr juce::uint32 bypassBypassedFill = 0xff241028u;
// The IN meter's lower part, which its bar fills while audio plays at -6 dBFS.
const juce::Rectangle<int> inMeterLowerPart { 840, 600, 12, 90 };

struct PixelProbe
{
    juce::Point<int> at;
    juce::uint32 colour;
    int tolerance;  // per channel: the background's gradients may round either way
    const char* what;
};

const PixelProbe firstFrameProbes[] {
    { { 846, 420 }, emptyMeterWell, 0, "the IN meter's empty well" },
    { { 922, 420 }, emptyMeterWell, 0, "the gain-reduction meter's empty well" },
    { { 998, 420 }, emptyMeterWell, 0, "the OUT meter's empty well" },
    { { 720, 50 }, bypassActiveFill, 0, "the bypass button's ACTIVE fill" },
    { { 45, 437 }, 0xff090310u, 0, "the mix readout's fill" },
    { { 797, 560 }, 0xff121419u, 1, "the background between the panels" },
    { { 1057, 747 }, 0xff0e1014u, 1, "the background at the bottom right" },
};

bool looksLike (juce::Colour actual, juce::uint32 expected, int tolerance = 0)
{
    const juce::Colour wanted (expected);
    return std::abs (actual.getRed() - wanted.getRed()) <= tolerance
           && std::abs (actual.getGreen() - wanted.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - wanted.getBlue()) <= tolerance;
}

juce::String hex (juce::Colour colour)
{
    return juce::String::toHexString (static_cast<int> (colour.getARGB()));
}

bool containsColour (const juce::Image& image, juce::uint32 colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (looksLike (image.getPixelAt (x, y), colour))
                return true;

    return false;
}

// What the X server's screen shows of the host's window, in the editor's
// coordinates. Nothing here asks the window to paint: what shows is what the
// plug-in's own repaints put there.
class WindowOnScreen
{
public:
    WindowOnScreen (X11Agent& x11, juce::Point<int> origin) : agent (x11), topLeft (origin) {}

    juce::Image area (juce::Rectangle<int> editorArea) { return agent.capture (editorArea + topLeft); }
    juce::Image whole() { return area ({ editorWidth, editorHeight }); }
    juce::Colour at (juce::Point<int> editorPoint) { return area ({ editorPoint.x, editorPoint.y, 1, 1 }).getPixelAt (0, 0); }

    // Runs the message loop until the condition on the screen holds.
    bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds timeout = showsWithin)
    {
        return runMessageLoopUntil ([&]
                                    {
                                        runMessageLoopFor (20ms);
                                        return condition();
                                    },
                                    timeout);
    }

    juce::Point<int> onScreen (juce::Point<int> editorPoint) const { return editorPoint + topLeft; }

private:
    X11Agent& agent;
    juce::Point<int> topLeft;
};

// A DAW's audio thread: stereo noise at -6 dBFS peak through processBlock in
// 512-sample blocks, at the pace of 48 kHz audio, for as long as this lives.
class RealTimeAudio
{
public:
    explicit RealTimeAudio (juce::AudioPluginInstance& plugin, int blockSize)
        : thread ([this, &plugin, blockSize] { run (plugin, blockSize); })
    {
    }

    ~RealTimeAudio()
    {
        running = false;
        thread.join();
    }

    int blocks() const { return blockCount.load(); }
    bool outputFinite() const { return finite.load(); }

private:
    void run (juce::AudioPluginInstance& plugin, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        const auto blockDuration = std::chrono::duration<double> (blockSize / 48000.0);
        auto due = std::chrono::steady_clock::now();

        while (running.load())
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            plugin.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;

            ++blockCount;
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
            std::this_thread::sleep_until (due);
        }
    }

    std::atomic<bool> running { true };
    std::atomic<int> blockCount { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

double cpuSeconds (const FILETIME& kernel, const FILETIME& user)
{
    const auto ticks = [] (const FILETIME& t) { return (static_cast<juce::uint64> (t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double> (ticks (kernel) + ticks (user)) * 1.0e-7;  // 100 ns units
}

double messageThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    return GetThreadTimes (GetCurrentThread(), &created, &exited, &kernel, &user) ? cpuSeconds (kernel, user) : 0.0;
}

double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    return GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user) ? cpuSeconds (kernel, user) : 0.0;
}

// The message thread's CPU time (the editor's timer, its analysis and painting,
// and Wine's own window work) while the message loop runs for a while.
void printMessageThreadCpu (const juce::String& what, std::chrono::seconds duration)
{
    const auto threadBefore = messageThreadCpuSeconds(), processBefore = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runMessageLoopFor (duration);
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    std::cout << "  cpu   message thread " << juce::String (100.0 * (messageThreadCpuSeconds() - threadBefore) / elapsed, 1)
              << " % of one core, whole process " << juce::String (100.0 * (processCpuSeconds() - processBefore) / elapsed, 1)
              << " %, over " << juce::String (elapsed, 1) << " s: " << what << '\n';
}

void saveSnapshot (Checks& checks, const juce::Image& image, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name + ".png");
    checks.expect (writePngFile (image, file), "saved " + file.getFullPathName());
}

// Moves the pointer to a place in the editor, as the X server's own pointer
// motion, and lets the window see it. Says whether Wine's window for the host's
// window is the one under the pointer (another window would get a click there).
bool pointAt (X11Agent& agent, WindowOnScreen& screen, juce::Point<int> editorPoint, unsigned long hostXWindow)
{
    const auto target = screen.onScreen (editorPoint);
    agent.moveTo (target);
    runMessageLoopFor (30ms);

    const auto under = agent.windowAt (target);
    return under.has_value() && under->id == hostXWindow;
}

// A click of the left button as a user makes it: the pointer moves there, then
// the button goes down and up, each an X event made by the X server, with the
// message loop running in between. Says whether Wine's window for the host's
// window was the one under the pointer; clicks nothing when it was not.
bool clickAt (X11Agent& agent, WindowOnScreen& screen, juce::Point<int> editorPoint, unsigned long hostXWindow)
{
    if (! pointAt (agent, screen, editorPoint, hostXWindow))
        return false;

    agent.pressButton();
    runMessageLoopFor (30ms);
    agent.releaseButton();
    runMessageLoopFor (30ms);
    return true;
}

void checkOpenWindow (Checks& checks, HostedPlugin& plugin, X11Agent& agent, const juce::File& snapshotFolder)
{
    auto& instance = plugin.instance();
    DesktopEditorWindow window (instance, windowTopLeft);
    const auto shown = window.waitForPluginWindow();
    checks.expect (shown, "the plug-in shows a window of its own inside the host's");

    if (! shown)
        return;

    // The sizes: of the host's editor, of the plug-in's own window as Windows has
    // it, and of Wine's window on the X display.
    const auto bounds = window.screenBounds();
    checks.expect (window.editor().getWidth() == editorWidth && window.editor().getHeight() == editorHeight,
                   "the host's editor is " + juce::String (window.editor().getWidth()) + " x "
                       + juce::String (window.editor().getHeight()));
    const auto client = window.pluginWindowClientArea();
    checks.expect (client.getWidth() == editorWidth && client.getHeight() == editorHeight,
                   "the plug-in's window is " + juce::String (client.getWidth()) + " x "
                       + juce::String (client.getHeight()) + " (its client area)");

    const auto xWindow = agent.windowAt (bounds.getCentre());
    checks.expect (xWindow.has_value() && xWindow->screenBounds == bounds,
                   "the X window showing it lies at " + (xWindow.has_value() ? xWindow->screenBounds.toString() : juce::String ("(none)"))
                       + ", " + juce::String (editorWidth) + " x " + juce::String (editorHeight) + " at "
                       + bounds.getPosition().toString() + " expected");

    if (! xWindow.has_value() || xWindow->screenBounds != bounds)
        return;

    WindowOnScreen screen (agent, bounds.getPosition());
    agent.moveTo (screen.onScreen (restingPointer));

    // The first frame, once it has come through: what the Linux window shows at
    // the same places.
    screen.waitFor ([&] { return looksLike (screen.at (firstFrameProbes[0].at), firstFrameProbes[0].colour); });
    const auto firstFrame = screen.whole();

    for (const auto& probe : firstFrameProbes)
    {
        const auto actual = firstFrame.getPixelAt (probe.at.x, probe.at.y);
        checks.expect (looksLike (actual, probe.colour, probe.tolerance),
                       juce::String ("first frame, ") + probe.what + " at " + probe.at.toString() + ": " + hex (actual)
                           + (looksLike (actual, probe.colour, probe.tolerance) ? "" : ", expected " + hex (juce::Colour (probe.colour))));
    }

    saveSnapshot (checks, firstFrame, snapshotFolder, "windows-editor-first-frame");

    // From here on the window must repaint itself: the meters follow the audio.
    RealTimeAudio audio (instance, plugin.getBlockSize());
    checks.expect (screen.waitFor ([&] { return ! containsColour (screen.area (inMeterLowerPart), emptyMeterWell); }),
                   "with audio running, the IN meter's bar shows on the screen (the window repaints itself)");

    // The A/B switch, clicked through the X server, and the button redrawn.
    struct Switch
    {
        float bypass;
        juce::uint32 fill;
        const char* text;
    };

    for (const auto& step : { Switch { 1.0f, bypassBypassedFill, "BYPASS" }, Switch { 0.0f, bypassActiveFill, "ACTIVE" } })
    {
        const auto clicked = clickAt (agent, screen, bypassButtonBounds.getCentre(), xWindow->id);
        checks.expect (clicked, "the click on the bypass button lands on Wine's window for the host's window");
        const auto switched = runMessageLoopUntil ([&] { return plugin.getNormalised ("bypass") == step.bypass; }, showsWithin);
        checks.expect (switched, "and the host sees bypass at " + juce::String (plugin.getNormalised ("bypass"))
                                     + (switched ? "" : ", expected " + juce::String (step.bypass)));

        agent.moveTo (screen.onScreen (restingPointer));
        const auto redrawn = screen.waitFor ([&] { return looksLike (screen.at ({ 720, 50 }), step.fill); });
        checks.expect (redrawn, juce::String ("the button shows its ") + step.text + " fill at 720,50: "
                                    + hex (screen.at ({ 720, 50 })) + (redrawn ? "" : ", expected " + hex (juce::Colour (step.fill))));

        if (step.bypass > 0.5f)
            saveSnapshot (checks, screen.whole(), snapshotFolder, "windows-editor-bypassed");
    }

    // A figure for the notes, not a check.
    printMessageThreadCpu ("the window open, audio running, chart on", 5s);
    plugin.setPlain ("chartEnable", 0.0f);
    printMessageThreadCpu ("the window open, audio running, chart off", 5s);
    plugin.setPlain ("chartEnable", 1.0f);
}

// Runs the message loop until the window on the screen shows its painting (the
// bypass button's ACTIVE fill, and the background between the panels), and says
// whether it did in time.
bool waitUntilPaintedOnScreen (WindowOnScreen& screen)
{
    return screen.waitFor ([&] { return looksLike (screen.at ({ 720, 50 }), bypassActiveFill)
                                        && looksLike (screen.at ({ 797, 560 }), 0xff121419u, 1); });
}

void checkOpenCloseCycles (Checks& checks, HostedPlugin& plugin, X11Agent& agent)
{
    auto& instance = plugin.instance();
    RealTimeAudio audio (instance, plugin.getBlockSize());
    constexpr int cycles = 10;
    int shown = 0, painted = 0, closed = 0;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        {
            DesktopEditorWindow window (instance, windowTopLeft);

            if (window.waitForPluginWindow())
            {
                ++shown;
                WindowOnScreen screen (agent, window.screenBounds().getPosition());

                if (waitUntilPaintedOnScreen (screen))
                    ++painted;
            }
        }

        if (instance.getActiveEditor() == nullptr)
            ++closed;
    }

    const auto blocks = audio.blocks();
    checks.expect (shown == cycles, juce::String (shown) + " of 10 openings show the plug-in's window");
    checks.expect (painted == cycles, juce::String (painted) + " of 10 show its painting on the screen");
    checks.expect (closed == cycles, juce::String (closed) + " of 10 closings leave no editor behind");
    checks.expect (blocks > 100 && audio.outputFinite(),
                   "the audio thread ran throughout (" + juce::String (blocks) + " blocks), its output finite");
}

// The left button held down through the X server. Released when this goes if
// the check did not release it, so that a check that gives up halfway leaves
// no button down for the ones after it.
class HeldButton
{
public:
    explicit HeldButton (X11Agent& x11) : agent (x11) { agent.pressButton(); }

    ~HeldButton()
    {
        if (held)
        {
            try
            {
                agent.releaseButton();
            }
            catch (const std::exception&)
            {
            }
        }
    }

    void release()
    {
        held = false;
        agent.releaseButton();
    }

private:
    X11Agent& agent;
    bool held = true;
};

// The X window that shows the host's window: the one under its centre, when it
// lies exactly where the host's window does.
std::optional<unsigned long> hostXWindowOf (X11Agent& agent, DesktopEditorWindow& window)
{
    const auto bounds = window.screenBounds();
    const auto xWindow = agent.windowAt (bounds.getCentre());

    if (! xWindow.has_value() || xWindow->screenBounds != bounds)
        return std::nullopt;

    return xWindow->id;
}

// Runs the message loop until the window shows on the screen, painted, and
// says on which X window; a press that comes before it has painted may be lost.
std::optional<unsigned long> waitUntilPainted (X11Agent& agent, DesktopEditorWindow& window)
{
    if (! window.waitForPluginWindow())
        return std::nullopt;

    WindowOnScreen screen (agent, window.screenBounds().getPosition());

    if (! waitUntilPaintedOnScreen (screen))
        return std::nullopt;

    return hostXWindowOf (agent, window);
}

// Runs the message loop until a parameter's value has stayed the same for a
// while, and gives that value: Wine may hand the window a drag's last motion
// events late.
float settledValue (const juce::AudioProcessorParameter& parameter)
{
    auto value = parameter.getValue();
    auto since = std::chrono::steady_clock::now();
    runMessageLoopUntil ([&]
                         {
                             if (parameter.getValue() != value)
                             {
                                 value = parameter.getValue();
                                 since = std::chrono::steady_clock::now();
                             }

                             return std::chrono::steady_clock::now() - since >= 300ms;
                         },
                         showsWithin);
    return value;
}

// Where Windows' mouse capture is, whether Windows has the left button down,
// and which gestures are open: how far the window's input got, as a note.
void printInputState (const char* when, DesktopEditorWindow* window, const HostGestureLog& log)
{
    const auto capture = window != nullptr && window->pluginWindowHasCapture() ? "on the plug-in's window"
                         : GetCapture() == nullptr                          ? "nowhere"
                                                                            : "on another window";
    const auto buttonDown = (GetAsyncKeyState (VK_LBUTTON) & 0x8000) != 0;
    const auto open = log.openGestures();
    std::cout << "  note  " << when << ": mouse capture " << capture << ", Windows has the left button "
              << (buttonDown ? "down" : "up") << ", open gestures: " << (open.isEmpty() ? juce::String ("none") : open)
              << '\n';
}

juce::String thresholdText (const juce::AudioProcessorParameter& threshold)
{
    return threshold.getText (threshold.getValue(), 32) + " dB";
}

// What the host does with its window while the user holds a knob.
enum class MidDrag
{
    hide,   // hides it (ShowWindow), as a DAW hides a plug-in's window, and shows it again later
    close,  // closes it (the editor goes), and opens a new one later
};

// The user presses the THRESHOLD knob and drags it up; the host takes its
// window away with the button still down, and the button is released with no
// window of the plug-in's under the pointer. JUCE on Windows ends a drag when
// its window loses the mouse capture. If it missed that here, the knob's
// change gesture would stay open for the host, and the first click in the
// window shown again would go on with the old drag: a click on the bypass
// button would move the threshold instead.
void runHeldKnobSequence (Checks& checks, HostedPlugin& plugin, X11Agent& agent, MidDrag hostAction)
{
    auto& instance = plugin.instance();
    auto& threshold = *plugin.parameter ("threshold");
    const auto startValue = threshold.getValue();
    const auto startText = thresholdText (threshold);
    HostGestureLog log (instance);

    auto window = std::make_unique<DesktopEditorWindow> (instance, windowTopLeft);
    const auto xWindow = waitUntilPainted (agent, *window);
    checks.expect (xWindow.has_value(), "the window shows, painted, on its own X window");

    if (! xWindow.has_value())
        return;

    WindowOnScreen screen (agent, window->screenBounds().getPosition());
    const auto onKnob = pointAt (agent, screen, thresholdKnobCentre, *xWindow);
    checks.expect (onKnob, "the pointer on the THRESHOLD knob is over Wine's window for the host's window");

    if (! onKnob)
        return;

    HeldButton button (agent);
    runMessageLoopFor (50ms);

    for (int step = 1; step <= dragSteps; ++step)
    {
        agent.moveTo (screen.onScreen (thresholdKnobCentre + thresholdDrag * step / dragSteps));
        runMessageLoopFor (30ms);
    }

    const auto dragging = runMessageLoopUntil ([&] { return log.begunOn (threshold) == 1; }, showsWithin);
    const auto draggedValue = settledValue (threshold);
    checks.expect (dragging && draggedValue > startValue,
                   "dragging the knob up begins a change gesture on threshold for the host and turns it from "
                       + startText + " to " + thresholdText (threshold));

    if (! dragging || draggedValue <= startValue)
        return;

    // The host takes its window away with the button still down; the release
    // comes afterwards, with no window of the plug-in's under the pointer.
    if (hostAction == MidDrag::hide)
        window->hide();
    else
        window.reset();

    runMessageLoopFor (100ms);
    printInputState (hostAction == MidDrag::hide ? "hidden, button held" : "closed, button held", window.get(), log);
    button.release();
    runMessageLoopFor (100ms);
    printInputState ("button released", window.get(), log);

    const auto ended = runMessageLoopUntil ([&] { return log.allEnded(); }, 2s);
    checks.expect (ended, "after the release every change gesture the host saw begin has ended"
                              + (ended ? juce::String() : ", open: " + log.openGestures()));
    checks.expect (threshold.getValue() == draggedValue,
                   "and threshold kept the dragged value: " + thresholdText (threshold));

    if (hostAction == MidDrag::hide)
        window->show();
    else
        window = std::make_unique<DesktopEditorWindow> (instance, windowTopLeft);

    const auto xWindowAgain = waitUntilPainted (agent, *window);
    checks.expect (xWindowAgain.has_value(), hostAction == MidDrag::hide ? "the window shows again, painted"
                                                                          : "a new window opens, painted");

    if (! xWindowAgain.has_value())
        return;

    WindowOnScreen screenAgain (agent, window->screenBounds().getPosition());
    const auto clicked = clickAt (agent, screenAgain, bypassButtonBounds.getCentre(), *xWindowAgain);
    checks.expect (clicked, "the first click, on the bypass button, lands on Wine's window for the host's window");

    if (! clicked)
        return;

    const auto switched = runMessageLoopUntil ([&] { return plugin.getNormalised ("bypass") == 1.0f; }, showsWithin);
    checks.expect (switched, "and switches bypass for the host: " + juce::String (plugin.getNormalised ("bypass")));
    checks.expect (threshold.getValue() == draggedValue,
                   "threshold stays where the drag left it: " + thresholdText (threshold));
    const auto open = log.openGestures();
    checks.expect (open.isEmpty(), "every change gesture begun has ended" + (open.isEmpty() ? juce::String() : ", open: " + open));
    agent.moveTo (screenAgain.onScreen (restingPointer));
}

void checkHeldKnob (Checks& checks, HostedPlugin& plugin, X11Agent& agent, MidDrag hostAction)
{
    std::cout << "A knob held while the host " << (hostAction == MidDrag::hide ? "hides" : "closes") << " the window\n";

    // Each sequence starts alike, whatever the one before left: the threshold
    // at its default, bypass off.
    plugin.setNormalised ("threshold", plugin.parameter ("threshold")->getDefaultValue());
    plugin.setNormalised ("bypass", 0.0f);
    runHeldKnobSequence (checks, plugin, agent, hostAction);
}
} // namespace

void checkEditorWindow (Checks& checks, const juce::File& module, const juce::File& snapshotFolder)
{
    std::cout << "Editor window (Wine on the X display)\n";

    if (! X11Agent::isPresent())
    {
        checks.expect (false, "the window checks run under the X display agent (scripts/windows/run-smoke-test.sh)");
        return;
    }

    try
    {
        X11Agent agent;
        const auto plugin = HostedPlugin::load (module);
        checkOpenWindow (checks, *plugin, agent, snapshotFolder);

        std::cout << "Ten open/close cycles while audio runs\n";
        checkOpenCloseCycles (checks, *plugin, agent);
        checkHeldKnob (checks, *plugin, agent, MidDrag::hide);
        checkHeldKnob (checks, *plugin, agent, MidDrag::close);
    }
    catch (const std::exception& e)
    {
        checks.expect (false, juce::String ("the window checks ran to the end: ") + e.what());
    }
}
} // namespace quillmarsh::testing
