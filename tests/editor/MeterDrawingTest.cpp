/*
 * Checks the metering station's drawing functions: the decibel text and level colour, the geometry
 * that turns a level into a bar height or mark row, and the pixels the IN, GR and OUT meters and
 * readouts leave on a neutral panel. drawStation paints all six parts into a window-sized image at
 * the window's own rectangles, so probes use window coordinates. Gradient probes are compared with
 * gradientColourAt at the pixel row's centre (y + 0.5). Text is judged by counting gold or blue
 * pixels in a box, not by exact colours.
 */
#include "editor/MeterDrawing.h"

#include "DrawingProbes.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
using namespace quillmarsh::testing;

// NaN and infinity check that values which are not finite read as "-inf", take the darkest colour
// and draw no bar.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The metering station's rectangles in the 1060 x 750 window.
const juce::Rectangle<float> inMeter { 836.5f, 398.0f, 20.0f, 302.0f };
// The GR meter is 22 wide, 2 more than the level meters.
const juce::Rectangle<float> grMeter { 911.5f, 398.0f, 22.0f, 302.0f };
const juce::Rectangle<float> outMeter { 988.5f, 398.0f, 20.0f, 302.0f };
const juce::Rectangle<float> inBox { 814.5f, 354.0f, 64.0f, 30.0f };
const juce::Rectangle<float> grBox { 890.5f, 354.0f, 64.0f, 30.0f };
const juce::Rectangle<float> outBox { 966.5f, 354.0f, 64.0f, 30.0f };

// The colour of an empty meter well: a probe that expects it marks a place where no bar or mark
// was drawn.
const juce::Colour meterBackground (0xff040914);
// A neutral panel, so that gold and blue text can be told apart on it.
const juce::Colour panel (0xff101010);

// Defaults give silence on both level meters and no reduction, so {} draws an idle station.
struct Station
{
    float inDb = -60.0f, gainReductionDb = 0.0f, outDb = -60.0f;
};

// The GR readout always shows the fixed text "-3.3 dB" with glow, whatever the station holds. IN
// glows only at -18 dB or above, and OUT's value has no " dB" suffix.
juce::Image drawStation (const Station& station, const juce::String& snapshotName)
{
    auto image = drawOnBackdrop (1060, 750, [&] (juce::Graphics& g)
                                 {
                                     drawMeterReadout (g, inBox, "IN", formatDecibels (station.inDb) + " dB",
                                                       levelColour (station.inDb), station.inDb >= -18.0f);
                                     drawMeterReadout (g, grBox, "GR", "-3.3 dB", juce::Colour (0xffffd700), true);
                                     drawMeterReadout (g, outBox, "OUT", formatDecibels (station.outDb),
                                                       levelColour (station.outDb), false);
                                     drawLevelMeter (g, inMeter, station.inDb, "IN");
                                     drawGainReductionMeter (g, grMeter, station.gainReductionDb);
                                     drawLevelMeter (g, outMeter, station.outDb, "OUT");
                                 },
                                 1.0f, panel);
    // The snapshot keeps only the station's region, 800 to 1045 across and 340 to 730 down,
    // covering the readouts, meters and labels.
    saveSnapshot (image.getClippedImage ({ 800, 340, 245, 390 }), snapshotName);
    return image;
}

// The level bar's gradient spans the whole meter (398 to 700), not the bar itself, so a row has
// the same colour at any level: row 592.5 sits at 0.644 of the way.
juce::Colour levelBarAt (float y)
{
    return gradientColourAt ({ { 0.0, juce::Colour (0xffa5f3fc) }, { 0.45, juce::Colour (0xff38bdf8) },
                               { 0.75, juce::Colour (0xff0284c7) }, { 1.0, juce::Colour (0xff0369a1) } },
                             (y - 398.0) / 302.0);
}

