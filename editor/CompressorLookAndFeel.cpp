/*
 * Supplies the editor's custom look. Button backgrounds are chosen by component ID and toggle
 * state, then brightened for hover and darkened for press. The bypass button also gets a lamp. The
 * circuit-style slider, in its LinearHorizontal style, is drawn as a groove, a filled track up to
 * the thumb, three labelled lamps and a thumb. Its gold or cyan colours depend on the slider's
 * interval. getSliderLayout and getSliderThumbRadius both reserve 25 pixels at each end of that
 * slider, and drawLinearSlider's x and width come from that travel. Popup menus and knobs are
 * drawn by the base.
 */
#include "editor/CompressorLookAndFeel.h"

#include "editor/Fonts.h"

#include <cmath>

namespace
{
//==============================================================================
// Buttons

struct ButtonColours
{
    // The two colours drawButtonBackground paints: the rounded body and its outline.
    juce::Colour fill, outline;
};

// The toggles: each ID has its own off and on colours.
struct ToggleButtonLook
{
    const char* componentId;
    juce::uint32 fillOff, fillOn, outlineOff, outlineOn;
};

// Searched in order by component ID, and the first match wins. "bandReset" has the same values on
// and off, so its look never follows its toggle state.
const ToggleButtonLook toggleButtonLooks[] = {
    { "bypass", 0xff180826, 0xff241028, 0xffc084fc, 0xffd946ef },
    { "colorDelta", 0xff181305, 0xff332508, 0xff423412, 0xffffd700 },
    { "autoGain", 0xff11141a, 0xff072213, 0xff283140, 0xff00e676 },
    { "colorEnable", 0xff181305, 0xff332508, 0xff423412, 0xffffd700 },
    { "bandLow", 0xff10141d, 0xff081c26, 0xff242d3d, 0xff00e5ff },
    { "bandHigh", 0xff10141d, 0xff261108, 0xff242d3d, 0xffff7043 },
    { "bandReset", 0xff121722, 0xff121722, 0xff323f54, 0xff323f54 },
    { "chartEnable", 0xff12151c, 0xff0a1c26, 0xff2d3748, 0xff00e5ff },
};

// Push buttons swap their own outline for this colour while hovered. Toggles keep theirs and only
// grow more opaque.
const juce::Colour pushOutlineHighlighted { 0xff00f5d4 };

ButtonColours baseButtonColours (const juce::Button& button, bool highlighted, bool down)
{
    const auto& id = button.getComponentID();
    const bool on = button.getToggleState();

    // Table IDs are checked first, so they never reach the push-button branches below.
    for (const auto& look : toggleButtonLooks)
        if (id == look.componentId)
            return { juce::Colour (on ? look.fillOn : look.fillOff), juce::Colour (on ? look.outlineOn : look.outlineOff) };

    // The push buttons answer the mouse with their own pressed fill and a teal outline.
    const auto pushColours = [highlighted, down] (juce::uint32 fill, juce::uint32 downFill, juce::uint32 outline)
    {
        return ButtonColours { juce::Colour (down ? downFill : fill), highlighted ? pushOutlineHighlighted : juce::Colour (outline) };
    };

    // The toggle state picks the resting fill and outline. The pressed fill is the same either
    // way.
    if (id == "ratioStep")
        return pushColours (on ? 0xff0a1c26 : 0xff0e141c, 0xff08151f, on ? 0xff00d2ff : 0xff253a4d);

    if (id == "presetPrev" || id == "presetNext")
        return pushColours (0xff111722, 0xff08151f, 0xff2b3a4d);

    if (id == "presetDisplay")
        return pushColours (0xff222222, 0xff181818, 0xff00a8cc);

    // This walks up the parents. It runs after the ID checks, so an ID'd button inside an alert
    // keeps its ID look.
    if (button.findParentComponentOfClass<juce::AlertWindow>() != nullptr)
        return pushColours (0xff2a2e37, 0xff181818, 0xff4b5563);

    // Every other button takes its colours from its toggle state alone. drawButtonBackground still
    // brightens or darkens the fill.
    return { juce::Colour (on ? 0xff241b12 : 0xff101c26), juce::Colour (on ? 0xffff9800 : 0xff00d2ff) };
}

// The hover and press steps scale each channel towards white or black by these
// factors and truncate. Colour::brighter (0.15) and darker (0.1) mean the same but
// work in float and now and then land one step off (a pressed, lit "colorDelta"
// would get red 70, not 69), so the steps are done here.
juce::uint8 truncatedChannel (double value)
{
    // Clamped to 0..255 before the narrowing cast, so no channel can wrap around.
    return (juce::uint8) juce::jlimit (0.0, 255.0, std::trunc (value));
}

juce::Colour brightenedForHover (juce::Colour c)
{
    // The distance to white shrinks by the factor. A channel of 16 becomes 255 - 239 * 0.8695652 =
    // 47.17, truncated to 47.
    const auto step = [] (juce::uint8 v) { return truncatedChannel (255.0 - (255.0 - v) * 0.8695652); };
    return juce::Colour (step (c.getRed()), step (c.getGreen()), step (c.getBlue()), c.getAlpha());
}

juce::Colour darkenedForPress (juce::Colour c)
{
    // A channel of 200 becomes 181.818, truncated to 181.
    const auto step = [] (juce::uint8 v) { return truncatedChannel (v * 0.9090909); };
    return juce::Colour (step (c.getRed()), step (c.getGreen()), step (c.getBlue()), c.getAlpha());
}

void drawBypassLamp (juce::Graphics& g, const juce::Button& button)
{
    // Centres the 7-pixel lamp on the button's area after the 1-pixel inset. A 24-high button
    // gives 11 + 1 - 3.5 = 8.5, so the lamp spans 8.5 to 15.5 around row 12. The jmax keeps
    // buttons under 2 pixels from going negative.
    const float ly = (float) juce::jmax (0, button.getHeight() - 2) * 0.5f + 1.0f - 3.5f;

    if (button.getToggleState())
    {
        // Bypassed: the lamp is out.
        g.setColour (juce::Colour (0xff140a0c));
        g.fillEllipse (8.5f, ly, 7.0f, 7.0f);
        g.setColour (juce::Colour (0xff421a1e));
        g.drawEllipse (8.5f, ly, 7.0f, 7.0f, 0.8f);
    }
    else
    {
        g.setColour (juce::Colour (0x66e879f9));
        // The 12-pixel glow shares the lamp's centre: 6 + 6 = 8.5 + 3.5 across, and ly - 2.5 + 6 =
        // ly + 3.5 down.
        g.fillEllipse (6.0f, ly - 2.5f, 12.0f, 12.0f);
        g.setColour (juce::Colour (0xffe879f9));
        g.fillEllipse (8.5f, ly, 7.0f, 7.0f);
    }
}

//==============================================================================
// Circuit-style slider

// The slider runs in SNAP (gold, three fixed positions) or HYBRID (cyan, free blend)
// colours.
struct CircuitColours
{
    // One set per look. The "far" fields colour marks the thumb is not near, and the thumb fields
    // colour the thumb's gradient body and outline.
    juce::Colour grooveOutline, accent, fillStart, fillEnd, farLabel, farHousing, farStem, farDot, thumbTop,
        thumbBottom, thumbOutline;
};

const CircuitColours snapColours {
    juce::Colour (0xff4a3a14), juce::Colour (0xffffd700), juce::Colour (0xffffb300), juce::Colour (0xfffff176),
    juce::Colour (0xffa0957f), juce::Colour (0xff614c1b), juce::Colour (0xff574418), juce::Colour (0xff382a0d),
    juce::Colour (0xff3d3318), juce::Colour (0xff1c1608), juce::Colour (0xff997a26)
};

const CircuitColours hybridColours {
    juce::Colour (0xff252f42), juce::Colour (0xff00d2ff), juce::Colour (0xff00b4d8), juce::Colour (0xff00f5d4),
    juce::Colour (0xff7687a0), juce::Colour (0xff252f42), juce::Colour (0xff38455c), juce::Colour (0xff1f2737),
    juce::Colour (0xff323e52), juce::Colour (0xff141a24), juce::Colour (0xff576887)
};

// Any interval this coarse means the style can only sit on the three circuits.
constexpr double snapIntervalThreshold = 0.5;
// A mark is near when the thumb's x lies less than 14 pixels from it. Near marks get the white
// label and the accent housing and stem.
constexpr float nearMarkDistance = 14.0f;

// The lens sits inside the housing, inset 1.2 pixels at the sides and top.
juce::Rectangle<float> lampHousing (float mx) { return { mx - 3.5f, 19.0f, 7.0f, 13.0f }; }
juce::Rectangle<float> lampLens (float mx) { return { mx - 2.3f, 20.2f, 4.6f, 10.6f }; }

void fillLens (juce::Graphics& g, float mx, juce::Colour top, juce::Colour middle, juce::Colour bottom)
{
    const auto lens = lampLens (mx);
    // A vertical gradient from the lens's top to its bottom, with the middle colour at 45 percent
    // of the way down.
    juce::ColourGradient gradient (top, lens.getX(), lens.getY(), bottom, lens.getX(), lens.getBottom(), false);
    gradient.addColour (0.45, middle);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (lens, 1.8f);
}

void drawLensHighlight (juce::Graphics& g, float mx, juce::uint8 alpha)
{
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.drawLine (mx, 21.7f, mx, 29.3f, 1.0f);
}

// In SNAP the lamps are either fully lit or dim, with nothing between. Nearness alone decides
// which.
void drawSnapLens (juce::Graphics& g, float mx, bool near)
{
    if (near)
    {
        g.setColour (juce::Colour (0x80ffd700));
        g.fillRoundedRectangle (mx - 6.0f, 16.5f, 12.0f, 18.0f, 3.5f);
        fillLens (g, mx, juce::Colour (0xfffff9c4), juce::Colour (0xffffd700), juce::Colour (0xffff8f00));
        drawLensHighlight (g, mx, 0xf2);
    }
    else
    {
        g.setColour (juce::Colour (0x4cffd700));
        g.fillRoundedRectangle (lampLens (mx), 1.8f);
        g.setColour (juce::Colour (0x8cffb300));
        g.drawRoundedRectangle (lampLens (mx), 1.8f, 0.8f);
    }
}

void drawHybridLens (juce::Graphics& g, float mx, float weight)
{
    // Weights below 0 are turned away by the test below. Weights above 1 are capped here.
    const float level = juce::jmin (weight, 1.0f);

    // Written so that a weight that is not a number (a slider of no width) stays dark too.
    if (! (weight >= 0.0f && level > 0.04f))
    {
        g.setColour (juce::Colour (0x2600d2ff));
        g.fillRoundedRectangle (lampLens (mx), 1.8f);
        return;
    }

    // For weight 0.5: glow alpha is round(53.55) = 54, the glow grows 1.25 pixels each side, lens
    // opacity is 0.61, and no highlight is drawn.
    const auto glowAlpha = (juce::uint8) juce::roundToInt (255.0 * 0.42 * level);
    g.setColour (juce::Colour (0x0000d2ff).withAlpha (glowAlpha));
    g.fillRoundedRectangle (lampHousing (mx).expanded (2.5f * level), 3.5f);

    const auto lens = lampLens (mx);
    juce::ColourGradient gradient (juce::Colour (0xffe0f7fa), lens.getX(), lens.getY(),
                                   juce::Colour (0xff0091ea), lens.getX(), lens.getBottom(), false);
    gradient.addColour (0.45, juce::Colour (0xff00f5d4));
    g.setGradientFill (gradient);
    g.setOpacity (juce::jmin (1.0f, juce::jmax (0.22f, 0.22f + 0.78f * level)));
    g.fillRoundedRectangle (lens, 1.8f);
    // Opacity stays set on the context, so it is put back before the mark's stem and dot are
    // drawn.
    g.setOpacity (1.0f);

    if (level > 0.55f)
        drawLensHighlight (g, mx, (juce::uint8) juce::roundToInt (255.0 * 0.85 * level));
}

void drawMark (juce::Graphics& g, const CircuitColours& colours, bool snapLook, float mx, const char* label, float p,
               float weight)
{
    // Nearness drives the label, housing, stem and dot. In HYBRID, the weight drives only the
    // lens.
    const bool near = std::abs (p - mx) < nearMarkDistance;
    // A 46-pixel label box centred on the mark, above the lamp housing.
    const juce::Rectangle<int> labelArea (juce::roundToInt (mx - 23.0f), 2, 46, 15);

    if (near)
    {
        // A soft accent pass under the white text reads as a glow.
        g.setColour (colours.accent.withAlpha ((juce::uint8) 0x73));
        g.drawText (label, labelArea, juce::Justification::centred, true);
        g.setColour (juce::Colours::white);
        g.drawText (label, labelArea, juce::Justification::centred, true);
    }
    else
    {
        g.setColour (colours.farLabel);
        g.drawText (label, labelArea, juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0xff07090e));
    g.fillRoundedRectangle (lampHousing (mx), 2.5f);
    g.setColour (near ? colours.accent : colours.farHousing);
    g.drawRoundedRectangle (lampHousing (mx), 2.5f, 1.0f);

    if (snapLook)
        drawSnapLens (g, mx, near);
    else
        drawHybridLens (g, mx, weight);

    g.setColour (near ? colours.accent : colours.farStem);
    // The stem runs from the housing's bottom at 32 down through the groove, which spans 36 to 46.
    g.drawLine (mx, 32.0f, mx, 48.0f, 1.0f);

    g.setColour (near ? colours.fillEnd : colours.farDot);
    g.fillEllipse (mx - 2.5f, 38.5f, 5.0f, 5.0f);
}

// The shadow is the body shifted 1.8 pixels down. Grip lines sit at rows 37 and 44, and an accent
// bar marks the exact position p.
void drawThumb (juce::Graphics& g, const CircuitColours& colours, float p, bool hovered)
{
    const float tx = p - 9.0f;
    const juce::Rectangle<float> body (tx, 30.0f, 18.0f, 22.0f);

    g.setColour (juce::Colour (0x80000000));
    g.fillRoundedRectangle (body.withY (31.8f), 3.0f);

    g.setGradientFill (juce::ColourGradient (colours.thumbTop, tx, 30.0f, colours.thumbBottom, tx, 52.0f, false));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (hovered ? colours.accent : colours.thumbOutline);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);

