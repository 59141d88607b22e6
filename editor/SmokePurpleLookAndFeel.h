#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The dark smoke-and-violet look of the window's framework widgets (slider text
// boxes, popup menus, combo boxes, alert windows, text editors) and of its rotary
// knobs. It is never installed as the framework's default look-and-feel, so text
// in a font that names no typeface keeps the framework's default face.
class SmokePurpleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The five colours a knob is painted in.
    struct KnobPalette
    {
        juce::Colour track, outerGlow, innerGlow, accent, tip;
    };

    SmokePurpleLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The palette a knob gets from the fill colour set on the slider itself, if any;
    // hovering lifts the glows and the accent.
    static KnobPalette knobPalette (std::optional<juce::Colour> sliderFillColour, bool hovered);

    // The palette for this slider as it is now. Only a fill colour set on the slider
    // counts: one inherited from a parent or from a look-and-feel does not.
    static KnobPalette knobPaletteFor (const juce::Slider&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmokePurpleLookAndFeel)
};