//==============================================================================
TEST (FormatDecibels, OneDecimalWithSignOrMinusInfinity)
{
    // At -49.5 dB and below, and for NaN, the text is "-inf". Halves round away from zero (-0.05
    // gives "-0.1", 0.05 gives "+0.1"). Anything rounding to zero, -0.0 included, prints an
    // unsigned "0.0".
    const std::pair<float, const char*> table[] = {
        { -60.0f, "-inf" }, { -49.5f, "-inf" }, { -infinity, "-inf" }, { -49.4f, "-49.4" },
        { -12.36f, "-12.4" }, { -0.1f, "-0.1" }, { -0.05f, "-0.1" }, { -0.04f, "0.0" },
        { -0.0f, "0.0" }, { 0.0f, "0.0" }, { 0.04f, "0.0" }, { 0.05f, "+0.1" },
        { 0.1f, "+0.1" }, { 3.14f, "+3.1" }, { 6.0f, "+6.0" }, { 24.0f, "+24.0" },
        { notANumber, "-inf" },
    };

    for (const auto& [value, text] : table)
        EXPECT_EQ (formatDecibels (value), juce::String (text)) << value;
}

TEST (LevelColour, PalerAsTheLevelRises)
{
    // Four bands: 0 dB and above, down to -6, down to -49.4, and -49.5 or below (including
    // non-finite values). Each band maps to one colour, with no blending between them.
    const std::pair<float, juce::uint32> table[] = {
        { 10.0f, 0xffa5f3fc }, { 0.0f, 0xffa5f3fc }, { -0.1f, 0xff38bdf8 }, { -6.0f, 0xff38bdf8 },
        { -6.1f, 0xff0ea5e9 }, { -49.4f, 0xff0ea5e9 }, { -49.5f, 0xff1e3a5f }, { -60.0f, 0xff1e3a5f },
        { -infinity, 0xff1e3a5f }, { notANumber, 0xff1e3a5f },
    };

    for (const auto& [value, colour] : table)
        EXPECT_EQ (levelColour (value), juce::Colour (colour)) << value;
}

TEST (MeterGeometry, BarsAndMarksOfTheWindowsMeters)
{
    // 302 high: inner height 298, the level meter's base at 698.
    EXPECT_FLOAT_EQ (levelMeterBarHeight (inMeter, -60.0f), 0.0f);
    // The bar scale runs from -50 to +6 dB over the inner 298 rows, so -50 and below give 0. At
    // -12 dB the height is 38 / 56 x 298 = 202.214.
    EXPECT_FLOAT_EQ (levelMeterBarHeight (inMeter, -50.0f), 0.0f);
    EXPECT_NEAR (levelMeterBarHeight (inMeter, -12.0f), 202.214f, 1.0e-3f);
    EXPECT_FLOAT_EQ (levelMeterBarHeight (inMeter, 6.0f), 298.0f);
    EXPECT_FLOAT_EQ (levelMeterBarHeight (inMeter, 10.0f), 298.0f);
    EXPECT_FALSE (levelMeterBarHeight (inMeter, notANumber) > 1.0f);

    // Mark rows are rounded down: 0 dB lies at 698 - 266.07 = 431.93, drawn on row 431. -12 dB
    // lies at 495.79, drawn on row 495.
    EXPECT_EQ (levelMeterMarkRow (inMeter, 0.0f), 431.0f);
    EXPECT_EQ (levelMeterMarkRow (inMeter, -12.0f), 495.0f);

    // Reduction scales 0 to 24 dB over 298 rows, so 12 dB gives 149. Values above 24 clamp to 298,
    // and negatives give 0.
    EXPECT_FLOAT_EQ (gainReductionBarHeight (grMeter, 12.0f), 149.0f);
    EXPECT_FLOAT_EQ (gainReductionBarHeight (grMeter, 30.0f), 298.0f);
    EXPECT_FLOAT_EQ (gainReductionBarHeight (grMeter, -3.0f), 0.0f);
    EXPECT_FALSE (gainReductionBarHeight (grMeter, notANumber) > 1.0f);

    // Rows are 400 + 298 x mark / 24, rounded down: 3 dB gives 437.25 and so row 437, 18 dB gives
    // 623.5 and so row 623.
    const std::pair<float, float> grMarks[] = { { 0, 400 }, { 3, 437 }, { 6, 474 }, { 9, 511 }, { 12, 549 }, { 18, 623 }, { 24, 698 } };
    for (const auto& [mark, row] : grMarks)
        EXPECT_EQ (gainReductionMarkRow (grMeter, mark), row) << mark;
}

