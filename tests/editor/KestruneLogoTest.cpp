// The embedded Kestrune logo: it loads as a drawable and reads as light ink on
// the header's dark gradient at the size the header draws it.

#include "EditorTestSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using namespace quillmarsh::testing;

namespace
{
// Where the header draws the logo, and the header's gradient behind it.
const juce::Rectangle<float> logoBox { 954.0f, 10.0f, 88.0f, 17.0f };
constexpr float headerHeight = 75.0f;
const juce::Colour headerTop { 0xff171a21 };
const juce::Colour headerBottom { 0xff0d0f13 };
constexpr float logoOpacity = 0.95f;

std::unique_ptr<juce::Drawable> loadLogo()
{
    return juce::Drawable::createFromImageData (BinaryData::KestruneLogo_svg,
                                                static_cast<size_t> (BinaryData::KestruneLogo_svgSize));
}

// The header's right end (x from 900, the full header height) with the logo
// drawn into its box as the window draws it, at the given scale.
juce::Image renderHeaderEnd (const juce::Drawable& logo, float scale)
{
    constexpr float left = 900.0f;
    const auto width = 1060.0f - left;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (width * scale), juce::roundToInt (headerHeight * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (-left * scale, 0.0f));

    g.setGradientFill (juce::ColourGradient (headerTop, 0.0f, 0.0f, headerBottom, 0.0f, headerHeight, false));
    g.fillRect (juce::Rectangle<float> (left, 0.0f, width, headerHeight));
    logo.drawWithin (g, logoBox, juce::RectanglePlacement::centred, logoOpacity);
    return image;
}

float luminance (juce::Colour c)
{
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

bool containsText (const juce::Component& drawable)
{
    if (dynamic_cast<const juce::DrawableText*> (&drawable) != nullptr)
        return true;

    for (auto* child : drawable.getChildren())
        if (containsText (*child))
            return true;

    return false;
}

TEST (KestruneLogo, EmbeddedDocumentMakesAWideDrawableWithoutText)
{
    const auto logo = loadLogo();
    ASSERT_NE (logo, nullptr);

    // Close to the box's 88:17, so the logo fills the header's box instead of
    // shrinking into its middle.
    const auto bounds = logo->getDrawableBounds();
    ASSERT_FALSE (bounds.isEmpty());
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 88.0f / 17.0f, 0.6f);

    // Letters drawn as text would need a font and look different on every machine.
    EXPECT_FALSE (containsText (*logo));
}

// Renders the logo where the header draws it, at its own size and four times
// larger, saves both pictures and checks the logo's ink: inside its box, and
// light across most of its width.
TEST (KestruneLogo, ReadsAsLightInkInsideItsBoxOnTheHeader)
{
    const auto logo = loadLogo();
    ASSERT_NE (logo, nullptr);

    for (const float scale : { 1.0f, 4.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = renderHeaderEnd (*logo, scale);
        const auto name = "kestrune-logo-header-" + juce::String (juce::roundToInt (scale)) + "x";
        saveSnapshot (image, name);

        // The pixels of the small one, enlarged without smoothing so a person can judge them.
        if (scale == 1.0f)
            saveSnapshot (image.rescaled (image.getWidth() * 6, image.getHeight() * 6, juce::Graphics::lowResamplingQuality),
                          name + "-enlarged");

        // The header without the logo, to tell ink from background.
        const auto blank = renderHeaderEnd (juce::DrawableComposite(), scale);
        const auto box = (logoBox.translated (-900.0f, 0.0f) * scale).getSmallestIntegerContainer();

        int lightLeft = image.getWidth(), lightRight = -1, lightPixels = 0, inkOutsideBox = 0;
        float brightest = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (pixel == blank.getPixelAt (x, y))
                    continue;

                if (! box.contains (x, y))
                {
                    ++inkOutsideBox;
                    continue;
                }

                brightest = std::max (brightest, luminance (pixel));

                if (luminance (pixel) > 0.5f)
                {
                    ++lightPixels;
                    lightLeft = std::min (lightLeft, x);
                    lightRight = std::max (lightRight, x);
                }
            }
        }

        EXPECT_EQ (inkOutsideBox, 0);
        // Light ink from end to end of the box (not a dark wordmark beside a
        // light mark), near-white where it covers whole pixels (0.95 opacity over
        // the dark header), and enough of it to make out letters: a tenth of the
        // box at the least.
        EXPECT_GE (lightRight - lightLeft + 1, juce::roundToInt (0.9f * static_cast<float> (box.getWidth())));
        EXPECT_GT (brightest, 0.75f);
        EXPECT_GT (lightPixels, box.getWidth() * box.getHeight() / 10);
    }
}
} // namespace
