#include "editor/PluginEditor.h"

#include "editor/Fonts.h"
#include "editor/MeterDrawing.h"
#include "editor/MeteringReadings.h"
#include "editor/RatioSteps.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
constexpr int windowWidth = 1060;
constexpr int windowHeight = 750;
constexpr int refreshIntervalMs = 16;

const juce::String activeText { "   ACTIVE" };
const juce::String bypassedText { "   BYPASS" };

juce::String styleMixText (int fet, int opto, int tube)
{
    return "FET: " + juce::String (fet) + "%   |   OPTO: " + juce::String (opto) + "%   |   TUBE: "
           + juce::String (tube) + "%";
}

void setUpButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel, const juce::String& componentId,
                  const juce::String& text, juce::Colour textOff)
{
    button.setComponentID (componentId);
    button.setButtonText (text);
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::textColourOffId, textOff);
}

void setUpToggle (juce::TextButton& button, juce::LookAndFeel& lookAndFeel, const juce::String& componentId,
                  const juce::String& text, juce::Colour textOff, juce::Colour textOn)
{
    button.setComponentID (componentId);
    button.setClickingTogglesState (true);
    button.setButtonText (text);
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
}

juce::ColourGradient verticalGradient (juce::Colour top, float x, float y1, juce::Colour bottom, float y2)
{
    return { top, x, y1, bottom, x, y2, false };
}

// One-pixel lines are drawn only where they have some length.
void horizontalLine (juce::Graphics& g, int y, float left, float right)
{
    if (right > left)
        g.drawHorizontalLine (y, left, right);
}

void verticalLine (juce::Graphics& g, int x, float top, float bottom)
{
    if (bottom > top)
        g.drawVerticalLine (x, top, bottom);
}

// Whether any of an element's pixels (with a margin for strokes, shadows and
// anti-aliasing) lie in the area being repainted. Most repaints are the
// metering station's or the chart's, and building the paths and strokes of
// everything else, only to clip them away, would cost more than drawing what
// is actually repainted.
bool showsIn (const juce::Graphics& g, juce::Rectangle<float> area)
{
    return g.clipRegionIntersects (area.expanded (4.0f).getSmallestIntegerContainer());
}

// The whole pixels inside a panel's rounded face, with a pixel to spare for the
// anti-aliased edges.
juce::Rectangle<int> opaqueFaceInterior (juce::Rectangle<float> face, float cornerRadius)
{
    return face.reduced (cornerRadius + 1.0f).getSmallestIntegerContainer().reduced (1);
}

// A linear gradient shows its last colour past its end point. For a gradient
// that ends in full transparency and runs down to the right, the column from
// which nothing shows any more in rows from y down.
float lastVisibleColumn (juce::Point<float> start, juce::Point<float> end, float y)
{
    const auto d = end - start;
    const auto lengthSquared = d.x * d.x + d.y * d.y;
    // Past the end: (p - start) . d >= |d|^2. The higher the row, the further
    // right that boundary lies, so row y bounds every row below it.
    return start.x + std::ceil ((lengthSquared - d.y * (y - start.y)) / d.x) + 1.0f;
}

void drawBoldText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float pointHeight,
                   juce::Justification justification)
{
    g.setFont (getBoldFont (pointHeight));
    g.drawText (text, area, justification, true);
}

void strokeRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner,
                             float thickness)
{
    g.setColour (colour);
    g.drawRoundedRectangle (area, corner, thickness);
}

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area, corner);
}

// A value the user set, told to the host inside whatever gesture is open;
// snapped to the parameter's range and step, as a control would leave it.
void writeNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    const auto plain = parameter.getNormalisableRange().snapToLegalValue (plainValue);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}
} // namespace