//==============================================================================
TEST (LevelMeter, BarRisesFromTheBottomToTheLevel)
{
    const auto image = drawStation ({ -30.0f, 5.0f, -60.0f }, "meters-in-30-gr-5-out-silent");

    // -30 dB: bar 106.43 high, its top at 591.57.
    EXPECT_TRUE (pixelIs (image, 846, 592, levelBarAt (592.5f), 3));
    // Row 590 lies above the bar's top at 591.57, so it still shows the well.
    EXPECT_TRUE (pixelIs (image, 846, 590, meterBackground));
    EXPECT_TRUE (pixelIs (image, 846, 696, levelBarAt (696.5f), 3));

    // Silence: no bar at all.
    EXPECT_TRUE (pixelIs (image, 998, 696, meterBackground));
    EXPECT_TRUE (pixelIs (image, 998, 600, meterBackground));
}

TEST (LevelMeter, FullScaleAndNotANumber)
{
    const auto image = drawStation ({ 10.0f, 30.0f, notANumber }, "meters-in-over-gr-30-out-nan");

    // Above +6 the bar fills the inner height, from 400 to 698.
    EXPECT_TRUE (pixelIs (image, 846, 400, levelBarAt (400.5f), 3));
    // Row 399 lies above the inner top at 400, so even a full bar leaves it empty.
    EXPECT_TRUE (pixelIs (image, 846, 399, meterBackground));
    EXPECT_TRUE (pixelIs (image, 998, 600, meterBackground));
}

TEST (LevelMeter, MarksAtZeroAndMinusTwelveReachBeyondTheMeter)
{
    const auto image = drawStation ({}, "meters-silent");

    // 0 dB: row 431, 3 pixels either side; -12 dB: row 495, 2 either side.
    EXPECT_TRUE (pixelIs (image, 834, 431, panel.overlaidWith (juce::Colour (0xe67dd3fc)), 2));
    EXPECT_TRUE (pixelIs (image, 858, 431, panel.overlaidWith (juce::Colour (0xe67dd3fc)), 2));
    // The mark is a single row thick: rows 430 and 432 keep the plain panel.
    EXPECT_TRUE (pixelIs (image, 834, 430, panel));
    EXPECT_TRUE (pixelIs (image, 834, 432, panel));
    EXPECT_TRUE (pixelIs (image, 846, 431, meterBackground.overlaidWith (juce::Colour (0xe67dd3fc)), 2));

    // The -12 dB mark is shorter: x 835 is covered and x 833 is not.
    EXPECT_TRUE (pixelIs (image, 835, 495, panel.overlaidWith (juce::Colour (0xb20284c7)), 2));
    EXPECT_TRUE (pixelIs (image, 833, 495, panel));
    EXPECT_TRUE (pixelIs (image, 846, 495, meterBackground.overlaidWith (juce::Colour (0xb20284c7)), 2));
    EXPECT_TRUE (pixelIs (image, 846, 496, meterBackground));

    // The same marks on the OUT meter.
    EXPECT_TRUE (pixelIs (image, 986, 431, panel.overlaidWith (juce::Colour (0xe67dd3fc)), 2));
    EXPECT_TRUE (pixelIs (image, 987, 495, panel.overlaidWith (juce::Colour (0xb20284c7)), 2));

    // Labels in blue under the meters.
    EXPECT_GT (countPixels (image, { 821, 704, 50, 16 }, looksBlue), 5);
    EXPECT_GT (countPixels (image, { 973, 704, 50, 16 }, looksBlue), 5);
}

