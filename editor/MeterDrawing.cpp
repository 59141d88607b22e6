/*
 * Turns meter values into pixels and paints them. The geometry functions map decibels onto the
 * area less a two-pixel inset at each edge, and the private helpers for frame, label, bar, ticks
 * and mark texts draw with those same functions, so bars and marks line up with any caller that
 * computes positions from them. Each full drawing calls the same helpers as its frame and value
 * layers. Level scales rise from the inset's bottom, and the gain-reduction scale grows down from
 * its top.
 */
#include "editor/MeterDrawing.h"

#include "editor/Fonts.h"

#include <cmath>

namespace
{
constexpr float levelFloorDb = -50.0f;
constexpr float levelCeilingDb = 6.0f;
// A 56 dB span: -50 dB maps to the inset's bottom edge and +6 dB to its top.
constexpr float levelSpanDb = levelCeilingDb - levelFloorDb;
// 24 dB of reduction fills the gain-reduction meter, and anything more stays pinned at full.
constexpr float gainReductionSpanDb = 24.0f;

// Below this the readouts show "-inf": the level meters bottom out at -50 dB.
constexpr float minusInfinityDb = -49.5f;

const juce::Colour meterBackground { 0xff040914 };
const juce::Colour meterOutline { 0x990284c7 };
const juce::Colour meterCaption { 0xff38bdf8 };
const juce::Colour gold { 0xffffd700 };

// Text rectangles land on whole pixels, cut towards zero as an integer cast
// would, but without its overflow for absurd coordinates.
juce::Rectangle<float> truncated (float x, float y, float width, float height)
{
    return { std::trunc (x), std::trunc (y), std::trunc (width), std::trunc (height) };
}

void drawMeterFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (meterBackground);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (meterOutline);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void drawMeterLabel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label)
{
    g.setColour (meterCaption);
    g.setFont (getBoldFont (11.0f));
    // A 50 by 16 box centred under the meter, 4 pixels below it: for an area at x 100 that is 20
    // wide, it spans x 85 to 135.
    g.drawText (label, truncated (area.getX() + area.getWidth() * 0.5f - 25.0f, area.getBottom() + 4.0f, 50.0f, 16.0f),
                juce::Justification::centred, true);
}

juce::String gainReductionMarkText (int markDb)
{
    // Marks are reductions shown as negative dB, so 12 reads "-12", while 0 keeps no sign.
    return markDb == 0 ? juce::String ("0") : "-" + juce::String (markDb);
}

void drawGainReductionBar (juce::Graphics& g, juce::Rectangle<float> area, float gainReductionDb)
{
    const float barHeight = gainReductionBarHeight (area, gainReductionDb);
    const float topY = area.getY() + 2.0f;

    // A bar of one pixel or less is not drawn at all, and neither is a NaN height, which fails
    // this test.
    if (barHeight > 1.0f)
    {
        // Unlike the level meters, the gradient follows the bar: its tip is always red.
        juce::ColourGradient gradient (gold, area.getX() + 2.0f, topY,
                                       juce::Colour (0xffff2b00), area.getX() + 2.0f, topY + barHeight, false);
        gradient.addColour (0.65, juce::Colour (0xffff7000));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area.getX() + 2.0f, topY, area.getWidth() - 4.0f, barHeight, 2.0f);
    }
}

void drawGainReductionTicks (juce::Graphics& g, juce::Rectangle<float> area, int markDb)
{
    // The row is a whole pixel. The ticks sit just outside the meter, 4 pixels to its left and 4
    // to its right, so the bar never covers them.
    const float row = gainReductionMarkRow (area, (float) markDb);

    g.setColour (juce::Colour (0xff0369a1));
    g.fillRect (juce::Rectangle<float> (area.getX() - 4.0f, row, 4.0f, 1.0f));
    g.setColour (juce::Colour (0xff0284c7));
    g.fillRect (juce::Rectangle<float> (area.getRight(), row, 4.0f, 1.0f));
}

// The marks the bar has reached light up.
void drawGainReductionMarkText (juce::Graphics& g, juce::Rectangle<float> area, int markDb, float gainReductionDb)
{
    g.setFont (getRegularFont (10.0f));
    // A mark is lit when the reduction reaches it, so 6 dB lights 0, 3 and 6. The 0 mark is lit
    // for any reduction of zero or more.
    g.setColour (gainReductionDb >= (float) markDb ? gold : juce::Colour (0xff60a5fa));
    g.drawText (gainReductionMarkText (markDb), gainReductionMarkTextArea (area, markDb), juce::Justification::left,
                true);
}
} // namespace

