#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillmarsh::testing
{
// Where the window tests press Quillmarsh's window, in editor coordinates.
inline const juce::Rectangle<int> bypassButtonBounds { 712, 26, 112, 28 };
inline const juce::Point<int> thresholdKnobCentre { 70, 526 };
// On the chart's band markers while they stand at 20 Hz and 20 kHz (no band
// limits, as in a new instance), halfway down the plot.
inline const juce::Point<int> lowMarkerAtNoLimit { 56, 218 };
inline const juce::Point<int> highMarkerAtNoLimit { 1004, 218 };
} // namespace quillmarsh::testing
