/*
 * Checks two look-and-feels, SmokePurpleLookAndFeel and CompressorLookAndFeel: their shared dark
 * colour table, their bordered popup-menu background, and how SmokePurpleLookAndFeel picks a knob
 * palette from a fill colour and draws the knob. Palette tests call the static knobPalette and
 * knobPaletteFor functions directly and compare all five colours through expectPalette. Drawing
 * tests build a Knob, render it onto a backdrop image with drawOnBackdrop or renderOnBackdrop,
 * save a snapshot, and sample single pixels at points worked out from the knob's geometry.
 */
#include "editor/CompressorLookAndFeel.h"
#include "editor/SmokePurpleLookAndFeel.h"

#include "DrawingProbes.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace quillmarsh::testing;
using Palette = SmokePurpleLookAndFeel::KnobPalette;

// Angles run clockwise from twelve o'clock, so 1.25 pi is 7:30 and 2.75 pi is 4:30, a 1.5 pi (270
// degree) sweep; half value lands at 1.25 pi + 0.75 pi = 2 pi, twelve o'clock.
constexpr float knobStartAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float knobEndAngle = 2.75f * juce::MathConstants<float>::pi;

// Each colour is checked on its own and prints the actual value with its alpha, so a failure names
// the one wrong field.
void expectPalette (const Palette& actual, const Palette& expected)
{
    EXPECT_EQ (actual.track, expected.track) << actual.track.toDisplayString (true);
    EXPECT_EQ (actual.outerGlow, expected.outerGlow) << actual.outerGlow.toDisplayString (true);
    EXPECT_EQ (actual.innerGlow, expected.innerGlow) << actual.innerGlow.toDisplayString (true);
    EXPECT_EQ (actual.accent, expected.accent) << actual.accent.toDisplayString (true);
    EXPECT_EQ (actual.tip, expected.tip) << actual.tip.toDisplayString (true);
}

// The brace list fills Palette in declaration order, so the arguments must follow the order track,
// outer glow, inner glow, accent, tip.
Palette palette (juce::uint32 track, juce::uint32 outer, juce::uint32 inner, juce::uint32 accent, juce::uint32 tip)
{
    return { juce::Colour (track), juce::Colour (outer), juce::Colour (inner), juce::Colour (accent), juce::Colour (tip) };
}

// Expected for no fill and for the default violet fill; its glow alphas 0x33 and 0x77 differ from
// the 0x38 and 0x80 every other fill gets.
const Palette violetPalette = palette (0xff201a29, 0x33b845ff, 0x77c94aff, 0xffdf80ff, 0xfffaedff);

// A knob as the editor sets one up: vertical drag over 270 degrees, no text box.
struct Knob
{
    // Leaving fill empty means the slider carries no fill colour of its own, which is the case the
    // palette treats as default violet.
    explicit Knob (juce::LookAndFeel& lookAndFeel, std::optional<juce::Colour> fill = {}, double value = 0.5)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        // The true keeps dragging from wrapping past either end of the sweep.
        slider.setRotaryParameters (knobStartAngle, knobEndAngle, true);
        if (fill.has_value())
            slider.setColour (juce::Slider::rotarySliderFillColourId, *fill);
        slider.setLookAndFeel (&lookAndFeel);
    }

    // Detaches the slider so it holds no reference to the look-and-feel once the Knob is gone.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider;
};

