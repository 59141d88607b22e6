// A preset loaded by a host that holds its own lock around the load, driven
// through the bare VST3 interfaces with the calls Ardour 7.3 makes: it takes its
// plug-in's process lock (not recursive), hands the preset's component state to
// IComponent::setState and then to IEditController::setComponentState, and lets
// go. Its restartComponent takes that same lock, so a plug-in that calls it back
// from inside either call hangs the host for good. The plug-in must tell the
// host about the new values later, from its message loop, and the host must
// then read the preset's values. Once without an editor (a headless session:
// the plug-in's own message thread delivers it) and once with the editor open
// in a window (the host's thread is the plug-in's message thread, and the
// host's run loop delivers it).

#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "MessageLoop.h"
#include "RawVst3Plugin.h"
#include "TempHome.h"
#include "X11Input.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant", "-Wnon-virtual-dtor")
#include <pluginterfaces/gui/iplugview.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
// The host's process lock: a plain mutex that knows which thread holds it, so
// that a call back into the host from inside the locked load is caught instead
// of hanging the test as it hangs Ardour.
class HostProcessLock
{
public:
    void lock()
    {
        mutex.lock();
        holder = std::this_thread::get_id();
    }

    void unlock()
    {
        holder = std::thread::id();
        mutex.unlock();
    }

    bool heldByThisThread() const { return holder.load() == std::this_thread::get_id(); }

private:
    std::mutex mutex;
    std::atomic<std::thread::id> holder {};
};

// A COM object that lives on the test's stack: counting references is moot.
#define QUILLMARSH_UNCOUNTED_REFERENCES                                     \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }           \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

// The host's side of the controller, given to it for the handler's lifetime.
// Like Ardour 7.3, its restartComponent takes the process lock, and on
// kParamValuesChanged reads the controller's values.
class LockingComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    LockingComponentHandler (HostProcessLock& lockToTake, Steinberg::Vst::IEditController& controllerToRead,
                             Steinberg::Vst::ParamID parameterToRead)
        : lock (lockToTake), controller (controllerToRead), parameter (parameterToRead)
    {
        if (controller.setComponentHandler (this) != Steinberg::kResultOk)
            throw std::runtime_error ("the controller refuses the component handler");
    }

    ~LockingComponentHandler() { controller.setComponentHandler (nullptr); }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::Vst::IComponentHandler::iid)
            || Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown::iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    QUILLMARSH_UNCOUNTED_REFERENCES

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        if (lock.heldByThisThread())
        {
            // Ardour 7.3 would wait here for ever.
            ++callsUnderTheLock;
            return Steinberg::kResultOk;
        }

        const std::lock_guard<HostProcessLock> guard (lock);

        if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
        {
            valueRead = controller.getParamNormalized (parameter);
            ++valuesChangedCalls;
        }

        return Steinberg::kResultOk;
    }

    std::atomic<int> callsUnderTheLock { 0 };
    std::atomic<int> valuesChangedCalls { 0 };
    std::atomic<double> valueRead { -1.0 };

private:
    HostProcessLock& lock;
    Steinberg::Vst::IEditController& controller;
    const Steinberg::Vst::ParamID parameter;
};

// The host's frame around the plug-in's view and its run loop, as Linux hosts
// give it: the plug-in registers the file descriptors it waits on, and the host
// calls it back when one is ready, on the host's own (GUI) thread.
class RunLoopFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::Linux::IRunLoop::iid))
        {
            *object = static_cast<Steinberg::Linux::IRunLoop*> (this);
            return Steinberg::kResultOk;
        }

        if (Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::IPlugFrame::iid)
            || Steinberg::FUnknownPrivate::iidEqual (wanted, Steinberg::FUnknown::iid))
        {
            *object = static_cast<Steinberg::IPlugFrame*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    QUILLMARSH_UNCOUNTED_REFERENCES

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
    {
        return view->onSize (newSize);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        handlers[fd] = handler;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        for (auto entry = handlers.begin(); entry != handlers.end();)
            entry = entry->second == handler ? handlers.erase (entry) : std::next (entry);

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override
    {
        timers[handler] = { std::chrono::milliseconds (milliseconds), std::chrono::steady_clock::now() };
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase (handler);
        return Steinberg::kResultOk;
    }

    // Runs the host's loop on this thread until the condition holds or the time
    // is up; says whether it held.
    bool runUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;

        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;

            runOnce();
        }

        return true;
    }

private:
    void runOnce()
    {
        std::vector<pollfd> fds;

        for (const auto& [fd, handler] : handlers)
            fds.push_back ({ fd, POLLIN, 0 });

        poll (fds.data(), fds.size(), 5);

        for (const auto& ready : fds)
            if ((ready.revents & POLLIN) != 0)
                if (const auto handler = handlers.find (ready.fd); handler != handlers.end())
                    handler->second->onFDIsSet (ready.fd);

        const auto now = std::chrono::steady_clock::now();

        for (auto& [handler, timer] : timers)
        {
            if (now - timer.last >= timer.interval)
            {
                timer.last = now;
                handler->onTimer();
            }
        }
    }

    struct Timer
    {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };

    std::map<Steinberg::Linux::FileDescriptor, Steinberg::Linux::IEventHandler*> handlers;
    std::map<Steinberg::Linux::ITimerHandler*, Timer> timers;
};

