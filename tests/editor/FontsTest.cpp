#include "editor/Fonts.h"

#include <gtest/gtest.h>

namespace
{
// Every getter hands out the one shared typeface, and the fonts are built on it.
TEST (Fonts, EachGetterSharesOneTypefaceAndItsFontsUseIt)
{
    ASSERT_NE (getBoldTypeface(), nullptr);
    ASSERT_NE (getRegularTypeface(), nullptr);
    EXPECT_EQ (getBoldTypeface().get(), getBoldTypeface().get());
    EXPECT_EQ (getRegularTypeface().get(), getRegularTypeface().get());
    EXPECT_NE (getBoldTypeface().get(), getRegularTypeface().get());

    EXPECT_EQ (getBoldFont (12.0f).getTypefacePtr().get(), getBoldTypeface().get());
    EXPECT_EQ (getRegularFont (8.5f).getTypefacePtr().get(), getRegularTypeface().get());
}

TEST (Fonts, TypefacesAreRobotoSlabBoldAndRegular)
{
    EXPECT_EQ (getBoldTypeface()->getName(), "Roboto Slab");
    EXPECT_EQ (getRegularTypeface()->getName(), "Roboto Slab");
    EXPECT_TRUE (getBoldTypeface()->getStyle().containsIgnoreCase ("Bold"));
    EXPECT_TRUE (getRegularTypeface()->getStyle().containsIgnoreCase ("Regular"));
}

// The size is a point height (the em size), not the framework's legacy height.
TEST (Fonts, SizeIsAPointHeight)
{
    for (const float size : { 8.0f, 11.5f, 12.0f, 19.0f })
    {
        EXPECT_NEAR (getBoldFont (size).getHeightInPoints(), size, 1.0e-3f) << size;
        EXPECT_NEAR (getRegularFont (size).getHeightInPoints(), size, 1.0e-3f) << size;
    }
}

// The captions the editor draws have outlines in both weights: an embedded font
// that failed to load would draw them blank.
TEST (Fonts, CaptionsHaveGlyphOutlines)
{
    for (const auto* text : { "QUILLMARSH", "METERING STATION", "FET OPTO TUBE", "-60 0 dB 4.0:1 | 3.0" })
    {
        for (const auto& font : { getBoldFont (12.0f), getRegularFont (12.0f) })
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, text, 0.0f, 20.0f);
            juce::Path outline;
            glyphs.createPath (outline);
            EXPECT_FALSE (outline.getBounds().isEmpty()) << text;
            EXPECT_GT (font.getStringWidthFloat (text), 10.0f) << text;
        }
    }
}
} // namespace