//==============================================================================
juce::Rectangle<int> grMarkText (int markDb)
{
    // A box 24 wide and 14 high centred on the mark's unrounded row: 3 dB at 437.25 gives a box
    // starting at row 430.
    const float ty = 400.0f + 298.0f * (float) markDb / 24.0f;
    return { 939, (int) (ty - 7.0f), 24, 14 };
}

// For each of the seven marks: a lit mark's text must show more than 3 gold pixels and no blue,
// and an unlit one the reverse.
void expectLitMarks (const juce::Image& image, std::initializer_list<int> lit)
{
    for (const int mark : { 0, 3, 6, 9, 12, 18, 24 })
    {
        const bool shouldBeLit = std::find (lit.begin(), lit.end(), mark) != lit.end();
        const int gold = countPixels (image, grMarkText (mark), looksGold);
        const int blue = countPixels (image, grMarkText (mark), looksBlue);
        EXPECT_GT (shouldBeLit ? gold : blue, 3) << mark;
        EXPECT_EQ (shouldBeLit ? blue : gold, 0) << mark;
    }
}

TEST (GainReductionMeter, BarHangsFromTheTopAndLightsTheMarksItReaches)
{
    const auto image = drawStation ({ -30.0f, 5.0f, -60.0f }, "meters-in-30-gr-5-out-silent");

    // 5 dB: bar from 400, 62.08 high; its gradient ends in red at its own tip.
    const auto barAt = [] (float y)
    {
        // Unlike the level bar, this gradient spans only the bar's own length, 5 / 24 x 298 =
        // 62.08 rows, so the bar ends in red at its tip whatever the reduction.
        return gradientColourAt ({ { 0.0, juce::Colour (0xffffd700) }, { 0.65, juce::Colour (0xffff7000) },
                                   { 1.0, juce::Colour (0xffff2b00) } },
                                 (y - 400.0) / 62.0833);
    };
    EXPECT_TRUE (pixelIs (image, 922, 401, barAt (401.5f), 3));
    EXPECT_TRUE (pixelIs (image, 922, 461, barAt (461.5f), 3));
    // Row 463 lies past the tip at 462.08.
    EXPECT_TRUE (pixelIs (image, 922, 463, meterBackground));

    // Ticks either side of every mark, e.g. 3 dB at row 437 and 24 dB at 698.
    for (const int row : { 400, 437, 474, 511, 549, 623, 698 })
    {
        // Ticks sit at x 909 and x 935 on every mark row, in two different colours on the two
        // sides.
        EXPECT_TRUE (pixelIs (image, 909, row, juce::Colour (0xff0369a1))) << row;
        EXPECT_TRUE (pixelIs (image, 935, row, juce::Colour (0xff0284c7))) << row;
    }
    EXPECT_TRUE (pixelIs (image, 909, 436, panel));
    EXPECT_TRUE (pixelIs (image, 909, 438, panel));

    // 5 dB of reduction reaches the 0 and 3 dB marks but not 6.
    expectLitMarks (image, { 0, 3 });
    EXPECT_GT (countPixels (image, { 897, 704, 50, 16 }, looksBlue), 5);  // "GR" under it
}

