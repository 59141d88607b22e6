// The spectrum display painted into images: saved as PNGs under the build
// tree's snapshots/ folder for a person to look at, and probed where a colour
// is exact (opaque fills, marker cores, the shading over the plain body).

#include "EditorTestSupport.h"
#include "SpectrumTestFixture.h"

#include <cstdint>

namespace
{
using namespace quillmarsh::testing;

constexpr int block = SpectrumVisualizer::blockSize;

// Deterministic white noise in -amplitude .. amplitude.
Signal noise (float amplitude, std::uint32_t seed)
{
    return [=] (int n)
    {
        auto h = static_cast<std::uint32_t> (n) * 2654435761u ^ seed;
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        return amplitude * (static_cast<float> (h & 0xffffu) / 32768.0f - 1.0f);
    };
}

// A programme the plug-in could see: a 220 Hz tone with a quieter one at 3 kHz
// over a noise floor, and the coloration adding a row of harmonics of 220 Hz.
struct Programme
{
    double rate = 48000.0;

    Signal dry() const
    {
        return sum (sum (sine (220.0, rate, 0.5f), sine (3000.0, rate, 0.06f)), noise (0.004f, 7));
    }

    Signal harmonics() const
    {
        auto h = sine (440.0, rate, 0.08f);
        h = sum (h, sine (660.0, rate, 0.04f));
        h = sum (h, sine (880.0, rate, 0.02f));
        h = sum (h, sine (1320.0, rate, 0.008f));
        h = sum (h, sine (6600.0, rate, 0.003f));
        return sum (h, noise (0.0008f, 11));
    }
};

// Colour of the display's body at a row: its vertical gradient.
juce::Colour bodyAt (int y)
{
    return juce::Colour (0xff0a0d13).interpolatedWith (juce::Colour (0xff05070a), (static_cast<float> (y) + 0.5f) / 240.0f);
}

// Whether any pixel of an area is within tolerance of a colour.
bool areaContains (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelIs (image, x, y, colour, tolerance))
                return true;

    return false;
}

class SpectrumRender : public SpectrumTest
{
protected:
    void feedProgramme (const Programme& programme, int blocks)
    {
        spectrum.setSampleRate (programme.rate);
        const auto dry = programme.dry();
        const auto harmonics = programme.harmonics();

        for (int i = 0; i < blocks; ++i)
        {
            // A 16 ms tick's worth at a time, as the editor's timer drains.
            for (int done = 0; done < block; done += 768)
            {
                pushEach (dry, sum (dry, harmonics), harmonics, std::min (768, block - done));
                spectrum.drainAnalysisFifos();
            }
        }
    }
};

TEST_F (SpectrumRender, ChartOnWithColoration)
{
    spectrum.setStyle (1.0f); // OPTO
    spectrum.setColorationState (true, 60.0f, 120.0f);
    spectrum.setBandLimits (125.0f, 6000.0f);
    feedProgramme ({}, 8);

    ASSERT_GT (spectrum.getHarmonicBars()[13], 1.0f) << "the 440 Hz harmonic shows in the 500 Hz band";

    const auto image = renderComponent (spectrum);
    saveSnapshot (image, "spectrum_chart_on_opto");

    // Marker cores: opaque lines 1.8 px wide, so the pixel under the centre is
    // the marker colour itself.
    const auto lowX = xOfFrequency (125.0), highX = xOfFrequency (6000.0);
    ASSERT_NEAR (lowX - std::floor (lowX), 0.5f, 0.35f);
    ASSERT_NEAR (highX - std::floor (highX), 0.5f, 0.35f);

    for (const int y : { 80, 150, 215 })
    {
        EXPECT_TRUE (pixelIs (image, static_cast<int> (lowX), y, juce::Colour (0xff00e5ff)));
        EXPECT_TRUE (pixelIs (image, static_cast<int> (highX), y, juce::Colour (0xffff7043)));
    }

    // Marker label boxes, beside their text.
    EXPECT_TRUE (pixelIs (image, static_cast<int> (lowX) - 26, 58, juce::Colour (0xff0a1622)));
    EXPECT_TRUE (pixelIs (image, static_cast<int> (highX) - 26, 58, juce::Colour (0xff200f07)));

    // Impact readout box, and its text in the OPTO accent.
    EXPECT_TRUE (pixelIs (image, 477, 28, juce::Colour (0xff0f151f)));
    EXPECT_TRUE (areaContains (image, { 474, 19, 74, 18 }, juce::Colour (0xffffab00), 2));

    // Title in its on colour, legend dot for DRY at full alpha.
    EXPECT_TRUE (areaContains (image, { 10, 24, 160, 13 }, juce::Colour (0xff00d2ff), 2));
    EXPECT_TRUE (pixelIs (image, 11, 43, juce::Colour (0xff8fa0b5)));

    // The split text in its colour.
    EXPECT_TRUE (areaContains (image, { 244, 19, 120, 18 }, juce::Colour (0xff00f5d4), 2));
}

