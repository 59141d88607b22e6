// The circuit style the window shows is the one the audio runs: the slider, the
// FET / OPTO / TUBE readout and the circuit description follow the "style"
// parameter on every path that sets it, SNAP on or off. SNAP keeps the user's
// own moves on whole circuits, and the user's own switch to it puts the style on
// the circuit nearest; the host's switch to it moves nothing.

#include "EditorFixture.h"
#include "EditorTestSupport.h"
#include "ParameterWrites.h"
#include "SyntheticInput.h"
#include "X11Input.h"

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace
{
using namespace quillmarsh::testing;

const juce::Colour snapMixColour { 0xfffff176 };
const juce::Colour hybridMixColour { 0xff00f5d4 };

// What the window shows of a style, as a user reads it.
struct ShownStyle
{
    float style;
    const char* mix;
    const char* description;
};

const ShownStyle fet { 0.0f, "FET: 100%   |   OPTO: 0%   |   TUBE: 0%", "FET | TRANSISTOR ODD BITE" };
const ShownStyle opto { 1.0f, "FET: 0%   |   OPTO: 100%   |   TUBE: 0%", "OPTO | SILKY 2ND HARMONIC SHEEN" };
const ShownStyle tube { 2.0f, "FET: 0%   |   OPTO: 0%   |   TUBE: 100%", "TUBE | TRIODE WARMTH & GLUE" };
const ShownStyle fetOpto30 { 0.7f, "FET: 30%   |   OPTO: 70%   |   TUBE: 0%", "HYBRID | 30% FET / 70% OPTO" };
const ShownStyle fetOpto50 { 0.5f, "FET: 50%   |   OPTO: 50%   |   TUBE: 0%", "HYBRID | 50% FET / 50% OPTO" };
const ShownStyle fetOpto75 { 0.25f, "FET: 75%   |   OPTO: 25%   |   TUBE: 0%", "HYBRID | 75% FET / 25% OPTO" };
const ShownStyle optoTube50 { 1.5f, "FET: 0%   |   OPTO: 50%   |   TUBE: 50%", "HYBRID | 50% OPTO / 50% TUBE" };
const ShownStyle optoTube75 { 1.25f, "FET: 0%   |   OPTO: 75%   |   TUBE: 25%", "HYBRID | 75% OPTO / 25% TUBE" };

// The values written to "style", in its own unit (0..2).
std::vector<float> stylesWritten (const ParameterWrites& writes)
{
    std::vector<float> plain;

    for (const auto normalised : writes.values)
        plain.push_back (2.0f * normalised);

    return plain;
}

class StyleDisplayTest : public EditorFixture
{
protected:
    PresetManager& presets() { return processor->presetManager; }

    // The window after a tick, and the audio after a block, against a style.
    ::testing::AssertionResult shows (const ShownStyle& expected, bool snap)
    {
        tick();
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);

        auto& e = *editor;
        const auto slider = e.styleSlider.getValue();
        const auto audio = processor->compressor.circuitStyle;
        const auto colour = e.styleMixLabel.findColour (juce::Label::textColourId);
        const auto expectedColour = snap ? snapMixColour : hybridMixColour;

        if (std::abs (audio - expected.style) < 1e-6f && std::abs (slider - expected.style) < 1e-6
            && e.styleMixLabel.getText() == expected.mix && e.styleDescriptionLabel.getText() == expected.description
            && e.styleModeSwitch.getToggleState() == snap && e.styleSlider.isWholeCircuitsOnly() == snap
            && colour == expectedColour)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure()
               << "audio " << audio << ", slider " << slider << ", \"" << e.styleMixLabel.getText() << "\" in "
               << colour.toDisplayString (true) << ", \"" << e.styleDescriptionLabel.getText() << "\", "
               << (e.styleModeSwitch.getToggleState() ? "SNAP" : "HYBRID") << "; expected " << expected.style
               << ", \"" << expected.mix << "\", \"" << expected.description << "\", " << (snap ? "SNAP" : "HYBRID");
    }

    void startIn (bool snap, float style)
    {
        setPlain ("styleLock", snap ? 1.0f : 0.0f);
        setPlain ("style", style);
    }

    // A host state holding these parameters, in this order.
    void restoreHostState (const std::vector<std::pair<const char*, float>>& values)
    {
        juce::XmlElement state ("Parameters");

        for (const auto& [id, value] : values)
        {
            auto* element = state.createNewChildElement ("PARAM");
            element->setAttribute ("id", id);
            element->setAttribute ("value", value);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    void click (juce::Button& button) { pressDragRelease (button, { button.getLocalBounds().getCentre().toFloat() }); }

    void saveStyleArea (const juce::String& name)
    {
        tick (30); // the switch's thumb lands
        const auto window = renderComponent (*editor);
        saveSnapshot (window.getClippedImage ({ 20, 324, 780, 136 }), name);
    }
};

TEST_F (StyleDisplayTest, HostAutomationWhileSnapIsOnShowsTheBlendTheAudioRuns)
{
    startIn (true, 1.0f);
    openEditor();
    ASSERT_TRUE (shows (opto, true));

    setPlain ("style", 0.7f);
    EXPECT_TRUE (shows (fetOpto30, true));
    EXPECT_FLOAT_EQ (plain ("style"), 0.7f) << "the window writes nothing back";
    saveStyleArea ("style-snap-host-blend");

    tick (10);
    EXPECT_TRUE (shows (fetOpto30, true)) << "later ticks keep it";

    setPlain ("style", 2.0f);
    EXPECT_TRUE (shows (tube, true));
}

// A restored state sets its parameters in the order its elements come in.
TEST_F (StyleDisplayTest, RestoredHostStateShowsItsStyleInEitherOrder)
{
    struct Case
    {
        const char* what;
        bool snapBefore;
        float styleBefore;
        std::vector<std::pair<const char*, float>> state;
        const ShownStyle& shown;
        bool snapAfter;
    };

    const Case cases[] {
        { "HYBRID state into SNAP, style first", true, 0.0f,
          { { "style", 1.5f }, { "styleLock", 0.0f } }, optoTube50, false },
        { "HYBRID state into SNAP, lock first", true, 0.0f,
          { { "styleLock", 0.0f }, { "style", 1.5f } }, optoTube50, false },
        { "SNAP state into SNAP, blend from automation", true, 2.0f,
          { { "style", 0.7f }, { "styleLock", 1.0f } }, fetOpto30, true },
        { "SNAP state with a blend into HYBRID, lock first", false, 0.3f,
          { { "styleLock", 1.0f }, { "style", 1.5f } }, optoTube50, true },
        // The host's switch to SNAP comes last here: the window writes
        // nothing, so the blend stays, as it does with the window closed.
        { "SNAP state with a blend into HYBRID, style first", false, 0.3f,
          { { "style", 1.5f }, { "styleLock", 1.0f } }, optoTube50, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startIn (c.snapBefore, c.styleBefore);
        openEditor();
        tick();

        restoreHostState (c.state);
        EXPECT_TRUE (shows (c.shown, c.snapAfter));
        editor.reset();
    }
}

TEST_F (StyleDisplayTest, PresetArrowsFromASnapPresetShowTheBlendOfTheNextOne)
{
    struct Case
    {
        int from;
        bool forward;
        const char* landsOn;
        const ShownStyle& shown;
        bool snap;
    };

    const Case cases[] {
        { 2, true, "Master Glue (Hybrid)", optoTube50, false },   // from "Punchy Drum Bus", FET in SNAP
        { 5, true, "Acoustic Guitar Polish", fetOpto50, false },  // from "Warm Tube Bass", TUBE in SNAP
        { 7, false, "Acoustic Guitar Polish", fetOpto50, false }, // from "Brickwall Limiter", FET in SNAP
        { 3, true, "Snare Smash & Crack", fet, true },            // and from a blend back into SNAP
    };

    openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.landsOn);
        presets().loadFactoryPreset (c.from);
        tick();

        click (c.forward ? editor->presetNextButton : editor->presetPrevButton);

        EXPECT_EQ (presets().currentPresetName, c.landsOn);
        EXPECT_TRUE (shows (c.shown, c.snap));
    }

    presets().loadFactoryPreset (2);
    tick();
    click (editor->presetNextButton);
    saveStyleArea ("style-master-glue-after-snap-preset");
}

TEST_F (StyleDisplayTest, UserPresetsAndImportsShowTheirStyle)
{
    openEditor();

    // A blend saved in HYBRID, and one that automation left in a SNAP state.
    startIn (false, 1.25f);
    ASSERT_TRUE (presets().saveUserPreset ("Blend"));
    startIn (true, 0.7f);
    ASSERT_TRUE (presets().saveUserPreset ("Snapped Blend"));
    const auto exported = juce::File (home.path()).getChildFile ("exported.xml");
    startIn (false, 0.25f);
    ASSERT_TRUE (presets().saveStateToFile (exported));

    // "Analog Saturator", TUBE in SNAP, is the last factory preset: the next
    // arrow steps into the user presets.
    presets().loadFactoryPreset (8);
    ASSERT_TRUE (shows (tube, true));
    click (editor->presetNextButton);
    ASSERT_EQ (presets().currentPresetName, "Blend");
    EXPECT_TRUE (shows (optoTube75, false));

    presets().loadFactoryPreset (8);
    tick();
    ASSERT_TRUE (presets().loadUserPreset (1));
    EXPECT_TRUE (shows (fetOpto30, true));

    presets().loadFactoryPreset (8);
    tick();
    editor->importConfigurationFrom (exported);
    EXPECT_TRUE (shows (fetOpto75, false));
}

// A plug-in left in SNAP between two circuits (by automation that moved the
// style alone) opens its window on that blend, and opening it writes nothing:
// the host would record it as a move of the user's.
TEST_F (StyleDisplayTest, OpeningTheWindowInSnapShowsTheBlendAndWritesNothing)
{
    startIn (true, 1.5f);

    {
        const ParameterWrites writes (parameter ("style"));
        openEditor();
        tick (3);
        EXPECT_EQ (writes.count(), 0u);
    }

    EXPECT_TRUE (shows (optoTube50, true));
}

// The user's own switch to SNAP, by mouse or keyboard, is the one path that
// moves the style: to the nearest circuit, in one gesture; switching back to
// HYBRID moves nothing.
TEST_F (StyleDisplayTest, TheUsersSwitchToSnapPutsTheStyleOnTheNearestCircuit)
{
    startIn (false, 0.7f);
    openEditor();
    ASSERT_TRUE (shows (fetOpto30, false));

    ParameterWrites writes (parameter ("style"));
    pressDragRelease (editor->styleModeSwitch, { { 120.0f, 10.0f } });
    EXPECT_TRUE (shows (opto, true));
    EXPECT_EQ (stylesWritten (writes), (std::vector<float> { 1.0f }));
    EXPECT_EQ (writes.gestures, (std::vector<bool> { true, false })) << "one gesture around the write";

    setPlain ("style", 0.25f);
    EXPECT_TRUE (shows (fetOpto75, true));

    pressDragRelease (editor->styleModeSwitch, { { 10.0f, 10.0f } });
    EXPECT_TRUE (shows (fetOpto75, false));

    // Space (or return) on the switch is the user's too.
    writes.clear();
    EXPECT_TRUE (editor->styleModeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (shows (fet, true));
    EXPECT_EQ (stylesWritten (writes), (std::vector<float> { 0.0f }));

    // A switch to SNAP on a whole circuit has nothing to write.
    pressDragRelease (editor->styleModeSwitch, { { 10.0f, 10.0f } });
    writes.clear();
    pressDragRelease (editor->styleModeSwitch, { { 120.0f, 10.0f } });
    EXPECT_TRUE (shows (fet, true));
    EXPECT_TRUE (writes.values.empty());
    EXPECT_TRUE (writes.gestures.empty());
}

// The host switches to SNAP while the window is open: automation, a preset the
// host applies, a state it restores. The window shows the blend the parameters
// hold and writes nothing, so the host and the audio keep agreeing, and the
// result is the same as with the window closed.
TEST_F (StyleDisplayTest, TheHostsSwitchToSnapMakesTheWindowWriteNothing)
{
    for (const bool windowOpen : { false, true })
    {
        SCOPED_TRACE (windowOpen ? "window open" : "window closed");
        startIn (false, 1.5f);

        if (windowOpen)
        {
            openEditor();
            ASSERT_TRUE (shows (optoTube50, false));
        }

        std::vector<std::unique_ptr<ParameterWrites>> writes;
        for (auto* p : processor->getParameters())
            writes.push_back (std::make_unique<ParameterWrites> (*p));

        setPlain ("styleLock", 1.0f);
        tick (windowOpen ? 3 : 0);

        EXPECT_FLOAT_EQ (plain ("style"), 1.5f);

        for (const auto& w : writes)
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (w->parameter).paramID;
            SCOPED_TRACE (id.toStdString());
            EXPECT_EQ (w->count(), id == "styleLock" ? 3u : 0u) << "only the host's own change (a value in a gesture)";
        }

        writes.clear();

        if (windowOpen)
        {
            EXPECT_TRUE (shows (optoTube50, true));
            editor.reset();
        }
    }
}

// An accessibility client (a screen reader, UI Automation) sets the slider's
// value through its value interface: in SNAP it lands on a whole circuit like
// every other value of the user's, in HYBRID it blends, and either way it
// reaches the parameter in one gesture.
TEST_F (StyleDisplayTest, AccessibilityValuesLandOnWholeCircuitsInSnap)
{
    startIn (true, 1.0f);
    openEditor();
    // JUCE hands out accessibility handlers for components on the desktop only
    // (the window is not shown); without a window manager some of JUCE's
    // requests about a top-level window fail, which a host ignores.
    keepGoingOnXErrors();
    editor->addToDesktop (0);
    tick();

    auto* handler = editor->styleSlider.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getRange().getInterval(), 1.0) << "SNAP steps whole circuits";

    ParameterWrites writes (parameter ("style"));

    value->setValue (1.7);
    EXPECT_TRUE (shows (tube, true));
    value->setValue (0.4);
    EXPECT_TRUE (shows (fet, true));
    value->setValueAsString ("1.3");
    EXPECT_TRUE (shows (opto, true));
    EXPECT_EQ (stylesWritten (writes), (std::vector<float> { 2.0f, 0.0f, 1.0f }));
    EXPECT_EQ (writes.gestures, (std::vector<bool> { true, false, true, false, true, false }));

    setPlain ("styleLock", 0.0f);
    EXPECT_EQ (value->getRange().getInterval(), 0.001);
    value->setValue (0.7);
    EXPECT_TRUE (shows (fetOpto30, false));
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 0.7);

    editor->removeFromDesktop();
}

