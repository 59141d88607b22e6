/*
 * Draws the compressor's static transfer curve on a fixed -60 to 0 dB square. setParameters clamps
 * the incoming threshold, ratio and knee, stores them and repaints only when one has moved past
 * its tolerance. paint reads those three stored fields, builds a Plot from the component's size
 * and layers the frame, grid, dashed unity line, knee band, curve, threshold marker, title,
 * settings text and axis labels in that order, so each later layer sits over the earlier ones.
 * computeCurveOutput is static and works for callers without a component.
 */
#include "CompressionCurveComponent.h"

#include "Fonts.h"

#include <cmath>

namespace
{
// Both axes span -60 .. 0 dB; drawing clamps to it so nothing leaves the plot.
float plotFraction (float levelDb)
{
    // Maps a level to its share of the axis, for example -60 to 0, -30 to 0.5 and 0 to 1. Anything
    // below -60 or above 0 is pinned to the nearest edge.
    return juce::jlimit (0.0f, 1.0f, (levelDb + 60.0f) / 60.0f);
}

// The plot inside margins of 22 left, 10 right, 17 top and 14 bottom.
struct Plot
{
    // The margins add up to 32 across and 31 down, so a 300 by 200 component gives a 268 by 169
    // plot.
    Plot (int componentWidth, int componentHeight)
        : width ((float) (componentWidth - 32)), height ((float) (componentHeight - 31))
    {
    }

    static constexpr float left = 22.0f;
    static constexpr float top = 17.0f;

    float right() const { return left + width; }
    float bottom() const { return top + height; }
    float xFor (float fraction) const { return left + width * fraction; }
    // Screen y grows downward, so fraction 0 lands on the plot's bottom edge and 1 on its top.
    float yFor (float fraction) const { return bottom() - height * fraction; }

    float width, height;
};

void drawGrid (juce::Graphics& g, const Plot& plot)
{
    g.setColour (juce::Colour (0x0dffffff));

    for (const float levelDb : { -40.0f, -20.0f })
    {
        const auto fraction = plotFraction (levelDb);
        // Truncating to int puts each one-pixel grid line on a whole coordinate.
        g.fillRect (juce::Rectangle<float> (Plot::left, (float) (int) plot.yFor (fraction), plot.width, 1.0f));
        g.fillRect (juce::Rectangle<float> ((float) (int) plot.xFor (fraction), Plot::top, 1.0f, plot.height));
    }
}

void drawUnityLine (juce::Graphics& g, const Plot& plot)
{
    juce::Path line;
    // Runs from -60 in / -60 out at the bottom left to 0 / 0 at the top right, where output equals
    // input. Below the knee the curve lies on this line.
    line.startNewSubPath (Plot::left, plot.bottom());
    line.lineTo (plot.right(), Plot::top);

    const float dashes[] { 3.0f, 3.0f };
    juce::Path dashed;
    // Three pixels on and three off. The 2 is the number of entries in the dash array.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);

    g.setColour (juce::Colour (0x29ffffff));
    g.fillPath (dashed);
}

void drawAxisLabels (juce::Graphics& g, const Plot& plot)
{
    g.setColour (juce::Colour (0x59ffffff));
    g.setFont (getRegularFont (7.5f));

    // One pixel under the plot, truncated to a whole pixel, so both x-axis labels share a
    // baseline.
    const auto underPlot = (float) (int) (plot.bottom() + 1.0f);
    g.drawText ("-60", juce::Rectangle<float> (2.0f, (float) (int) (plot.bottom() - 7.0f), 18.0f, 10.0f), juce::Justification::right, true);
    g.drawText ("0", juce::Rectangle<float> (8.0f, 14.0f, 12.0f, 10.0f), juce::Justification::right, true);
    g.drawText ("-60", juce::Rectangle<float> (22.0f, underPlot, 22.0f, 10.0f), juce::Justification::left, true);
    g.drawText ("0 dB", juce::Rectangle<float> ((float) (int) (plot.right() - 24.0f), underPlot, 24.0f, 10.0f), juce::Justification::right, true);
}
} // namespace

CompressionCurveComponent::CompressionCurveComponent()
{
    // Clicks and wheel turns over the picture belong to the window behind it.
    setInterceptsMouseClicks (false, false);
}

void CompressionCurveComponent::setParameters (float thresholdDb, float newRatio, float kneeDb)
{
    // The clamping happens before the comparison, so a ratio of 0.5 is compared and stored as 1.
    newRatio = juce::jmax (newRatio, 1.0f);
    kneeDb = juce::jmax (kneeDb, 0.0f);

    // Compared with what is shown, not with the previous call, so a setting that
    // creeps in tiny steps is taken over once it has moved far enough in total.
    const bool moved = std::abs (threshold - thresholdDb) > 0.05f
                       || std::abs (ratio - newRatio) > 0.02f
                       || std::abs (knee - kneeDb) > 0.05f;

    if (! moved)
        return;

    threshold = thresholdDb;
    ratio = newRatio;
    knee = kneeDb;
    repaint();
}

