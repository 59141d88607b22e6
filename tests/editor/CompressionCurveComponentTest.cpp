#include "EditorTestSupport.h"

#include "editor/CompressionCurveComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace quillmarsh::testing;

TEST (CompressionCurve, GainComputerByTable)
{
    struct Case
    {
        float input, threshold, ratio, knee, expected;
    };

    const Case cases[] = {
        { -10.0f, -20.0f, 4.0f, 0.0f, -17.5f },      // hard knee, above
        { -30.0f, -20.0f, 4.0f, 0.0f, -30.0f },      // hard knee, below
        { -20.0f, -20.0f, 4.0f, 0.0f, -20.0f },      // hard knee, at the threshold
        { -25.0f, -20.0f, 4.0f, 10.0f, -25.0f },     // soft knee: its lower bound counts as below
        { -20.0f, -20.0f, 4.0f, 10.0f, -20.9375f },  // (1 - 1/4) * 10 / 8 below the input
        { -15.0f, -20.0f, 4.0f, 10.0f, -18.75f },    // its upper bound: on the straight part
        { -22.5f, -20.0f, 4.0f, 10.0f, -22.734375f }, // inside: -22.5 - 0.75 * 2.5^2 / 20
        { -10.0f, -20.0f, 0.5f, 0.0f, -10.0f },      // a ratio below 1 counts as 1
        { -10.0f, -20.0f, 4.0f, -6.0f, -17.5f },     // a negative knee counts as 0
        { -19.9995f, -20.0f, 2.0f, 0.001f, -19.99975f }, // a knee of 0.001 is hard
        { 0.0f, -60.0f, 20.0f, 0.0f, -57.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (CompressionCurveComponent::computeCurveOutput (c.input, c.threshold, c.ratio, c.knee), c.expected)
            << c.input << " dB at threshold " << c.threshold << ", ratio " << c.ratio << ", knee " << c.knee;

    // The soft knee joins both straight parts without a step.
    for (const float ratio : { 1.5f, 4.0f, 20.0f })
    {
        const float below = CompressionCurveComponent::computeCurveOutput (-25.0001f, -20.0f, ratio, 10.0f);
        const float intoKnee = CompressionCurveComponent::computeCurveOutput (-24.9999f, -20.0f, ratio, 10.0f);
        const float kneeTop = CompressionCurveComponent::computeCurveOutput (-15.0001f, -20.0f, ratio, 10.0f);
        const float above = CompressionCurveComponent::computeCurveOutput (-14.9999f, -20.0f, ratio, 10.0f);
        EXPECT_NEAR (below, intoKnee, 1.0e-3f) << ratio;
        EXPECT_NEAR (kneeTop, above, 1.0e-3f) << ratio;
    }
}

// A curve display whose repaints can be counted where the framework delivers
// them: every repaint() of a component that holds a cached image invalidates
// that image first.
class CurveRepaints : public ::testing::Test
{
protected:
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter (juce::Component& owner) : component (owner) {}

        void paint (juce::Graphics& g) override { component.paintEntireComponent (g, true); }
        bool invalidateAll() override { ++repaints; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return true; }
        void releaseResources() override {}

        juce::Component& component;
        int repaints = 0;
    };

    CurveRepaints()
    {
        curve.setSize (216, 118);
        curve.setVisible (true);
        curve.setCachedComponentImage (counter);
        counter->repaints = 0;
    }

    int repaints() const { return counter->repaints; }

    CompressionCurveComponent curve;
    RepaintCounter* counter = new RepaintCounter (curve); // owned by the curve
};

TEST_F (CurveRepaints, OnlyWhenASettingMovesPastItsTolerance)
{
    // The check of the counting itself: a repaint that is asked for is seen.
    curve.repaint();
    ASSERT_EQ (repaints(), 1);

    curve.setParameters (-15.04f, 4.0f, 3.0f);
    curve.setParameters (-15.0f, 4.01f, 3.04f);
    EXPECT_EQ (repaints(), 1);
    EXPECT_EQ (curve.getThreshold(), -15.0f);
    EXPECT_EQ (curve.getRatio(), 4.0f);
    EXPECT_EQ (curve.getKnee(), 3.0f);

    curve.setParameters (-15.0f, 4.03f, 3.0f);
    EXPECT_EQ (repaints(), 2);
    EXPECT_EQ (curve.getRatio(), 4.03f);

    curve.setParameters (-15.0f, 0.5f, -2.0f);
    EXPECT_EQ (repaints(), 3);
    EXPECT_EQ (curve.getRatio(), 1.0f);
    EXPECT_EQ (curve.getKnee(), 0.0f);

    // Creeping in steps below the tolerance: taken over once the total is past it.
    curve.setParameters (-14.97f, 1.0f, 0.0f);
    EXPECT_EQ (repaints(), 3);
    curve.setParameters (-14.94f, 1.0f, 0.0f);
    EXPECT_EQ (repaints(), 4);
    EXPECT_EQ (curve.getThreshold(), -14.94f);

    // Clamped values compare as clamped: a ratio below 1 is no change from 1.
    curve.setParameters (-14.94f, 0.2f, -1.0f);
    EXPECT_EQ (repaints(), 4);
}

TEST (CompressionCurve, SettingsTextShowsRatioAndKneeWithOneDecimal)
{
    CompressionCurveComponent curve;
    EXPECT_EQ (curve.getSettingsText(), "4.0:1 | 3.0 dB");

    curve.setParameters (-15.0f, 20.0f, 12.5f);
    EXPECT_EQ (curve.getSettingsText(), "20.0:1 | 12.5 dB");

    curve.setParameters (-15.0f, 2.56f, 0.0f);
    EXPECT_EQ (curve.getSettingsText(), "2.6:1 | 0.0 dB");
}

TEST (CompressionCurve, LetsMouseInputThroughToTheWindowBehind)
{
    CompressionCurveComponent curve;
    bool clicksSelf = true, clicksChildren = true;
    curve.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);
}