float levelMeterBarHeight (juce::Rectangle<float> area, float levelDb)
{
    const float innerHeight = area.getHeight() - 4.0f;
    // The level is clamped to the scale, then scaled to the inset height: with a 104-pixel area
    // (100 inside), -22 dB gives (-22 + 50) / 56 = 0.5, a 50-pixel bar.
    const float fraction = (juce::jlimit (levelFloorDb, levelCeilingDb, levelDb) - levelFloorDb) / levelSpanDb;
    return innerHeight * fraction;
}

float levelMeterMarkRow (juce::Rectangle<float> area, float markDb)
{
    const float innerHeight = area.getHeight() - 4.0f;
    const float baseY = area.getBottom() - 2.0f;
    // Truncated to a whole row so a one-pixel mark lands on a single row: for an area with bottom
    // 200 and height 104, 0 dB gives 198 - 100 * 50 / 56 = 108.7, row 108.
    return std::trunc (baseY - innerHeight * (markDb - levelFloorDb) / levelSpanDb);
}

float gainReductionBarHeight (juce::Rectangle<float> area, float gainReductionDb)
{
    const float innerHeight = area.getHeight() - 4.0f;
    // Reduction is in positive dB: 12 dB in a 100-pixel inset is 50 pixels. Zero or negative gives
    // no height, and 24 dB or more gives the full inset.
    return innerHeight * juce::jlimit (0.0f, 1.0f, gainReductionDb / gainReductionSpanDb);
}

float gainReductionMarkRow (juce::Rectangle<float> area, float markDb)
{
    const float innerHeight = area.getHeight() - 4.0f;
    // Measured down from the inset's top: with area y 100 and a 100-pixel inset, mark 6 gives 102
    // + 25 = 127.
    return std::trunc (area.getY() + 2.0f + innerHeight * markDb / gainReductionSpanDb);
}

juce::Rectangle<float> gainReductionMarkTextArea (juce::Rectangle<float> area, int markDb)
{
    const float innerHeight = area.getHeight() - 4.0f;
    const float ty = area.getY() + 2.0f + innerHeight * (float) markDb / gainReductionSpanDb;
    // Uses the untruncated mark position so the 14-pixel text box is centred on it. The box starts
    // 6 pixels right of the meter, 2 pixels past the tick: a mark position of 127 gives a box from
    // y 120 to 134.
    return truncated (area.getRight() + 6.0f, ty - 7.0f, 24.0f, 14.0f);
}

void drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float levelDb, const juce::String& label)
{
    drawMeterFrame (g, area);
    // The frame goes first so the bar fills over the background. The label sits below the area, so
    // drawing it last covers nothing.
    drawLevelMeterValue (g, area, levelDb);
    drawMeterLabel (g, area, label);
}

void drawLevelMeterFrame (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label)
{
    drawMeterFrame (g, area);
    drawMeterLabel (g, area, label);
}

void drawLevelMeterValue (juce::Graphics& g, juce::Rectangle<float> area, float levelDb)
{
    const float barHeight = levelMeterBarHeight (area, levelDb);
    const float baseY = area.getBottom() - 2.0f;

    if (barHeight > 1.0f)
    {
        // The gradient spans the whole meter, so a low bar shows only the deep blues.
        juce::ColourGradient gradient (juce::Colour (0xffa5f3fc), area.getX() + 2.0f, area.getY(),
                                       juce::Colour (0xff0369a1), area.getX() + 2.0f, area.getBottom(), false);
        gradient.addColour (0.45, juce::Colour (0xff38bdf8));
        gradient.addColour (0.75, juce::Colour (0xff0284c7));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area.getX() + 2.0f, baseY - barHeight, area.getWidth() - 4.0f, barHeight, 2.0f);
    }

    g.setColour (juce::Colour (0xe67dd3fc));
    // The 0 dB and -12 dB marks are drawn after the bar so they stay visible over it. The 0 dB
    // mark reaches 3 pixels past each side, the -12 dB mark 2.
    g.fillRect (juce::Rectangle<float> (area.getX() - 3.0f, levelMeterMarkRow (area, 0.0f), area.getWidth() + 6.0f, 1.0f));
    g.setColour (juce::Colour (0xb20284c7));
    g.fillRect (juce::Rectangle<float> (area.getX() - 2.0f, levelMeterMarkRow (area, -12.0f), area.getWidth() + 4.0f, 1.0f));
}

