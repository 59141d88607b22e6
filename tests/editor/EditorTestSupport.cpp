/*
 * Holds the pixel helpers the editor tests share: rendering a component into an ARGB image,
 * comparing one pixel with a colour channel by channel with a failure message that names both
 * colours, and blending one colour over another.
 */
#include "EditorTestSupport.h"

#include <cstdlib>

namespace quillmarsh::testing
{
juce::Image renderComponent (juce::Component& component, float scale)
{
    // Converting to ARGB gives every snapshot the same pixel format, so getPixelAt reads the same
    // channels in every test. A scale of 2.0 turns the 1060 x 750 window into a 2120 x 1500 image.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale)
        .convertedToFormat (juce::Image::ARGB);
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y,
                                    juce::Colour expected, int tolerance)
{
    // A point off the image fails with its own message instead of reading outside the bitmap.
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";

    const auto actual = image.getPixelAt (x, y);
    // The channels are compared as ints, so a difference such as 3 - 250 cannot wrap round as
    // uint8 arithmetic would. A tolerance of 0 demands an exact match.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toDisplayString (true) << ", expected 0x"
                                         << expected.toDisplayString (true) << " within " << tolerance;
}

juce::Colour blendedOver (juce::Colour background, juce::Colour colour)
{
    return background.overlaidWith (colour);
}
} // namespace quillmarsh::testing