TEST_F (SpectrumRender, ChartOnTubeAt96kFullRange)
{
    spectrum.setStyle (2.0f);
    spectrum.setColorationState (true, 90.0f, 200.0f);
    Programme programme;
    programme.rate = 96000.0;
    feedProgramme (programme, 8);

    const auto image = renderComponent (spectrum);
    saveSnapshot (image, "spectrum_chart_on_tube_96k");

    EXPECT_TRUE (areaContains (image, { 244, 19, 120, 18 }, juce::Colour (0xff60738c), 2)) << "FULL SPECTRUM";
    EXPECT_TRUE (areaContains (image, { 374, 19, 88, 18 }, juce::Colour (0xffff5252), 2)) << "the TUBE tag colour";
}

TEST_F (SpectrumRender, ChartOff)
{
    spectrum.setBandLimits (125.0f, 6000.0f);
    feedProgramme ({}, 2);
    spectrum.setChartEnabled (false);

    const auto image = renderComponent (spectrum);
    saveSnapshot (image, "spectrum_chart_off");

    // Notice icon: the inner dot is opaque; the ring around it is 0x2000e5ff
    // over the notice box's gradient (0xff121722 at its top, y 113, to
    // 0xff080b10 at its bottom, y 175).
    EXPECT_TRUE (pixelIs (image, 367, 144, juce::Colour (0xff485a73)));
    const auto boxAt144 = juce::Colour (0xff121722).interpolatedWith (juce::Colour (0xff080b10), (144.5f - 113.0f) / 62.0f);
    EXPECT_TRUE (pixelIs (image, 372, 144, boxAt144.overlaidWith (juce::Colour (0x2000e5ff)), 2));

    // Dimmed title and legend, no markers, no traces.
    EXPECT_TRUE (areaContains (image, { 10, 24, 160, 13 }, juce::Colour (0xff576785), 2));
    EXPECT_FALSE (areaContains (image, { 10, 24, 160, 13 }, juce::Colour (0xff00d2ff), 40));
    const auto headerAt43 = juce::Colour (0xff141824).interpolatedWith (juce::Colour (0xff0a0d13), (43.5f - 4.0f) / 48.0f);
    EXPECT_TRUE (pixelIs (image, 11, 43, headerAt43.overlaidWith (juce::Colour (0x598fa0b5)), 2));
    EXPECT_FALSE (areaContains (image, { 36, 66, 948, 156 }, juce::Colour (0xff00e5ff), 40));
    EXPECT_FALSE (areaContains (image, { 36, 66, 948, 156 }, juce::Colour (0xffff7043), 40));
}

// Outside the band limits the plot is shaded with 0x6504070d; a full-range band
// leaves the body as it is. Probed where nothing else is drawn, between grid
// lines: left of the first harmonic slot, and in the gap between the slots of
// the 12.5 kHz and 16 kHz bands.
TEST_F (SpectrumRender, ShadingOutsideTheBandOnly)
{
    const auto shaded = [] (int y) { return bodyAt (y).overlaidWith (juce::Colour (0x6504070d)); };

    {
        const auto image = renderComponent (spectrum);
        saveSnapshot (image, "spectrum_silent_full_range");
        EXPECT_TRUE (pixelIs (image, 44, 150, bodyAt (150), 2));
        EXPECT_TRUE (pixelIs (image, 936, 150, bodyAt (150), 2));
        EXPECT_TRUE (areaContains (image, { 244, 19, 120, 18 }, juce::Colour (0xff60738c), 2)) << "FULL SPECTRUM";
    }

    spectrum.setBandLimits (125.0f, 6000.0f);
    const auto image = renderComponent (spectrum);
    saveSnapshot (image, "spectrum_silent_split");
    EXPECT_TRUE (pixelIs (image, 44, 150, shaded (150), 2));
    EXPECT_TRUE (pixelIs (image, 936, 150, shaded (150), 2));
    EXPECT_TRUE (pixelIs (image, 44, 100, shaded (100), 2));

    // Exactly at the "no limit" values nothing is shaded.
    spectrum.setBandLimits (22.0f, 19800.0f);
    const auto edges = renderComponent (spectrum);
    EXPECT_TRUE (pixelIs (edges, 44, 150, bodyAt (150), 2));
}
} // namespace