TEST (GainReductionMeter, FullAndNegativeReduction)
{
    const auto full = drawStation ({ -60.0f, 30.0f, -60.0f }, "meters-gr-30");
    EXPECT_TRUE (pixelIs (full, 922, 697, juce::Colour (0xffff2b00), 3)); // down to the inner bottom, 698
    // At full reduction, 0.65 of the bar is 400 + 193.7 = 593.7, so row 593 shows the middle
    // stop's orange.
    EXPECT_TRUE (pixelIs (full, 922, 593, juce::Colour (0xffff7000), 3)); // orange at 0.65 of the bar
    EXPECT_TRUE (pixelIs (full, 922, 500, gradientColourAt ({ { 0.0, juce::Colour (0xffffd700) }, { 0.65, juce::Colour (0xffff7000) } },
                                                            (500.5 - 400.0) / 298.0), 3));
    expectLitMarks (full, { 0, 3, 6, 9, 12, 18, 24 });

    const auto none = drawStation ({ -60.0f, 0.0f, -60.0f }, "meters-gr-0");
    EXPECT_TRUE (pixelIs (none, 922, 401, meterBackground));
    // Exactly zero reduction still lights the "0" mark, while a negative value or NaN lights none.
    expectLitMarks (none, { 0 });

    // Below zero nothing lights, the "0" mark included.
    const auto negative = drawStation ({ -60.0f, -3.0f, -60.0f }, "meters-gr-negative");
    EXPECT_TRUE (pixelIs (negative, 922, 401, meterBackground));
    expectLitMarks (negative, {});

    const auto nan = drawStation ({ -60.0f, notANumber, -60.0f }, "meters-gr-nan");
    EXPECT_TRUE (pixelIs (nan, 922, 401, meterBackground));
    expectLitMarks (nan, {});
}

//==============================================================================
TEST (MeterReadout, GlassBoxCaptionAndValue)
{
    const auto image = drawStation ({ -12.0f, 3.26f, -55.0f }, "readouts");

    const auto boxAt = [] (float y)
    {
        // The glass box's gradient spans the box's own 30 rows from 354.
        return gradientColourAt ({ { 0.0, juce::Colour (0xff030710) }, { 1.0, juce::Colour (0xff071020) } }, (y - 354.0) / 30.0);
    };
    EXPECT_TRUE (pixelIs (image, 816, 372, boxAt (372.5f), 2));
    // The sheen: white fading from alpha 0x1a at the top to nothing 8 pixels down.
    EXPECT_TRUE (pixelIs (image, 816, 356, boxAt (356.5f).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 18)), 2));
    // Row 363.5 lies 9.5 rows down, past the 8-row sheen, so it shows only the box gradient.
    EXPECT_TRUE (pixelIs (image, 816, 363, boxAt (363.5f), 2));

    // Captions: "GR" in gold, the others in blue.
    EXPECT_GT (countPixels (image, { 893, 355, 58, 10 }, looksGold), 3);
    EXPECT_EQ (countPixels (image, { 893, 355, 58, 10 }, looksBlue), 0);
    EXPECT_GT (countPixels (image, { 817, 355, 58, 10 }, looksBlue), 3);
    EXPECT_EQ (countPixels (image, { 817, 355, 58, 10 }, looksGold), 0);

    // The IN value in its level colour.
    EXPECT_TRUE (containsColour (image, { 814, 366, 64, 16 }, juce::Colour (0xff0ea5e9), 3));
}

TEST (MeterReadout, GlowThickensTheValueText)
{
    // A lone readout at the origin, the same in both calls except for the glow flag.
    const auto draw = [] (bool glow)
    {
        return drawOnBackdrop (64, 30, [glow] (juce::Graphics& g)
                               { drawMeterReadout (g, { 0.0f, 0.0f, 64.0f, 30.0f }, "GR", "-3.3 dB", juce::Colour (0xffffd700), glow); },
                               1.0f, panel);
    };

    const auto withGlow = draw (true);
    const auto without = draw (false);
    saveSnapshot (withGlow, "readout-glow");
    saveSnapshot (without, "readout-no-glow");

    const juce::Rectangle<int> value { 0, 12, 64, 16 };
    // Only bright gold is counted, with red above 120, so the glow has to add strong pixels rather
    // than just a faint haze.
    const auto strongGold = [] (juce::Colour c) { return looksGold (c) && c.getRed() > 120; };
    EXPECT_GT (countPixels (withGlow, value, strongGold), countPixels (without, value, strongGold));
}
} // namespace