float CompressionCurveComponent::computeCurveOutput (float inputDb, float thresholdDb, float ratio, float kneeDb)
{
    // The same clamps as setParameters, so a direct static call gets the same curve that paint
    // draws.
    kneeDb = juce::jmax (kneeDb, 0.0f);
    ratio = juce::jmax (ratio, 1.0f);

    // A knee of 0.001 dB or less is treated as a hard knee. This keeps the quadratic below from
    // dividing by a near-zero knee.
    if (kneeDb > 0.001f)
    {
        const auto halfKnee = kneeDb * 0.5f;

        if (inputDb <= thresholdDb - halfKnee)
            return inputDb;

        if (inputDb >= thresholdDb + halfKnee)
            return thresholdDb + (inputDb - thresholdDb) / ratio;

        // The quadratic joins both straight parts without a step. With threshold -20, ratio 4 and
        // knee 10: at input -25, intoKnee is 0 and the output is -25; at input -20 the output is
        // -20.9375; at input -15 it is -18.75, matching the upper branch -20 + 5/4.
        const auto intoKnee = inputDb - thresholdDb + halfKnee;
        return inputDb - (1.0f - 1.0f / ratio) * intoKnee * intoKnee / (2.0f * kneeDb);
    }

    if (inputDb <= thresholdDb)
        return inputDb;

    return thresholdDb + (inputDb - thresholdDb) / ratio;
}

juce::String CompressionCurveComponent::getSettingsText() const
{
    return juce::String (ratio, 1) + ":1 | " + juce::String (knee, 1) + " dB";
}

void CompressionCurveComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The plot needs more than 10 pixels each way, so the component must be at least 43 wide and
    // 42 high. Anything smaller draws nothing.
    if (w < 40 || h < 30 || w - 32 <= 10 || h - 31 <= 10)
        return;

    const Plot plot (w, h);

    g.setColour (juce::Colour (0x17ffffff));
    g.drawRoundedRectangle ({ Plot::left, Plot::top, plot.width, plot.height }, 3.0f, 1.0f);

    drawGrid (g, plot);
    drawUnityLine (g, plot);

    // The knee band is drawn only for knees over 0.2 dB. plotFraction cuts off any part of the
    // band that reaches past 0 dB or below -60.
    if (knee > 0.2f)
    {
        const auto kneeStart = plot.xFor (plotFraction (threshold - knee * 0.5f));
        const auto kneeEnd = plot.xFor (plotFraction (threshold + knee * 0.5f));
        g.setColour (juce::Colour (0x12df80ff));
        g.fillRect (juce::Rectangle<float> (kneeStart, Plot::top, kneeEnd - kneeStart, plot.height));
    }

    // One point per pixel column of the plot.
    const auto segments = (int) plot.width;
    juce::Path curve;

    for (int i = 0; i <= segments; ++i)
    {
        const auto t = (float) i / (float) segments;
        const auto outputDb = computeCurveOutput (60.0f * t - 60.0f, threshold, ratio, knee);
        const juce::Point<float> point (plot.xFor (t), plot.yFor (plotFraction (outputDb)));

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    g.setColour (juce::Colour (0x38ffffff));
    // The wide translucent stroke goes down first and the narrow white stroke goes over it.
    g.strokePath (curve, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // With a knee, the output at the threshold is below the threshold (-20.94 in the example
    // above), so the marker sits under the unity line.
    const juce::Point<float> marker (plot.xFor (plotFraction (threshold)),
                                     plot.yFor (plotFraction (computeCurveOutput (threshold, threshold, ratio, knee))));
    g.setColour (juce::Colour (0x80df80ff));
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (marker));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (3.5f, 3.5f).withCentre (marker));

    g.setColour (juce::Colour (0xe6c4b5fd));
    g.setFont (getBoldFont (9.0f));
    g.drawText ("TRANSFER CURVE", juce::Rectangle<float> (22.0f, 0.0f, 110.0f, 15.0f), juce::Justification::left, true);

    g.setColour (juce::Colour (0xb2ffffff));
    g.setFont (getRegularFont (8.5f));
    // Right-aligned in a 110-pixel box that ends at the plot's right edge, on the title's row.
    g.drawText (getSettingsText(), juce::Rectangle<float> ((float) (int) (plot.right() - 110.0f), 0.0f, 110.0f, 15.0f),
                juce::Justification::right, true);

    drawAxisLabels (g, plot);
}
