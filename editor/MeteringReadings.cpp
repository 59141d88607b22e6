#include "editor/MeteringReadings.h"

#include "editor/MeterDrawing.h"

#include <cmath>

namespace
{
const juce::Rectangle<float> inBox { 814.5f, 354.0f, 64.0f, 30.0f };
const juce::Rectangle<float> gainReductionBox { 890.5f, 354.0f, 64.0f, 30.0f };
const juce::Rectangle<float> outBox { 966.5f, 354.0f, 64.0f, 30.0f };

// The three meters run from y 398 to 50 pixels above the window's bottom.
float meterHeight (int windowHeight)
{
    return static_cast<float> (windowHeight) - 448.0f;
}

juce::Rectangle<float> inMeter (int windowHeight)
{
    return { 836.5f, 398.0f, 20.0f, meterHeight (windowHeight) };
}

juce::Rectangle<float> gainReductionMeter (int windowHeight)
{
    return { 911.5f, 398.0f, 22.0f, meterHeight (windowHeight) };
}

juce::Rectangle<float> outMeter (int windowHeight)
{
    return { 988.5f, 398.0f, 20.0f, meterHeight (windowHeight) };
}

float toDecibels (float level)
{
    return level > 0.00001f ? 20.0f * std::log10 (level) : -60.0f;
}

// A bar as it is drawn: none at all up to one pixel.
float drawnBar (float height)
{
    return height > 1.0f ? height : 0.0f;
}

MeteringReadings::Readout levelReadout (float db)
{
    // Down at "-inf" the readout shows no unit.
    return { db > -49.5f ? formatDecibels (db) + " dB" : formatDecibels (db), levelColour (db), db >= -18.0f };
}

juce::Rectangle<int> covering (juce::Rectangle<float> area)
{
    return area.getSmallestIntegerContainer();
}

// A level bar rises from the bottom, coloured by a gradient over the whole meter,
// so a new height changes only the rows between the old top and the new one, and
// the rounded top corners two rows below each. A bar of a few pixels has smaller
// corners at its foot as well, and one that appears or goes changes down to the
// foot. The rows span the marks as well, which are drawn over the bar.
juce::Rectangle<int> levelBarChange (juce::Rectangle<float> meter, float before, float now)
{
    const auto base = meter.getBottom() - 2.0f;
    const auto higher = std::max (before, now), lower = std::min (before, now);
    const auto top = std::floor (base - higher) - 1.0f;
    const auto bottom = lower < 8.0f ? std::ceil (base) + 1.0f : std::ceil (base - lower) + 4.0f;
    return covering ({ meter.getX() - 3.0f, top, meter.getWidth() + 6.0f, bottom - top });
}

// The gain-reduction bar hangs from the top with a gradient over the bar itself:
// a new height recolours all of it.
juce::Rectangle<int> gainReductionBarChange (juce::Rectangle<float> meter, float before, float now)
{
    const auto top = meter.getY() + 2.0f;
    return covering ({ meter.getX(), top - 1.0f, meter.getWidth(), std::max (before, now) + 2.0f });
}

// Where a level meter's value layer draws: the bar inside the meter and the marks
// reaching three pixels beyond it on either side.
juce::Rectangle<int> levelMeterValueArea (juce::Rectangle<float> meter)
{
    return covering (meter.expanded (3.0f, 0.0f));
}

// The gain-reduction bar and the scale's texts right of the meter.
juce::Rectangle<int> gainReductionValueArea (juce::Rectangle<float> meter)
{
    return covering ({ meter.getX(), meter.getY() - 7.0f, meter.getWidth() + 30.0f, meter.getHeight() + 14.0f });
}
} // namespace

