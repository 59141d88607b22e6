/*
 * Implements the two-segment switch. Pointer and key input choose a state through selectSegmentAt
 * and flipForUser, which notify synchronously before calling onUserToggle. Painting takes every
 * size from the component's current bounds through SwitchGeometry and its colours from paletteFor,
 * and it draws the thumb wherever thumbPosition says. glideThumbTowardsState shares that field
 * with paintButton: paint places the thumb once, and each timer tick moves it toward the resting
 * position of the current state, using the same geometry.
 */
#include "SegmentedSliderSwitch.h"

namespace
{
// Colours for one paint: accent is used for the thumb's outline, halo and grip bar, and the thumb
// fill runs from thumbTop down to thumbBottom.
struct SwitchPalette
{
    juce::Colour accent, thumbTop, thumbBottom;
};

// Picks one of two fixed sets by state, then brightens two of its colours by 15 % when hovered;
// thumbBottom is never brightened.
SwitchPalette paletteFor (bool on, bool highlighted)
{
    SwitchPalette palette = on ? SwitchPalette { juce::Colour (0xffffb74d), juce::Colour (0xff3d2e14), juce::Colour (0xff1c1408) }
                               : SwitchPalette { juce::Colour (0xff00d2ff), juce::Colour (0xff1d2c3d), juce::Colour (0xff0e1620) };

    // Hovering lights up the accent and the top of the thumb only.
    if (highlighted)
    {
        palette.accent = palette.accent.brighter (0.15f);
        palette.thumbTop = palette.thumbTop.brighter (0.15f);
    }

    return palette;
}

// The track's inside, in which two segments and the thumb share the width.
struct SwitchGeometry
{
    // Takes a 1 px border off each side and splits the rest, less 4 px of gaps, into two equal
    // segments. For a 100 x 24 switch that gives an inner area of 98 x 22, segments 47 wide and a
    // thumb 18 high; a component under 2 px clamps the inner area to zero.
    explicit SwitchGeometry (const juce::Component& c)
        : innerWidth ((float) juce::jmax (c.getWidth() - 2, 0)),
          innerHeight ((float) juce::jmax (c.getHeight() - 2, 0)),
          segmentWidth ((innerWidth - 4.0f) * 0.5f),
          thumbHeight (innerHeight - 4.0f)
    {
    }

    // 3 px in (border plus gap) when off, one segment further when on: 3 and 50 in the 100 px
    // example.
    float restingPosition (bool on) const { return on ? segmentWidth + 3.0f : 3.0f; }

    float innerWidth, innerHeight, segmentWidth, thumbHeight;
};

const juce::Colour inactiveTextColour { 0xff576780 };
} // namespace

SegmentedSliderSwitch::SegmentedSliderSwitch (const juce::String& leftSegmentText, const juce::String& rightSegmentText)
    : juce::Button ("SegmentedSliderSwitch"),
      leftText (leftSegmentText),
      rightText (rightSegmentText)
{
    // The state follows the pointer's position (mouseDown / mouseDrag), never a click.
    setClickingTogglesState (false);
}

// Splits at the middle: on a 100 px switch, x = 50 and beyond selects on. Nothing is notified
// while the pointer stays on the current side, so a drag reports only crossings.
void SegmentedSliderSwitch::selectSegmentAt (float x)
{
    const bool on = x >= (float) getWidth() * 0.5f;

    if (on != getToggleState())
        flipForUser (on);
}

void SegmentedSliderSwitch::flipForUser (bool on)
{
    // A listener notified synchronously may delete the switch; the safe pointer then reads null
    // and onUserToggle is skipped instead of being called on a destroyed object.
    const juce::Component::SafePointer<SegmentedSliderSwitch> safeThis (this);
    setToggleState (on, juce::sendNotificationSync);

    if (safeThis != nullptr && onUserToggle != nullptr)
        onUserToggle();
}

void SegmentedSliderSwitch::mouseDown (const juce::MouseEvent& event)
{
    selectSegmentAt (event.position.x);
}

void SegmentedSliderSwitch::mouseDrag (const juce::MouseEvent& event)
{
    selectSegmentAt (event.position.x);
}

bool SegmentedSliderSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Any other key returns false, so it passes on to the parent components.
    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
    {
        flipForUser (! getToggleState());
        return true;
    }

    return false;
}

void SegmentedSliderSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool on = getToggleState();
    const SwitchGeometry geometry (*this);
    const auto W = geometry.innerWidth;
    const auto H = geometry.innerHeight;
    const auto segW = geometry.segmentWidth;
    const auto thumbH = geometry.thumbHeight;

    // Only the first paint places the thumb; afterwards the timer moves it, so a
    // state change shows as a glide rather than a jump.
    if (thumbPosition < 0.0f)
        thumbPosition = geometry.restingPosition (on);

    // x0 may be mid-glide, so the thumb, its halo and its grip can sit between the segments while
    // the texts already show the new state.
    const auto x0 = thumbPosition;
    const auto palette = paletteFor (on, shouldDrawButtonAsHighlighted);

    const juce::Rectangle<float> track (1.0f, 1.0f, W, H);

    g.setColour (juce::Colour (0x60000000));
    g.fillRoundedRectangle (track.withY (2.5f), 5.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff090c11), 1.0f, 1.0f,
                                             juce::Colour (0xff141923), 1.0f, H + 1.0f, false));
    g.fillRoundedRectangle (track, 5.0f);

    g.setColour (juce::Colour (0xff283345));
    g.drawRoundedRectangle (track, 5.0f, 1.2f);

    // The centre divider is drawn only when the track is taller than 6 px, so that its height H -
    // 6 stays positive; its x is snapped to a whole pixel, e.g. 50 for an inner width of 98.
    if (H - 2.0f > 4.0f)
    {
        g.setColour (juce::Colour (0xff1c2330));
        g.fillRect (juce::Rectangle<float> ((float) (int) (W * 0.5f + 1.0f), 4.0f, 1.0f, H - 6.0f));
    }

    const juce::Rectangle<float> thumb (x0, 3.0f, segW, thumbH);

    // Shadow 1.5 px below the thumb, then the gradient body over it.
    g.setColour (juce::Colour (0x90000000));
    g.fillRoundedRectangle (thumb.withY (4.5f), 4.0f);

    g.setGradientFill (juce::ColourGradient (palette.thumbTop, x0, 3.0f, palette.thumbBottom, x0, thumbH + 3.0f, false));
    g.fillRoundedRectangle (thumb, 4.0f);

    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x59));
    // Halo half a pixel outside the thumb on every side, clamped so a tiny switch never gets a
    // negative size.
    g.drawRoundedRectangle ({ x0 - 0.5f, 2.5f, juce::jmax (segW + 1.0f, 0.0f), juce::jmax (thumbH + 1.0f, 0.0f) }, 4.0f, 1.6f);

    g.setColour (palette.accent);
    g.drawRoundedRectangle (thumb, 4.0f, 1.2f);

    g.setColour (palette.accent.withAlpha ((juce::uint8) 0xcc));
    // A 16 px grip bar centred on the thumb near its top edge.
    g.fillRoundedRectangle ({ x0 + segW * 0.5f - 8.0f, 5.0f, 16.0f, 1.8f }, 0.9f);

    // The segment texts sit exactly under the thumb's two resting positions.
    g.setFont (juce::Font (10.5f, juce::Font::bold));

    // The selected segment's text is white and the other is dimmed.
    g.setColour (on ? inactiveTextColour : juce::Colours::white);
    g.drawText (leftText, juce::Rectangle<float> (3.0f, 1.0f, segW, H).toNearestInt(), juce::Justification::centred, true);

    g.setColour (on ? juce::Colours::white : inactiveTextColour);
    g.drawText (rightText, juce::Rectangle<float> (segW + 3.0f, 1.0f, segW, H).toNearestInt(), juce::Justification::centred, true);
}

bool glideThumbTowardsState (SegmentedSliderSwitch& modeSwitch)
{
    const SwitchGeometry geometry (modeSwitch);

    if (geometry.innerWidth <= 0.0f || geometry.innerHeight <= 0.0f)
        return false;

    // The target is recomputed from the current size on each tick, so a resize during a glide
    // redirects the thumb.
    const auto target = geometry.restingPosition (modeSwitch.getToggleState());
    auto& position = modeSwitch.thumbPosition;

    // From 3 towards 50, the ticks move the thumb to 19.45, then 30.14, each closing 35 % of the
    // gap, until it is within 0.4 px and snaps to 50; the following tick returns false.
    if (position < 0.0f)
        position = target;
    else if (std::abs (position - target) > 0.4f)
        position = 0.65f * position + 0.35f * target;
    else if (position != target)
        position = target;
    else
        return false;

    modeSwitch.repaint();
    return true;
}