namespace
{
// What lies under the analysis is drawn once and kept: it must still follow
// the style's colours, the bands the markers dim, and the chart switch.
TEST_F (SpectrumRender, UnderlayFollowsStyleMarkersAndChartSwitch)
{
    const juce::Rectangle<int> barScaleCaption { 988, 51, 32, 13 }; // "+dB", in the style's accent
    const auto slotAt4k = static_cast<int> (xOfFrequency (4000.0));
    const auto slotOver = [] (juce::uint8 alpha) { return bodyAt (150).overlaidWith (juce::Colours::white.withAlpha (alpha)); };
    const auto shaded = [] (juce::Colour c) { return c.overlaidWith (juce::Colour (0x6504070d)); };

    // (At 20 kHz the high marker's label would cover the caption.)
    spectrum.setBandLimits (20.0f, 6000.0f);
    auto image = renderComponent (spectrum);
    EXPECT_TRUE (areaContains (image, barScaleCaption, juce::Colour (0xff00e5ff), 2)) << "FET accent";
    EXPECT_TRUE (pixelIs (image, slotAt4k, 150, slotOver (0x08), 1)) << "band inside the limits";

    spectrum.setStyle (2.0f);
    image = renderComponent (spectrum);
    EXPECT_TRUE (areaContains (image, barScaleCaption, juce::Colour (0xffff3d00), 2)) << "TUBE accent";
    EXPECT_FALSE (areaContains (image, barScaleCaption, juce::Colour (0xff00e5ff), 40));

    spectrum.setBandLimits (125.0f, 2000.0f);
    image = renderComponent (spectrum);
    EXPECT_TRUE (pixelIs (image, slotAt4k, 150, shaded (slotOver (0x02)), 1)) << "4 kHz lies above 2 kHz x 1.15: dimmed";

    spectrum.setChartEnabled (false);
    image = renderComponent (spectrum);
    EXPECT_TRUE (pixelIs (image, 367, 144, juce::Colour (0xff485a73))) << "the notice's icon";

    spectrum.setChartEnabled (true);
    spectrum.setBandLimits (20.0f, 6000.0f);
    image = renderComponent (spectrum);
    EXPECT_FALSE (pixelIs (image, 367, 144, juce::Colour (0xff485a73), 20));
    EXPECT_TRUE (pixelIs (image, slotAt4k, 150, slotOver (0x08), 1));
}
} // namespace

namespace
{
// On a display scaled to 200 % the kept underlay is drawn at the physical
// resolution: a one-unit grid line stays two crisp pixel rows.
TEST_F (SpectrumRender, DoubleScaleStaysSharp)
{
    spectrum.setBandLimits (125.0f, 6000.0f);
    const auto image = renderComponent (spectrum, 2.0f);
    saveSnapshot (image, "spectrum_silent_split_200_percent");
    ASSERT_EQ (image.getWidth(), 2040);

    // The -36 dB grid line: at int(222 - 156 * 28 / 70) = 159, one unit tall,
    // in 0x14485c7e over the body; probed between slots, left of the first one.
    const auto gridRow = 159 * 2;
    const auto line = [] (int row) { return bodyAt (row / 2).overlaidWith (juce::Colour (0x14485c7e)); };
    const auto shaded = [] (juce::Colour c) { return c.overlaidWith (juce::Colour (0x6504070d)); };
    EXPECT_TRUE (pixelIs (image, 88, gridRow, shaded (line (gridRow)), 2));
    EXPECT_TRUE (pixelIs (image, 88, gridRow + 1, shaded (line (gridRow + 1)), 2));
    EXPECT_TRUE (pixelIs (image, 88, gridRow - 1, shaded (bodyAt ((gridRow - 1) / 2)), 2));
    EXPECT_TRUE (pixelIs (image, 88, gridRow + 2, shaded (bodyAt ((gridRow + 2) / 2)), 2));

    EXPECT_TRUE (pixelIs (image, static_cast<int> (xOfFrequency (125.0) * 2.0f), 300, juce::Colour (0xff00e5ff)));
}
} // namespace
