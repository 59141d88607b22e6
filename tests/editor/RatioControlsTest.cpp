#include "SyntheticInput.h"
#include "TempHome.h"

#include "editor/RatioStepButton.h"
#include "editor/RatioSteps.h"
#include "editor/SteppedRatioSlider.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace quillmarsh::testing;

const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

// The nearest step, in both precisions the controls use.
TEST (RatioSteps, NearestStepTiesGoToTheSmallerStep)
{
    struct Case
    {
        double value;
        double step;
    };

    const Case cases[] = {
        { 3.0, 2.0 }, { 6.0, 4.0 }, { 10.0, 8.0 }, { 16.0, 12.0 },                   // halfway: the smaller step
        { 1.0, 2.0 }, { 19.0, 20.0 }, { 0.0, 2.0 }, { 25.0, 20.0 }, { -3.0, 2.0 },  // beyond either end
        { 3.05, 4.0 }, { 5.9, 4.0 }, { 14.1, 12.0 }, { 12.0, 12.0 }, { 20.0, 20.0 },
        { std::numeric_limits<double>::quiet_NaN(), 2.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ratioStepAt (nearestRatioStepIndex (c.value)), c.step) << c.value;
        EXPECT_EQ (ratioStepAt (nearestRatioStepIndex (static_cast<float> (c.value))), c.step) << c.value << " as float";
    }

    // Just above a tie, the precision decides: the knob's double sees it as past
    // the middle, the STEP actions' float as the middle itself.
    EXPECT_EQ (nearestRatioStepIndex (3.00000001), 1);
    EXPECT_EQ (nearestRatioStepIndex (static_cast<float> (3.00000001)), 0);
}

// The RATIO knob and the STEP button wired as the editor wires them: the knob
// attached to the processor's "ratio" parameter, the button's wheel stepping
// the knob and its click switching the step mode.
class RatioControls : public ::testing::Test
{
protected:
    RatioControls()
    {
        window.setSize (300, 200);
        window.addAndMakeVisible (stepButton);
        window.addAndMakeVisible (knob);
        stepButton.setBounds (124, 6, 68, 18);
        knob.setBounds (124, 32, 68, 68);

        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 20);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, ParameterIDs::ratio, knob);

        stepButton.setComponentID ("ratioStep");
        stepButton.setButtonText ("STEP");
        stepButton.setClickingTogglesState (true);
        stepButton.setToggleState (true, juce::dontSendNotification);
        stepButton.onStep = [this] (int direction) { stepRatio (knob, direction); };
        stepButton.onClick = [this] { applyRatioStepMode (knob, stepButton.getToggleState()); };
    }

    // As host automation or a preset would set it.
    void setRatioParameter (float ratio)
    {
        auto* parameter = processor.apvts.getParameter (ParameterIDs::ratio);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (ratio));
        ASSERT_NEAR (knob.getValue(), ratio, 1.0e-4) << "the attachment did not pass " << ratio << " to the knob";
    }

    float ratioParameter() const { return processor.apvts.getRawParameterValue (ParameterIDs::ratio)->load(); }

    void clickStepButton()
    {
        const juce::Point<float> centre (34.0f, 9.0f);
        pressDragRelease (stepButton, { centre });
    }

    static bool isAStep (double value)
    {
        for (const auto step : ratioSteps)
            if (std::abs (value - step) < 1.0e-6)
                return true;
        return false;
    }

    TempHome home;
    QuillmarshAudioProcessor processor;
    WheelRecordingParent window;
    RatioStepButton stepButton;
    SteppedRatioSlider knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

TEST_F (RatioControls, StartsInStepModeAtTheDefaultRatio)
{
    EXPECT_TRUE (knob.stepMode);
    EXPECT_EQ (knob.getValue(), 4.0);
}

// What a drag, the framework's wheel handling or typed text propose goes through snapValue.
TEST_F (RatioControls, ProposedValuesSnapToTheNearestStepUnlessShiftIsHeldOrStepModeIsOff)
{
    const std::pair<double, double> cases[] = { { 3.0, 2.0 }, { 6.0, 4.0 }, { 10.0, 8.0 }, { 16.0, 12.0 },
                                                { 1.0, 2.0 }, { 19.0, 20.0 }, { 7.3, 8.0 } };

    for (const auto& [proposed, snapped] : cases)
    {
        EXPECT_EQ (knob.snapValue (proposed, juce::Slider::absoluteDrag), snapped) << proposed;

        {
            const ScopedModifiers held (shift);
            EXPECT_EQ (knob.snapValue (proposed, juce::Slider::absoluteDrag), proposed) << proposed << " with Shift";
        }

        knob.stepMode = false;
        EXPECT_EQ (knob.snapValue (proposed, juce::Slider::absoluteDrag), proposed) << proposed << " in free mode";
        knob.stepMode = true;
    }
}

TEST_F (RatioControls, DraggingInStepModeLandsOnAStepAndShiftDragsFreely)
{
    // 30 px up from 4:1 proposes about 6.2:1, nearer to 8 than to 4.
    pressDragRelease (knob, { { 34.0f, 40.0f }, { 34.0f, 25.0f }, { 34.0f, 10.0f } });
    EXPECT_EQ (knob.getValue(), 8.0);
    EXPECT_FLOAT_EQ (ratioParameter(), 8.0f);

    setRatioParameter (4.0f);
    pressDragRelease (knob, { { 34.0f, 40.0f }, { 34.0f, 25.0f }, { 34.0f, 10.0f } }, shift);
    EXPECT_FALSE (isAStep (knob.getValue())) << knob.getValue();
    EXPECT_GT (knob.getValue(), 5.5);
    EXPECT_LT (knob.getValue(), 7.0);
    EXPECT_NEAR (ratioParameter(), knob.getValue(), 1.0e-4);
}

