// The 16 ms refresh: what the window shows from the processor after a tick
// (preset name, meters, auto-gain amount, band limits) and from its own
// controls (style texts, coloration texts and colours), and that a window with
// nothing changing repaints only its metering station.

#include "EditorFixture.h"
#include "SyntheticInput.h"

namespace
{
using namespace quillmarsh::testing;

class EditorTimerTest : public EditorFixture
{
protected:
    // The label's own text colour, which the timer sets along with the text.
    juce::Colour textColour (const juce::Label& label) { return label.findColour (juce::Label::textColourId); }
};

TEST_F (EditorTimerTest, PresetDisplayFollowsTheCurrentPresetNameWithinOneTick)
{
    auto& e = openEditor();
    // Loading the preset and then reading the name back through factoryPresets[4] ties the
    // expectation to the data rather than to a fixed string.
    processor->presetManager.loadFactoryPreset (4);
    tick();
    EXPECT_EQ (e.presetDisplayButton.getButtonText(), processor->presetManager.factoryPresets[4].name);

    // Text written into the display by anyone else lasts one tick at most.
    e.presetDisplayButton.setButtonText ("something else");
    // One tick is enough to overwrite the foreign text with the preset name again.
    tick();
    EXPECT_EQ (e.presetDisplayButton.getButtonText(), processor->presetManager.factoryPresets[4].name);
}

TEST_F (EditorTimerTest, GainReductionRisesAtOnceAndFallsBackSmoothly)
{
    auto& e = openEditor();
    processor->compressor.gainReductionDb.store (6.0f);
    tick();
    // A rise is taken over at once: 6 dB shows after a single tick.
    EXPECT_FLOAT_EQ (e.meterGainReductionDb, 6.0f);

    processor->compressor.gainReductionDb.store (0.0f);
    tick();
    // Once the processor reports 0, the shown value falls by a factor of 0.85 per tick: 6 becomes
    // 5.1 and then 4.335, instead of dropping to the new reading.
    EXPECT_FLOAT_EQ (e.meterGainReductionDb, 6.0f * 0.85f);
    tick();
    EXPECT_FLOAT_EQ (e.meterGainReductionDb, 6.0f * 0.85f * 0.85f);
}

TEST_F (EditorTimerTest, PeaksRiseAtOnceAndDecayByAPerTickFactor)
{
    auto& e = openEditor();
    processor->compressor.inputPeak.store (0.8f);
    processor->compressor.outputPeak.store (0.5f);
    tick();
    EXPECT_FLOAT_EQ (e.meterInputLevel, 0.8f);
    EXPECT_FLOAT_EQ (e.meterOutputLevel, 0.5f);

    processor->compressor.inputPeak.store (0.0f);
    processor->compressor.outputPeak.store (0.49f);
    tick();
    // Input falls from 0.8 to 0.72, which is 0.8 x 0.9. Output was also given a lower reading,
    // 0.49, but decay alone would leave 0.5 x 0.9 = 0.45, so the higher new peak wins and is shown
    // as it is.
    EXPECT_FLOAT_EQ (e.meterInputLevel, 0.72f);
    EXPECT_FLOAT_EQ (e.meterOutputLevel, 0.49f);
}

TEST_F (EditorTimerTest, AutoGainButtonShowsTheAmountWhileOn)
{
    auto& e = openEditor();
    processor->compressor.autoGainDb.store (3.0f);
    tick();
    // While auto gain is off, the button keeps its plain caption, whatever amount the processor
    // reports.
    EXPECT_EQ (e.autoGainButton.getButtonText(), "AUTO GAIN");

    setPlain ("autoGain", 1.0f);
    tick();
    EXPECT_EQ (e.autoGainButton.getButtonText(), "AUTO: +3.0 dB");

    processor->compressor.autoGainDb.store (7.46f);
    tick();
    // The amount is shown signed with one decimal, so 7.46 dB reads "+7.5".
    EXPECT_EQ (e.autoGainButton.getButtonText(), "AUTO: +7.5 dB");
}

TEST_F (EditorTimerTest, StyleTextsFollowTheStyle)
{
    auto& e = openEditor();

    struct Case
    {
        float style;
        const char* mix;
        const char* description;
    };

    // Below 1 the mix splits between FET (1 - style) and OPTO (style). Above 1 it splits between
    // OPTO (2 - style) and TUBE (style - 1), rounded to whole percent, so 1.012 gives 99% and 1%.
    // The description names a single circuit at or near a whole value (0.01, 1.012, 1.99) and says
    // HYBRID in between.
    const Case cases[] {
        { 0.0f, "FET: 100%   |   OPTO: 0%   |   TUBE: 0%", "FET | TRANSISTOR ODD BITE" },
        { 0.01f, "FET: 99%   |   OPTO: 1%   |   TUBE: 0%", "FET | TRANSISTOR ODD BITE" },
        { 0.5f, "FET: 50%   |   OPTO: 50%   |   TUBE: 0%", "HYBRID | 50% FET / 50% OPTO" },
        { 0.25f, "FET: 75%   |   OPTO: 25%   |   TUBE: 0%", "HYBRID | 75% FET / 25% OPTO" },
        { 1.0f, "FET: 0%   |   OPTO: 100%   |   TUBE: 0%", "OPTO | SILKY 2ND HARMONIC SHEEN" },
        { 1.012f, "FET: 0%   |   OPTO: 99%   |   TUBE: 1%", "OPTO | SILKY 2ND HARMONIC SHEEN" },
        { 1.5f, "FET: 0%   |   OPTO: 50%   |   TUBE: 50%", "HYBRID | 50% OPTO / 50% TUBE" },
        { 1.99f, "FET: 0%   |   OPTO: 1%   |   TUBE: 99%", "TUBE | TRIODE WARMTH & GLUE" },
        { 2.0f, "FET: 0%   |   OPTO: 0%   |   TUBE: 100%", "TUBE | TRIODE WARMTH & GLUE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        setPlain ("style", c.style);
        tick();
        EXPECT_EQ (e.styleMixLabel.getText(), c.mix);
        // The sliding mix keeps one text colour in every case. Snap mode uses another.
        EXPECT_EQ (textColour (e.styleMixLabel), juce::Colour (0xff00f5d4));
        EXPECT_EQ (e.styleDescriptionLabel.getText(), c.description);
    }
}

// With styleLock on, style 2 is a whole circuit, and the mix label switches to its snap colour.
TEST_F (EditorTimerTest, SnapShowsOneWholeCircuitInYellow)
{
    auto& e = openEditor();
    setPlain ("styleLock", 1.0f);
    setPlain ("style", 2.0f);
    tick();

    EXPECT_EQ (e.styleMixLabel.getText(), "FET: 0%   |   OPTO: 0%   |   TUBE: 100%");
    EXPECT_EQ (textColour (e.styleMixLabel), juce::Colour (0xfffff176));
}

// However the switch changed (here behind the attachment's back), the slider's
// snapping agrees with it from the next tick on.
TEST_F (EditorTimerTest, TickBringsTheSlidersSnappingInLineWithTheSwitch)
{
    auto& e = openEditor();
    // dontSendNotification changes the switch without the parameter or attachment hearing of it,
    // so only the timer can bring the slider's interval in line.
    e.styleModeSwitch.setToggleState (true, juce::dontSendNotification);
    tick();
    // Snapping gives whole steps of 1. Free mode gives steps of 0.001.
    EXPECT_EQ (e.styleSlider.getInterval(), 1.0);

    e.styleModeSwitch.setToggleState (false, juce::dontSendNotification);
    tick();
    EXPECT_EQ (e.styleSlider.getInterval(), 0.001);
}

TEST_F (EditorTimerTest, SwitchThumbGlidesToItsSegmentAndLandsExactly)
{
    auto& e = openEditor();
    tick();
    // The thumb rests at 3 while the switch is off.
    EXPECT_FLOAT_EQ (e.styleModeSwitch.thumbPosition, 3.0f);

    setPlain ("styleLock", 1.0f);
    // That is 3 + (134 - 2 - 4) x 0.5 = 67.
    const auto target = 3.0f + (134.0f - 2.0f - 4.0f) * 0.5f;
    tick();
    // Each tick moves the thumb 35% of the way to the target: 0.65 x 3 + 0.35 x 67 = 25.4 after
    // the first one.
    EXPECT_FLOAT_EQ (e.styleModeSwitch.thumbPosition, 0.65f * 3.0f + 0.35f * target);

    tick (30);
    // Plain equality, not FLOAT_EQ: after 30 ticks the thumb must sit exactly on 67 rather than
    // only close to it.
    EXPECT_EQ (e.styleModeSwitch.thumbPosition, target);
}

TEST_F (EditorTimerTest, ColorationTextsAndTheDescriptionsColour)
{
    auto& e = openEditor();

    struct Case
    {
        bool colour, delta;
        float drive;
        const char* colourText;
        const char* deltaText;
        const char* description;
        juce::uint32 descriptionColour;
    };

    // The description and its colour depend on the delta switch first. With delta on, it either
    // asks for more drive (drive 0) or names the delta audition (drive 0.5), in the same colour
    // whether colour is on or off. With delta off, the style description shows in one colour when
    // colour is on and another when it is off.
    const Case cases[] {
        { true, false, 25.0f, "COLOR: ON", "DELTA: OFF", "FET | TRANSISTOR ODD BITE", 0xffffa000 },
        { false, false, 25.0f, "COLOR: OFF", "DELTA: OFF", "FET | TRANSISTOR ODD BITE", 0xff70819c },
        { true, true, 0.0f, "COLOR: ON", "DELTA: SOLO", "DELTA AUDITION | INCREASE DRIVE", 0xffffea00 },
        { false, true, 0.5f, "COLOR: OFF", "DELTA: SOLO", "AUDITIONING PURE HARMONIC DELTA", 0xffffea00 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        setPlain ("colorEnable", c.colour ? 1.0f : 0.0f);
        setPlain ("colorDelta", c.delta ? 1.0f : 0.0f);
        setPlain ("colorDrive", c.drive);
        tick();

        EXPECT_EQ (e.colorEnableButton.getButtonText(), c.colourText);
        EXPECT_EQ (e.colorDeltaButton.getButtonText(), c.deltaText);
        EXPECT_EQ (e.styleDescriptionLabel.getText(), c.description);
        EXPECT_EQ (textColour (e.styleDescriptionLabel), juce::Colour (c.descriptionColour));
    }
}

TEST_F (EditorTimerTest, BypassAndChartTexts)
{
    auto& e = openEditor();
    setPlain ("bypass", 1.0f);
    setPlain ("chartEnable", 0.0f);
    tick();
    // The bypass texts start with three spaces, and the comparison is exact, so the padding is
    // part of what is checked.
    EXPECT_EQ (e.bypassButton.getButtonText(), "   BYPASS");
    EXPECT_EQ (e.chartEnableButton.getButtonText(), "CHART: OFF");

    setPlain ("bypass", 0.0f);
    tick();
    EXPECT_EQ (e.bypassButton.getButtonText(), "   ACTIVE");
}

// The buttons show the band the processor makes of the two parameters, by the
// signal path's own rule (ordered and clamped), with no audio processed at all.
TEST_F (EditorTimerTest, BandButtonsShowTheLimitsTheProcessorUsesForTheParameters)
{
    auto& e = openEditor();

    struct Case
    {
        float low, high;
        bool lowOn, highOn;
        const char* lowText;
        const char* highText;
    };

    // Near the ends of the range a limit reads as off and shows its end value: 22 Hz and 19800 Hz
    // are off, while 120 Hz and 19799 Hz are on.
    const Case cases[] {
        { 20.0f, 20000.0f, false, false, "LOW: OFF (20Hz)", "HIGH: OFF (20k)" },
        { 22.0f, 19800.0f, false, false, "LOW: OFF (20Hz)", "HIGH: OFF (20k)" },
        { 120.0f, 6000.0f, true, true, "LOW: 120 Hz", "HIGH: 6.0 kHz" },
        { 178.0f, 20000.0f, true, false, "LOW: 178 Hz", "HIGH: OFF (20k)" },
        { 1000.0f, 19799.0f, true, true, "LOW: 1.0 kHz", "HIGH: 19.799 kHz" },
        { 9999.0f, 12345.0f, true, true, "LOW: 10.0 kHz", "HIGH: 12.345 kHz" },
        // Limits closer than 5 Hz, or crossed: the high one is raised to 5 Hz
        // above the low one.
        { 9999.0f, 10000.0f, true, true, "LOW: 10.0 kHz", "HIGH: 10.004 kHz" },
        { 1000.0f, 500.0f, true, true, "LOW: 1.0 kHz", "HIGH: 1.0 kHz" },
        { 19999.0f, 6000.0f, true, false, "LOW: 19.999 kHz", "HIGH: OFF (20k)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " / " + juce::String (c.high));
        setPlain ("bandLow", c.low);
        setPlain ("bandHigh", c.high);
        tick();
        EXPECT_EQ (e.bandLowButton.getToggleState(), c.lowOn);
        EXPECT_EQ (e.bandLowButton.getButtonText(), c.lowText);
        EXPECT_EQ (e.bandHighButton.getToggleState(), c.highOn);
        EXPECT_EQ (e.bandHighButton.getButtonText(), c.highText);
    }

    // The processor's own stored limit is still at its start value, so the button texts must come
    // from the parameters through the same rule, not from a processed block.
    EXPECT_EQ (processor->compressor.bandLowHz.load(), 20.0f) << "no block has run";
}

TEST_F (EditorTimerTest, BandLimitTextsRoundAndPickTheirUnit)
{
    // Below 1000 Hz the value is rounded to whole hertz, so 999.6 gives "1000 Hz". From 1 kHz to
    // under 10 kHz it shows one decimal, so 9999 gives "10.0 kHz". From 10 kHz on it shows up to
    // three decimals with no trailing zeros, so 10000 gives "10 kHz" and 12345 gives "12.345 kHz".
    const std::pair<float, const char*> cases[] {
        { 20.0f, "20 Hz" },      { 120.0f, "120 Hz" },       { 999.6f, "1000 Hz" },  { 1000.0f, "1.0 kHz" },
        { 6000.0f, "6.0 kHz" },  { 9999.0f, "10.0 kHz" },    { 10000.0f, "10 kHz" }, { 12345.0f, "12.345 kHz" },
        { 20000.0f, "20 kHz" },
    };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (formatFrequency (hz), text) << hz;
}

TEST_F (EditorTimerTest, MarkersFollowTheLimitsOnlyWhileTheChartIsOn)
{
    auto& e = openEditor();
    setPlain ("bandLow", 200.0f);
    setPlain ("bandHigh", 4000.0f);
    tick();
    EXPECT_FLOAT_EQ (e.spectrumVisualizer.getMarkerLowHz(), 200.0f);
    EXPECT_FLOAT_EQ (e.spectrumVisualizer.getMarkerHighHz(), 4000.0f);

    setPlain ("chartEnable", 0.0f);
    setPlain ("bandLow", 500.0f);
    setPlain ("bandHigh", 2000.0f);
    tick();
    // With the chart off, the markers keep their last values (200 Hz), while the band button text
    // still follows the new limit.
    EXPECT_FLOAT_EQ (e.spectrumVisualizer.getMarkerLowHz(), 200.0f);
    EXPECT_EQ (e.bandLowButton.getButtonText(), "LOW: 500 Hz");
}

// The display's bins follow the rate the host runs the plug-in at.
TEST_F (EditorTimerTest, SpectrumFollowsTheHostsSampleRate)
{
    auto& e = openEditor();
    tick();
    // The fixture prepares the processor at 48 kHz, and the display takes that rate on the first
    // tick.
    EXPECT_EQ (e.spectrumVisualizer.getSampleRate(), 48000.0);

    // Re-preparing at 96 kHz goes through release, the bus configuration and prepareToPlay in that
    // order, as a host would. The next tick passes the new rate on to the display.
    processor->releaseResources();
    processor->setPlayConfigDetails (2, 2, 96000.0, blockSize);
    processor->prepareToPlay (96000.0, blockSize);
    tick();
    EXPECT_EQ (e.spectrumVisualizer.getSampleRate(), 96000.0);
}

TEST_F (EditorTimerTest, StepButtonMirrorsTheKnobsStepMode)
{
    auto& e = openEditor();
    // Both the knob's mode and the button are set out of step, so one tick has to rewrite both the
    // toggle and the caption.
    e.ratioSlider.stepMode = false;
    e.ratioStepButton.setButtonText ("x");
    tick();
    EXPECT_FALSE (e.ratioStepButton.getToggleState());
    EXPECT_EQ (e.ratioStepButton.getButtonText(), "STEP");
}

// Between changes the window repaints nothing: every text, colour and picture is
// rewritten to what it already shows, and the metering station, whose readings
// hold, is left alone. New meter values repaint the station, and nothing else.
TEST_F (EditorTimerTest, SteadyWindowRepaintsOnlyTheMeteringStation)
{
    struct Setup
    {
        const char* name;
        std::function<void()> apply;
    };

    // Each setup switches a different set of texts, colours and snap states into view, so a text
    // or colour that is rewritten differently on every tick shows up as a stray repaint in at
    // least one of them.
    const Setup setups[] {
        { "defaults", [] {} },
        { "everything on", [this]
          {
              setPlain ("autoGain", 1.0f);
              setPlain ("colorDelta", 1.0f);
              setPlain ("bypass", 1.0f);
              setPlain ("styleLock", 1.0f);
              setPlain ("style", 1.0f);
              processor->compressor.autoGainDb.store (2.5f);
              setPlain ("bandLow", 150.0f);
              setPlain ("bandHigh", 7000.0f);
          } },
        { "hybrid style, chart off", [this]
          {
              setPlain ("style", 0.37f);
              setPlain ("chartEnable", 0.0f);
              setPlain ("colorEnable", 0.0f);
          } },
    };

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        // Each pass gets a fresh, prepared processor, so the parameters of one setup never carry
        // into the next.
        processor = std::make_unique<QuillmarshAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
        auto& e = openEditor();
        setup.apply();
        // Non-zero meter readings are held steady, so the station must also stay unrepainted while
        // its values do not change.
        processor->compressor.gainReductionDb.store (4.0f);
        processor->compressor.inputPeak.store (0.3f);
        processor->compressor.outputPeak.store (0.4f);

        tick (40); // the thumb lands, the texts settle
        // Recording starts only after the window has settled, so the first ticks' real changes are
        // not counted.
        recordRepaints();
        tick (20);
        EXPECT_TRUE (repaintedAreas.empty()) << repaintedAreas.front().toString();

        // The new readings change every meter and its readout at once, and every repainted area
        // must still fall inside meterArea.
        processor->compressor.gainReductionDb.store (9.0f);
        processor->compressor.inputPeak.store (0.9f);
        processor->compressor.outputPeak.store (0.05f);
        tick (20);
        stopRecordingRepaints();

        EXPECT_FALSE (repaintedAreas.empty());

        for (const auto& area : repaintedAreas)
            EXPECT_TRUE (e.meterArea.contains (area)) << area.toString();

        // The editor is dropped before the next pass replaces the processor it was opened on.
        editor.reset();
    }
}

// And a change repaints where it shows: a new auto-gain amount repaints its button.
TEST_F (EditorTimerTest, ChangedTextRepaintsItsControl)
{
    auto& e = openEditor();
    setPlain ("autoGain", 1.0f);
    // 40 ticks let the auto-gain caption settle before recording begins.
    tick (40);
    recordRepaints();
    processor->compressor.autoGainDb.store (1.5f);
    tick();
    stopRecordingRepaints();

    // The button's exact bounds must be among the recorded areas; an area that merely contains the
    // button would not match.
    EXPECT_NE (std::find (repaintedAreas.begin(), repaintedAreas.end(), e.autoGainButton.getBounds()),
               repaintedAreas.end());
}
} // namespace