//==============================================================================
QuillmarshAudioProcessorEditor::QuillmarshAudioProcessorEditor (QuillmarshAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      spectrumVisualizer (&p.inputFifo, &p.outputFifo, &p.deltaFifo)
{
    namespace ID = ParameterIDs;
    auto& state = audioProcessor.apvts;

    setLookAndFeel (&compressorLookAndFeel);

    addAndMakeVisible (spectrumVisualizer);

    compressorTypeLabel.setText ("COMPRESSOR TYPE", juce::dontSendNotification);
    compressorTypeLabel.setFont (getBoldFont (11.0f));
    compressorTypeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffc4b5fd));
    addAndMakeVisible (compressorTypeLabel);

    styleMixLabel.setText (styleMixText (100, 0, 0), juce::dontSendNotification);
    styleMixLabel.setFont (getBoldFont (12.0f));
    styleMixLabel.setColour (juce::Label::textColourId, juce::Colour (0xff00d2ff));
    styleMixLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (styleMixLabel);

    styleSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    styleSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    styleSlider.setLookAndFeel (&compressorLookAndFeel);
    addAndMakeVisible (styleSlider);

    styleModeSwitch.setTooltip ("Switch Compressor Type between continuous HYBRID morphing and discrete SNAP modes");
    addAndMakeVisible (styleModeSwitch);

    setUpToggle (autoGainButton, compressorLookAndFeel, "autoGain", "AUTO GAIN", juce::Colour (0xff70819c),
                 juce::Colour (0xff00f5d4));
    addAndMakeVisible (autoGainButton);

    ratioStepButton.setComponentID ("ratioStep");
    ratioStepButton.setClickingTogglesState (true);
    ratioStepButton.setToggleState (true, juce::dontSendNotification);
    ratioStepButton.setButtonText ("STEP");
    ratioStepButton.setLookAndFeel (&compressorLookAndFeel);
    ratioStepButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff8f9eb5));
    ratioStepButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00f5d4));
    ratioStepButton.setTooltip ("Ratio Step Mode: When selected, progress ratio in discrete steps (2:1, 4:1, 8:1, "
                                "12:1, 20:1). When deselected, progress smoothly.");
    addAndMakeVisible (ratioStepButton);
    ratioSlider.stepMode = true;
    ratioStepButton.onStep = [this] (int direction) { stepRatio (ratioSlider, direction); };
    ratioStepButton.onClick = [this] { applyRatioStepMode (ratioSlider, ratioStepButton.getToggleState()); };

    const juce::Colour dynamicsFill (0xffdf80ff), dynamicsCaption (0xffdfb8ff);
    setupRotarySlider (thresholdSlider, thresholdLabel, "THRESHOLD", "dB", dynamicsFill, dynamicsCaption);
    setupRotarySlider (ratioSlider, ratioLabel, "RATIO", ":1", dynamicsFill, dynamicsCaption);
    setupRotarySlider (attackSlider, attackLabel, "ATTACK", "ms", dynamicsFill, dynamicsCaption);
    setupRotarySlider (releaseSlider, releaseLabel, "RELEASE", "ms", dynamicsFill, dynamicsCaption);
    setupRotarySlider (kneeSlider, kneeLabel, "KNEE", "dB", dynamicsFill, dynamicsCaption);
    setupRotarySlider (makeupSlider, makeupLabel, "MAKEUP", "dB", dynamicsFill, dynamicsCaption);
    setupRotarySlider (mixSlider, mixLabel, "DRY / WET", "%", dynamicsFill, dynamicsCaption);

    thresholdAttachment = std::make_unique<SliderAttachment> (state, ID::threshold, thresholdSlider);
    ratioAttachment = std::make_unique<SliderAttachment> (state, ID::ratio, ratioSlider);
    attackAttachment = std::make_unique<SliderAttachment> (state, ID::attack, attackSlider);
    releaseAttachment = std::make_unique<SliderAttachment> (state, ID::release, releaseSlider);
    kneeAttachment = std::make_unique<SliderAttachment> (state, ID::knee, kneeSlider);
    makeupAttachment = std::make_unique<SliderAttachment> (state, ID::makeup, makeupSlider);
    mixAttachment = std::make_unique<SliderAttachment> (state, ID::mix, mixSlider);

    addAndMakeVisible (curveDisplay);
    thresholdSlider.onValueChange = [this] { updateCurveDisplay(); };
    ratioSlider.onValueChange = [this] { updateCurveDisplay(); };
    kneeSlider.onValueChange = [this] { updateCurveDisplay(); };
    updateCurveDisplay();

    styleAttachment = std::make_unique<SliderAttachment> (state, ID::style, styleSlider);
    styleLockAttachment = std::make_unique<ButtonAttachment> (state, ID::styleLock, styleModeSwitch);
    autoGainAttachment = std::make_unique<ButtonAttachment> (state, ID::autoGain, autoGainButton);

    setUpToggle (bypassButton, compressorLookAndFeel, "bypass", activeText, juce::Colours::white,
                 juce::Colour (0xfff0abfc));
    bypassButton.setTooltip ("Toggle full plugin bypass (A/B testing)");
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (state, ID::bypass, bypassButton);

    // Only the embedded document: a logo that cannot be read leaves the brand
    // name painted in its place.
    logoDrawable = juce::Drawable::createFromImageData (BinaryData::KestruneLogo_svg,
                                                        static_cast<size_t> (BinaryData::KestruneLogo_svgSize));

    setUpButton (presetPrevButton, compressorLookAndFeel, "presetPrev", "<", juce::Colour (0xff00f5d4));
    presetPrevButton.setTooltip ("Previous preset");
    addAndMakeVisible (presetPrevButton);
    setUpButton (presetDisplayButton, compressorLookAndFeel, "presetDisplay",
                 audioProcessor.presetManager.currentPresetName, juce::Colours::white);
    presetDisplayButton.setTooltip ("Click to open Preset Browser & Configuration Menu");
    addAndMakeVisible (presetDisplayButton);
    setUpButton (presetNextButton, compressorLookAndFeel, "presetNext", ">", juce::Colour (0xff00f5d4));
    presetNextButton.setTooltip ("Next preset");
    addAndMakeVisible (presetNextButton);
    presetPrevButton.onClick = [this] { selectPreviousPreset(); };
    presetNextButton.onClick = [this] { selectNextPreset(); };
    presetDisplayButton.onClick = [this] { showPresetMenu(); };

    // No typeface named: these two show in the framework's default face.
    const juce::Font defaultBold (11.0f, juce::Font::bold);
    colorationTitleLabel.setText ("ANALOG COLORATION", juce::dontSendNotification);
    colorationTitleLabel.setFont (defaultBold);
    colorationTitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffd700));
    addAndMakeVisible (colorationTitleLabel);

    styleDescriptionLabel.setText ("CLASS-A TRANSISTOR EDGE", juce::dontSendNotification);
    styleDescriptionLabel.setFont (defaultBold);
    styleDescriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffe082));
    styleDescriptionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (styleDescriptionLabel);

    setUpToggle (colorEnableButton, compressorLookAndFeel, "colorEnable", "COLOR: ON", juce::Colour (0xffa68840),
                 juce::Colour (0xffffd700));
    colorEnableButton.setTooltip ("Enable or bypass analog harmonic coloration");
    addAndMakeVisible (colorEnableButton);
    setUpToggle (colorDeltaButton, compressorLookAndFeel, "colorDelta", "DELTA: OFF", juce::Colour (0xffa68840),
                 juce::Colour (0xfffff176));
    colorDeltaButton.setTooltip (
        "Audition Delta: Listen only to the pure harmonic coloration impact added to the signal");
    addAndMakeVisible (colorDeltaButton);

    const juce::Colour colorationFill (0xffffd700), colorationCaption (0xffffd54f);
    setupRotarySlider (driveSlider, driveLabel, "DRIVE", "%", colorationFill, colorationCaption);
    setupRotarySlider (impactSlider, impactLabel, "IMPACT", "%", colorationFill, colorationCaption);
    setupRotarySlider (warmthSlider, warmthLabel, "WARMTH", "%", colorationFill, colorationCaption);
    setupRotarySlider (toneSlider, toneLabel, "TONE", {}, colorationFill, colorationCaption);

    colorEnableAttachment = std::make_unique<ButtonAttachment> (state, ID::colorEnable, colorEnableButton);
    colorDeltaAttachment = std::make_unique<ButtonAttachment> (state, ID::colorDelta, colorDeltaButton);
    colorDriveAttachment = std::make_unique<SliderAttachment> (state, ID::colorDrive, driveSlider);
    colorImpactAttachment = std::make_unique<SliderAttachment> (state, ID::colorImpact, impactSlider);
    colorWarmthAttachment = std::make_unique<SliderAttachment> (state, ID::colorWarmth, warmthSlider);
    colorToneAttachment = std::make_unique<SliderAttachment> (state, ID::colorTone, toneSlider);

    // The attachments above set their controls before these callbacks exist;
    // these calls bring the snapping and the mix label in line once. Opening the
    // window moves no parameter: a blend that the host set while SNAP is on
    // stays, and shows as it is.
    styleSlider.setWholeCircuitsOnly (styleModeSwitch.getToggleState());
    updateStyleMixLabel (static_cast<float> (styleSlider.getValue()));
    styleSlider.onValueChange = [this] { updateStyleMixLabel (static_cast<float> (styleSlider.getValue())); };
    // onClick runs for every change of the switch, the host's through the
    // attachment included; only the user's own switch to SNAP moves the style.
    styleModeSwitch.onClick = [this] { applyStyleSnapMode (styleModeSwitch.getToggleState()); };
    styleModeSwitch.onUserToggle = [this]
    {
        if (styleModeSwitch.getToggleState())
            putStyleOnNearestCircuit();
    };

    setUpToggle (chartEnableButton, compressorLookAndFeel, "chartEnable", "CHART: ON", juce::Colour (0xff70819c),
                 juce::Colour (0xff00f5d4));
    addAndMakeVisible (chartEnableButton);
    // Installed before the attachment, so the attachment's first update already
    // reaches the display.
    chartEnableButton.onClick = [this]
    {
        const auto on = chartEnableButton.getToggleState();
        chartEnableButton.setButtonText (on ? "CHART: ON" : "CHART: OFF");
        spectrumVisualizer.setChartEnabled (on);
    };
    chartEnableAttachment = std::make_unique<ButtonAttachment> (state, ID::chartEnable, chartEnableButton);

    // The band buttons switch by the limits the processor uses for the current
    // parameters, not by their own toggle state, which only follows those limits
    // on the next tick, nor by what the last audio block used: a host may run
    // no audio at all while the window is open.
    setUpToggle (bandLowButton, compressorLookAndFeel, "bandLow", "LOW: OFF (20Hz)", juce::Colour (0xff70819c),
                 juce::Colour (0xff00f5d4));
    addAndMakeVisible (bandLowButton);
    bandLowButton.onClick = [this]
    {
        const auto band = audioProcessor.currentBandLimits();
        setBandLimits (band.lowIsOn() ? 20.0f : 120.0f, band.highHz);
    };

    setUpToggle (bandHighButton, compressorLookAndFeel, "bandHigh", "HIGH: OFF (20k)", juce::Colour (0xff70819c),
                 juce::Colour (0xffffab91));
    addAndMakeVisible (bandHighButton);
    bandHighButton.onClick = [this]
    {
        const auto band = audioProcessor.currentBandLimits();
        setBandLimits (band.lowHz, band.highIsOn() ? 20000.0f : 6000.0f);
    };

    setUpButton (bandResetButton, compressorLookAndFeel, "bandReset", "FULL SPECTRUM", juce::Colour (0xff8a9bb2));
    addAndMakeVisible (bandResetButton);
    bandResetButton.onClick = [this] { setBandLimits (20.0f, 20000.0f); };

    // A marker's drag (or double-click reset) is one gesture on the limit it
    // moves, as a knob's drag is: a host recording touch automation keeps the
    // whole move, and one playing it back leaves the limit to the user until the
    // release. The other limit is left alone.
    spectrumVisualizer.onMarkerChangeStarted = [this] (int marker)
    {
        if (auto* limit = bandLimitParameter (marker))
            dragGestures.beginDrag (*limit);
    };
    spectrumVisualizer.onMarkerMoved = [this] (int marker, float hz)
    {
        if (auto* limit = bandLimitParameter (marker))
            writeNotifyingHost (*limit, hz);
    };
    spectrumVisualizer.onMarkerChangeEnded = [this] (int marker)
    {
        if (auto* limit = bandLimitParameter (marker))
            dragGestures.endDrag (*limit);
    };

    // Every slider bound through an attachment: its drags open gestures.
    const std::pair<juce::Slider*, const juce::String*> draggedParameters[] {
        { &thresholdSlider, &ID::threshold }, { &ratioSlider, &ID::ratio },        { &attackSlider, &ID::attack },
        { &releaseSlider, &ID::release },     { &kneeSlider, &ID::knee },          { &makeupSlider, &ID::makeup },
        { &mixSlider, &ID::mix },             { &styleSlider, &ID::style },        { &driveSlider, &ID::colorDrive },
        { &impactSlider, &ID::colorImpact },  { &warmthSlider, &ID::colorWarmth }, { &toneSlider, &ID::colorTone }
    };

    for (const auto& [slider, parameterId] : draggedParameters)
        if (auto* parameter = state.getParameter (*parameterId))
            dragGestures.watch (*slider, *parameter);

    setSize (windowWidth, windowHeight);
    startTimer (refreshIntervalMs);
}