// --- Drawing, at the window's size of 216 x 118: plot (22, 17, 184, 87) ---

const juce::Colour backdrop { 0xff10131a };
constexpr float plotLeft = 22.0f, plotTop = 17.0f, plotWidth = 184.0f, plotHeight = 87.0f;
constexpr float plotBottom = plotTop + plotHeight;

juce::Image renderCurve (float threshold, float ratio, float knee, const char* snapshot)
{
    CompressionCurveComponent curve;
    curve.setSize (216, 118);
    curve.setParameters (threshold, ratio, knee);

    juce::Image image (juce::Image::ARGB, 216, 118, true);
    {
        juce::Graphics g (image);
        g.fillAll (backdrop);
        curve.paintEntireComponent (g, true);
    }
    saveSnapshot (image, snapshot);

    juce::Image large (juce::Image::ARGB, 216 * 4, 118 * 4, true);
    {
        juce::Graphics g (large);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (4.0f));
        curve.paintEntireComponent (g, true);
    }
    saveSnapshot (large, juce::String (snapshot) + "-x4");

    return image;
}

// The pixel a level pair maps to, and how close the point lies to that pixel's centre.
struct PlotPixel
{
    int x, y;
    float offCentre;
};

PlotPixel pixelFor (float inputDb, float outputDb)
{
    const float x = plotLeft + plotWidth * (inputDb + 60.0f) / 60.0f;
    const float y = plotBottom - plotHeight * (outputDb + 60.0f) / 60.0f;
    const auto px = (int) std::floor (x), py = (int) std::floor (y);
    return { px, py, std::max (std::abs (x - ((float) px + 0.5f)), std::abs (y - ((float) py + 0.5f))) };
}

// Where the curve passes through a pixel's centre, the 2.2 px white stroke
// covers that pixel completely. Checks every such pixel between two input
// levels and returns how many there were; the threshold marker's halo, drawn
// over the curve, is left out.
int expectWhiteAlongCurve (const juce::Image& image, float fromDb, float toDb, float (*outputFor) (float), float thresholdDb)
{
    int probed = 0;

    for (float input = fromDb; input <= toDb; input += 0.05f)
    {
        const auto p = pixelFor (input, outputFor (input));

        if (p.offCentre > 0.15f || std::abs ((float) p.x - pixelFor (thresholdDb, 0.0f).x) < 6.0f)
            continue;

        ++probed;
        EXPECT_TRUE (pixelIs (image, p.x, p.y, juce::Colours::white, 2)) << "at " << input << " dB";
    }

    return probed;
}

TEST (CompressionCurveDrawing, RatioOneDrawsTheCurveOnTheUnityLine)
{
    for (const auto& [threshold, knee, name] : { std::tuple { -15.0f, 3.0f, "curve-ratio-1" },
                                                 std::tuple { -40.0f, 24.0f, "curve-ratio-1-wide-knee" } })
    {
        const auto image = renderCurve (threshold, 1.0f, knee, name);
        EXPECT_GT (expectWhiteAlongCurve (image, -58.0f, -2.0f, [] (float input) { return input; }, threshold), 10) << name;
    }
}

