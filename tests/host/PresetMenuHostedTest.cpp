// The preset menu as a user meets it in a DAW: the built Quillmarsh.vst3 hosted
// through JUCE's VST3 hosting, its editor in a real window on the X display, the
// preset display clicked and the keys pressed through the X server.

#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "Snapshots.h"
#include "TempHome.h"
#include "TopLevelWindows.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <vector>

using namespace quillmarsh::testing;
using namespace std::chrono_literals;

namespace
{
// The preset display's bounds in the editor.
const juce::Rectangle<int> presetDisplayBounds { 298, 26, 344, 28 };

juce::Image imageOf (const std::vector<std::uint32_t>& pixels, const ScreenRect& area)
{
    juce::Image image (juce::Image::ARGB, area.width, area.height, false);

    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[static_cast<size_t> (y * area.width + x)]));

    return image;
}

ScreenRect unionOf (const ScreenRect& a, const ScreenRect& b)
{
    const auto left = std::min (a.x, b.x), top = std::min (a.y, b.y);
    const auto right = std::max (a.x + a.width, b.x + b.width), bottom = std::max (a.y + a.height, b.y + b.height);
    return { left, top, right - left, bottom - top };
}

class PresetMenuHostedTest : public ::testing::Test
{
protected:
    TempHome home;
    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load();
    HostedEditorWindow window { plugin->instance() };

    void SetUp() override { ASSERT_NE (window.waitForPluginView(), 0u); }

    juce::File presetsFolder() const
    {
        return juce::File (home.path()).getChildFile (".config/Kestrune/Quillmarsh/Presets");
    }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;

        for (auto* p : plugin->instance().getParameters())
            values.push_back (p->getValue());

        return values;
    }

    std::vector<unsigned long> topLevelWindows() { return quillmarsh::testing::topLevelWindows (window.x11()); }

    unsigned long waitForNewTopLevelWindow (const std::vector<unsigned long>& before)
    {
        return quillmarsh::testing::waitForNewTopLevelWindow (window.x11(), before);
    }

    bool waitUntilGone (unsigned long topLevel) { return quillmarsh::testing::waitUntilGone (window.x11(), topLevel); }

    void tap (unsigned long keysym)
    {
        window.x11().tapKey (keysym);
        runMessageLoopFor (60ms);
    }

    // What the screen shows of the plug-in's window and a window above it.
    juce::Image screenshotWith (unsigned long topLevel)
    {
        auto& x11 = window.x11();
        const auto area = unionOf (*window.pluginViewRect(), *x11.screenRectOf (topLevel));
        return imageOf (x11.capture (area), area);
    }

    void movePointerAway()
    {
        const auto away = window.screenPositionOf ({ 1000, 700 });
        window.x11().moveTo (away.x, away.y);
        runMessageLoopFor (100ms);
    }

    // The display's face and text, without its anti-aliased rim (a partial
    // repaint may blend the rim's corners a step differently).
    juce::Image presetDisplayOnScreen()
    {
        return window.screenshotOfPluginView().getClippedImage (presetDisplayBounds.reduced (3));
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Clicks the preset display and returns the menu's window.
    unsigned long openMenu()
    {
        const auto before = topLevelWindows();
        window.clickAt (presetDisplayBounds.getCentre());
        return waitForNewTopLevelWindow (before);
    }
};

TEST_F (PresetMenuHostedTest, AClickOnThePresetDisplayOpensTheMenuAndEscapeClosesIt)
{
    movePointerAway();
    const auto displayBefore = presetDisplayOnScreen();
    const auto valuesBefore = parameterValues();

    const auto menu = openMenu();
    ASSERT_NE (menu, 0u) << "no menu showed";

    // Right below the display, drawn in the window's colours: a 0xff374151 border
    // around a 0xff222222 face.
    const auto menuRect = window.x11().screenRectOf (menu);
    const auto display = window.screenPositionOf (presetDisplayBounds.getBottomLeft());
    ASSERT_TRUE (menuRect.has_value());
    EXPECT_NEAR (menuRect->y, display.y, 4);
    EXPECT_GT (menuRect->height, 200);
    const auto menuPixels = imageOf (window.x11().capture (*menuRect), *menuRect);
    EXPECT_EQ (menuPixels.getPixelAt (0, menuRect->height / 2).getARGB(), 0xff374151u);
    EXPECT_EQ (menuPixels.getPixelAt (menuRect->width - 1, menuRect->height / 2).getARGB(), 0xff374151u);
    EXPECT_EQ (menuPixels.getPixelAt (menuRect->width - 4, menuRect->height - 4).getARGB(), 0xff222222u);
    saveSnapshot (screenshotWith (menu), "hosted-preset-menu");

    tap (XK_Escape);
    EXPECT_TRUE (waitUntilGone (menu)) << "Escape left the menu open";

    movePointerAway();
    EXPECT_EQ (parameterValues(), valuesBefore);
    EXPECT_TRUE (samePixels (presetDisplayOnScreen(), displayBefore)) << "the display shows another preset";

    EXPECT_TRUE (presetsFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
}

// The whole way to a user preset by keyboard: the menu's third item opens the
// save dialog, a typed name and Return save it; Escape in the dialog saves nothing.
TEST_F (PresetMenuHostedTest, SavingAUserPresetFromTheMenuWithTheKeyboard)
{
    plugin->setPlain ("threshold", -33.0f);
    runMessageLoopFor (50ms);

    for (const bool save : { false, true })
    {
        SCOPED_TRACE (save ? "Return" : "Escape");
        const auto menu = openMenu();
        ASSERT_NE (menu, 0u) << "no menu showed";

        const auto beforeDialog = topLevelWindows();

        for (int i = 0; i < 3; ++i)
            tap (XK_Down);

        tap (XK_Return);
        ASSERT_TRUE (waitUntilGone (menu));
        const auto dialog = waitForNewTopLevelWindow (beforeDialog);
        ASSERT_NE (dialog, 0u) << "no save dialog showed";

        if (! save)
        {
            saveSnapshot (screenshotWith (dialog), "hosted-save-dialog");
            tap (XK_Escape);
        }
        else
        {
            // The name field has the keys with its text selected: typing replaces it.
            for (const unsigned long key : { 0x76ul, 0x6ful, 0x78ul }) // XK_v, XK_o, XK_x
                tap (key);

            tap (XK_Return);
        }

        EXPECT_TRUE (waitUntilGone (dialog)) << "the dialog stayed open";
        runMessageLoopFor (100ms);
    }

    const auto saved = presetsFolder().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].getFileName(), "vox.qlmpreset");

    // It holds the settings the host had set.
    EXPECT_TRUE (saved[0].loadFileAsString().contains ("id=\"threshold\" value=\"-33"));
}
} // namespace
