#include "editor/CachedArtwork.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int rowsPerBand = 32;

bool isWholePixel (float value)
{
    return std::abs (value - std::round (value)) < 0.001f;
}
} // namespace

bool CachedArtwork::draw (juce::Graphics& g, juce::Rectangle<int> area, juce::Point<int> origin, juce::uint64 state,
                          const Painter& paintArtwork)
{
    if (! enabled || area.isEmpty())
        return false;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto physical = (area + origin).toFloat() * scale;

    if (! (isWholePixel (physical.getX()) && isWholePixel (physical.getY()) && isWholePixel (physical.getRight())
           && isWholePixel (physical.getBottom())))
        return false;

    if (! g.clipRegionIntersects (area))
        return true;

    if (picture.isNull() || area != pictureArea || scale != pictureScale || state != pictureState)
    {
        picture = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::roundToInt (physical.getWidth()),
                               juce::roundToInt (physical.getHeight()), true);
        pictureArea = area;
        pictureScale = scale;
        pictureState = state;
        ++numPaints;

        juce::Graphics pictureGraphics (picture);
        pictureGraphics.addTransform (juce::AffineTransform::translation (static_cast<float> (-area.getX()),
                                                                          static_cast<float> (-area.getY()))
                                          .scaled (scale));
        paintArtwork (pictureGraphics);
    }

    // The picture replaces what it shows: drawn at full opacity whatever the
    // caller's colour, one picture pixel on each physical pixel. JUCE draws an
    // image through an edge table as tall as the image, cut down row by row to
    // the area being repainted; a repaint of a few small rectangles would spend
    // more on that than on the pixels. So at whole-numbered scales, where any
    // band of rows lies on whole pixels, the picture goes in bands, each drawn
    // only as far as the repainted area reaches into it.
    const auto wholeScale = isWholePixel (scale);
    const auto pixelsPerUnit = juce::roundToInt (scale);
    const auto bandHeight = wholeScale ? rowsPerBand : area.getHeight();

    for (int top = area.getY(); top < area.getBottom(); top += bandHeight)
    {
        const auto band = area.withTop (top).withHeight (std::min (bandHeight, area.getBottom() - top));

        if (! g.clipRegionIntersects (band))
            continue;

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (band);
        const auto visible = wholeScale ? g.getClipBounds().getIntersection (band) : area;

        if (visible.isEmpty())
            continue;

        const auto part = visible == area ? picture
                                          : picture.getClippedImage ((visible - area.getPosition()) * pixelsPerUnit);
        g.setOpacity (1.0f);
        g.drawImageTransformed (part, juce::AffineTransform::scale (1.0f / scale)
                                          .translated (static_cast<float> (visible.getX()),
                                                       static_cast<float> (visible.getY())));
    }

    return true;
}

void CachedArtwork::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;

    if (! enabled)
        picture = {};
}

juce::Point<int> CachedArtwork::originInWindow (const juce::Component& component)
{
    juce::Point<int> origin;

    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
        origin += c->getPosition();

    return origin;
}
