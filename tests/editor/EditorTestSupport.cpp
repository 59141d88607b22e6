#include "EditorTestSupport.h"

#include <cstdlib>

namespace quillmarsh::testing
{
juce::Image renderComponent (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale)
        .convertedToFormat (juce::Image::ARGB);
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (QUILLMARSH_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const bool written = out.openedOk() && png.writeImageToStream (image, out);
    EXPECT_TRUE (written) << "could not save " << file.getFullPathName();
    return file;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y,
                                    juce::Colour expected, int tolerance)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";

    const auto actual = image.getPixelAt (x, y);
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