TEST (CompressionCurveDrawing, DefaultCurveBendsAwayFromTheUnityLineAboveTheKnee)
{
    const auto image = renderCurve (-15.0f, 4.0f, 3.0f, "curve-defaults");

    // Above the knee (from -13.5 dB): -15 + (x + 15) / 4.
    EXPECT_GT (expectWhiteAlongCurve (image, -12.0f, -2.0f, [] (float input) { return -15.0f + (input + 15.0f) / 4.0f; }, -15.0f), 3);

    // Below the knee it follows the unity line.
    EXPECT_GT (expectWhiteAlongCurve (image, -58.0f, -18.0f, [] (float input) { return input; }, -15.0f), 5);

    // Where the unity line runs above the bent curve only its faint dashes are left.
    for (const float input : { -8.0f, -5.0f, -3.0f })
    {
        const auto p = pixelFor (input, input);
        EXPECT_LT (image.getPixelAt (p.x, p.y).getBrightness(), 0.5f) << input;
    }

    // The knee band of 3 dB (-16.5 to -13.5 dB) over the plot, above the curve.
    const auto kneeColumn = pixelFor (-15.0f, 0.0f).x;
    EXPECT_TRUE (pixelIs (image, kneeColumn, 22, backdrop.overlaidWith (juce::Colour (0x12df80ff)), 2));

    // The threshold marker: a white dot at (-15 dB, -15.28125 dB) inside a violet halo.
    const auto marker = pixelFor (-15.0f, -15.28125f);
    EXPECT_TRUE (pixelIs (image, marker.x, marker.y, juce::Colours::white, 2));
}

TEST (CompressionCurveDrawing, KneeBandSpansTheKneeOverTheWholePlotHeight)
{
    const auto band = backdrop.overlaidWith (juce::Colour (0x12df80ff));

    // Threshold -15, knee 10: from -20 dB (x 144.7) to -10 dB (x 175.3).
    auto image = renderCurve (-15.0f, 4.0f, 10.0f, "curve-knee-10");
    for (const int x : { 146, 160, 174 })
    {
        EXPECT_TRUE (pixelIs (image, x, 22, band, 2)) << x;
        EXPECT_TRUE (pixelIs (image, x, 100, band, 2)) << x;
    }
    EXPECT_TRUE (pixelIs (image, 142, 22, backdrop, 1));
    EXPECT_TRUE (pixelIs (image, 177, 22, backdrop, 1));

    // A band reaching past 0 dB ends at the plot's right edge.
    image = renderCurve (-2.0f, 4.0f, 10.0f, "curve-knee-past-0-db");
    EXPECT_TRUE (pixelIs (image, 204, 60, band, 2));
    EXPECT_TRUE (pixelIs (image, 208, 60, backdrop, 1));

    // Knee 0.2 dB draws no band; 0.21 dB does (a sliver across columns 159 and 160).
    image = renderCurve (-15.0f, 4.0f, 0.2f, "curve-knee-0.2");
    EXPECT_TRUE (pixelIs (image, 159, 22, backdrop, 0));
    EXPECT_TRUE (pixelIs (image, 160, 22, backdrop, 0));
    image = renderCurve (-15.0f, 4.0f, 0.21f, "curve-knee-0.21");
    EXPECT_FALSE (pixelIs (image, 159, 22, backdrop, 0) && pixelIs (image, 160, 22, backdrop, 0));
}

TEST (CompressionCurveDrawing, ThresholdAtZeroPutsTheMarkerInTheTopRightCorner)
{
    const auto image = renderCurve (0.0f, 4.0f, 0.0f, "curve-threshold-0");
    EXPECT_GT (expectWhiteAlongCurve (image, -58.0f, -4.0f, [] (float input) { return input; }, 0.0f), 10);

    // The 3.5 px dot centred on (206, 17) covers pixel (205, 16) completely; the
    // halo around it reaches beyond the plot's corner, over the backdrop.
    EXPECT_TRUE (pixelIs (image, 205, 16, juce::Colours::white, 2));
    EXPECT_NE (image.getPixelAt (206, 13), backdrop);
}

TEST (CompressionCurveDrawing, TooSmallToHoldAPlotDrawsNothing)
{
    const auto drawsAnything = [] (int width, int height)
    {
        CompressionCurveComponent curve;
        curve.setSize (width, height);
        const auto image = renderComponent (curve);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;
        return false;
    };

    EXPECT_FALSE (drawsAnything (42, 118));
    EXPECT_FALSE (drawsAnything (216, 41));
    EXPECT_FALSE (drawsAnything (39, 118));
    EXPECT_TRUE (drawsAnything (43, 42));
    EXPECT_TRUE (drawsAnything (216, 118));
}
} // namespace