//==============================================================================
TEST (SmokePurpleLookAndFeel, SetsTheDarkColourTableAndKeepsTheRest)
{
    struct Row
    {
        int colourId;
        juce::uint32 argb;
    };

    // Both look-and-feels must give exactly these ARGB values for these IDs.
    const Row table[] = {
        { juce::Slider::textBoxTextColourId, 0xffffffff },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0xffdf80ff },
        { juce::PopupMenu::backgroundColourId, 0xff222222 },
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::headerTextColourId, 0xff00d2ff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff333333 },
        { juce::PopupMenu::highlightedTextColourId, 0xff00f5d4 },
        { juce::ComboBox::backgroundColourId, 0xff222222 },
        { juce::AlertWindow::backgroundColourId, 0xff222222 },
        { juce::AlertWindow::textColourId, 0xffffffff },
        { juce::AlertWindow::outlineColourId, 0xff374151 },
        { juce::TextEditor::backgroundColourId, 0xff181818 },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0xff374151 },
        { juce::TextEditor::focusedOutlineColourId, 0xff00d2ff },
    };

    SmokePurpleLookAndFeel knobLook;
    CompressorLookAndFeel windowLook;
    // A default LookAndFeel_V4 supplies the reference value for every ID the table leaves alone.
    juce::LookAndFeel_V4 framework;

    // Both objects are upcast to one base type so a single loop checks them identically.
    for (const juce::LookAndFeel* lookAndFeel : { static_cast<juce::LookAndFeel*> (&knobLook),
                                                  static_cast<juce::LookAndFeel*> (&windowLook) })
    {
        for (const auto& row : table)
            EXPECT_EQ (lookAndFeel->findColour (row.colourId), juce::Colour (row.argb)) << std::hex << row.colourId;

        // Colours it does not set stay those of the framework's dark scheme.
        for (const int untouched : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::Label::textColourId,
                                     (int) juce::Slider::rotarySliderFillColourId, (int) juce::TextButton::buttonColourId })
            EXPECT_EQ (lookAndFeel->findColour (untouched), framework.findColour (untouched)) << std::hex << untouched;
    }
}

TEST (SmokePurpleLookAndFeel, PopupMenuBackgroundIsGreyWithAOnePixelBorder)
{
    SmokePurpleLookAndFeel knobLook;
    CompressorLookAndFeel windowLook;

    for (auto* lookAndFeel : { static_cast<juce::LookAndFeel_V4*> (&knobLook), static_cast<juce::LookAndFeel_V4*> (&windowLook) })
    {
        const auto image = drawOnBackdrop (200, 100, [lookAndFeel] (juce::Graphics& g)
                                           { lookAndFeel->drawPopupMenuBackground (g, 200, 100); });
        // Each look-and-feel saves its own snapshot, so the two images do not overwrite each
        // other.
        saveSnapshot (image, lookAndFeel == &knobLook ? "popup-menu-background-knob-look" : "popup-menu-background-window-look");

        const juce::Colour border (0xff374151);
        // Corners and edge midpoints all show the border colour, which is the same grey as the
        // table's alert and text-editor outlines.
        for (const auto& [x, y] : { std::pair { 0, 0 }, { 100, 0 }, { 199, 0 }, { 0, 50 }, { 199, 50 }, { 0, 99 }, { 100, 99 }, { 199, 99 } })
            EXPECT_TRUE (pixelIs (image, x, y, border));

        // Pixels one step in from every edge already show the 0xff222222 menu fill, so the border
        // is exactly one pixel wide.
        for (const auto& [x, y] : { std::pair { 1, 1 }, { 100, 50 }, { 198, 98 }, { 1, 98 }, { 198, 1 } })
            EXPECT_TRUE (pixelIs (image, x, y, juce::Colour (0xff222222)));
    }
}

