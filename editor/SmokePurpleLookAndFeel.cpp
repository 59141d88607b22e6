/*
 * Gives the editor's controls a dark look. The constructor sets colours for text boxes, popup
 * menus, combo boxes, alert windows and text editors, and popup menus get a 1 px border. Rotary
 * sliders are drawn as layered knobs: knobPaletteFor reads the slider's own fill colour and hover
 * state and hands them to knobPalette, and drawRotarySlider takes every size from the smaller of
 * the slider's width and height, so knobs scale with their bounds.
 */
#include "editor/SmokePurpleLookAndFeel.h"

namespace
{
const juce::Colour popupMenuBorder { 0xff374151 };

// The violet default: knobs without a fill colour of their own, or with exactly
// this violet, keep their hand-picked glows rather than ones derived from it.
const juce::Colour defaultAccent { 0xffdf80ff };
// Its track and tip also serve any fill that passes neither channel test in knobPalette.
const SmokePurpleLookAndFeel::KnobPalette defaultKnobPalette {
    juce::Colour (0xff201a29), juce::Colour (0x33b845ff), juce::Colour (0x77c94aff), defaultAccent, juce::Colour (0xfffaedff)
};

// Scales alpha and caps it at 255: an alpha of 200 times 1.4 (280) stays 255 instead of wrapping
// when cast to uint8.
juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    const int alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

// Starts a new sub-path for an arc around (cx, cy) between two angles measured clockwise from
// twelve o'clock; used for both the track and the value arc.
juce::Path centredArc (float cx, float cy, float radius, float fromAngle, float toAngle)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    return arc;
}

void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

SmokePurpleLookAndFeel::SmokePurpleLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xffdf80ff));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff00d2ff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff333333));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff00f5d4));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff374151));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff181818));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff374151));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00d2ff));
}

void SmokePurpleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Fill first, then the border, so the 1 px outline stays on top at the menu's edges.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (popupMenuBorder);
    g.drawRect (0, 0, width, height, 1);
}

SmokePurpleLookAndFeel::KnobPalette SmokePurpleLookAndFeel::knobPalette (std::optional<juce::Colour> sliderFillColour,
                                                                         bool hovered)
{
    // Starts from the defaults. Only a specified fill replaces them, and hover is then applied to
    // whichever palette resulted.
    auto palette = defaultKnobPalette;

    if (sliderFillColour.has_value())
    {
        const auto c = *sliderFillColour;
        const auto red = c.getRed();
        const auto blue = c.getBlue();
        // Keeps the given track and tip and takes every other colour from the fill: two
        // translucent copies (alphas 0x38 and 0x80) and the fill itself.
        const auto glows = [c] (juce::Colour track, juce::Colour tip)
        {
            return KnobPalette { track, c.withAlpha ((juce::uint8) 0x38), c.withAlpha ((juce::uint8) 0x80), c, tip };
        };

        // The tests run in order. A red-heavy fill (red above 200, blue below 120) and a
        // blue-heavy one (blue above 200, red below 100) get their own track and tip, and any
        // other fill keeps the default track and tip. The default accent (red 223, blue 255) fails
        // both tests, so only the equality check keeps its hand-picked glows.
        if (red > 200 && blue < 120)
            palette = glows (juce::Colour (0xff281f12), juce::Colour (0xfffffde7));
        else if (blue > 200 && red < 100)
            palette = glows (juce::Colour (0xff122028), juce::Colour (0xffe1f5fe));
        else if (c != defaultAccent)
            palette = glows (defaultKnobPalette.track, defaultKnobPalette.tip);
    }

    if (hovered)
    {
        // Hover strengthens both glows by raising their alpha only; track and tip stay unchanged.
        palette.outerGlow = withAlphaScaled (palette.outerGlow, 1.4f);
        palette.innerGlow = withAlphaScaled (palette.innerGlow, 1.3f);
        // The framework's brighter (0.1) truncates each channel exactly as the
        // knob's hover step wants, for every channel value.
        palette.accent = palette.accent.brighter (0.1f);
    }

    return palette;
}

SmokePurpleLookAndFeel::KnobPalette SmokePurpleLookAndFeel::knobPaletteFor (const juce::Slider& slider)
{
    std::optional<juce::Colour> fill;

    // Only a colour set on the slider itself counts; a colour inherited from the look-and-feel
    // leaves fill empty, which gives the default palette.
    if (slider.isColourSpecified (juce::Slider::rotarySliderFillColourId))
        fill = slider.findColour (juce::Slider::rotarySliderFillColourId, false);

    // isMouseOverOrDragging keeps the hover colours while a drag continues outside the knob.
    return knobPalette (fill, slider.isMouseOverOrDragging());
}

void SmokePurpleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Leaves a 4 px margin, so a slider 8 px or smaller in either direction draws nothing. For an
    // 80 x 80 knob, r is 36.
    const float r = (float) juce::jmin (width, height) * 0.5f - 4.0f;

    if (r <= 0.0f)
        return;

    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;
    // sliderPos runs from 0 to 1 across the rotary range, so 0.5 points midway between the start
    // and end angles.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Every size follows r. With r = 36 the arc radius is 31.68, the body 25.92, the cap about
    // 21.25 and the pointer about 11.7 long; arc and pointer widths have a 2.5 px floor, which
    // applies at this size.
    const float arcRadius = 0.88f * r;
    const float arcWidth = juce::jmax (0.055f * r, 2.5f);
    const float bodyRadius = 0.72f * r;
    const float capRadius = 0.82f * bodyRadius;
    const float pointerWidth = juce::jmax (0.08f * capRadius, 2.5f);
    const float pointerLength = 0.55f * capRadius;

    const auto palette = knobPaletteFor (slider);
    const juce::PathStrokeType arcStroke (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Outer disc and rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff22252a), cx, cy - r,
                                             juce::Colour (0xff121316), cx, cy + r, false));
    fillCircle (g, cx, cy, r);
    g.setColour (juce::Colour (0xff0a0b0d));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.5f);

    // Track, then the value arc as a glow of three widths.
    g.setColour (palette.track);
    // The full track is drawn first, so the value arc covers its start.
    g.strokePath (centredArc (cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle), arcStroke);

    // At the minimum position only the bare track shows.
    if (sliderPos > 0.001f)
    {
        const auto valueArc = centredArc (cx, cy, arcRadius, rotaryStartAngle, angle);
        const auto strokeOfWidth = [] (float w)
        { return juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

        // Widest stroke first, each narrower one on top, ending with the plain arc stroke in the
        // accent colour.
        g.setColour (palette.outerGlow);
        g.strokePath (valueArc, strokeOfWidth (3.5f * arcWidth));
        g.setColour (palette.innerGlow);
        g.strokePath (valueArc, strokeOfWidth (1.8f * arcWidth));
        g.setColour (palette.accent);
        g.strokePath (valueArc, arcStroke);
    }

    // Body with its shadow and knurled edge.
    g.setColour (juce::Colour (0xa6000000));
    // Shadow disc shifted down by 6 % of the body radius, so it shows below the body.
    g.fillEllipse (cx - bodyRadius, cy - bodyRadius + 0.06f * bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a5059), cx - bodyRadius, cy - bodyRadius,
                                             juce::Colour (0xff181a1d), cx + bodyRadius, cy + bodyRadius, false));
    fillCircle (g, cx, cy, bodyRadius);

    juce::Path bodyOutline;
    bodyOutline.addEllipse (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
    juce::Path knurl;
    const float dashes[] = { 2.5f, 3.0f };
    // createDashedStroke turns the outline into filled dash shapes (2.5 px on, 3 px off) as wide
    // as 6 % of the body radius, which is why the result is filled rather than stroked.
    juce::PathStrokeType (0.06f * bodyRadius, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (knurl, bodyOutline, dashes, juce::numElementsInArray (dashes));
    g.setColour (juce::Colour (0xff1c1f24));
    g.fillPath (knurl);

    // Cap and its rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff333840), cx - 0.2f * capRadius, cy - 0.3f * capRadius,
                                             juce::Colour (0xff16181b), cx + 0.4f * capRadius, cy + 0.4f * capRadius,
                                             false));
    fillCircle (g, cx, cy, capRadius);
    g.setColour (juce::Colour (0xff111215));
    g.drawEllipse (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius, 1.2f);

    // The pointer is drawn pointing at twelve o'clock and turned to the value.
    {
        // Restores the graphics state when the block ends, so the rotation affects only the
        // pointer.
        juce::Graphics::ScopedSaveState rotated (g);
        // Rotating about the centre lets the pointer be laid out upright: it starts 2 px inside
        // the cap's top edge and reaches down toward the centre.
        g.addTransform (juce::AffineTransform::rotation (angle, cx, cy));

        const juce::Rectangle<float> pointer (cx - pointerWidth * 0.5f, cy - capRadius + 2.0f, pointerWidth, pointerLength);
        const float corner = pointerWidth * 0.5f;

        g.setColour (juce::Colour (0xff0b0c0e));
        // Layered from outside in: a dark outline 1 px larger, a glow wider sideways than
        // lengthwise (2 by 1.5 px), the accent body, then a tip dot near the outer end.
        g.fillRoundedRectangle (pointer.expanded (1.0f), corner);
        g.setColour (palette.innerGlow);
        g.fillRoundedRectangle (pointer.expanded (2.0f, 1.5f), corner);
        g.setColour (palette.accent);
        g.fillRoundedRectangle (pointer, corner);
        g.setColour (palette.tip);
        g.fillEllipse (cx - 0.45f * pointerWidth, cy - capRadius + 3.0f, 0.9f * pointerWidth, 0.9f * pointerWidth);
    }
}