QuillmarshAudioProcessorEditor::~QuillmarshAudioProcessorEditor()
{
    stopTimer();
    closePresetMenuAndDialogs();

    for (auto* slider : std::initializer_list<juce::Slider*> { &thresholdSlider, &ratioSlider, &attackSlider,
                                                               &releaseSlider, &kneeSlider, &makeupSlider, &mixSlider,
                                                               &driveSlider, &impactSlider, &warmthSlider,
                                                               &toneSlider, &styleSlider })
        slider->setLookAndFeel (nullptr);

    for (auto* button : { &bypassButton, &presetPrevButton, &presetDisplayButton, &presetNextButton,
                          &colorEnableButton, &colorDeltaButton })
        button->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

void QuillmarshAudioProcessorEditor::setupRotarySlider (juce::Slider& slider, juce::Label& caption,
                                                        const juce::String& captionText, const juce::String& unit,
                                                        juce::Colour fillColour, juce::Colour captionColour)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 20);
    slider.setTextValueSuffix (" " + unit);
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fillColour);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId,
                      fillColour.withMultipliedBrightness (0.25f).withAlpha (static_cast<juce::uint8> (0x73)));
    slider.setLookAndFeel (&knobLookAndFeel);
    addAndMakeVisible (slider);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (getBoldFont (12.0f));
    caption.setColour (juce::Label::textColourId, captionColour);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);
}

void QuillmarshAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    presetPrevButton.setBounds (260, 26, 32, 28);
    presetDisplayButton.setBounds (298, 26, 344, 28);
    presetNextButton.setBounds (648, 26, 32, 28);
    bypassButton.setBounds (712, 26, 112, 28);

    spectrumVisualizer.setBounds (20, 74, w - 40, 240);
    chartEnableButton.setBounds (30, 80, 72, 16);
    bandLowButton.setBounds (w - 358, 91, 104, 22);
    bandHighButton.setBounds (w - 246, 91, 104, 22);
    bandResetButton.setBounds (w - 134, 91, 104, 22);

    meterArea = { 805, 324, 235, h - 338 };

    compressorTypeLabel.setBounds (42, 338, 160, 18);
    styleModeSwitch.setBounds (380, 336, 134, 20);
    styleSlider.setBounds (30, 360, 495, 62);
    styleMixLabel.setBounds (40, 426, 475, 22);

    thresholdSlider.setBounds (36, 492, 68, 68);
    thresholdLabel.setBounds (36, 562, 68, 16);
    ratioStepButton.setBounds (124, 466, 68, 18);
    ratioSlider.setBounds (124, 492, 68, 68);
    ratioLabel.setBounds (124, 562, 68, 16);
    kneeSlider.setBounds (212, 492, 68, 68);
    kneeLabel.setBounds (212, 562, 68, 16);
    curveDisplay.setBounds (304, 464, 216, 118);
    autoGainButton.setBounds (284, 598, 92, 20);

    attackSlider.setBounds (38, 624, 68, 68);
    attackLabel.setBounds (38, 694, 68, 16);
    releaseSlider.setBounds (164, 624, 68, 68);
    releaseLabel.setBounds (164, 694, 68, 16);
    makeupSlider.setBounds (290, 624, 68, 68);
    makeupLabel.setBounds (290, 694, 68, 16);
    mixSlider.setBounds (416, 624, 68, 68);
    mixLabel.setBounds (416, 694, 68, 16);

    colorationTitleLabel.setBounds (562, 338, 150, 18);
    colorEnableButton.setBounds (562, 364, 102, 26);
    colorDeltaButton.setBounds (674, 364, 102, 26);
    styleDescriptionLabel.setBounds (560, 410, 220, 24);

    driveSlider.setBounds (566, 492, 70, 70);
    driveLabel.setBounds (566, 564, 70, 16);
    impactSlider.setBounds (684, 492, 70, 70);
    impactLabel.setBounds (684, 564, 70, 16);
    warmthSlider.setBounds (566, 624, 70, 70);
    warmthLabel.setBounds (566, 696, 70, 16);
    toneSlider.setBounds (684, 624, 70, 70);
    toneLabel.setBounds (684, 696, 70, 16);
}

//==============================================================================
void QuillmarshAudioProcessorEditor::updateCurveDisplay()
{
    curveDisplay.setParameters (static_cast<float> (thresholdSlider.getValue()),
                                static_cast<float> (ratioSlider.getValue()),
                                static_cast<float> (kneeSlider.getValue()));
}

void QuillmarshAudioProcessorEditor::setBandLimits (float lowHz, float highHz)
{
    // Two gestures, the low limit first; the processor orders and clamps them.
    writeInOneGesture (ParameterIDs::bandLow, lowHz);
    writeInOneGesture (ParameterIDs::bandHigh, highHz);
}

void QuillmarshAudioProcessorEditor::writeInOneGesture (const juce::String& parameterId, float plainValue)
{
    auto* parameter = audioProcessor.apvts.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    writeNotifyingHost (*parameter, plainValue);
    parameter->endChangeGesture();
}

juce::RangedAudioParameter* QuillmarshAudioProcessorEditor::bandLimitParameter (int marker) const
{
    if (marker == SpectrumVisualizer::lowMarker)
        return audioProcessor.apvts.getParameter (ParameterIDs::bandLow);

    if (marker == SpectrumVisualizer::highMarker)
        return audioProcessor.apvts.getParameter (ParameterIDs::bandHigh);

    return nullptr;
}

//==============================================================================
void QuillmarshAudioProcessorEditor::updateStyleMixLabel (float styleValue)
{
    int fet = 0, opto = 0, tube = 0;

    if (styleValue <= 0.005f)
        fet = 100;
    else if (styleValue >= 1.995f)
        tube = 100;
    else if (std::abs (styleValue - 1.0f) <= 0.005f)
        opto = 100;
    else if (styleValue < 1.0f)
    {
        fet = static_cast<int> (std::lround ((1.0f - styleValue) * 100.0f));
        opto = 100 - fet;
    }
    else
    {
        opto = static_cast<int> (std::lround ((2.0f - styleValue) * 100.0f));
        tube = 100 - opto;
    }

    // SNAP shows in the colour only: it restricts the user's own moves, and a
    // blend that the host or a preset set while it is on is what the audio runs,
    // so it reads as that blend.
    const juce::Colour colour (styleModeSwitch.getToggleState() ? 0xfffff176 : 0xff00f5d4);
    styleMixLabel.setColour (juce::Label::textColourId, colour);
    styleMixLabel.setText (styleMixText (fet, opto, tube), juce::dontSendNotification);
}

void QuillmarshAudioProcessorEditor::applyStyleSnapMode (bool snap)
{
    // It writes nothing: it also runs when the host switches the mode (an
    // automated switch, a restored state, a preset), and the style the host
    // holds is the style the audio runs.
    styleSlider.setWholeCircuitsOnly (snap);

    styleSlider.repaint();
    updateStyleMixLabel (static_cast<float> (styleSlider.getValue()));
    repaint();
}

void QuillmarshAudioProcessorEditor::putStyleOnNearestCircuit()
{
    const auto current = static_cast<float> (styleSlider.getValue());
    const auto nearest = std::round (current);

    // A move of the user's; the slider follows the parameter through its
    // attachment.
    if (nearest != current)
        writeInOneGesture (ParameterIDs::style, nearest);
}

juce::String formatFrequency (float hz)
{
    if (hz >= 10000.0f)
        return juce::String (static_cast<double> (hz * 0.001f), 0) + " kHz";

    if (hz >= 1000.0f)
        return juce::String (hz * 0.001f, 1) + " kHz";

    return juce::String (std::lround (hz)) + " Hz";
}

