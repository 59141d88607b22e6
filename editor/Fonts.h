#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor draws its own text in Roboto Slab Bold and Regular, compiled into
// the plug-in. Each typeface is parsed once per loaded library and shared by
// every editor; the sizes the font getters take are point heights.
juce::Typeface::Ptr getBoldTypeface();
juce::Typeface::Ptr getRegularTypeface();

juce::Font getBoldFont (float pointHeight);
juce::Font getRegularFont (float pointHeight);