// In SNAP every value the user's drag or wheel puts on the slider, and so into
// the parameter, is a whole circuit, also when the slider held a blend before.
TEST_F (StyleDisplayTest, SnapKeepsTheUsersOwnMovesOnWholeCircuits)
{
    startIn (true, 1.0f);
    openEditor();
    setPlain ("style", 0.7f);
    ASSERT_TRUE (shows (fetOpto30, true));

    std::optional<ParameterWrites> recorder;
    recorder.emplace (parameter ("style"));

    // The travel runs from x = 25 (FET) to x = 470 (TUBE) of the slider.
    auto& slider = editor->styleSlider;
    pressDragRelease (slider, { { 160.0f, 40.0f }, { 200.0f, 40.0f }, { 300.0f, 40.0f }, { 360.0f, 40.0f } });
    EXPECT_TRUE (shows (tube, true));

    pressDragRelease (slider, { { 120.0f, 40.0f }, { 60.0f, 40.0f } });
    EXPECT_TRUE (shows (fet, true));

    turnWheel (slider, 0.5f);
    EXPECT_TRUE (shows (opto, true));

    const auto written = stylesWritten (*recorder);
    recorder.reset();
    EXPECT_EQ (std::set<float> (written.begin(), written.end()), (std::set<float> { 0.0f, 1.0f, 2.0f }));

    // HYBRID blends again.
    setPlain ("styleLock", 0.0f);
    pressDragRelease (slider, { { 170.0f, 40.0f } });
    EXPECT_GT (plain ("style"), 0.5f);
    EXPECT_LT (plain ("style"), 0.8f);
}
} // namespace