//==============================================================================
void QuillmarshAudioProcessorEditor::timerCallback()
{
    // First, so that the rest of the tick shows what a missed release changed.
    missedReleases.timerTick();

    auto& presets = audioProcessor.presetManager;
    auto& compressor = audioProcessor.compressor;

    // 1. The preset display follows the preset manager, whoever changed it.
    if (presetDisplayButton.getButtonText() != presets.currentPresetName)
        presetDisplayButton.setButtonText (presets.currentPresetName);

    // 2. Meters: gain reduction rises at once and falls smoothly; peaks decay.
    const auto gainReduction = compressor.gainReductionDb.load (std::memory_order_relaxed);
    meterGainReductionDb = gainReduction > meterGainReductionDb
                               ? gainReduction
                               : 0.15f * gainReduction + 0.85f * meterGainReductionDb;
    meterInputLevel = juce::jmax (compressor.inputPeak.load (std::memory_order_relaxed), 0.9f * meterInputLevel);
    meterOutputLevel = juce::jmax (compressor.outputPeak.load (std::memory_order_relaxed), 0.9f * meterOutputLevel);

    // 3. Whatever moved the switch, the slider's snapping agrees with it.
    const auto snap = styleModeSwitch.getToggleState();

    if (snap != (styleSlider.getInterval() == 1.0))
        applyStyleSnapMode (snap);

    // 4. The switch's thumb glides towards its segment.
    glideThumbTowardsState (styleModeSwitch);

    // 5.
    const auto style = static_cast<float> (styleSlider.getValue());
    updateStyleMixLabel (style);

    // 6.
    autoGainButton.setButtonText (
        autoGainButton.getToggleState()
            ? "AUTO: +" + juce::String (compressor.autoGainDb.load (std::memory_order_relaxed), 1) + " dB"
            : juce::String ("AUTO GAIN"));

    // 7. STEP has no parameter: it mirrors the knob's step mode.
    if (ratioStepButton.getButtonText() != "STEP")
        ratioStepButton.setButtonText ("STEP");

    ratioStepButton.setToggleState (ratioSlider.stepMode, juce::dontSendNotification);

    // 8.
    juce::String description;

    if (style <= 0.02f)
        description = "FET | TRANSISTOR ODD BITE";
    else if (std::abs (style - 1.0f) <= 0.02f)
        description = "OPTO | SILKY 2ND HARMONIC SHEEN";
    else if (style >= 1.98f)
        description = "TUBE | TRIODE WARMTH & GLUE";
    else if (style < 1.0f)
    {
        const auto fet = static_cast<int> (std::lround ((1.0f - style) * 100.0f));
        description = "HYBRID | " + juce::String (fet) + "% FET / " + juce::String (100 - fet) + "% OPTO";
    }
    else
    {
        const auto opto = static_cast<int> (std::lround ((2.0f - style) * 100.0f));
        description = "HYBRID | " + juce::String (opto) + "% OPTO / " + juce::String (100 - opto) + "% TUBE";
    }

    // 9.
    bypassButton.setButtonText (bypassButton.getToggleState() ? bypassedText : activeText);

    // 10.
    updateCurveDisplay();

    // 11. DELTA takes over the description and its colour.
    const auto colourOn = colorEnableButton.getToggleState();
    const auto deltaOn = colorDeltaButton.getToggleState();
    colorEnableButton.setButtonText (colourOn ? "COLOR: ON" : "COLOR: OFF");
    colorDeltaButton.setButtonText (deltaOn ? "DELTA: SOLO" : "DELTA: OFF");

    juce::Colour descriptionColour;

    if (deltaOn)
    {
        description = driveSlider.getValue() < 0.5 ? "DELTA AUDITION | INCREASE DRIVE"
                                                   : "AUDITIONING PURE HARMONIC DELTA";
        descriptionColour = juce::Colour (0xffffea00);
    }
    else
    {
        descriptionColour = colourOn ? juce::Colour (0xffffa000) : juce::Colour (0xff70819c);
    }

    // The text of step 8 goes in only once DELTA has had its say, so a steady
    // window sets the same text every tick and repaints nothing.
    styleDescriptionLabel.setText (description, juce::dontSendNotification);
    styleDescriptionLabel.setColour (juce::Label::textColourId, descriptionColour);

    // 12.
    const auto chartOn = chartEnableButton.getToggleState();
    chartEnableButton.setButtonText (chartOn ? "CHART: ON" : "CHART: OFF");
    spectrumVisualizer.setChartEnabled (chartOn);

    // 13. While the chart is on, the display follows the processor and drains
    // the analysis feeds: this is their only reader. The band is the one the
    // processor derives from the parameters, also while no audio runs.
    const auto band = audioProcessor.currentBandLimits();

    if (chartOn)
    {
        spectrumVisualizer.setBandLimits (band.lowHz, band.highHz);
        spectrumVisualizer.setStyle (style);
        spectrumVisualizer.setColorationState (deltaOn || colourOn, static_cast<float> (driveSlider.getValue()),
                                               static_cast<float> (impactSlider.getValue()));
        // The bins' frequencies follow the rate the host actually runs at.
        spectrumVisualizer.setSampleRate (audioProcessor.getSampleRate());
        spectrumVisualizer.drainAnalysisFifos();
    }

    // 14. The band buttons show the limits the processor uses.
    bandLowButton.setToggleState (band.lowIsOn(), juce::dontSendNotification);
    bandLowButton.setButtonText (band.lowIsOn() ? "LOW: " + formatFrequency (band.lowHz)
                                                : juce::String ("LOW: OFF (20Hz)"));

    bandHighButton.setToggleState (band.highIsOn(), juce::dontSendNotification);
    bandHighButton.setButtonText (band.highIsOn() ? "HIGH: " + formatFrequency (band.highHz)
                                                  : juce::String ("HIGH: OFF (20k)"));

    // 15. Only the metering station is repainted, and there only what shows a
    // different reading from the last tick's: a bar that moved, a readout whose
    // text changed, a mark that lit up or went out.
    if (! meterArea.isEmpty())
    {
        const auto readings = MeteringReadings::of (meterGainReductionDb, meterInputLevel, meterOutputLevel,
                                                    getHeight());

        for (const auto& area : readings.areasThatDiffer (lastTickReadings))
            repaint (area.getIntersection (meterArea));

        lastTickReadings = readings;
    }

#if JUCE_WINDOWS
    // 16. Last: what this tick asked for is painted now, and the painting may
    // dispatch messages that close the window.
    vBlankFallback.timerTick();
#endif
}

//==============================================================================
void QuillmarshAudioProcessorEditor::selectPreviousPreset()
{
    selectPresetAtOffset (-1);
}

void QuillmarshAudioProcessorEditor::selectNextPreset()
{
    selectPresetAtOffset (1);
}

