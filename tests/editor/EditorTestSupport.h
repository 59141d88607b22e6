#pragma once

#include "Snapshots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace quillmarsh::testing
{
// Paints a component (and its children) into an ARGB image of its own size, the
// way the framework paints it on screen, without needing a window.
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);

// Compares one pixel with a colour, each of A, R, G and B within tolerance.
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y,
                                    juce::Colour expected, int tolerance = 0);

// The colour a fill of `colour` leaves over an opaque `background`, as the
// software renderer blends it.
juce::Colour blendedOver (juce::Colour background, juce::Colour colour);
} // namespace quillmarsh::testing