    g.setColour (juce::Colour (0xff0e1117));
    g.drawHorizontalLine (37, tx + 3.0f, tx + 15.0f);
    g.drawHorizontalLine (44, tx + 3.0f, tx + 15.0f);

    g.setColour (colours.accent);
    g.fillRect (juce::Rectangle<float> (p - 1.0f, 32.5f, 2.0f, 17.0f));
}
} // namespace

//==============================================================================
void CompressorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The flags go to baseButtonColours as well, so push buttons can pick their pressed fill and
    // teal outline. The steps below then apply on top of that, brightening first and then
    // darkening when both flags are set.
    auto paint = baseButtonColours (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (shouldDrawButtonAsHighlighted)
        paint.fill = brightenedForHover (paint.fill);

    if (shouldDrawButtonAsDown)
        paint.fill = darkenedForPress (paint.fill);

    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    const float corner = button.getComponentID() == "chartEnable" ? 3.0f : 4.0f;

    g.setColour (paint.fill);
    g.fillRoundedRectangle (area, corner);
    // The outline is more opaque while hovered than at rest.
    g.setColour (paint.outline.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0xf2 : 0xa6)));
    g.drawRoundedRectangle (area, corner, 1.2f);

    // Drawn after the body so the lamp sits on top of it.
    if (button.getComponentID() == "bypass")
        drawBypassLamp (g, button);
}