// One list: the factory presets, then the user presets. A preset restored from
// the user default or an imported file has no place in it (index -1) and counts
// as the first factory preset, or as the last factory one when a user preset was
// current before.
//
// A user preset that fails to load (damaged, emptied, gone since the last scan)
// is stepped over in the arrow's direction, or it would stop the arrow at itself
// for good. At most one round: the current position is not loaded again, so
// when nothing else loads, nothing changes.
void QuillmarshAudioProcessorEditor::selectPresetAtOffset (int offset)
{
    auto& presets = audioProcessor.presetManager;
    const auto factoryCount = presets.factoryPresets.size();
    const auto total = factoryCount + presets.userPresets.size();
    const auto position = presets.currentPresetIsUser ? presets.currentPresetIndex + factoryCount
                                                      : juce::jmax (0, presets.currentPresetIndex);
    const auto direction = offset < 0 ? -1 : 1;

    for (int steps = 1; steps < total; ++steps)
    {
        const auto target = ((position + direction * steps) % total + total) % total;

        if (target < factoryCount)
        {
            presets.loadFactoryPreset (target);
            break;
        }

        if (presets.loadUserPreset (target - factoryCount))
            break;
    }

    presetDisplayButton.setButtonText (presets.currentPresetName);
}

//==============================================================================
void QuillmarshAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The metering station is repainted on every tick, and all but its readings
    // never changes: its artwork comes from a kept picture, and only the readings
    // are drawn. Everything outside it is drawn as it always was.
    const auto kept = meteringArtwork.draw (g, meterArea, CachedArtwork::originInWindow (*this), 0,
                                            [this] (juce::Graphics& artwork) { paintArtwork (artwork); });

    {
        juce::Graphics::ScopedSaveState aroundTheStation (g);

        if (kept)
            g.excludeClipRegion (meterArea);

        if (! g.isClipEmpty())
            paintArtwork (g);
    }

    if (showsIn (g, meterArea.toFloat()))
        paintMeteringStation (g);
}

void QuillmarshAudioProcessorEditor::setKeepsArtwork (bool shouldKeep)
{
    meteringArtwork.setEnabled (shouldKeep);
    spectrumVisualizer.setKeepsArtwork (shouldKeep);
    repaint();
}

