// The whole window as a user sees it, rendered into images (saved under the
// build tree's snapshots/ folder), and the pixels whose colours the window's
// artwork fixes exactly.

#include "DrawingProbes.h"
#include "EditorFixture.h"
#include "EditorTestSupport.h"

#include <cmath>

namespace
{
using namespace quillmarsh::testing;

class EditorPaintTest : public EditorFixture
{
protected:
    juce::Image renderWindow (const juce::String& snapshotName)
    {
        auto image = renderComponent (*editor);
        saveSnapshot (image, snapshotName);
        return image;
    }

    // A colour along a panel's vertical gradient, at the centre of pixel row y.
    static juce::Colour panelFaceAt (juce::Colour top, juce::Colour bottom, float panelTop, float panelHeight, int y)
    {
        return gradientColourAt ({ { 0.0, top }, { 1.0, bottom } },
                                 (static_cast<double> (y) + 0.5 - panelTop) / panelHeight);
    }
};

TEST_F (EditorPaintTest, BackgroundShowsItsGradientWhereNothingCoversIt)
{
    openEditor();
    tick();
    const auto image = renderWindow ("editor-default");

    // Near the gradient's end at the bottom right corner, and at its 0.75 stop
    // in the gap between the coloration panel and the metering station.
    EXPECT_TRUE (pixelIs (image, 1057, 747, juce::Colour (0xff0e1014), 1));
    EXPECT_TRUE (pixelIs (image, 797, 560, juce::Colour (0xff121419), 1));
}

TEST_F (EditorPaintTest, PanelsAreFilledWithTheirGradients)
{
    openEditor();
    tick();
    const auto image = renderComponent (*editor);

    struct Panel
    {
        const char* name;
        int x;
        float top, height;
        juce::uint32 topColour, bottomColour;
        int firstRow, lastRow;
    };

    const Panel panels[] {
        { "preset", 600, 12.0f, 52.0f, 0xff161921, 0xff0c0e12, 15, 61 },
        { "plug-in", 705, 12.0f, 52.0f, 0xff241038, 0xff12061d, 20, 60 },
        { "dynamics", 100, 324.0f, 412.0f, 0xff251238, 0xff12061d, 326, 733 },
        { "coloration", 600, 324.0f, 412.0f, 0xff241a08, 0xff140f03, 326, 733 },
        { "metering", 820, 324.0f, 412.0f, 0xff0c192e, 0xff060d19, 326, 733 },
    };

    for (const auto& p : panels)
    {
        SCOPED_TRACE (p.name);

        for (const auto y : { p.firstRow, p.lastRow })
            EXPECT_TRUE (pixelIs (image, p.x, y,
                                  panelFaceAt (juce::Colour (p.topColour), juce::Colour (p.bottomColour), p.top,
                                               p.height, y),
                                  1));
    }

    // The mix readout's frame and the meters' empty wells.
    EXPECT_TRUE (pixelIs (image, 45, 437, juce::Colour (0xff090310)));

    for (const auto x : { 846, 922, 998 })
        EXPECT_TRUE (pixelIs (image, x, 420, juce::Colour (0xff040914))) << x;
}

TEST_F (EditorPaintTest, BypassButtonTurnsFromItsActiveToItsBypassedFill)
{
    openEditor();
    tick();
    EXPECT_TRUE (pixelIs (renderComponent (*editor), 720, 50, juce::Colour (0xff180826)));

    setPlain ("bypass", 1.0f);
    tick();
    EXPECT_TRUE (pixelIs (renderWindow ("editor-bypassed"), 720, 50, juce::Colour (0xff241028)));
}

TEST_F (EditorPaintTest, MixFrameIsVioletInHybridAndGoldInSnap)
{
    openEditor();
    tick();
    const auto hybrid = renderComponent (*editor).getPixelAt (200, 426);
    EXPECT_FALSE (looksGold (hybrid)) << hybrid.toDisplayString (true);
    EXPECT_GT (hybrid.getBlue(), 0x60) << hybrid.toDisplayString (true);

    setPlain ("styleLock", 1.0f);
    setPlain ("style", 2.0f);
    tick (20);
    const auto snap = renderWindow ("editor-snap-tube").getPixelAt (200, 426);
    EXPECT_TRUE (looksGold (snap)) << snap.toDisplayString (true);
}

// Most repaints cover the metering station or the chart alone, and the painting
// skips what cannot show there. A partial repaint must still show what a repaint
// of the whole window shows in the same place. The framework's rasteriser itself
// is not exact across clip edges: it gives a shape that runs past the clip's
// right or bottom edge a coverage of 255/256 in the last column or row, and the
// buttons, labels and knobs on the window, the chart's edges and the screws'
// thin strokes differ by a few levels here and there. So the last column and
// row are left out, and so is what the controls draw.
TEST_F (EditorPaintTest, PartialRepaintsShowWhatTheWholeWindowShowsThere)
{
    openEditor();
    setPlain ("colorDelta", 1.0f);
    play (0.3f, 0.5f);
    const auto whole = renderComponent (*editor);

    const auto drawnByAControl = [this] (int x, int y)
    {
        for (auto* child : editor->getChildren())
            if (child != &editor->spectrumVisualizer && child->getBounds().contains (x, y))
                return true;

        return false;
    };

    juce::Random random (5);
    // The repaints the window makes most, and some that only graze a panel or the
    // title plate.
    std::vector<juce::Rectangle<int>> areas { editor->meterArea, editor->spectrumVisualizer.getBounds(),
                                              editor->bandLowButton.getBounds(), { 700, 0, 360, 120 },
                                              { 0, 240, 60, 120 }, { 790, 300, 40, 450 }, { 100, 60, 100, 20 },
                                              { 536, 700, 16, 50 }, { 1030, 700, 10, 40 }, { 240, 10, 12, 60 } };

    for (int i = 0; i < 12; ++i)
    {
        const auto x = random.nextInt (1000), y = random.nextInt (700);
        areas.push_back ({ x, y, 2 + random.nextInt (1059 - x), 2 + random.nextInt (749 - y) });
    }

    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.toString());
        const auto part = editor->createComponentSnapshot (area, true, 1.0f).convertedToFormat (juce::Image::ARGB);
        int differing = 0;

