#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A picture of artwork that seldom changes, kept at the display's physical
// resolution, so that a repaint copies pixels instead of drawing the artwork's
// gradients, outlines and texts again. JUCE paints the window in software, and
// redrawing large gradient faces some sixty times a second would cost more than
// everything that actually changes on them.
//
// The picture is drawn again whenever the area, the physical scale or the state
// it shows (a number the owner makes from whatever the artwork depends on)
// changes. An opaque picture has no alpha channel, which makes copying it a plain
// store per pixel; only artwork that covers every pixel of its area may be kept
// that way.
//
// The copy lands pixel for pixel only where the area's edges fall on whole
// physical pixels. Where they do not (some fractional display scales), draw()
// draws nothing and says so, and the owner draws the artwork itself.
class CachedArtwork
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    explicit CachedArtwork (bool isOpaque) : opaque (isOpaque) {}

    // Draws `area` (in the painting component's coordinates) from the picture,
    // painting the picture first with `paintArtwork` (which draws in the same
    // coordinates) when it is missing or out of date. `origin` is where the
    // component's own origin lies in the window, in the window's unscaled
    // coordinates, so that the picture's pixels can be checked against the
    // physical pixel grid. Returns false, having drawn nothing, when the area does
    // not fall on whole physical pixels or the picture is switched off.
    bool draw (juce::Graphics& g, juce::Rectangle<int> area, juce::Point<int> origin, juce::uint64 state,
               const Painter& paintArtwork);

    // Off, draw() always returns false and the owner draws everything itself:
    // the comparison the kept pictures are tested against.
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    // How often the picture has been painted, for tests.
    int getNumPaints() const noexcept { return numPaints; }

    // Where a component's origin lies in its top-level component, from the
    // positions of it and its parents (what the window paints it at).
    static juce::Point<int> originInWindow (const juce::Component& component);

private:
    const bool opaque;
    bool enabled = true;
    juce::Image picture;
    juce::Rectangle<int> pictureArea;
    float pictureScale = 0.0f;
    juce::uint64 pictureState = 0;
    int numPaints = 0;
};