juce::Font CompressorLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto& id = button.getComponentID();

    if (id == "chartEnable")
        return getBoldFont (8.0f);

    if (id == "bandLow" || id == "bandHigh" || id == "bandReset")
        return getBoldFont (8.5f);

    // Everything else keeps the framework's own button font and typeface.
    return LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void CompressorLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Forwarded unchanged to the base.
    SmokePurpleLookAndFeel::drawPopupMenuBackground (g, width, height);
}

// With left 0 and right 200: p 50 gives 0.5 / 0.5 / 0, p 100 gives 0 / 1 / 0, and p 150 gives 0 /
// 0.5 / 0.5. Inside the travel the three always add up to 1. A thumb outside it yields values
// below 0 or above 1.
CompressorLookAndFeel::LampWeights CompressorLookAndFeel::lampWeights (float p, float left, float right)
{
    const float mid = (left + right) * 0.5f;
    const float towardsMid = (p - left) / (mid - left);
    const float beyondMid = (p - mid) / (right - mid);

    return { p <= mid ? 1.0f - towardsMid : 0.0f,
             p <= mid ? towardsMid : 1.0f - beyondMid,
             p >= mid ? beyondMid : 0.0f };
}

void CompressorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int, int width, int, float sliderPos, float,
                                              float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Every vertical position is fixed: the slider is always laid out 62 pixels high.
    const bool snapLook = slider.getInterval() >= snapIntervalThreshold;
    const auto& look = snapLook ? snapColours : hybridColours;
    const float left = (float) x;
    const float right = (float) (x + width);
    const float mid = (left + right) * 0.5f;
    const float p = sliderPos;

    // The groove overhangs the travel by 12 pixels at each end, into the 25-pixel margins.
    const juce::Rectangle<float> groove (left - 12.0f, 36.0f, (float) width + 24.0f, 10.0f);
    g.setColour (juce::Colour (0xff090c12));
    g.fillRoundedRectangle (groove, 5.0f);
    g.setColour (look.grooveOutline);
    g.drawRoundedRectangle (groove, 5.0f, 1.2f);

    // The fill is skipped while the thumb sits within a pixel of the left end, which would leave
    // no width to draw.
    if (p > left + 1.0f)
    {
        g.setGradientFill (juce::ColourGradient (look.fillStart, left + 1.0f, 37.5f, look.fillEnd, p, 37.5f, false));
        g.fillRoundedRectangle (left + 1.0f, 37.5f, p - left - 1.0f, 7.0f, 3.0f);
    }

    g.setFont (getBoldFont (11.5f));
    // The marks are drawn after the groove so the stems cross over it. The thumb is drawn last so
    // it covers them.
    const auto weights = lampWeights (p, left, right);
    drawMark (g, look, snapLook, left, "FET", p, weights.fet);
    drawMark (g, look, snapLook, mid, "OPTO", p, weights.opto);
    drawMark (g, look, snapLook, right, "TUBE", p, weights.tube);

    drawThumb (g, look, p, slider.isMouseOverOrDragging());
}

// The 25 matches getSliderLayout's inset, so the positions JUCE computes for the thumb line up
// with the drawn travel.
int CompressorLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The circuit slider's thumb is wide: its travel keeps 25 pixels clear at each end.
    if (slider.getSliderStyle() == juce::Slider::LinearHorizontal)
        return 25;

    // For other sliders, half the size across the track, capped at 12. For example, a 20-high
    // horizontal slider gives 10 and a 30-high one gives 12.
    const int across = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    return juce::jmin (12, (int) std::floor (0.5f * (float) across));
}

void CompressorLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    SmokePurpleLookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                              slider);
}

juce::Slider::SliderLayout CompressorLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Sliders in other styles use the framework's V2 layout, text box included.
    if (slider.getSliderStyle() != juce::Slider::LinearHorizontal)
        return LookAndFeel_V2::getSliderLayout (slider);

    // The marks' labels overhang the travel, so it starts 25 pixels in; no text box.
    juce::Slider::SliderLayout layout;
    // The jmax keeps the travel at least 1 pixel wide for sliders narrower than 51 pixels.
    layout.sliderBounds = { 25, 0, juce::jmax (1, slider.getWidth() - 50), slider.getHeight() };
    layout.textBoxBounds = {};
    return layout;
}