//==============================================================================
TEST (KnobPalette, FirstMatchingRowOfTheFillColourDecides)
{
    struct Row
    {
        const char* what;
        std::optional<juce::uint32> fill;
        Palette expected;
    };

    // From these rows: warm needs red above 200 (red 201 qualifies, red 200 does not), and cool
    // needs blue above 200 with red below 100 (red 99 qualifies, red 100 does not). Any other fill
    // keeps the violet track and tip but uses its own colour for the glows and the accent.
    const Row table[] = {
        { "no fill colour", std::nullopt, violetPalette },
        { "the default violet", 0xffdf80ff, violetPalette },
        { "gold is warm", 0xffffd700, palette (0xff281f12, 0x38ffd700, 0x80ffd700, 0xffffd700, 0xfffffde7) },
        { "red 201 blue 119 is warm", 0xffc94077, palette (0xff281f12, 0x38c94077, 0x80c94077, 0xffc94077, 0xfffffde7) },
        { "cyan is cool", 0xff00d2ff, palette (0xff122028, 0x3800d2ff, 0x8000d2ff, 0xff00d2ff, 0xffe1f5fe) },
        { "blue 201 red 99 is cool", 0xff6340c9, palette (0xff122028, 0x386340c9, 0x806340c9, 0xff6340c9, 0xffe1f5fe) },
        { "red 200 blue 0 is not warm", 0xffc8a000, palette (0xff201a29, 0x38c8a000, 0x80c8a000, 0xffc8a000, 0xfffaedff) },
        { "blue 201 red 100 is not cool", 0xff6440c9, palette (0xff201a29, 0x386440c9, 0x806440c9, 0xff6440c9, 0xfffaedff) },
        { "a translucent fill keeps its own glows' alphas", 0x40ffd700, palette (0xff281f12, 0x38ffd700, 0x80ffd700, 0x40ffd700, 0xfffffde7) },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        // Converts the optional raw ARGB value into an optional Colour, leaving an empty row
        // empty.
        const auto fill = row.fill.has_value() ? std::optional<juce::Colour> (juce::Colour (*row.fill)) : std::nullopt;
        expectPalette (SmokePurpleLookAndFeel::knobPalette (fill, false), row.expected);
    }
}

// With hover on, the track and tip stay the same. In these two cases the outer glow alpha goes
// from 51 to 71 and from 56 to 78, about 1.4 times. The inner glow alpha goes from 119 to 155 and
// from 128 to 166, about 1.3 times. The accent is lightened slightly.
TEST (KnobPalette, HoverLiftsTheGlowsAndTheAccentOnly)
{
    SCOPED_TRACE ("violet");
    expectPalette (SmokePurpleLookAndFeel::knobPalette (std::nullopt, true),
                   palette (0xff201a29, 0x47b845ff, 0x9bc94aff, 0xffe18bff, 0xfffaedff));
    // The violet trace is still in scope, so a failure in the gold check lists both traces.
    SCOPED_TRACE ("gold");
    expectPalette (SmokePurpleLookAndFeel::knobPalette (juce::Colour (0xffffd700), true),
                   palette (0xff281f12, 0x4effd700, 0xa6ffd700, 0xffffda17, 0xfffffde7));
}

// Only a fill colour set on the knob itself counts.
TEST (KnobPalette, IgnoresFillColoursFromParentsAndTheLookAndFeel)
{
    SmokePurpleLookAndFeel knobLook;
    // Gold on the look-and-feel and cyan on the parent would both be found by an ordinary colour
    // lookup, yet the inherited knob below must still come out violet.
    knobLook.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffffd700));

    juce::Component parent;
    parent.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff00d2ff));

    Knob inherited (knobLook);
    parent.addAndMakeVisible (inherited.slider);
    expectPalette (SmokePurpleLookAndFeel::knobPaletteFor (inherited.slider), violetPalette);

    Knob own (knobLook, juce::Colour (0xff00d2ff));
    expectPalette (SmokePurpleLookAndFeel::knobPaletteFor (own.slider),
                   palette (0xff122028, 0x3800d2ff, 0x8000d2ff, 0xff00d2ff, 0xffe1f5fe));
    // Detaches the child slider from the parent before the local objects are destroyed.
    parent.removeAllChildren();
}