MeteringReadings MeteringReadings::of (float gainReductionDb, float inputLevel, float outputLevel, int windowHeight)
{
    MeteringReadings r;
    r.windowHeight = windowHeight;
    r.inDb = toDecibels (inputLevel);
    r.outDb = toDecibels (outputLevel);
    r.gainReductionDb = gainReductionDb;

    r.in = levelReadout (r.inDb);
    r.out = levelReadout (r.outDb);

    const auto reducing = gainReductionDb > 0.05f;
    r.gainReduction = { reducing ? "-" + juce::String (gainReductionDb, 1) + " dB" : juce::String ("0.0 dB"),
                        reducing ? juce::Colour (0xffffd700) : juce::Colour (0xff1e3a5f), reducing };

    r.inBar = drawnBar (levelMeterBarHeight (inMeter (windowHeight), r.inDb));
    r.outBar = drawnBar (levelMeterBarHeight (outMeter (windowHeight), r.outDb));
    r.gainReductionBar = drawnBar (gainReductionBarHeight (gainReductionMeter (windowHeight), gainReductionDb));

    for (size_t i = 0; i < std::size (gainReductionMarksDb); ++i)
        if (gainReductionDb >= static_cast<float> (gainReductionMarksDb[i]))
            r.litMarks |= 1 << i;

    return r;
}

void MeteringReadings::drawFrames (juce::Graphics& g, int windowHeight)
{
    drawMeterReadoutBox (g, inBox, "IN");
    drawMeterReadoutBox (g, gainReductionBox, "GR");
    drawMeterReadoutBox (g, outBox, "OUT");

    drawLevelMeterFrame (g, inMeter (windowHeight), "IN");
    drawGainReductionMeterFrame (g, gainReductionMeter (windowHeight));
    drawLevelMeterFrame (g, outMeter (windowHeight), "OUT");
}

void MeteringReadings::draw (juce::Graphics& g) const
{
    // Each element is drawn clipped to its own area: a repaint of a few rows of a
    // meter then builds the bar's edge table for those rows only.
    const auto drawIn = [&g] (juce::Rectangle<int> area, auto&& drawElement)
    {
        if (! g.clipRegionIntersects (area))
            return;

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        drawElement();
    };

    for (const auto* element : { &in, &gainReduction, &out })
    {
        const auto box = element == &in ? inBox : (element == &out ? outBox : gainReductionBox);
        drawIn (covering (box), [&] { drawMeterReadoutValue (g, box, element->text, element->colour, element->glow); });
    }

    const auto inArea = inMeter (windowHeight), outArea = outMeter (windowHeight);
    const auto grArea = gainReductionMeter (windowHeight);

    drawIn (levelMeterValueArea (inArea), [&] { drawLevelMeterValue (g, inArea, inDb); });
    drawIn (gainReductionValueArea (grArea), [&] { drawGainReductionMeterValue (g, grArea, gainReductionDb); });
    drawIn (levelMeterValueArea (outArea), [&] { drawLevelMeterValue (g, outArea, outDb); });
}

juce::RectangleList<int> MeteringReadings::areasThatDiffer (const MeteringReadings& other) const
{
    juce::RectangleList<int> areas;

    if (windowHeight != other.windowHeight)
    {
        // Laid out for another window: everything the readings draw.
        for (const auto& box : { inBox, gainReductionBox, outBox })
            areas.addWithoutMerging (covering (box));

        areas.addWithoutMerging (levelMeterValueArea (inMeter (windowHeight)));
        areas.addWithoutMerging (gainReductionValueArea (gainReductionMeter (windowHeight)));
        areas.addWithoutMerging (levelMeterValueArea (outMeter (windowHeight)));
        return areas;
    }

    if (! (in == other.in))
        areas.addWithoutMerging (covering (inBox));

    if (! (gainReduction == other.gainReduction))
        areas.addWithoutMerging (covering (gainReductionBox));

    if (! (out == other.out))
        areas.addWithoutMerging (covering (outBox));

    if (inBar != other.inBar)
        areas.addWithoutMerging (levelBarChange (inMeter (windowHeight), inBar, other.inBar));

    if (outBar != other.outBar)
        areas.addWithoutMerging (levelBarChange (outMeter (windowHeight), outBar, other.outBar));

    if (gainReductionBar != other.gainReductionBar)
        areas.addWithoutMerging (
            gainReductionBarChange (gainReductionMeter (windowHeight), gainReductionBar, other.gainReductionBar));

    for (size_t i = 0; i < std::size (gainReductionMarksDb); ++i)
        if (((litMarks ^ other.litMarks) & (1 << i)) != 0)
            areas.addWithoutMerging (
                covering (gainReductionMarkTextArea (gainReductionMeter (windowHeight), gainReductionMarksDb[i])));

    return areas;
}