TEST_F (RatioControls, EachWheelEventOverTheKnobMovesOneStepAndIsConsumed)
{
    struct Case
    {
        float start, deltaY, expected;
    };

    const Case cases[] = {
        { 12.0f, 1.0f, 20.0f }, { 20.0f, 1.0f, 20.0f }, // no step above the last: stays, still consumed
        { 2.0f, -1.0f, 2.0f },  { 4.0f, -0.3f, 2.0f },
        { 4.0f, 25.0f, 8.0f },  // however far the wheel turned
        { 1.0f, 1.0f, 4.0f },   // 1:1 (from a preset or automation) counts as the 2:1 step
        { 5.5f, 0.002f, 8.0f }, // moves from the nearest step, 4
    };

    for (const auto& c : cases)
    {
        setRatioParameter (c.start);
        turnWheel (knob, c.deltaY);
        EXPECT_EQ (knob.getValue(), c.expected) << "from " << c.start << " by " << c.deltaY;
        EXPECT_FLOAT_EQ (ratioParameter(), c.expected) << "from " << c.start << " by " << c.deltaY;
    }

    EXPECT_EQ (window.wheelEventsReceived, 0);
}

TEST_F (RatioControls, KnobLeavesOtherWheelEventsToTheFrameworksOwnWheelHandling)
{
    // Shift: the framework's handling moves the knob freely, off the steps.
    turnWheel (knob, 1.0f, shift);
    EXPECT_FALSE (isAStep (knob.getValue())) << knob.getValue();
    EXPECT_GT (knob.getValue(), 5.0);

    // Step mode off: the same, continuously.
    setRatioParameter (4.0f);
    knob.stepMode = false;
    turnWheel (knob, 1.0f);
    EXPECT_FALSE (isAStep (knob.getValue())) << knob.getValue();
    knob.stepMode = true;

    // A vertical movement of 0.001 or less: the framework's handling (which here
    // follows the larger horizontal movement) proposes about 15.5, and the step
    // mode snaps the proposal to 12 - two steps, which no step of the knob's own
    // wheel rule would ever make.
    setRatioParameter (4.0f);
    turnWheel (knob, 0.001f, {}, -3.0f);
    EXPECT_EQ (knob.getValue(), 12.0);

    EXPECT_EQ (window.wheelEventsReceived, 0) << "the slider consumes what it handles";
}

TEST_F (RatioControls, WheelOverTheStepButtonStepsTheRatioWhileItIsOnShiftOrNot)
{
    turnWheel (stepButton, 1.0f);
    EXPECT_EQ (knob.getValue(), 8.0);
    turnWheel (stepButton, 1.0f, shift);
    EXPECT_EQ (knob.getValue(), 12.0);
    turnWheel (stepButton, -40.0f);
    EXPECT_EQ (knob.getValue(), 8.0);
    EXPECT_FLOAT_EQ (ratioParameter(), 8.0f);

    // Off the steps at either end, the value still lands on its nearest step.
    setRatioParameter (1.0f);
    turnWheel (stepButton, -1.0f);
    EXPECT_EQ (knob.getValue(), 2.0);
    setRatioParameter (19.0f);
    turnWheel (stepButton, 1.0f);
    EXPECT_EQ (knob.getValue(), 20.0);

    EXPECT_EQ (window.wheelEventsReceived, 0);
}

TEST_F (RatioControls, StepButtonPassesTheWheelOnWhenOffOrWhenTheTurnIsTiny)
{
    turnWheel (stepButton, 0.001f);
    turnWheel (stepButton, -0.0005f, shift);
    EXPECT_EQ (window.wheelEventsReceived, 2);
    EXPECT_EQ (knob.getValue(), 4.0);

    clickStepButton();
    ASSERT_FALSE (stepButton.getToggleState());
    turnWheel (stepButton, 1.0f);
    EXPECT_EQ (window.wheelEventsReceived, 3);
    EXPECT_EQ (knob.getValue(), 4.0);

    // Switched on but nobody listening: passed on as well.
    clickStepButton();
    stepButton.onStep = nullptr;
    turnWheel (stepButton, 1.0f);
    EXPECT_EQ (window.wheelEventsReceived, 4);
}

TEST_F (RatioControls, ClickingStepOnSnapsTheKnobAndClickingItOffNeverMovesIt)
{
    clickStepButton();
    EXPECT_FALSE (stepButton.getToggleState());
    EXPECT_FALSE (knob.stepMode);
    EXPECT_EQ (knob.getValue(), 4.0);

    // In free mode the knob's own wheel moves it continuously.
    turnWheel (knob, 0.5f);
    EXPECT_FALSE (isAStep (knob.getValue())) << knob.getValue();

    setRatioParameter (5.5f);
    clickStepButton();
    EXPECT_TRUE (stepButton.getToggleState());
    EXPECT_TRUE (knob.stepMode);
    EXPECT_EQ (knob.getValue(), 4.0);
    EXPECT_FLOAT_EQ (ratioParameter(), 4.0f);

    setRatioParameter (13.7f);
    clickStepButton();
    EXPECT_FALSE (knob.stepMode);
    EXPECT_NEAR (knob.getValue(), 13.7, 1.0e-4);
}
} // namespace