//==============================================================================
// A 200 x 200 knob at half value: r = 96, centre (100, 100), arc radius 84.48,
// arc width 5.28; the value arc runs from 7:30 to twelve o'clock.
TEST (KnobDrawing, ValueArcTrackAndTipShowThePaletteOfTheFillColour)
{
    struct Row
    {
        const char* name;
        std::optional<juce::uint32> fill;
        juce::uint32 accent, track, tip;
    };

    // Light green has red and blue of 128, so it is neither warm nor cool; it keeps the violet
    // track and tip with its own accent.
    const Row table[] = {
        { "knob-default", std::nullopt, 0xffdf80ff, 0xff201a29, 0xfffaedff },
        { "knob-violet", 0xffdf80ff, 0xffdf80ff, 0xff201a29, 0xfffaedff },
        { "knob-warm", 0xffffd700, 0xffffd700, 0xff281f12, 0xfffffde7 },
        { "knob-cool", 0xff00d2ff, 0xff00d2ff, 0xff122028, 0xffe1f5fe },
        { "knob-other", 0xff80ff80, 0xff80ff80, 0xff201a29, 0xfffaedff },
    };

    SmokePurpleLookAndFeel knobLook;

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        const auto fill = row.fill.has_value() ? std::optional<juce::Colour> (juce::Colour (*row.fill)) : std::nullopt;
        Knob knob (knobLook, fill);
        const auto image = renderOnBackdrop (knob.slider, 200, 200);
        saveSnapshot (image, row.name);

        // The arc radius is 84.48 about (100, 100), so nine o'clock falls at x = 100 - 84.48 =
        // 15.52, which is pixel 15. Three o'clock falls at 184.48, and twelve o'clock at y =
        // 15.52.
        EXPECT_TRUE (pixelIs (image, 15, 100, juce::Colour (row.accent)));  // nine o'clock, on the value arc
        EXPECT_TRUE (pixelIs (image, 99, 15, juce::Colour (row.accent)));   // twelve o'clock, its end
        EXPECT_TRUE (pixelIs (image, 184, 100, juce::Colour (row.track)));  // three o'clock, beyond the value
        // At half value the pointer points straight up, so its tip dot sits 52 above the centre.
        EXPECT_TRUE (pixelIs (image, 99, 48, juce::Colour (row.tip)));      // the pointer's tip dot
        EXPECT_TRUE (pixelIs (image, 2, 2, backdropColour));                // outside the disc
    }
}

TEST (KnobDrawing, GlowsLieAroundTheValueArc)
{
    SmokePurpleLookAndFeel knobLook;
    Knob knob (knobLook);
    const auto image = renderOnBackdrop (knob.slider, 200, 200);

    // Under the arc lies the outer disc's gradient, 0xff22252a at the top to
    // 0xff121316 at the bottom, here halfway down.
    const auto disc = gradientColourAt ({ { 0.0, juce::Colour (0xff22252a) }, { 1.0, juce::Colour (0xff121316) } },
                                        (100.5 - 4.0) / 192.0);
    const auto outerGlow = disc.overlaidWith (juce::Colour (0x33b845ff));

    // 91 from the centre: only the widest stroke; 88: the inner glow over it.
    EXPECT_TRUE (pixelIs (image, 8, 100, outerGlow, 2));
    EXPECT_TRUE (pixelIs (image, 11, 100, outerGlow.overlaidWith (juce::Colour (0x77c94aff)), 2));
}

TEST (KnobDrawing, ValueArcAppearsOnlyAboveATenthOfAPercent)
{
    SmokePurpleLookAndFeel knobLook;
    Knob knob (knobLook);

    // The arc's round cap at the start angle (7:30, at (40.26, 159.74)) covers the
    // track there once the value arc is drawn.
    for (const auto& [position, expected] : { std::pair { 0.0f, 0xff201a29u }, { 0.001f, 0xff201a29u }, { 0.0011f, 0xffdf80ffu } })
    {
        // Calls drawRotarySlider directly with an explicit position, so the slider's own value
        // plays no part.
        const auto image = drawOnBackdrop (200, 200, [&] (juce::Graphics& g)
                                           { knobLook.drawRotarySlider (g, 0, 0, 200, 200, position, knobStartAngle, knobEndAngle, knob.slider); });
        // At 0 and 0.001 the start cap is absent and the track shows. At 0.0011 the accent covers
        // it, so the arc needs a position strictly above 0.001.
        EXPECT_TRUE (pixelIs (image, 40, 159, juce::Colour (expected))) << position;
    }
}

