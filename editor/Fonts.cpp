/*
 * Each typeface getter builds its typeface from the font data linked into the binary on its first
 * call and keeps it in a function-local static, which C++ initialises once even when first calls
 * run concurrently. The font getters wrap that shared typeface at the requested point height.
 */
#include "editor/Fonts.h"

#include "BinaryData.h"

juce::Typeface::Ptr getBoldTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoSlabBold_ttf,
                                                 static_cast<size_t> (BinaryData::RobotoSlabBold_ttfSize));
    return typeface;
}

juce::Typeface::Ptr getRegularTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoSlabRegular_ttf,
                                                 static_cast<size_t> (BinaryData::RobotoSlabRegular_ttfSize));
    return typeface;
}

juce::Font getBoldFont (float pointHeight)
{
    return juce::Font (getBoldTypeface()).withPointHeight (pointHeight);
}

juce::Font getRegularFont (float pointHeight)
{
    return juce::Font (getRegularTypeface()).withPointHeight (pointHeight);
}