// Everything but the metering station's readings: the background, the frame,
// the panels and their captions, the logo, and the station's meter frames and
// readout boxes.
void QuillmarshAudioProcessorEditor::paintArtwork (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto wi = getWidth();
    const auto hi = getHeight();

    // Background, sheen and the glow behind the chart. The metering station is
    // repainted some 60 times a second and the chart whenever it has analysed a
    // block, so nothing is filled where it cannot show: not under the opaque
    // body of the spectrum display (a rounded rectangle, corner 6) nor under the
    // metering panel's opaque face, which cover it entirely, and not where the
    // sheen and the glow have faded to nothing (past their gradients' ends both
    // are fully transparent).
    {
        juce::Graphics::ScopedSaveState unobscured (g);
        g.excludeClipRegion (opaqueFaceInterior (spectrumVisualizer.getBounds().toFloat(), 6.0f));
        g.excludeClipRegion (opaqueFaceInterior ({ 805.0f, 324.0f, 235.0f, h - 338.0f }, 8.0f));

        juce::ColourGradient background (juce::Colour (0xff20242b), 0.0f, 0.0f, juce::Colour (0xff0e1014), w, h,
                                         false);
        background.addColour (0.35, juce::Colour (0xff181b21));
        background.addColour (0.75, juce::Colour (0xff121419));
        g.setGradientFill (background);
        g.fillAll();

        const auto sheenEnd = 0.45f * w;
        juce::ColourGradient sheen (juce::Colour (0x00000000), 0.0f, 0.0f, juce::Colour (0x1ec0d0e0), sheenEnd, 0.0f,
                                    false);
        sheen.addColour (0.7, juce::Colour (0x0c90a8c0));
        sheen.addColour (1.0, juce::Colour (0x00000000));
        g.setGradientFill (sheen);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h).withRight (std::ceil (sheenEnd) + 1.0f));

        const juce::Point<float> glowStart (0.0f, 120.0f), glowEnd (0.7f * w, 320.0f);
        const juce::Rectangle<float> glowBand (0.0f, 75.0f, w, 280.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x14a0b4cc), glowStart, juce::Colour (0x00000000),
                                                 glowEnd, false));
        g.fillRect (glowBand.withRight (juce::jmin (w, lastVisibleColumn (glowStart, glowEnd, glowBand.getY()))));
    }

    // The bevelled frame: light top and left edges, dark bottom and right ones.
    g.setColour (juce::Colour (0xff4b5563));
    horizontalLine (g, 0, 0.0f, w);
    verticalLine (g, 0, 0.0f, h);
    g.setColour (juce::Colour (0xff374151));
    horizontalLine (g, 1, 1.0f, w - 1.0f);
    verticalLine (g, 1, 1.0f, h - 1.0f);
    g.setColour (juce::Colour (0xff050608));
    horizontalLine (g, hi - 1, 0.0f, w);
    verticalLine (g, wi - 1, 0.0f, h);
    g.setColour (juce::Colour (0xff0a0c10));
    horizontalLine (g, hi - 2, 1.0f, w - 1.0f);
    verticalLine (g, wi - 2, 1.0f, h - 1.0f);
    g.setColour (juce::Colour (0xff1f242d));
    g.drawRect (juce::Rectangle<float> (4.0f, 4.0f, w - 8.0f, h - 8.0f), 1.0f);

    drawScrew (g, 11.0f, 11.0f, 5.5f);
    drawScrew (g, w - 11.0f, 11.0f, 5.5f);
    drawScrew (g, 11.0f, h - 11.0f, 5.5f);
    drawScrew (g, w - 11.0f, h - 11.0f, 5.5f);
    drawScrew (g, 11.0f, 256.0f, 5.0f);
    drawScrew (g, w - 11.0f, 256.0f, 5.0f);

    // Header bar.
    {
        const auto headerHeight = juce::jmin (75.0f, h);
        g.setGradientFill (verticalGradient (juce::Colour (0xff171a21), 0.0f, 0.0f, juce::Colour (0xff0d0f13),
                                             headerHeight));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, headerHeight));
        g.setColour (juce::Colour (0xff374151));
        horizontalLine (g, static_cast<int> (headerHeight) - 1, 0.0f, w);
        g.setColour (juce::Colour (0xff08090c));
        horizontalLine (g, static_cast<int> (headerHeight), 0.0f, w);
    }

    // Title plate.
    if (showsIn (g, { 18.0f, 12.0f, 222.0f, 57.0f }))
    {
        const juce::Rectangle<float> plate (18.0f, 12.0f, 222.0f, 52.0f);
        fillRoundedRectangle (g, { 18.0f, 15.0f, 222.0f, 52.0f }, juce::Colour (0xa0000000), 5.0f);
        fillRoundedRectangle (g, { 18.0f, 17.0f, 222.0f, 52.0f }, juce::Colour (0x50000000), 6.0f);

        juce::ColourGradient face = verticalGradient (juce::Colour (0xff343a46), 18.0f, 12.0f,
                                                      juce::Colour (0xff15181f), 64.0f);
        face.addColour (0.15, juce::Colour (0xff2b313c));
        face.addColour (0.5, juce::Colour (0xff20252e));
        face.addColour (0.85, juce::Colour (0xff191d24));
        g.setGradientFill (face);
        g.fillRoundedRectangle (plate, 4.0f);

        g.setGradientFill (verticalGradient (juce::Colour (0x1bffffff), 18.0f, 12.0f, juce::Colour (0x00ffffff),
                                             30.0f));
        g.fillRoundedRectangle (plate, 4.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7e8d9f), 18.0f, 12.0f, juce::Colour (0xff0a0c10),
                                                 240.0f, 64.0f, false));
        g.drawRoundedRectangle (plate, 4.0f, 1.4f);
        strokeRoundedRectangle (g, { 20.5f, 14.5f, 217.0f, 47.0f }, juce::Colour (0xff0e1116), 3.0f, 0.8f);

        drawScrew (g, 24.0f, 18.0f, 2.8f);
        drawScrew (g, 234.0f, 18.0f, 2.8f);
        drawScrew (g, 24.0f, 58.0f, 2.8f);
        drawScrew (g, 234.0f, 58.0f, 2.8f);

        g.setColour (juce::Colour (0xff050608));
        drawBoldText (g, "QUILLMARSH", { 18.0f, 19.0f, 222.0f, 22.0f }, 19.0f, juce::Justification::centred);
        g.setGradientFill (verticalGradient (juce::Colours::white, 129.0f, 18.0f, juce::Colour (0xffc5d0dc), 40.0f));
        drawBoldText (g, "QUILLMARSH", { 18.0f, 18.0f, 222.0f, 22.0f }, 19.0f, juce::Justification::centred);

        g.setColour (juce::Colour (0xff06070a));
        drawBoldText (g, "HYBRID COMPRESSOR", { 18.0f, 42.0f, 222.0f, 16.0f }, 9.5f, juce::Justification::centred);
        g.setColour (juce::Colour (0xffd8b4fe));
        drawBoldText (g, "HYBRID COMPRESSOR", { 18.0f, 41.0f, 222.0f, 16.0f }, 9.5f, juce::Justification::centred);
    }

    // Preset bar and bypass panels.
    if (showsIn (g, { 250.0f, 12.0f, 440.0f, 54.5f }))
    {
        drawPanel (g, { 250.0f, 12.0f, 440.0f, 52.0f }, juce::Colour (0xff161921), juce::Colour (0xff0c0e12),
                   juce::Colour (0xff323a46), juce::Colour (0xff060709), 5.0f, 1.0f);
        g.setColour (juce::Colour (0xd900d2ff));
        drawBoldText (g, "PRESET / CONFIGURATION", { 260.0f, 14.0f, 250.0f, 12.0f }, 9.5f, juce::Justification::left);
    }

    if (showsIn (g, { 700.0f, 12.0f, 136.0f, 54.5f }))
    {
        drawPanel (g, { 700.0f, 12.0f, 136.0f, 52.0f }, juce::Colour (0xff241038), juce::Colour (0xff12061d),
                   juce::Colour (0xffc084fc), juce::Colour (0xff3b1259), 5.0f, 1.2f);
        g.setColour (juce::Colour (0xffc084fc));
        drawBoldText (g, "PLUGIN", { 710.0f, 14.0f, 100.0f, 12.0f }, 9.5f, juce::Justification::left);
    }

    // Brand logo, or the brand name when there is no logo.
    {
        const juce::Rectangle<float> logoBox (954.0f, 10.0f, 88.0f, 17.0f);

        if (logoDrawable != nullptr)
        {
            // Drawn with an opacity, the logo goes through a layer as large as
            // the area being repainted: keep that layer to the logo's own box.
            if (g.clipRegionIntersects (logoBox.getSmallestIntegerContainer()))
            {
                juce::Graphics::ScopedSaveState logoOnly (g);
                g.reduceClipRegion (logoBox.getSmallestIntegerContainer());
                logoDrawable->drawWithin (g, logoBox, juce::RectanglePlacement::centred, 0.95f);
            }
        }
        else
        {
            g.setColour (juce::Colour (0xd9ffffff));
            drawBoldText (g, "KESTRUNE", logoBox, 11.0f, juce::Justification::centred);
        }
    }

    // Dynamics panel.
    if (showsIn (g, { 20.0f, 324.0f, 515.0f, h - 335.5f }))
    {
        drawPanel (g, { 20.0f, 324.0f, 515.0f, h - 338.0f }, juce::Colour (0xff251238), juce::Colour (0xff12061d),
                   juce::Colour (0xff9d4edd), juce::Colour (0xff3b1259), 8.0f, 1.4f);

        const juce::Rectangle<float> well (30.0f, 332.0f, 495.0f, 122.0f);
        fillRoundedRectangle (g, well, juce::Colour (0xff0f0518), 6.0f);
        strokeRoundedRectangle (g, well, juce::Colour (0xff4c1d95), 6.0f, 1.0f);

        // The mix readout's frame turns gold in SNAP and violet in HYBRID.
        const auto snap = styleModeSwitch.getToggleState();
        const juce::Colour accentFaint (snap ? 0x38ffd700u : 0x38df80ffu);
        const juce::Colour accentStrong (snap ? 0xd9ffd700u : 0xd9df80ffu);
        fillRoundedRectangle (g, { 40.0f, 426.0f, 475.0f, 22.0f }, juce::Colour (0xff090310), 4.0f);
        strokeRoundedRectangle (g, { 39.5f, 425.5f, 476.0f, 23.0f }, accentFaint, 4.0f, 1.4f);
        strokeRoundedRectangle (g, { 40.0f, 426.0f, 475.0f, 22.0f }, accentStrong, 4.0f, 1.0f);

        g.setColour (juce::Colour (0xffc4b5fd));
        drawBoldText (g, "DYNAMICS", { 38.0f, 468.0f, 80.0f, 16.0f }, 11.0f, juce::Justification::left);
        drawBoldText (g, "BALLISTICS & OUTPUT", { 38.0f, 600.0f, 240.0f, 16.0f }, 11.0f, juce::Justification::left);

        g.setColour (juce::Colour (0xff3b1660));
        horizontalLine (g, 590, 30.0f, 525.0f);
        g.fillRect (juce::Rectangle<float> (292.0f, 468.0f, 1.0f, 114.0f));
    }

    // Analog coloration panel.
    if (showsIn (g, { 550.0f, 324.0f, 240.0f, h - 335.5f }))
    {
        drawPanel (g, { 550.0f, 324.0f, 240.0f, h - 338.0f }, juce::Colour (0xff241a08), juce::Colour (0xff140f03),
                   juce::Colour (0xffffd700), juce::Colour (0xff6b4f00), 8.0f, 1.5f);

        const juce::Rectangle<float> well (560.0f, 332.0f, 220.0f, 122.0f);
        fillRoundedRectangle (g, well, juce::Colour (0xff161104), 6.0f);
        strokeRoundedRectangle (g, well, juce::Colour (0xffb8860b), 6.0f, 1.0f);

        fillRoundedRectangle (g, { 568.0f, 408.0f, 204.0f, 24.0f }, juce::Colour (0xff0d0903), 4.0f);
        strokeRoundedRectangle (g, { 567.5f, 407.5f, 205.0f, 25.0f }, juce::Colour (0x38ffd700), 4.0f, 1.4f);
        strokeRoundedRectangle (g, { 568.0f, 408.0f, 204.0f, 24.0f }, juce::Colour (0xd9ffd700), 4.0f, 1.0f);

        g.setColour (juce::Colour (0xff4d3a10));
        horizontalLine (g, 590, 564.0f, 776.0f);
    }

    // Metering station.
    if (showsIn (g, { 805.0f, 324.0f, 235.0f, h - 335.5f }))
    {
        drawPanel (g, { 805.0f, 324.0f, 235.0f, h - 338.0f }, juce::Colour (0xff0c192e), juce::Colour (0xff060d19),
                   juce::Colour (0xff38bdf8), juce::Colour (0xff082042), 8.0f, 1.5f);
        g.setColour (juce::Colour (0xff38bdf8));
        drawBoldText (g, "METERING STATION", { 805.0f, 332.0f, 235.0f, 16.0f }, 11.5f, juce::Justification::centred);

        fillRoundedRectangle (g, { 814.5f, 351.5f, 216.0f, 38.0f }, juce::Colour (0x60000000), 4.0f);
        g.setGradientFill (
            verticalGradient (juce::Colour (0xff060e1c), 814.5f, 350.0f, juce::Colour (0xff0a162b), 388.0f));
        g.fillRoundedRectangle (juce::Rectangle<float> (814.5f, 350.0f, 216.0f, 38.0f), 4.0f);
        strokeRoundedRectangle (g, { 814.5f, 350.0f, 216.0f, 38.0f }, juce::Colour (0x660284c7), 4.0f, 1.0f);

        paintMeteringFrames (g);
    }
}