void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<float> area, float gainReductionDb)
{
    drawMeterFrame (g, area);
    drawGainReductionBar (g, area, gainReductionDb);

    // Each mark's ticks and text follow the bar, and the caption comes last, below the meter.
    for (const int markDb : gainReductionMarksDb)
    {
        drawGainReductionTicks (g, area, markDb);
        drawGainReductionMarkText (g, area, markDb, gainReductionDb);
    }

    drawMeterLabel (g, area, "GR");
}

// The ticks lie beside the meter and the mark texts right of the ticks: nothing
// of the value layer is drawn over the ticks or the caption.
void drawGainReductionMeterFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawMeterFrame (g, area);

    for (const int markDb : gainReductionMarksDb)
        drawGainReductionTicks (g, area, markDb);

    drawMeterLabel (g, area, "GR");
}

void drawGainReductionMeterValue (juce::Graphics& g, juce::Rectangle<float> area, float gainReductionDb)
{
    drawGainReductionBar (g, area, gainReductionDb);

    for (const int markDb : gainReductionMarksDb)
        drawGainReductionMarkText (g, area, markDb, gainReductionDb);
}

void drawMeterReadout (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& caption,
                       const juce::String& valueText, juce::Colour valueColour, bool glow)
{
    drawMeterReadoutBox (g, box, caption);
    drawMeterReadoutValue (g, box, valueText, valueColour, glow);
}

void drawMeterReadoutBox (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& caption)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff030710), box.getX(), box.getY(),
                                             juce::Colour (0xff071020), box.getX(), box.getBottom(), false));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0x730284c7));
    g.drawRoundedRectangle (box, 3.0f, 0.9f);

    // A faint sheen over the top eight pixels of the glass.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x1affffff), box.getX(), box.getY(),
                                             juce::Colour (0x00000000), box.getX(), box.getY() + 8.0f, false));
    // jmax keeps the inner sheen rectangle from getting a negative size for boxes under 2 pixels
    // across.
    g.fillRoundedRectangle (box.getX() + 1.0f, box.getY() + 1.0f, juce::jmax (box.getWidth() - 2.0f, 0.0f),
                            juce::jmax (box.getHeight() - 2.0f, 0.0f), 2.0f);

    // The caption text decides the colour: only "GR" is drawn in gold.
    g.setColour (caption == "GR" ? gold : meterCaption);
    g.setFont (getBoldFont (8.5f));
    g.drawText (caption, truncated (box.getX(), box.getY() + 1.5f, box.getWidth(), 10.0f), juce::Justification::centred,
                true);
}

void drawMeterReadoutValue (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& valueText,
                            juce::Colour valueColour, bool glow)
{
    const auto valueArea = meterReadoutValueArea (box);
    g.setFont (getBoldFont (11.5f));

    if (glow)
    {
        // The translucent pass comes first, and the opaque pass lands on it at the same spot.
        g.setColour (valueColour.withAlpha ((juce::uint8) 0x59));
        g.drawText (valueText, valueArea, juce::Justification::centred, true);
    }

    g.setColour (valueColour);
    g.drawText (valueText, valueArea, juce::Justification::centred, true);
}

juce::Rectangle<float> meterReadoutValueArea (juce::Rectangle<float> box)
{
    return truncated (box.getX(), box.getY() + 12.0f, box.getWidth(), 16.0f);
}

juce::Colour levelColour (float levelDb)
{
    // Tested from the hottest band down: -3 dB gets the second colour and -20 dB the third. -49.5
    // dB or lower gets the last, and so does NaN, which fails every comparison.
    if (levelDb >= 0.0f)
        return juce::Colour (0xffa5f3fc);

    if (levelDb >= -6.0f)
        return juce::Colour (0xff38bdf8);

    if (levelDb > minusInfinityDb)
        return juce::Colour (0xff0ea5e9);

    return juce::Colour (0xff1e3a5f);
}

juce::String formatDecibels (float valueDb)
{
    // A level that is not a number reads as silence, as its colour does.
    if (! (valueDb > minusInfinityDb))
        return "-inf";

    // Positive values that show as nonzero get an explicit plus sign, so 3.14 reads "+3.1".
    if (valueDb >= 0.05f)
        return "+" + juce::String ((double) valueDb, 1);

    // Anything that would round to zero shows unsigned, never as "-0.0".
    if (valueDb > -0.05f && valueDb < 0.05f)
        return "0.0";

    // Negative values keep the sign from the conversion, so -12.44 reads "-12.4".
    return juce::String ((double) valueDb, 1);
}
