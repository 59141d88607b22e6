// The window as it opens: its size, where every part sits, what lies above what,
// and the state the controls start in.

#include "EditorFixture.h"

namespace
{
using namespace quillmarsh::testing;

// An empty subclass, so these tests get their own suite name while sharing the fixture's prepared
// processor, temporary home and openEditor.
class EditorLayoutTest : public EditorFixture
{
};

TEST_F (EditorLayoutTest, OpensAt1060By750AndCannotBeResized)
{
    auto& window = openEditor();
    EXPECT_EQ (window.getWidth(), 1060);
    EXPECT_EQ (window.getHeight(), 750);
    EXPECT_FALSE (window.isResizable());
}

TEST_F (EditorLayoutTest, EveryPartSitsWhereTheLayoutPutsIt)
{
    auto& e = openEditor();

    // Holds a reference rather than a copy, so the loop below checks the live member of the opened
    // editor; the name only labels failure messages.
    struct Placement
    {
        const char* name;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    };

    // Bounds are x, y, width, height in the editor's own coordinates. The preset row keeps 6 px
    // gaps: presetPrevButton ends at 260 + 32 = 292 and the display starts at 298; the display
    // ends at 298 + 344 = 642 and presetNextButton starts at 648.
    const Placement placements[] {
        { "presetPrevButton", e.presetPrevButton, { 260, 26, 32, 28 } },
        { "presetDisplayButton", e.presetDisplayButton, { 298, 26, 344, 28 } },
        { "presetNextButton", e.presetNextButton, { 648, 26, 32, 28 } },
        { "bypassButton", e.bypassButton, { 712, 26, 112, 28 } },
        { "spectrumVisualizer", e.spectrumVisualizer, { 20, 74, 1020, 240 } },
        { "chartEnableButton", e.chartEnableButton, { 30, 80, 72, 16 } },
        { "bandLowButton", e.bandLowButton, { 702, 91, 104, 22 } },
        { "bandHighButton", e.bandHighButton, { 814, 91, 104, 22 } },
        { "bandResetButton", e.bandResetButton, { 926, 91, 104, 22 } },
        { "compressorTypeLabel", e.compressorTypeLabel, { 42, 338, 160, 18 } },
        { "styleModeSwitch", e.styleModeSwitch, { 380, 336, 134, 20 } },
        { "styleSlider", e.styleSlider, { 30, 360, 495, 62 } },
        { "styleMixLabel", e.styleMixLabel, { 40, 426, 475, 22 } },
        { "thresholdSlider", e.thresholdSlider, { 36, 492, 68, 68 } },
        { "thresholdLabel", e.thresholdLabel, { 36, 562, 68, 16 } },
        { "ratioStepButton", e.ratioStepButton, { 124, 466, 68, 18 } },
        { "ratioSlider", e.ratioSlider, { 124, 492, 68, 68 } },
        { "ratioLabel", e.ratioLabel, { 124, 562, 68, 16 } },
        { "kneeSlider", e.kneeSlider, { 212, 492, 68, 68 } },
        { "kneeLabel", e.kneeLabel, { 212, 562, 68, 16 } },
        { "curveDisplay", e.curveDisplay, { 304, 464, 216, 118 } },
        { "autoGainButton", e.autoGainButton, { 284, 598, 92, 20 } },
        { "attackSlider", e.attackSlider, { 38, 624, 68, 68 } },
        { "attackLabel", e.attackLabel, { 38, 694, 68, 16 } },
        { "releaseSlider", e.releaseSlider, { 164, 624, 68, 68 } },
        { "releaseLabel", e.releaseLabel, { 164, 694, 68, 16 } },
        { "makeupSlider", e.makeupSlider, { 290, 624, 68, 68 } },
        { "makeupLabel", e.makeupLabel, { 290, 694, 68, 16 } },
        { "mixSlider", e.mixSlider, { 416, 624, 68, 68 } },
        { "mixLabel", e.mixLabel, { 416, 694, 68, 16 } },
        { "colorationTitleLabel", e.colorationTitleLabel, { 562, 338, 150, 18 } },
        { "colorEnableButton", e.colorEnableButton, { 562, 364, 102, 26 } },
        { "colorDeltaButton", e.colorDeltaButton, { 674, 364, 102, 26 } },
        { "styleDescriptionLabel", e.styleDescriptionLabel, { 560, 410, 220, 24 } },
        { "driveSlider", e.driveSlider, { 566, 492, 70, 70 } },
        { "driveLabel", e.driveLabel, { 566, 564, 70, 16 } },
        { "impactSlider", e.impactSlider, { 684, 492, 70, 70 } },
        { "impactLabel", e.impactLabel, { 684, 564, 70, 16 } },
        { "warmthSlider", e.warmthSlider, { 566, 624, 70, 70 } },
        { "warmthLabel", e.warmthLabel, { 566, 696, 70, 16 } },
        { "toneSlider", e.toneSlider, { 684, 624, 70, 70 } },
        { "toneLabel", e.toneLabel, { 684, 696, 70, 16 } },
    };

    // Each part must have these exact bounds, have the editor itself as its parent rather than a
    // nested container, and be visible.
    for (const auto& p : placements)
    {
        // The message prints the actual bounds, so a failure shows where the part landed instead
        // of only that it moved.
        EXPECT_EQ (p.component.getBounds(), p.bounds) << p.name << " is at " << p.component.getBounds().toString();
        EXPECT_EQ (p.component.getParentComponent(), &e) << p.name;
        EXPECT_TRUE (p.component.isVisible()) << p.name;
    }

    // meterArea is a plain rectangle, not a child component, so it is checked on its own and is
    // not counted among the children below.
    EXPECT_EQ (e.meterArea, juce::Rectangle<int> (805, 324, 235, 412));

    // The window holds these parts and nothing else.
    EXPECT_EQ (e.getNumChildComponents(), static_cast<int> (std::size (placements)));
}

TEST_F (EditorLayoutTest, ButtonsCarryTheirComponentIds)
{
    auto& e = openEditor();

    // childWithId searches only the editor's direct children and returns the first match, so two
    // children sharing an ID would fail the check for the later one.
    const std::pair<const char*, juce::Button*> buttons[] {
        { "chartEnable", &e.chartEnableButton }, { "bandLow", &e.bandLowButton },
        { "bandHigh", &e.bandHighButton },       { "bandReset", &e.bandResetButton },
        { "autoGain", &e.autoGainButton },       { "ratioStep", &e.ratioStepButton },
        { "bypass", &e.bypassButton },           { "presetPrev", &e.presetPrevButton },
        { "presetDisplay", &e.presetDisplayButton }, { "presetNext", &e.presetNextButton },
        { "colorEnable", &e.colorEnableButton }, { "colorDelta", &e.colorDeltaButton },
    };

    for (const auto& [id, button] : buttons)
        EXPECT_EQ (childWithId (e, id), button) << id;
}

// The chart and band buttons lie on the spectrum display and must take the
// clicks there; the display must not swallow them.
TEST_F (EditorLayoutTest, ChartAndBandButtonsLieAboveTheSpectrumDisplay)
{
    auto& e = openEditor();
    // getComponentAt finds nothing on an invisible component, so the window is shown before the
    // hit test.
    e.setVisible (true);

    // Three checks per button: it lies wholly inside the display, it has a higher child index
    // (later children are drawn and hit-tested above earlier ones), and a click at its centre
    // reaches the button, not the display.
    for (auto* button : { &e.chartEnableButton, &e.bandLowButton, &e.bandHighButton, &e.bandResetButton })
    {
        EXPECT_TRUE (e.spectrumVisualizer.getBounds().contains (button->getBounds()));
        EXPECT_GT (e.getIndexOfChildComponent (button), e.getIndexOfChildComponent (&e.spectrumVisualizer));
        EXPECT_EQ (e.getComponentAt (button->getBounds().getCentre()), button);
    }
}

TEST_F (EditorLayoutTest, KnobsShowTheirUnitsAndStartInStepMode)
{
    // These values are set before the window opens, so the checks show that the editor reads them
    // when it is built.
    setPlain ("colorTone", -12.5f);
    setPlain ("ratio", 8.0f);
    auto& e = openEditor();

    EXPECT_EQ (e.toneSlider.getTextValueSuffix(), " ");
    // The text is the value with one decimal followed by the suffix, so -12.5 becomes "-12.5 ".
    EXPECT_EQ (e.toneSlider.getTextFromValue (e.toneSlider.getValue()), "-12.5 ");
    EXPECT_EQ (e.ratioSlider.getTextValueSuffix(), " :1");
    EXPECT_EQ (e.thresholdSlider.getTextValueSuffix(), " dB");
    EXPECT_EQ (e.mixSlider.getTextValueSuffix(), " %");
    EXPECT_EQ (e.mixLabel.getText(), "DRY / WET");

    // A ratio of 8 set beforehand is kept as is, and the step toggle and the slider's step mode
    // both start on.
    EXPECT_TRUE (e.ratioStepButton.getToggleState());
    EXPECT_TRUE (e.ratioSlider.stepMode);
    EXPECT_EQ (e.ratioSlider.getValue(), 8.0);
}

// A window opened on a changed plug-in shows that plug-in, not the defaults.
TEST_F (EditorLayoutTest, OpensOnTheCurrentParametersAndPresetName)
{
    // The preset is loaded first and single parameters are changed after it. The display must
    // still show that preset's name, and the controls must show the later values.
    processor->presetManager.loadFactoryPreset (2);
    setPlain ("threshold", -31.5f);
    setPlain ("chartEnable", 0.0f);
    setPlain ("styleLock", 1.0f);
    setPlain ("style", 2.0f);
    setPlain ("bypass", 1.0f);

    auto& e = openEditor();

    EXPECT_EQ (e.presetDisplayButton.getButtonText(), processor->presetManager.factoryPresets[2].name);
    EXPECT_EQ (e.thresholdSlider.getValue(), -31.5);
    EXPECT_FLOAT_EQ (e.curveDisplay.getThreshold(), -31.5f);
    EXPECT_FALSE (e.chartEnableButton.getToggleState());
    EXPECT_TRUE (e.styleModeSwitch.getToggleState());
    // With styleLock on, the style slider snaps to whole steps. Style 2 then puts the whole mix on
    // the third type: TUBE reads 100%, and the others read 0%.
    EXPECT_EQ (e.styleSlider.getInterval(), 1.0);
    EXPECT_EQ (e.styleSlider.getValue(), 2.0);
    EXPECT_EQ (e.styleMixLabel.getText(), "FET: 0%   |   OPTO: 0%   |   TUBE: 100%");
    EXPECT_TRUE (e.bypassButton.getToggleState());
}
} // namespace
