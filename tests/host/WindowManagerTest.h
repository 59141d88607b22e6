#pragma once

#include "HostGestureLog.h"
#include "HostedPlugin.h"
#include "TempHome.h"
#include "X11Input.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillmarsh::testing
{
// The built plug-in, hosted, for tests of its window on a private X display
// with a window manager (scripts/with-xvfb.sh --window-manager openbox), as on
// a desktop: the pointer is the X server's, a test starts with no button down
// and the pointer away from where the windows open (a hovered button is drawn
// brighter), and a button that a failed test left down is released.
class WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (pointer.windowManagerIsRunning()) << "these tests need a window manager on the display";
        ASSERT_FALSE (pointer.anyButtonDown());
        pointer.moveTo (1900, 1060);
    }

    void TearDown() override
    {
        if (pointer.anyButtonDown())
            pointer.releaseButton (1);
    }

    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
    HostGestureLog log { plugin->instance() };
    // The pointer, and the windows as the X server has them; it outlives every
    // window of a test.
    X11Input pointer;
};
} // namespace quillmarsh::testing
