#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace quillmarsh::testing
{
// The opaque grey that drawings are tested on: translucent paint then blends to a
// colour that can be worked out from the one it is meant to have.
inline const juce::Colour backdropColour { 0xff808080 };

// An opaque backdrop with the component under test filling it, as a parent in the
// window would hold it.
class Backdrop : public juce::Component
{
public:
    Backdrop (juce::Component& content, int width, int height, juce::Colour colour = backdropColour);
    void paint (juce::Graphics&) override;

private:
    juce::Colour colour;
};

// Paints a component (given its size) on a backdrop, scaled, the way the framework
// paints it on screen.
juce::Image renderOnBackdrop (juce::Component& content, int width, int height, float scale = 1.0f,
                              juce::Colour colour = backdropColour);

// Runs a drawing function on an image of the given size filled with the backdrop
// colour; coordinates are scaled by `scale`.
juce::Image drawOnBackdrop (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                            float scale = 1.0f, juce::Colour colour = backdropColour);

// The colour a linear gradient with these (proportion, colour) stops shows at a
// proportion of its length.
juce::Colour gradientColourAt (std::initializer_list<std::pair<double, juce::Colour>> stops, double proportion);

// The number of pixels in an area of the image that satisfy a condition.
int countPixels (const juce::Image&, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& condition);

// Whether some pixel in the area matches the colour within a tolerance per channel.
bool containsColour (const juce::Image&, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 0);

// A plug-in leaves X error handling to its host, and the framework installs no
// handler of its own then. Under a bare Xvfb without a window manager a top-level
// window (an alert window) asks for window-manager atoms that do not exist, and
// Xlib's default handler would end the whole test program on the first BadAtom.
// Hosts install a handler that carries on; this does the same, for the rest of
// the program's run, before a test makes such a window.
void tolerateXErrorsAsAHostDoes();

// Text in warm gold against text in blue, whatever it is blended with on a grey.
bool looksGold (juce::Colour);
bool looksBlue (juce::Colour);
} // namespace quillmarsh::testing
