// The window's controls and the parameters the host sees: each bound control
// writes its parameter and follows the host's automation; the band buttons write
// both limits in two gestures, a chart marker only its own limit, in one gesture
// per drag; STEP lives in the window only; and switching to SNAP puts the style
// parameter on the whole circuit the slider shows.

#include "EditorFixture.h"
#include "EditorTestSupport.h"
#include "SyntheticInput.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace quillmarsh::testing;

// What a host learns about some parameters, in order: gesture starts and ends
// and value changes (as plain values).
class ParameterEventLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterEventLog (std::initializer_list<juce::RangedAudioParameter*> parametersToWatch)
        : watched (parametersToWatch)
    {
        for (auto* p : watched)
            p->addListener (this);
    }

    ~ParameterEventLog() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    std::vector<std::string> events;

private:
    juce::RangedAudioParameter* find (int index) const
    {
        for (auto* p : watched)
            if (p->getParameterIndex() == index)
                return p;

        return nullptr;
    }

    void parameterValueChanged (int index, float newValue) override
    {
        auto* p = find (index);
        events.push_back (p->paramID.toStdString() + " = "
                          + juce::String (p->convertFrom0to1 (newValue), 2).toStdString());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + find (index)->paramID.toStdString());
    }

    std::vector<juce::RangedAudioParameter*> watched;
};

class EditorBindingsTest : public EditorFixture
{
protected:
    void click (juce::Component& component)
    {
        pressDragRelease (component, { component.getLocalBounds().getCentre().toFloat() });
    }

    std::vector<std::string> bandWrites (float lowHz, float highHz)
    {
        return { "begin bandLow", "bandLow = " + juce::String (lowHz, 2).toStdString(), "end bandLow",
                 "begin bandHigh", "bandHigh = " + juce::String (highHz, 2).toStdString(), "end bandHigh" };
    }
};

TEST_F (EditorBindingsTest, EachKnobWritesItsParameterAndFollowsTheHost)
{
    auto& e = openEditor();

    struct Binding
    {
        const char* id;
        juce::Slider& slider;
        double userValue, hostValue;
    };

    const Binding bindings[] {
        { "threshold", e.thresholdSlider, -27.3, -6.5 }, { "ratio", e.ratioSlider, 12.0, 3.3 },
        { "attack", e.attackSlider, 42.5, 0.7 },         { "release", e.releaseSlider, 640.0, 15.0 },
        { "knee", e.kneeSlider, 11.2, 0.0 },             { "makeup", e.makeupSlider, 6.5, -9.0 },
        { "mix", e.mixSlider, 62.5, 12.0 },              { "style", e.styleSlider, 1.375, 0.25 },
        { "colorDrive", e.driveSlider, 80.5, 3.0 },      { "colorImpact", e.impactSlider, 150.0, 7.0 },
        { "colorWarmth", e.warmthSlider, 33.5, 99.0 },   { "colorTone", e.toneSlider, -20.5, 45.0 },
    };

    for (const auto& b : bindings)
    {
        SCOPED_TRACE (b.id);
        b.slider.setValue (b.userValue, juce::sendNotificationSync);
        EXPECT_NEAR (plain (b.id), b.userValue, 1e-4);

        setPlain (b.id, static_cast<float> (b.hostValue));
        EXPECT_NEAR (b.slider.getValue(), b.hostValue, 1e-4);
    }
}

TEST_F (EditorBindingsTest, DraggingAKnobWritesItsParameterInOneGesture)
{
    auto& e = openEditor();
    ParameterEventLog log { &parameter ("threshold") };

    pressDragRelease (e.thresholdSlider, { { 34.0f, 40.0f }, { 34.0f, 30.0f }, { 34.0f, 20.0f } });

    EXPECT_GT (plain ("threshold"), -15.0f);
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin threshold");
    EXPECT_EQ (log.events.back(), "end threshold");

    // A drag that ended by itself is not ended again when the window closes.
    editor.reset();
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "end threshold"), 1);
}

TEST_F (EditorBindingsTest, EachSwitchWritesItsParameterAndFollowsTheHost)
{
    auto& e = openEditor();

    const std::pair<const char*, juce::Button*> switches[] {
        { "bypass", &e.bypassButton },           { "autoGain", &e.autoGainButton },
        { "colorEnable", &e.colorEnableButton }, { "colorDelta", &e.colorDeltaButton },
        { "chartEnable", &e.chartEnableButton }, { "styleLock", &e.styleModeSwitch },
    };

    for (const auto& [id, button] : switches)
    {
        SCOPED_TRACE (id);
        const auto before = plain (id);

        // The mode switch picks the segment under the pointer: its right half is SNAP.
        if (button == &e.styleModeSwitch)
            pressDragRelease (*button, { { before > 0.5f ? 10.0f : 120.0f, 10.0f } });
        else
            click (*button);

        EXPECT_EQ (plain (id), 1.0f - before);
        EXPECT_EQ (button->getToggleState(), plain (id) > 0.5f);

        setPlain (id, before);
        EXPECT_EQ (button->getToggleState(), before > 0.5f);
    }
}