// The plug-in's editor in a view attached to a window of the host's (never
// mapped: nothing here needs the screen), with the host's run loop.
class OpenEditor
{
public:
    explicit OpenEditor (Steinberg::Vst::IEditController& controller)
    {
        // As a DAW does: a failed X request of the plug-in's must not end the host.
        keepGoingOnXErrors();
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            throw std::runtime_error ("no X display");

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1060, 750, 0, 0, 0);
        XFlush (display);

        view = controller.createView (Steinberg::Vst::ViewType::kEditor);

        if (view == nullptr)
            throw std::runtime_error ("the controller makes no editor view");

        view->setFrame (&frame);

        if (view->attached (reinterpret_cast<void*> (parent), Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
            throw std::runtime_error ("the editor view does not attach to the host's window");
    }

    ~OpenEditor()
    {
        view->removed();
        view->setFrame (nullptr);
        view->release();
        XDestroyWindow (display, parent);
        XCloseDisplay (display);
    }

    RunLoopFrame& hostLoop() { return frame; }

private:
    RunLoopFrame frame;
    Display* display = nullptr;
    Window parent = 0;
    Steinberg::IPlugView* view = nullptr;
};

// A threshold for the preset, and another the user sets after saving it, as
// the host's normalised values (the threshold's range is linear).
constexpr double thresholdValue (double dB)
{
    constexpr auto& range = expectedParameters[0];
    static_assert (std::string_view (range.id) == "threshold" && range.skew == 1.0f);
    return (dB - range.start) / (range.end - range.start);
}

constexpr double presetValue = thresholdValue (-31.0);
constexpr double laterValue = thresholdValue (-7.0);

struct LoadCase
{
    const char* name;
    bool editorOpen;
};

void PrintTo (const LoadCase& c, std::ostream* out) { *out << c.name; }

class LockedPresetLoadHostedTest : public ::testing::TestWithParam<LoadCase>
{
protected:
    TempHome home;
};

TEST_P (LockedPresetLoadHostedTest, HostLearnsThePresetsValuesAfterTheLoadWithoutBeingCalledBackInsideIt)
{
    RawVst3Module module (builtBundle());
    RawVst3Effect effect (module);
    RawVst3EditController edit (module, effect);
    auto& controller = edit.controller();
    const auto threshold = edit.parameterIdOf ("Threshold");

    HostProcessLock processLock;
    LockingComponentHandler handler (processLock, controller, threshold);

    std::unique_ptr<OpenEditor> editor;
    if (GetParam().editorOpen)
        editor = std::make_unique<OpenEditor> (controller);

    // Runs the host's loop: the run loop the editor uses, or, without an
    // editor, the test's own (the plug-in's own thread does the work).
    const auto runHostLoopUntil = [&] (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        if (editor != nullptr)
            return editor->hostLoop().runUntil (condition, timeout);

        return runMessageLoopUntil (condition, timeout);
    };

    // Save a preset with one threshold, then move the threshold on.
    ASSERT_EQ (controller.setParamNormalized (threshold, presetValue), Steinberg::kResultOk);
    Steinberg::MemoryStream preset;
    ASSERT_EQ (effect.component().getState (&preset), Steinberg::kResultOk);
    ASSERT_EQ (controller.setParamNormalized (threshold, laterValue), Steinberg::kResultOk);
    ASSERT_DOUBLE_EQ (controller.getParamNormalized (threshold), laterValue);

    // Whatever the set-up told the host is done with.
    runHostLoopUntil ([] { return false; }, 300ms);
    handler.valuesChangedCalls = 0;
    handler.callsUnderTheLock = 0;

    // Load it as Ardour 7.3 loads a preset.
    {
        const std::lock_guard<HostProcessLock> guard (processLock);
        preset.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ (effect.component().setState (&preset), Steinberg::kResultTrue);
        preset.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        controller.setComponentState (&preset);
    }

    EXPECT_EQ (handler.callsUnderTheLock.load(), 0)
        << "the plug-in called restartComponent from inside the locked load: Ardour 7.3 waits for its own lock there for ever";

    EXPECT_TRUE (runHostLoopUntil ([&] { return handler.valuesChangedCalls.load() > 0; }, 5s))
        << "the host never heard that the parameter values changed";
    EXPECT_NEAR (handler.valueRead.load(), presetValue, 1.0e-6) << "the value the host read when told";
    EXPECT_NEAR (controller.getParamNormalized (threshold), presetValue, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Hosts, LockedPresetLoadHostedTest,
                          ::testing::Values (LoadCase { "WithoutAnEditor", false }, LoadCase { "WithTheEditorOpen", true }),
                          [] (const ::testing::TestParamInfo<LoadCase>& param) { return std::string (param.param.name); });
} // namespace