// A 100 x 60 area at (10, 20): r = 26 about (60, 50), arc radius 22.88, width 2.5.
TEST (KnobDrawing, KnobSitsInTheMiddleOfItsAreaAtTheSmallerHalfExtent)
{
    SmokePurpleLookAndFeel knobLook;
    Knob knob (knobLook);
    const auto image = drawOnBackdrop (120, 90, [&] (juce::Graphics& g)
                                       { knobLook.drawRotarySlider (g, 10, 20, 100, 60, 0.5f, knobStartAngle, knobEndAngle, knob.slider); });
    saveSnapshot (image, "knob-100x60-at-10-20");

    // 60 - 22.88 = 37.12 gives pixel 37. Row 49 straddles the centre line at y = 50.
    EXPECT_TRUE (pixelIs (image, 37, 49, juce::Colour (0xffdf80ff)));  // value arc, nine o'clock
    EXPECT_TRUE (pixelIs (image, 82, 49, juce::Colour (0xff201a29)));  // track, three o'clock
    // The disc's left edge is at 60 - 26 = 34, so x = 35 is inside it.
    EXPECT_FALSE (pixelIs (image, 35, 49, backdropColour));            // just inside the disc
    EXPECT_TRUE (pixelIs (image, 31, 49, backdropColour));             // beyond the value arc's glow
    // The disc's top is at 50 - 26 = 24, so the area's top row at y = 20 stays backdrop.
    EXPECT_TRUE (pixelIs (image, 60, 20, backdropColour));             // top of the area, above the disc
}

TEST (KnobDrawing, TooSmallAnAreaDrawsNothing)
{
    SmokePurpleLookAndFeel knobLook;
    Knob knob (knobLook);

    const auto draw = [&] (int width, int height)
    {
        return drawOnBackdrop (width, height, [&] (juce::Graphics& g)
                               { knobLook.drawRotarySlider (g, 0, 0, width, height, 0.7f, knobStartAngle, knobEndAngle, knob.slider); });
    };

    // A half extent of 4 leaves r = 4 - 4 = 0, so nothing is drawn at all.
    const auto tiny = draw (8, 8);
    EXPECT_EQ (countPixels (tiny, tiny.getBounds(), [] (juce::Colour c) { return c != backdropColour; }), 0);

    // 9 wide: r = 0.5 about (4.5, 50), a dot.
    const auto narrow = draw (9, 100);
    // The drawn pixels lie only in a small box around (4.5, 50), and the top 40 rows stay empty.
    EXPECT_GT (countPixels (narrow, { 3, 48, 3, 4 }, [] (juce::Colour c) { return c != backdropColour; }), 0);
    EXPECT_EQ (countPixels (narrow, { 0, 0, 9, 40 }, [] (juce::Colour c) { return c != backdropColour; }), 0);
}

// The value text box uses the framework's default typeface, which must exist on
// the machine: without a system font the text would silently be blank.
TEST (KnobDrawing, ValueTextBoxShowsTextInTheDefaultTypeface)
{
    SmokePurpleLookAndFeel knobLook;
    Knob knob (knobLook, juce::Colour (0xffdf80ff), 0.25);
    knob.slider.setRange (-60.0, 0.0, 0.1);
    knob.slider.setValue (-18.5, juce::dontSendNotification);
    knob.slider.setTextValueSuffix (" dB");
    // The text box style is set after the Knob constructor, which turns the text box off; setting
    // it later replaces that.
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);

    const auto image = renderOnBackdrop (knob.slider, 100, 120, 1.0f, juce::Colour (0xff101010));
    saveSnapshot (image, "knob-with-text-box");

    const auto whiteText = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    // The text box spans rows 100 to 119, below the knob. More than 15 near-white pixels there
    // mean the value text was actually drawn.
    EXPECT_GT (countPixels (image, { 10, 100, 80, 20 }, whiteText), 15);

    // The slider's first child is taken to be its value Label; the test stops here if it is not.
    auto* textBox = dynamic_cast<juce::Label*> (knob.slider.getChildComponent (0));
    ASSERT_NE (textBox, nullptr);
    const auto font = knobLook.getLabelFont (*textBox);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_NE (font.getTypefacePtr()->getName(), "Roboto Slab");
}
} // namespace