TEST_F (EditorBindingsTest, HostAutomationOfThresholdRatioAndKneeRedrawsTheCurve)
{
    auto& e = openEditor();
    setPlain ("threshold", -40.0f);
    setPlain ("ratio", 7.5f);
    setPlain ("knee", 12.0f);

    EXPECT_FLOAT_EQ (e.curveDisplay.getThreshold(), -40.0f);
    EXPECT_FLOAT_EQ (e.curveDisplay.getRatio(), 7.5f);
    EXPECT_FLOAT_EQ (e.curveDisplay.getKnee(), 12.0f);
}

// The buttons decide by the limits the processor uses for the current
// parameters, and write both limits, each in a gesture of its own, the low one
// first. No audio runs here: nothing depends on a processed block.
TEST_F (EditorBindingsTest, BandButtonsWriteBothLimitsInTwoGestures)
{
    auto& e = openEditor();

    struct Case
    {
        const char* name;
        juce::Button& button;
        float parameterLow, parameterHigh;
        float writtenLow, writtenHigh;
    };

    const Case cases[] {
        { "low off", e.bandLowButton, 20.0f, 20000.0f, 120.0f, 20000.0f },
        { "low at 22 Hz counts as off", e.bandLowButton, 22.0f, 20000.0f, 120.0f, 20000.0f },
        { "low on", e.bandLowButton, 120.0f, 8000.0f, 20.0f, 8000.0f },
        { "low on at 178 Hz", e.bandLowButton, 178.0f, 20000.0f, 20.0f, 20000.0f },
        { "high off", e.bandHighButton, 20.0f, 20000.0f, 20.0f, 6000.0f },
        { "high at 19.8 kHz counts as off", e.bandHighButton, 300.0f, 19800.0f, 300.0f, 6000.0f },
        { "high on", e.bandHighButton, 20.0f, 6000.0f, 20.0f, 20000.0f },
        { "high raised above a crossed low", e.bandLowButton, 1000.0f, 500.0f, 20.0f, 1005.0f },
        { "full spectrum", e.bandResetButton, 150.0f, 3000.0f, 20.0f, 20000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain ("bandLow", c.parameterLow);
        setPlain ("bandHigh", c.parameterHigh);
        ParameterEventLog log { &parameter ("bandLow"), &parameter ("bandHigh") };

        click (c.button);

        EXPECT_EQ (log.events, bandWrites (c.writtenLow, c.writtenHigh));
        EXPECT_FLOAT_EQ (plain ("bandLow"), c.writtenLow);
        EXPECT_FLOAT_EQ (plain ("bandHigh"), c.writtenHigh);
    }
}

// A host that stops calling the plug-in on a stopped transport leaves the last
// block's limits published: the window must not go by them. Each click acts on
// the band the window shows.
TEST_F (EditorBindingsTest, BandButtonsSwitchBackAndForthWhileNoAudioRuns)
{
    auto& e = openEditor();

    for (const auto expected : { 120.0f, 20.0f, 120.0f })
    {
        click (e.bandLowButton);
        EXPECT_FLOAT_EQ (plain ("bandLow"), expected);
        tick();
        EXPECT_EQ (e.bandLowButton.getToggleState(), expected > 22.0f);
    }

    for (const auto expected : { 6000.0f, 20000.0f })
    {
        click (e.bandHighButton);
        EXPECT_FLOAT_EQ (plain ("bandHigh"), expected);
    }
}

// Audio ran with one band, then stopped; the host and the user change the band
// while nothing is processed.
TEST_F (EditorBindingsTest, BandFollowsTheParametersWhenTheLastBlockPublishedAnother)
{
    auto& e = openEditor();
    setPlain ("bandLow", 300.0f);
    setPlain ("bandHigh", 5000.0f);
    play (0.1f, 0.3f);

    // The host sets the band: the buttons and markers show it.
    setPlain ("bandLow", 178.0f);
    setPlain ("bandHigh", 20000.0f);
    tick();
    ASSERT_EQ (processor->compressor.bandLowHz.load(), 300.0f) << "what the last block published";
    EXPECT_EQ (e.bandLowButton.getButtonText(), "LOW: 178 Hz");
    EXPECT_EQ (e.bandHighButton.getButtonText(), "HIGH: OFF (20k)");
    EXPECT_FLOAT_EQ (e.spectrumVisualizer.getMarkerLowHz(), 178.0f);
    EXPECT_FLOAT_EQ (e.spectrumVisualizer.getMarkerHighHz(), 20000.0f);
    saveSnapshot (renderComponent (e).getClippedImage (e.spectrumVisualizer.getBounds()),
                  "band-set-while-no-audio-runs");

    // A dragged marker stays where it was put.
    auto& chart = e.spectrumVisualizer;
    const auto plot = chart.getPlotArea();
    const auto y = plot.getCentreY();
    pressDragRelease (chart, { { SpectrumVisualizer::frequencyToX (178.0f, plot), y },
                               { SpectrumVisualizer::frequencyToX (800.0f, plot), y } });
    const auto dragged = chart.getMarkerLowHz();
    EXPECT_NEAR (dragged, 800.0f, 10.0f);
    EXPECT_NEAR (plain ("bandLow"), dragged, 0.5f);
    tick (5);
    EXPECT_EQ (chart.getMarkerLowHz(), dragged);
    EXPECT_EQ (e.bandLowButton.getButtonText(), "LOW: " + formatFrequency (plain ("bandLow")));
    saveSnapshot (renderComponent (e).getClippedImage (chart.getBounds()), "band-marker-dragged-while-no-audio-runs");

    // LOW switches the limit the window shows off.
    click (e.bandLowButton);
    EXPECT_FLOAT_EQ (plain ("bandLow"), 20.0f);
    EXPECT_FLOAT_EQ (plain ("bandHigh"), 20000.0f);
    tick();
    EXPECT_EQ (e.bandLowButton.getButtonText(), "LOW: OFF (20Hz)");
    EXPECT_FALSE (e.bandLowButton.getToggleState());
    EXPECT_FLOAT_EQ (chart.getMarkerLowHz(), 20.0f);
}

// A marker's drag is one gesture on its own limit, from the first move to the
// release, with every move written inside it; its double-click reset is one
// more. The other limit is neither written nor touched.
TEST_F (EditorBindingsTest, ADraggedOrResetMarkerWritesOnlyItsLimitInOneGesture)
{
    auto& e = openEditor();
    auto& chart = e.spectrumVisualizer;
    const auto plot = chart.getPlotArea();
    const auto y = plot.getCentreY();
    const auto x = [plot] (float hz) { return SpectrumVisualizer::frequencyToX (hz, plot); };
    ParameterEventLog log { &parameter ("bandLow"), &parameter ("bandHigh") };

    pressDragRelease (chart, { { x (20000.0f), y }, { x (12000.0f), y }, { x (8000.0f), y }, { x (6000.0f), y } });

    ASSERT_EQ (log.events.size(), 5u);
    EXPECT_EQ (log.events.front(), "begin bandHigh");
    EXPECT_EQ (log.events[1].rfind ("bandHigh = ", 0), 0u);
    EXPECT_EQ (log.events[3], "bandHigh = " + juce::String (std::round (chart.getMarkerHighHz()), 2).toStdString());
    EXPECT_EQ (log.events.back(), "end bandHigh");
    EXPECT_NEAR (plain ("bandHigh"), 6000.0f, 1.0f);
    EXPECT_EQ (plain ("bandLow"), 20.0f);

    log.events.clear();
    chart.mouseDoubleClick (mouseEventAt (chart, { x (5000.0f), y }));
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin bandHigh", "bandHigh = 20000.00", "end bandHigh" }));

    // Brought into the parameter's range and step, as a control leaves it.
    log.events.clear();
    chart.onMarkerChangeStarted (SpectrumVisualizer::lowMarker);
    chart.onMarkerMoved (SpectrumVisualizer::lowMarker, 250.4f);
    chart.onMarkerChangeEnded (SpectrumVisualizer::lowMarker);
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin bandLow", "bandLow = 250.00", "end bandLow" }));
}

// The host must not be left inside the drag's gesture when the window closes
// with the marker still held.
TEST_F (EditorBindingsTest, ClosingTheWindowMidMarkerDragEndsItsGesture)
{
    auto& chart = openEditor().spectrumVisualizer;
    const auto plot = chart.getPlotArea();
    const auto y = plot.getCentreY();
    ParameterEventLog log { &parameter ("bandLow"), &parameter ("bandHigh") };

    {
        const ScopedModifiers held (juce::ModifierKeys::leftButtonModifier);
        chart.mouseDown (mouseEventAt (chart, { plot.getX(), y }, juce::ModifierKeys::leftButtonModifier));
        chart.mouseDrag (mouseEventAt (chart, { plot.getX() + 200.0f, y }, juce::ModifierKeys::leftButtonModifier,
                                       { plot.getX(), y }));
        ASSERT_EQ (log.events.size(), 2u);
        editor.reset();
    }

    ASSERT_EQ (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin bandLow");
    EXPECT_EQ (log.events.back(), "end bandLow");
    EXPECT_GT (plain ("bandLow"), 80.0f) << "the drag's value stays";
}

TEST_F (EditorBindingsTest, ChartButtonSwitchesTheDisplayAtOnce)
{
    auto& e = openEditor();
    click (e.chartEnableButton);

    EXPECT_EQ (plain ("chartEnable"), 0.0f);
    EXPECT_EQ (e.chartEnableButton.getButtonText(), "CHART: OFF");
    EXPECT_FALSE (e.spectrumVisualizer.isChartEnabled());

    click (e.chartEnableButton);
    EXPECT_EQ (e.chartEnableButton.getButtonText(), "CHART: ON");
    EXPECT_TRUE (e.spectrumVisualizer.isChartEnabled());
}

// STEP is the window's own: it changes no parameter and the host state holds
// nothing of it, so a new window starts with it on again.
TEST_F (EditorBindingsTest, StepModeIsNotPartOfTheHostState)
{
    auto& e = openEditor();
    setPlain ("ratio", 5.5f);

    juce::MemoryBlock before;
    processor->getStateInformation (before);

    click (e.ratioStepButton);
    ASSERT_FALSE (e.ratioSlider.stepMode);
    ASSERT_FALSE (e.ratioStepButton.getToggleState());

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ (before, after);

    editor.reset();
    auto& reopened = openEditor();
    EXPECT_TRUE (reopened.ratioSlider.stepMode);
    EXPECT_TRUE (reopened.ratioStepButton.getToggleState());
    EXPECT_FLOAT_EQ (plain ("ratio"), 5.5f);
}

TEST_F (EditorBindingsTest, StepButtonSnapsTheRatioWhenTurnedOn)
{
    auto& e = openEditor();
    click (e.ratioStepButton); // off
    setPlain ("ratio", 5.5f);

    click (e.ratioStepButton); // on
    EXPECT_FLOAT_EQ (plain ("ratio"), 4.0f);
}

// SNAP shows one whole circuit on the slider; the audio must run that circuit
// too, so the rounded style reaches the parameter.
TEST_F (EditorBindingsTest, SwitchingToSnapPutsTheStyleParameterOnTheCircuitShown)
{
    struct Case
    {
        float style, snapped;
    };

    for (const auto c : { Case { 0.5f, 1.0f }, Case { 1.5f, 2.0f }, Case { 0.4f, 0.0f }, Case { 1.2f, 1.0f } })
    {
        SCOPED_TRACE (c.style);
        setPlain ("styleLock", 0.0f);
        setPlain ("style", c.style);
        auto& e = openEditor();

        pressDragRelease (e.styleModeSwitch, { { 120.0f, 10.0f } });

        EXPECT_EQ (plain ("styleLock"), 1.0f);
        EXPECT_EQ (e.styleSlider.getInterval(), 1.0);
        EXPECT_EQ (e.styleSlider.getValue(), c.snapped);
        EXPECT_EQ (plain ("style"), c.snapped);

        // Back to HYBRID: the slider blends again and the style stays.
        pressDragRelease (e.styleModeSwitch, { { 10.0f, 10.0f } });
        EXPECT_EQ (e.styleSlider.getInterval(), 0.001);
        EXPECT_EQ (plain ("style"), c.snapped);
        editor.reset();
    }
}

// The host's switch to SNAP reaches the switch and the slider's snapping
// through the attachment, and leaves the style parameter where the host has it.
TEST_F (EditorBindingsTest, HostSwitchingToSnapSnapsTheSliderButLeavesTheStyle)
{
    setPlain ("style", 0.7f);
    auto& e = openEditor();

    setPlain ("styleLock", 1.0f);

    EXPECT_TRUE (e.styleModeSwitch.getToggleState());
    EXPECT_EQ (e.styleSlider.getInterval(), 1.0);
    EXPECT_FLOAT_EQ (plain ("style"), 0.7f);
    EXPECT_EQ (e.styleMixLabel.getText(), "FET: 30%   |   OPTO: 70%   |   TUBE: 0%");
}
} // namespace