void QuillmarshAudioProcessorEditor::paintMeteringFrames (juce::Graphics& g)
{
    MeteringReadings::drawFrames (g, getHeight());
}

// The readings over the frames: the readout values, the bars, the level meters'
// marks and the gain-reduction scale.
void QuillmarshAudioProcessorEditor::paintMeteringStation (juce::Graphics& g)
{
    MeteringReadings::of (meterGainReductionDb, meterInputLevel, meterOutputLevel, getHeight()).draw (g);
}

void QuillmarshAudioProcessorEditor::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top,
                                                juce::Colour bottom, juce::Colour outlineStart,
                                                juce::Colour outlineEnd, float cornerRadius, float thickness)
{
    {
        // An opaque face hides the shadow beneath it.
        juce::Graphics::ScopedSaveState shadowOnly (g);

        if (top.isOpaque() && bottom.isOpaque())
            g.excludeClipRegion (opaqueFaceInterior (area, cornerRadius));

        fillRoundedRectangle (g, area.translated (0.0f, 2.5f), juce::Colour (0x80000000), cornerRadius);
    }

    g.setGradientFill (verticalGradient (top, area.getX(), area.getY(), bottom, area.getBottom()));
    g.fillRoundedRectangle (area, cornerRadius);

    g.setGradientFill (juce::ColourGradient (outlineStart, area.getX(), area.getY(), outlineEnd, area.getRight(),
                                             area.getBottom(), false));
    g.drawRoundedRectangle (area, cornerRadius, thickness);

    juce::Path highlight;
    highlight.addRoundedRectangle (area.reduced (thickness), cornerRadius - 1.0f);
    g.setColour (outlineStart.withAlpha (static_cast<juce::uint8> (0x38)));
    g.strokePath (highlight, juce::PathStrokeType (0.8f));
}

void QuillmarshAudioProcessorEditor::drawScrew (juce::Graphics& g, float cx, float cy, float r)
{
    if (! showsIn (g, { cx - r - 0.5f, cy - r, 2.0f * r + 1.0f, 2.0f * r + 2.5f }))
        return;

    g.setColour (juce::Colour (0x90000000));
    g.fillEllipse (cx - r - 0.5f, cy - r + 1.0f, 2.0f * r + 1.0f, 2.0f * r + 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6b7891), cx - r, cy - r, juce::Colour (0xff12161f),
                                             cx + r, cy + r, true));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    const auto r2 = 0.78f * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff546278), cx - r2 * 0.5f, cy - r2 * 0.5f,
                                             juce::Colour (0xff1e2531), cx + r2 * 0.5f, cy + r2 * 0.5f, true));
    g.fillEllipse (cx - r2, cy - r2, 2.0f * r2, 2.0f * r2);

    g.setColour (juce::Colour (0x60ffffff));
    g.drawEllipse (cx - r2, cy - r2, 2.0f * r2, 2.0f * r2, 0.8f);

    const auto r3 = 0.48f * r2;
    juce::Path socket;

    for (int k = 0; k < 6; ++k)
    {
        const auto angle = 0.2f + static_cast<float> (k) * 1.0471976f;
        const juce::Point<float> corner (cx + std::cos (angle) * r3, cy + std::sin (angle) * r3);

        if (k == 0)
            socket.startNewSubPath (corner);
        else
            socket.lineTo (corner);
    }

    socket.closeSubPath();
    g.setColour (juce::Colour (0xff0a0d13));
    g.fillPath (socket);
    g.setColour (juce::Colour (0x40ffffff));
    g.strokePath (socket, juce::PathStrokeType (0.75f));
}
