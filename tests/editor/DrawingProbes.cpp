/*
 * Helpers that paint a component or a drawing function onto an opaque backdrop at a display scale,
 * then probe the resulting image. The probes predict a gradient's colour, count pixels meeting a
 * condition, look for a colour within a tolerance, and tell gold from blue. A separate helper
 * installs, once per run, an Xlib error handler that lets the program carry on.
 */
#include "DrawingProbes.h"

#include "EditorTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>

namespace quillmarsh::testing
{
Backdrop::Backdrop (juce::Component& content, int width, int height, juce::Colour backdrop)
    : colour (backdrop)
{
    setOpaque (true);
    setSize (width, height);
    addAndMakeVisible (content);
    content.setBounds (getLocalBounds());
}

void Backdrop::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

juce::Image renderOnBackdrop (juce::Component& content, int width, int height, float scale, juce::Colour colour)
{
    Backdrop backdrop (content, width, height, colour);
    auto image = renderComponent (backdrop, scale);
    // The content is detached before the backdrop goes out of scope, so the caller's component is
    // left without a parent.
    backdrop.removeChildComponent (&content);
    return image;
}

juce::Image drawOnBackdrop (int width, int height, const std::function<void (juce::Graphics&)>& draw, float scale,
                            juce::Colour colour)
{
    // Pixel size is the rounded scaled size: 100 × 60 at 1.5 gives a 150 × 90 image.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.fillAll (colour);
    // The transform is added after the fill, so the backdrop colour covers the whole image
    // whatever the scale.
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

juce::Colour gradientColourAt (std::initializer_list<std::pair<double, juce::Colour>> stops, double proportion)
{
    // The stops must be non-empty and in ascending order. Proportions outside them clamp to the
    // end colours.
    const auto* previous = stops.begin();

    if (proportion <= previous->first)
        return previous->second;

    for (const auto* stop = stops.begin() + 1; stop != stops.end(); ++stop)
    {
        if (proportion <= stop->first)
        {
            // Example: stops (0, black) and (1, white) at 0.25 give t = 0.25. A repeated position
            // never divides by zero, because the proportion already exceeds the earlier stop.
            const double t = (proportion - previous->first) / (stop->first - previous->first);
            return previous->second.interpolatedWith (stop->second, (float) t);
        }

        previous = stop;
    }

    return previous->second;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& condition)
{
    int count = 0;
    // Clipping to the image keeps getPixelAt in bounds. An area wholly outside the image counts 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (condition (image.getPixelAt (x, y)))
                ++count;

    return count;
}

bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // The tolerance applies to each channel, alpha included.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };

    return countPixels (image, area, [&] (juce::Colour c)
                        {
                            return near (c.getRed(), colour.getRed()) && near (c.getGreen(), colour.getGreen())
                                   && near (c.getBlue(), colour.getBlue()) && near (c.getAlpha(), colour.getAlpha());
                        })
           > 0;
}

namespace
{
int carryOnAfterXError (void*, void*)
{
    // Returning keeps the program running after any X error.
    return 0;
}
} // namespace

void tolerateXErrorsAsAHostDoes()
{
    // The framework loads Xlib at run time by this name, perhaps not yet: loading
    // it here first gives both the one library and its one handler. It stays loaded.
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY);

        if (xlib == nullptr)
            return false;

        auto* setHandler = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler"));

        if (setHandler != nullptr)
            setHandler (carryOnAfterXError);

        return setHandler != nullptr;
    }();

    // The lambda runs once, but a failed load is reported on every call.
    EXPECT_TRUE (installed) << "Xlib could not be loaded";
}

bool looksGold (juce::Colour c)
{
    // Example: red 200, green 170, blue 100 looks gold.
    return c.getRed() > c.getBlue() + 40 && c.getGreen() > c.getBlue() + 20;
}

bool looksBlue (juce::Colour c)
{
    return c.getBlue() > c.getRed() + 40;
}
} // namespace quillmarsh::testing
