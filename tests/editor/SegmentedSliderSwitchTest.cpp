/*
 * Tests the two-segment toggle switch: where a press, drag or key lands decides its toggle state
 * and which onClick notifications fire, how it drives the styleLock parameter through a
 * ButtonAttachment, how its thumb is placed and glides, and which colours it paints. The
 * ModeSwitch fixture holds a 134 x 20 switch and records the toggle state seen at each onClick
 * into notifiedStates, so tests compare whole notification sequences. renderOverBackdrop paints a
 * component into an image that the pixel checks then read, at 1x or scaled up.
 */
#include "EditorTestSupport.h"
#include "SyntheticInput.h"
#include "TempHome.h"

#include "editor/SegmentedSliderSwitch.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace quillmarsh::testing;

// An opaque fill under the switch gives anti-aliased edges a fixed colour to blend with, so the
// expected pixel colours are repeatable.
const juce::Colour backdrop { 0xff0b0e14 };

// Paints the switch over an opaque backdrop, as it sits in the window.
juce::Image renderOverBackdrop (juce::Component& component, float scale = 1.0f)
{
    // The image size is the component size times the scale, rounded, so 134 x 20 at scale 4 gives
    // 536 x 80.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    // The scale is applied after the fill, so the backdrop covers the whole image while the
    // component draws in its own unscaled coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// The HYBRID/SNAP switch at its window size, counting and recording its notifications.
class ModeSwitch : public ::testing::Test
{
protected:
    ModeSwitch()
    {
        modeSwitch.setSize (134, 20);
        // The state is read inside the callback, so each entry is the state that notification
        // reported.
        modeSwitch.onClick = [this] { notifiedStates.push_back (modeSwitch.getToggleState()); };
    }

    // y = 10 is half of the 20 px height, so only x decides the segment.
    void press (float x) { pressDragRelease (modeSwitch, { { x, 10.0f } }); }

    SegmentedSliderSwitch modeSwitch { "HYBRID", "SNAP" };
    std::vector<bool> notifiedStates;
};

TEST_F (ModeSwitch, APressAtHalfTheWidthOrRightOfItSelectsTheRightSegment)
{
    // 67 is half of 134. The switch starts on the left segment, so a press just left of the middle
    // changes nothing.
    press (67.0f - 0.01f);
    EXPECT_FALSE (modeSwitch.getToggleState());
    EXPECT_TRUE (notifiedStates.empty()) << "a press on the segment already chosen notifies nobody";

    press (67.0f);
    EXPECT_TRUE (modeSwitch.getToggleState());
    press (130.0f);
    EXPECT_TRUE (modeSwitch.getToggleState());

    // Only the presses at 67 and at 66.99 change the state; the press at 130 finds it already on
    // and adds no entry.
    press (66.99f);
    EXPECT_FALSE (modeSwitch.getToggleState());
    EXPECT_EQ (notifiedStates, (std::vector<bool> { true, false }));
}

TEST_F (ModeSwitch, DraggingAcrossTheMiddleAndBackNotifiesOncePerCrossing)
{
    // The pointer crosses the middle once going right (at 80) and once coming back (at 30). The y
    // change to 12 does not matter, so exactly two notifications are expected.
    pressDragRelease (modeSwitch, { { 20.0f, 10.0f }, { 50.0f, 10.0f }, { 80.0f, 10.0f }, { 120.0f, 10.0f },
                                    { 90.0f, 12.0f }, { 30.0f, 12.0f } });

    EXPECT_EQ (notifiedStates, (std::vector<bool> { true, false }));
    EXPECT_FALSE (modeSwitch.getToggleState());
}

TEST_F (ModeSwitch, SpaceAndReturnFlipTheStateAndOtherKeysTravelOn)
{
    // keyPressed returns true for keys the switch consumes.
    EXPECT_TRUE (modeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (modeSwitch.getToggleState());
    EXPECT_TRUE (modeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (modeSwitch.getToggleState());

    // Returning false lets these keys go on to other components, for example Tab for focus.
    for (const auto& key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::tabKey),
                             juce::KeyPress (juce::KeyPress::rightKey), juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (modeSwitch.keyPressed (key)) << key.getTextDescription();

    EXPECT_FALSE (modeSwitch.getToggleState());
    EXPECT_EQ (notifiedStates, (std::vector<bool> { true, false }));
}

// The framework's own press-and-release click must not flip the switch: only
// the pointer's position decides.
TEST_F (ModeSwitch, TheButtonsOwnClickNeverChangesTheState)
{
    modeSwitch.setVisible (true);
    const juce::Point<float> right (100.0f, 10.0f);
    // Passing the press through the button's held state means a plain click toggle would flip the
    // switch. The second press at the same point must then leave it on.
    modeSwitch.setState (juce::Button::buttonDown); // as the framework marks a held button
    pressDragRelease (modeSwitch, { right });
    EXPECT_TRUE (modeSwitch.getToggleState());

    modeSwitch.setState (juce::Button::buttonDown);
    pressDragRelease (modeSwitch, { right });
    EXPECT_TRUE (modeSwitch.getToggleState());
}

// The switch drives the style-lock parameter through the framework's attachment,
// and tells the user's own flips (after the parameter has them) from the host's.
TEST (ModeSwitchAttached, PressesAndKeysReachTheStyleLockParameter)
{
    TempHome home;
    QuillmarshAudioProcessor processor;
    SegmentedSliderSwitch modeSwitch ("HYBRID", "SNAP");
    modeSwitch.setSize (134, 20);
    // The attachment keeps the switch's toggle state and the styleLock parameter in step in both
    // directions.
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (processor.apvts, ParameterIDs::styleLock, modeSwitch);
    const auto styleLock = [&] { return processor.apvts.getRawParameterValue (ParameterIDs::styleLock)->load(); };
    int clicks = 0;
    std::vector<float> styleLockAtUserToggle;
    modeSwitch.onClick = [&] { ++clicks; };
    modeSwitch.onUserToggle = [&] { styleLockAtUserToggle.push_back (styleLock()); };

    ASSERT_EQ (styleLock(), 0.0f);
    pressDragRelease (modeSwitch, { { 100.0f, 10.0f } });
    EXPECT_EQ (styleLock(), 1.0f);
    modeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (styleLock(), 0.0f);
    // onUserToggle sees the parameter already updated: 1 after the press right, 0 after Space.
    EXPECT_EQ (styleLockAtUserToggle, (std::vector<float> { 1.0f, 0.0f }));

    // And back: automation moves the switch, as a change that is not the user's.
    auto* parameter = processor.apvts.getParameter (ParameterIDs::styleLock);
    // A host-side change moves the switch and fires onClick, the third click, but adds nothing to
    // styleLockAtUserToggle.
    parameter->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (modeSwitch.getToggleState());
    EXPECT_EQ (clicks, 3);
    // A programmatic change with sync notification also counts as a click (the fourth) and is not
    // treated as the user's.
    modeSwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (clicks, 4);
    EXPECT_EQ (styleLockAtUserToggle.size(), 2u) << "only the user's flips";
}

TEST_F (ModeSwitch, FirstPaintPlacesTheThumbAndLaterPaintsLeaveIt)
{
    // A negative thumbPosition marks a thumb that has not been placed yet.
    EXPECT_LT (modeSwitch.thumbPosition, 0.0f);
    renderOverBackdrop (modeSwitch);
    EXPECT_EQ (modeSwitch.thumbPosition, 3.0f);

    modeSwitch.setToggleState (true, juce::dontSendNotification);
    renderOverBackdrop (modeSwitch);
    // Once placed, the thumb is moved only by glideThumbTowardsState, never by paint.
    EXPECT_EQ (modeSwitch.thumbPosition, 3.0f) << "paint must not jump a placed thumb";

    SegmentedSliderSwitch onAtFirstPaint ("HYBRID", "SNAP");
    onAtFirstPaint.setSize (134, 20);
    onAtFirstPaint.setToggleState (true, juce::dontSendNotification);
    renderOverBackdrop (onAtFirstPaint);
    EXPECT_EQ (onAtFirstPaint.thumbPosition, 67.0f); // (132 - 4) / 2 + 3
}

TEST_F (ModeSwitch, ThumbGlidesToItsRestingPlaceAndLandsExactly)
{
    // An unplaced thumb jumps straight to its resting place and the call reports a change. The
    // next call finds it at rest and returns false.
    EXPECT_TRUE (glideThumbTowardsState (modeSwitch));
    EXPECT_EQ (modeSwitch.thumbPosition, 3.0f) << "an unplaced thumb is placed without a glide";
    EXPECT_FALSE (glideThumbTowardsState (modeSwitch));

    modeSwitch.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (glideThumbTowardsState (modeSwitch));
    // Each tick closes 35% of the remaining gap: 0.65 * 3 + 0.35 * 67 = 25.4.
    EXPECT_FLOAT_EQ (modeSwitch.thumbPosition, 0.65f * 3.0f + 0.35f * 67.0f);

    int ticks = 1;
    float previous = modeSwitch.thumbPosition;
    // The cap of 100 ticks stops the loop if the glide never reports it has finished. Each tick
    // must strictly increase the position.
    while (glideThumbTowardsState (modeSwitch) && ticks < 100)
    {
        ++ticks;
        EXPECT_GT (modeSwitch.thumbPosition, previous);
        previous = modeSwitch.thumbPosition;
    }

    // A pure 35% step would only approach 67, so the glide has to land exactly on it within 20
    // ticks.
    EXPECT_EQ (modeSwitch.thumbPosition, 67.0f);
    EXPECT_LT (ticks, 20);

    // Too small to have an inside: the thumb stays where it is.
    for (const auto& size : { juce::Point<int> (2, 20), juce::Point<int> (134, 2) })
    {
        // A width or height of 2 leaves no inside, so the call reports no change and the thumb
        // stays unplaced.
        SegmentedSliderSwitch tiny ("HYBRID", "SNAP");
        tiny.setSize (size.x, size.y);
        EXPECT_FALSE (glideThumbTowardsState (tiny));
        EXPECT_LT (tiny.thumbPosition, 0.0f);
    }
}

// Pixels the design fixes, at the window's size (134 x 20): the thumb's body
// gradient, the accent bar at its top and the track beside it.
TEST_F (ModeSwitch, PaintsThePaletteOfEachState)
{
    // One expected look per combination of toggle state and highlight, with the thumb's left edge
    // and a snapshot name.
    struct Look
    {
        bool on, highlighted;
        juce::Colour accent, thumbTop, thumbBottom;
        float thumbLeft;
        const char* snapshot;
    };

    // Highlighted: accent and thumb top brightened by 0.15, each of red, green and
    // blue becoming 255 - (255 - c) / 1.15, truncated (worked out by hand).
    const Look looks[] = {
        { false, false, juce::Colour (0xff00d2ff), juce::Colour (0xff1d2c3d), juce::Colour (0xff0e1620), 3.0f, "switch-hybrid" },
        { true, false, juce::Colour (0xffffb74d), juce::Colour (0xff3d2e14), juce::Colour (0xff1c1408), 67.0f, "switch-snap" },
        { false, true, juce::Colour (0xff21d7ff), juce::Colour (0xff3a4756), juce::Colour (0xff0e1620), 3.0f, "switch-hybrid-hover" },
        { true, true, juce::Colour (0xffffc064), juce::Colour (0xff564932), juce::Colour (0xff1c1408), 67.0f, "switch-snap-hover" },
    };

    const auto trackTop = juce::Colour (0xff090c11), trackBottom = juce::Colour (0xff141923);
    // The track gradient spans y = 1 to 19. A pixel row is sampled at its centre, so row 10 uses
    // (10.5 - 1) / 18, about 0.53.
    const auto trackAt = [&] (float y) { return trackTop.interpolatedWith (trackBottom, (y - 1.0f) / 18.0f); };

    for (const auto& look : looks)
    {
        // Labels any failure with the state being checked.
        SCOPED_TRACE (look.snapshot);
        SegmentedSliderSwitch modeSwitchInState ("HYBRID", "SNAP");
        modeSwitchInState.setSize (134, 20);
        modeSwitchInState.setVisible (true);
        modeSwitchInState.setToggleState (look.on, juce::dontSendNotification);
        // buttonOver gives the highlighted palette.
        modeSwitchInState.setState (look.highlighted ? juce::Button::buttonOver : juce::Button::buttonNormal);

        const auto image = renderOverBackdrop (modeSwitchInState);
        saveSnapshot (image, look.snapshot);
        saveSnapshot (renderOverBackdrop (modeSwitchInState, 4.0f), juce::String (look.snapshot) + "-x4");

        // The thumb gradient starts at y = 3 and spans 14 px.
        const auto thumbAt = [&] (float y) { return look.thumbTop.interpolatedWith (look.thumbBottom, (y - 3.0f) / 14.0f); };
        const auto left = (int) look.thumbLeft;

        // Thumb body, left of its text.
        EXPECT_TRUE (pixelIs (image, left + 3, 10, thumbAt (10.5f), 2));
        EXPECT_TRUE (pixelIs (image, left + 3, 13, thumbAt (13.5f), 2));
        // Accent bar, 16 x 1.8 centred at the thumb's top, at 0xcc of the accent.
        EXPECT_TRUE (pixelIs (image, left + 32, 5, thumbAt (5.5f).overlaidWith (look.accent.withAlpha ((juce::uint8) 0xcc)), 3));
        EXPECT_TRUE (pixelIs (image, left + 22, 5, thumbAt (5.5f), 2)) << "the bar is 16 px wide";
        EXPECT_TRUE (pixelIs (image, left + 41, 5, thumbAt (5.5f), 2)) << "the bar is 16 px wide";
        // The other segment's track, beside its text.
        const auto otherSegment = look.on ? 6 : 70;
        EXPECT_TRUE (pixelIs (image, otherSegment, 10, trackAt (10.5f), 2));
    }
}

// The chosen segment's text is white on the thumb, the other one 0xff576780.
TEST_F (ModeSwitch, TextOfTheChosenSegmentIsWhite)
{
    // Returns the smallest sum of absolute red, green and blue differences over the area. 0 means
    // an exact match and 765 is the most possible.
    const auto closestTo = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour target)
    {
        // The start value is above any possible distance, so the first pixel always replaces it.
        int best = 1 << 30;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const auto distance = std::abs (p.getRed() - target.getRed()) + std::abs (p.getGreen() - target.getGreen())
                                      + std::abs (p.getBlue() - target.getBlue());
                best = std::min (best, distance);
            }
        return best;
    };

    // Scaled up so that glyph stems cover whole pixels.
    const float scale = 4.0f;
    // The segments are 3 to 67 and 67 to 131 across and 4 to 16 down in switch coordinates,
    // multiplied by the scale of 4.
    const juce::Rectangle<int> leftSegment (3 * 4, 4 * 4, 64 * 4, 12 * 4), rightSegment (67 * 4, 4 * 4, 64 * 4, 12 * 4);
    const juce::Colour white (0xffffffff), dim (0xff576780);

    modeSwitch.setVisible (true);
    auto image = renderOverBackdrop (modeSwitch, scale);
    EXPECT_LE (closestTo (image, leftSegment, white), 3);
    EXPECT_LE (closestTo (image, rightSegment, dim), 3);
    // More than 200 means nothing near white appears in the unchosen segment.
    EXPECT_GT (closestTo (image, rightSegment, white), 200);

    modeSwitch.setToggleState (true, juce::dontSendNotification);
    // The first render placed the thumb at 3 and paint will not move it, so the test sets the
    // right-hand position itself.
    modeSwitch.thumbPosition = 67.0f;
    image = renderOverBackdrop (modeSwitch, scale);
    EXPECT_LE (closestTo (image, rightSegment, white), 3);
    EXPECT_LE (closestTo (image, leftSegment, dim), 3);
    EXPECT_GT (closestTo (image, leftSegment, white), 200);
}
} // namespace
