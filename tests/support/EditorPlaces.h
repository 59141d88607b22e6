#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillmarsh::testing
{
// Where the window tests press Quillmarsh's window, in editor coordinates.
inline const juce::Rectangle<int> bypassButtonBounds { 712, 26, 112, 28 };
inline const juce::Point<int> thresholdKnobCentre { 70, 526 };
} // namespace quillmarsh::testing