        for (int y = 0; y < area.getHeight() - 1; ++y)
            for (int x = 0; x < area.getWidth() - 1; ++x)
                if (! drawnByAControl (area.getX() + x, area.getY() + y)
                    && ! pixelIs (part, x, y, whole.getPixelAt (area.getX() + x, area.getY() + y), 3))
                    ++differing;

        EXPECT_EQ (differing, 0);
    }
}

// Not probed: pictures of the window at work, for a person to look at.
TEST_F (EditorPaintTest, WindowAtWork)
{
    openEditor();
    setPlain ("threshold", -28.0f);
    setPlain ("style", 0.6f);
    setPlain ("autoGain", 1.0f);
    setPlain ("colorDrive", 60.0f);
    setPlain ("bandLow", 150.0f);
    setPlain ("bandHigh", 7000.0f);
    play (1.5f, 0.6f);
    const auto playing = renderWindow ("editor-playing");

    // The meters show the level and the reduction.
    EXPECT_GT (editor->meterGainReductionDb, 1.0f);
    EXPECT_GT (editor->meterInputLevel, 0.1f);
    EXPECT_FALSE (containsColour (playing, { 840, 600, 12, 90 }, juce::Colour (0xff040914)))
        << "the IN meter's bar should fill its lower part";

    setPlain ("colorDelta", 1.0f);
    setPlain ("chartEnable", 0.0f);
    setPlain ("bypass", 1.0f);
    play (0.5f, 0.6f);
    renderWindow ("editor-delta-chart-off");
}
} // namespace
