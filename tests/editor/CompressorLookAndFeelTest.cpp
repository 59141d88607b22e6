/*
 * Tests CompressorLookAndFeel by drawing real JUCE buttons and sliders through it and checking
 * pixels, fonts and layouts against exact colours. TestButton builds a text button with an ID, a
 * toggle state and an optional caption; renderButton sets its mouse state and renders it, either
 * on a Backdrop or, when it sits inside an alert window, alone and then composited over the
 * backdrop colour. expectButtonColours checks the fill and the outline rows of a render made at
 * twice the size. StyleSlider sets up the circuit-style slider, whose renders are probed in
 * doubled pixels against colours built here from gradients and overlays. Each test attaches its
 * look-and-feel in a constructor and detaches it in a destructor, and several renders are saved as
 * snapshots to be looked at by eye.
 */
#include "editor/CompressorLookAndFeel.h"
#include "editor/Fonts.h"

#include "DrawingProbes.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <tuple>

namespace
{
using namespace quillmarsh::testing;

// The three mouse states a button is drawn in. renderButton maps them onto buttonNormal,
// buttonOver and buttonDown.
enum class Mouse
{
    away,
    over,
    down
};

// Gives the state a name for SCOPED_TRACE messages, so a failing row can be told apart from the
// others.
const char* mouseName (Mouse mouse)
{
    return mouse == Mouse::away ? "away" : mouse == Mouse::over ? "over" : "down";
}

// A text button as the editor makes one: an ID, a toggle state, the window's
// look-and-feel, and here no text, so its background can be probed anywhere.
struct TestButton
{
    // The text defaults to empty, so the whole face shows the fill. The toggle state is set
    // without notification, so no listener runs while the test builds the button.
    TestButton (juce::LookAndFeel& lookAndFeel, const juce::String& id, bool on, juce::String text = {})
    {
        button.setComponentID (id);
        button.setButtonText (text);
        button.setToggleState (on, juce::dontSendNotification);
        button.setLookAndFeel (&lookAndFeel);
    }

    // Clears the look-and-feel pointer, so the button no longer refers to the
    // CompressorLookAndFeel when one of the two is destroyed.
    ~TestButton() { button.setLookAndFeel (nullptr); }

    juce::TextButton button;
};

// Renders the button on the backdrop with the mouse over it or pressing it (the
// framework draws a pressed button highlighted too).
juce::Image renderButton (juce::TextButton& button, Mouse mouse, int width, int height, float scale,
                          juce::Component* parent = nullptr)
{
    // Sets the button's state just before each render, on whichever component is drawn. This means
    // both paths below share one mapping from Mouse to Button state.
    auto draw = [&] (juce::Component& host)
    {
        button.setState (mouse == Mouse::away ? juce::Button::buttonNormal
                                              : mouse == Mouse::over ? juce::Button::buttonOver : juce::Button::buttonDown);
        return renderComponent (host, scale);
    };

    // With no parent, the button is drawn inside a Backdrop of the given size. It is taken out
    // again before the Backdrop goes out of scope, so the button never keeps a parent that has
    // been destroyed.
    if (parent == nullptr)
    {
        Backdrop backdrop (button, width, height);
        auto image = draw (backdrop);
        backdrop.removeChildComponent (&button);
        return image;
    }

    // The button lies inside another component (an alert window): render it alone,
    // over its backdrop colour.
    parent->addAndMakeVisible (button);
    // The button stays a child of the dialog, so the look-and-feel can see that parent while it
    // draws. Its bounds are set again after it is added, so the render has the requested size.
    button.setBounds (0, 0, width, height);
    const auto alone = draw (button);
    parent->removeChildComponent (&button);

    // The render of the lone button is transparent where nothing is drawn. Drawing it over a
    // filled image gives the same background that the Backdrop path gives, so expectButtonColours
    // can compare both paths against backdropColour.
    juce::Image image (juce::Image::ARGB, alone.getWidth(), alone.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (backdropColour);
    g.drawImageAt (alone, 0, 0);
    return image;
}

//==============================================================================
struct ButtonCase
{
    const char* id;
    bool on;
    Mouse mouse;
    // Colours as ARGB words, read through juce::Colour. An outline's alpha makes it blend over
    // whatever lies beneath it.
    juce::uint32 fill, outline;
};

// Fills and outlines by ID, toggle state and mouse. The outline's alpha is 0xa6,
// or 0xf2 under the mouse. Hover brightens the fill (255 - (255 - v) x 0.8695652,
// truncated), a press then darkens it (v x 0.9090909, truncated): 0xff11141a over
// and down is 48, 50, 55 then 43, 45, 49.
const ButtonCase buttonCases[] = {
    { "bypass", false, Mouse::away, 0xff180826, 0xa6c084fc },
    { "bypass", true, Mouse::away, 0xff241028, 0xa6d946ef },
    { "colorDelta", false, Mouse::away, 0xff181305, 0xa6423412 },
    { "colorDelta", true, Mouse::away, 0xff332508, 0xa6ffd700 },
    { "colorDelta", true, Mouse::down, 0xff453b24, 0xf2ffd700 },
    { "autoGain", false, Mouse::away, 0xff11141a, 0xa6283140 },
    { "autoGain", true, Mouse::away, 0xff072213, 0xa600e676 },
    { "autoGain", false, Mouse::down, 0xff2b2d31, 0xf2283140 },
    { "colorEnable", false, Mouse::away, 0xff181305, 0xa6423412 },
    { "colorEnable", true, Mouse::away, 0xff332508, 0xa6ffd700 },
    { "bandLow", false, Mouse::away, 0xff10141d, 0xa6242d3d },
    { "bandLow", true, Mouse::away, 0xff081c26, 0xa600e5ff },
    { "bandHigh", false, Mouse::away, 0xff10141d, 0xa6242d3d },
    { "bandHigh", true, Mouse::away, 0xff261108, 0xa6ff7043 },
    { "bandReset", false, Mouse::away, 0xff121722, 0xa6323f54 },
    { "bandReset", true, Mouse::away, 0xff121722, 0xa6323f54 },
    { "chartEnable", false, Mouse::away, 0xff12151c, 0xa62d3748 },
    { "chartEnable", true, Mouse::away, 0xff0a1c26, 0xa600e5ff },
    { "ratioStep", false, Mouse::away, 0xff0e141c, 0xa6253a4d },
    { "ratioStep", true, Mouse::away, 0xff0a1c26, 0xa600d2ff },
    { "ratioStep", false, Mouse::over, 0xff2d3239, 0xf200f5d4 },
    { "ratioStep", true, Mouse::down, 0xff242e36, 0xf200f5d4 },
    { "presetPrev", false, Mouse::away, 0xff111722, 0xa62b3a4d },
    { "presetNext", false, Mouse::away, 0xff111722, 0xa62b3a4d },
    { "presetNext", false, Mouse::over, 0xff30353e, 0xf200f5d4 },
    { "presetDisplay", false, Mouse::away, 0xff222222, 0xa600a8cc },
    { "presetDisplay", false, Mouse::over, 0xff3e3e3e, 0xf200f5d4 },
    { "presetDisplay", false, Mouse::down, 0xff313131, 0xf200f5d4 },
    { "", false, Mouse::away, 0xff101c26, 0xa600d2ff },
    { "", true, Mouse::away, 0xff241b12, 0xa6ff9800 },
    { "Bypass", false, Mouse::away, 0xff101c26, 0xa600d2ff },
    { "bypassX", true, Mouse::away, 0xff241b12, 0xa6ff9800 },
};

// At twice the size the 1.2-wide outline covers two whole pixel rows: the outer
// one over the backdrop, the inner one over the fill.
void expectButtonColours (const juce::Image& image, int width, juce::Colour fill, juce::Colour outline)
{
    // At scale 2 a button of width w renders 2w pixels wide, so column w is its horizontal middle.
    // For example, 112 wide gives column 112 of 224.
    const int middle = width; // the middle of the button at scale 2
    // The fill is checked a few rows below the vertical centre, away from the outline rows probed
    // next.
    EXPECT_TRUE (pixelIs (image, middle, image.getHeight() / 2 + 5, fill));
    // The top outline's outer row lies over the backdrop and its inner row over the fill. Each is
    // expected to be the outline blended over the colour below it, within a tolerance of 2.
    EXPECT_TRUE (pixelIs (image, middle, 1, backdropColour.overlaidWith (outline), 2));
    EXPECT_TRUE (pixelIs (image, middle, 2, fill.overlaidWith (outline), 2));
    EXPECT_TRUE (pixelIs (image, middle, image.getHeight() - 2, backdropColour.overlaidWith (outline), 2));
}

TEST (CompressorLookAndFeelButtons, FillAndOutlineFollowIdToggleStateAndMouse)
{
    CompressorLookAndFeel look;
    // There are 32 cases, so the gallery has two columns 120 pixels wide and (32 + 1) / 2 = 16
    // rows of 32 pixels, 512 pixels high. Case 5, for example, lands at (124, 66).
    const int rows = (int) std::size (buttonCases);
    juce::Image gallery (juce::Image::ARGB, 2 * 120, (rows + 1) / 2 * 32, true);
    juce::Graphics galleryGraphics (gallery);
    galleryGraphics.fillAll (backdropColour);
    int index = 0;

    for (const auto& row : buttonCases)
    {
        SCOPED_TRACE (juce::String ("\"") + row.id + "\" " + (row.on ? "on " : "off ") + mouseName (row.mouse));
        // The probed button carries no caption, so text cannot fall on the fill probe. A second,
        // captioned copy is made only for the gallery.
        TestButton test (look, row.id, row.on);
        const auto image = renderButton (test.button, row.mouse, 112, 28, 2.0f);
        expectButtonColours (image, 112, juce::Colour (row.fill), juce::Colour (row.outline));

        // For the eye: every case at its real size, captioned with its ID.
        TestButton captioned (look, row.id, row.on, juce::String (row.id).isEmpty() ? "other" : row.id);
        // The captions are forced to white so they show on every fill in the gallery. The gallery
        // is not checked; it is only saved.
        captioned.button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        captioned.button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        // The gallery copy is rendered at scale 1, its real size, while the checked copy is
        // rendered at scale 2.
        galleryGraphics.drawImageAt (renderButton (captioned.button, row.mouse, 112, 28, 1.0f),
                                     4 + (index % 2) * 120, 2 + (index / 2) * 32);
        ++index;
    }

    saveSnapshot (gallery, "buttons-by-id");
}

TEST (CompressorLookAndFeelButtons, InsideAnAlertWindowOtherButtonsTakeTheDialogColours)
{
    CompressorLookAndFeel look;
    tolerateXErrorsAsAHostDoes();
    juce::AlertWindow dialog ("Save User Preset", "Name", juce::MessageBoxIconType::NoIcon);

    struct Row
    {
        const char* id;
        Mouse mouse;
        juce::uint32 fill, outline;
    };

    // Inside the dialog, a button with no ID takes different colours from the "" rows of
    // buttonCases. A known ID such as presetDisplay keeps its own colours there.
    for (const auto& row : { Row { "", Mouse::away, 0xff2a2e37, 0xa64b5563 },
                             Row { "", Mouse::over, 0xff454951, 0xf200f5d4 },
                             Row { "", Mouse::down, 0xff313131, 0xf200f5d4 },
                             Row { "presetDisplay", Mouse::away, 0xff222222, 0xa600a8cc } })
    {
        SCOPED_TRACE (juce::String ("\"") + row.id + "\" " + mouseName (row.mouse));
        TestButton test (look, row.id, false);
        // The dialog is passed as the parent, so renderButton takes its second path. The button is
        // 80 wide, so expectButtonColours probes column 80 of 160.
        const auto image = renderButton (test.button, row.mouse, 80, 28, 2.0f, &dialog);
        expectButtonColours (image, 80, juce::Colour (row.fill), juce::Colour (row.outline));
    }
}

// The chart button's corners are rounded by 3, every other button's by 4: at 8
// times the size, 1.4 pixels in along the diagonal from the area's corner lies
// inside the fill for radius 3 but still under the outline for radius 4.
TEST (CompressorLookAndFeelButtons, ChartButtonHasTheTighterCorners)
{
    CompressorLookAndFeel look;

    for (const auto& [id, fill, isChart] : { std::tuple { "chartEnable", 0xff12151cu, true },
                                             std::tuple { "bandLow", 0xff10141du, false },
                                             std::tuple { "", 0xff101c26u, false } })
    {
        SCOPED_TRACE (id);
        TestButton test (look, id, false);
        const auto image = renderButton (test.button, Mouse::away, 40, 20, 8.0f);
        // Pixel (19, 19) at scale 8 is expected to be plain fill only for chartEnable. The centre
        // (160, 80) is plain fill for every ID, which shows that the difference comes from the
        // corners alone.
        EXPECT_EQ (pixelIs (image, 19, 19, juce::Colour (fill)), isChart);
        EXPECT_TRUE (pixelIs (image, 160, 80, juce::Colour (fill)));
    }
}

TEST (CompressorLookAndFeelButtons, BypassLampIsLitWhileActiveAndOutWhenBypassed)
{
    CompressorLookAndFeel look;
    const juce::Colour activeFill (0xff180826);

    {
        TestButton active (look, "bypass", false, "BYPASS");
        const auto image = renderButton (active.button, Mouse::away, 112, 28, 1.0f);
        saveSnapshot (image, "bypass-active");
        // Lamp (8.5, 10.5, 7, 7) in a halo (6, 8, 12, 12).
        EXPECT_TRUE (pixelIs (image, 11, 13, juce::Colour (0xffe879f9)));
        EXPECT_TRUE (pixelIs (image, 12, 14, juce::Colour (0xffe879f9)));
        EXPECT_TRUE (pixelIs (image, 7, 13, activeFill.overlaidWith (juce::Colour (0x66e879f9)), 2));
        EXPECT_TRUE (pixelIs (image, 12, 9, activeFill.overlaidWith (juce::Colour (0x66e879f9)), 2));
        // Row 21 lies below the halo, which ends at y 20, so it shows the plain fill colour of the
        // active state.
        EXPECT_TRUE (pixelIs (image, 12, 21, activeFill));
    }
    {
        TestButton bypassed (look, "bypass", true, "BYPASS");
        const auto image = renderButton (bypassed.button, Mouse::away, 112, 28, 1.0f);
        saveSnapshot (image, "bypass-bypassed");
        EXPECT_TRUE (pixelIs (image, 11, 13, juce::Colour (0xff140a0c)));
        EXPECT_TRUE (pixelIs (image, 7, 13, juce::Colour (0xff241028)));  // no halo
    }
    {
        // The lamp is centred vertically: a 40-high button has it at (8.5, 16.5).
        TestButton tall (look, "bypass", false);
        const auto image = renderButton (tall.button, Mouse::away, 112, 40, 1.0f);
        EXPECT_TRUE (pixelIs (image, 11, 19, juce::Colour (0xffe879f9)));
        // With the lamp moved down to y 16.5, the spot that was lit in a 28-high button now shows
        // plain fill.
        EXPECT_TRUE (pixelIs (image, 11, 13, activeFill));
    }
    // IDs that only resemble "bypass" and another ID that is on draw no lamp. The ID has to match
    // exactly, including its case.
    for (const auto* notBypass : { "Bypass", "bypassX", "colorDelta" })
    {
        SCOPED_TRACE (notBypass);
        TestButton other (look, notBypass, false);
        const auto image = renderButton (other.button, Mouse::away, 112, 28, 1.0f);
        // The rectangle covers the lamp's halo area. A red channel above 150 would mean a lamp was
        // drawn there, so none may appear.
        EXPECT_EQ (countPixels (image, { 5, 7, 14, 14 }, [] (juce::Colour c) { return c.getRed() > 150; }), 0);
    }
}

//==============================================================================
TEST (CompressorLookAndFeelButtons, FontsByIdAndHeight)
{
    CompressorLookAndFeel look;
    const auto defaultName = juce::Font::getDefaultSansSerifFontName();

    struct Row
    {
        const char* id;
        int height;
        bool robotoSlabBold;
        float size; // a point height for Roboto Slab, the framework's height otherwise
    };

    // The band buttons keep 8.5 points at both 20 and 28 high, and chartEnable keeps 8, so a
    // Roboto Slab size does not follow the button's height. The other rows equal the smaller of 16
    // and 0.6 × height: 20 gives 12, while 28 and 40 are capped at 16.
    for (const auto& row : { Row { "chartEnable", 28, true, 8.0f }, Row { "bandLow", 28, true, 8.5f },
                             Row { "bandHigh", 20, true, 8.5f }, Row { "bandReset", 28, true, 8.5f },
                             Row { "presetDisplay", 28, false, 16.0f }, Row { "bypass", 28, false, 16.0f },
                             Row { "", 20, false, 12.0f }, Row { "ratioStep", 40, false, 16.0f } })
    {
        SCOPED_TRACE (juce::String (row.id) + " " + juce::String (row.height));
        TestButton test (look, row.id, false);
        const auto font = look.getTextButtonFont (test.button, row.height);

        // Roboto Slab is recognised by sharing the very typeface object that getBoldTypeface
        // returns, not by its name. Its size is compared in points.
        if (row.robotoSlabBold)
        {
            EXPECT_EQ (font.getTypefacePtr().get(), getBoldTypeface().get());
            EXPECT_NEAR (font.getHeightInPoints(), row.size, 1.0e-3f);
        }
        else
        {
            // The other IDs must keep the platform's default sans-serif face, not bold, with the
            // height given directly.
            EXPECT_EQ (font.getTypefaceName(), defaultName);
            EXPECT_FALSE (font.isBold());
            EXPECT_FLOAT_EQ (font.getHeight(), row.size);
        }
    }
}

// The framework's default typeface must really be there: a text button in the
// default font shows its caption.
TEST (CompressorLookAndFeelButtons, DefaultFontTextIsVisible)
{
    CompressorLookAndFeel look;
    TestButton test (look, "presetDisplay", false, "Init Preset");
    test.button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto image = renderButton (test.button, Mouse::away, 160, 28, 1.0f);
    saveSnapshot (image, "button-default-font");

    const auto font = look.getTextButtonFont (test.button, 28);
    // The typeface is checked by name as well, so a default font silently replaced by Roboto Slab
    // would fail here. The pixel count then shows that the default face really draws the caption.
    EXPECT_NE (font.getTypefacePtr()->getName(), "Roboto Slab");
    EXPECT_GT (countPixels (image, { 20, 4, 120, 20 }, [] (juce::Colour c)
                            { return c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180; }),
               20);
}

//==============================================================================
TEST (CompressorLookAndFeelSliders, LayoutAndThumbRadius)
{
    CompressorLookAndFeel look;

    struct Row
    {
        juce::Slider::SliderStyle style;
        int width, height;
        juce::Rectangle<int> sliderBounds, textBoxBounds;
        int thumbRadius;
    };

    // The horizontal circuit slider's bounds are inset 25 on each side, which equals its thumb
    // radius. A width of 495 leaves 445, running from the FET mark at 25 to the TUBE mark at 470.
    const Row table[] = {
        { juce::Slider::LinearHorizontal, 495, 62, { 25, 0, 445, 62 }, {}, 25 },
        { juce::Slider::LinearHorizontal, 40, 62, { 25, 0, 1, 62 }, {}, 25 },
        { juce::Slider::LinearHorizontal, 51, 20, { 25, 0, 1, 20 }, {}, 25 },
        // Other styles keep the framework's layout around their own thumb radius.
        { juce::Slider::LinearVertical, 30, 200, { 0, 12, 30, 176 }, {}, 12 },
        { juce::Slider::LinearVertical, 20, 200, { 0, 10, 20, 180 }, {}, 10 },
        { juce::Slider::LinearVertical, 25, 200, { 0, 12, 25, 176 }, {}, 12 },
        { juce::Slider::TwoValueHorizontal, 300, 17, { 8, 0, 284, 17 }, {}, 8 },
        { juce::Slider::RotaryVerticalDrag, 100, 100, { 0, 0, 100, 100 }, {}, 12 },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String ((int) row.style) + " " + juce::String (row.width) + "x" + juce::String (row.height));
        // The slider starts with a left text box and then has it removed, so each row is measured
        // without a text box.
        juce::Slider slider (row.style, juce::Slider::TextBoxLeft);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setSize (row.width, row.height);

        EXPECT_EQ (look.getSliderThumbRadius (slider), row.thumbRadius);
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, row.sliderBounds) << layout.sliderBounds.toString();
        EXPECT_EQ (layout.textBoxBounds, row.textBoxBounds) << layout.textBoxBounds.toString();
    }

    // The circuit slider never shows a text box, even when one is asked for.
    juce::Slider withTextBox (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    withTextBox.setSize (495, 62);
    EXPECT_TRUE (look.getSliderLayout (withTextBox).textBoxBounds.isEmpty());
    EXPECT_EQ (look.getSliderLayout (withTextBox).sliderBounds, juce::Rectangle<int> (25, 0, 445, 62));
}

TEST (CompressorLookAndFeelSliders, LampWeightsFollowTheStyleBlend)
{
    struct Row
    {
        float p, fet, opto, tube;
    };

    // The expected weights map p linearly from 25..470 onto 0..2 and split it the same way
    // styleWeightsFor does. For example, 136.25 gives (111.25 / 445) × 2 = 0.5, so half FET and
    // half OPTO. At 20, left of the FET mark, the value -10 / 445 is not clamped, so fet goes
    // above 1 and opto below 0.
    for (const auto& row : { Row { 25.0f, 1.0f, 0.0f, 0.0f }, Row { 136.25f, 0.5f, 0.5f, 0.0f },
                             Row { 247.5f, 0.0f, 1.0f, 0.0f }, Row { 358.75f, 0.0f, 0.5f, 0.5f },
                             Row { 470.0f, 0.0f, 0.0f, 1.0f }, Row { 20.0f, 1.0f + 5.0f / 222.5f, -5.0f / 222.5f, 0.0f } })
    {
        const auto weights = CompressorLookAndFeel::lampWeights (row.p, 25.0f, 470.0f);
        EXPECT_NEAR (weights.fet, row.fet, 1.0e-6f) << row.p;
        EXPECT_NEAR (weights.opto, row.opto, 1.0e-6f) << row.p;
        EXPECT_NEAR (weights.tube, row.tube, 1.0e-6f) << row.p;
    }
}

//==============================================================================
// The circuit-style slider as the editor has it: 495 x 62, style 0..2, marks at
// 25 (FET), 247.5 (OPTO) and 470 (TUBE). Rendered at twice the size so that thin
// strokes cover whole pixels; probes below are in those doubled pixels, at row 50
// (y 25, the middle of the lamps) unless said otherwise.
struct StyleSlider
{
    // The range is fixed at 0..2 to match the style value. The interval picks the look: the tests
    // below expect gold at 0.5 and above, and cyan below that.
    StyleSlider (juce::LookAndFeel& lookAndFeel, double interval, double value)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // A value v puts the thumb at 25 + (v / 2) × 445. For example, 0.5 gives 136.25, 1 gives
        // 247.5 and 2 gives 470.
        slider.setRange (0.0, 2.0, interval);
        slider.setValue (value, juce::dontSendNotification);
        slider.setLookAndFeel (&lookAndFeel);
    }

    // Clears the look-and-feel pointer for the same reason TestButton does.
    ~StyleSlider() { slider.setLookAndFeel (nullptr); }

    juce::Image render() { return renderOnBackdrop (slider, 495, 62, 2.0f); }

    juce::Slider slider;
};

const juce::Colour housing (0xff07090e);

// Maps y across 20.2 to 30.8 (20.2 + 10.6) onto the lens gradient. Probe row 50 in doubled pixels
// has its centre at y 25.25, which is about 0.476 of the way along.
juce::Colour hybridLensAt (double y)
{
    return gradientColourAt ({ { 0.0, juce::Colour (0xffe0f7fa) }, { 0.45, juce::Colour (0xff00f5d4) }, { 1.0, juce::Colour (0xff0091ea) } },
                             (y - 20.2) / 10.6);
}

juce::Colour snapLensAt (double y)
{
    return gradientColourAt ({ { 0.0, juce::Colour (0xfffff9c4) }, { 0.45, juce::Colour (0xffffd700) }, { 1.0, juce::Colour (0xffff8f00) } },
                             (y - 20.2) / 10.6);
}

// These are doubled pixels. Each label box is 92 wide, centred on twice its mark: 50 for FET at
// 25, 495 for OPTO at 247.5 and 940 for TUBE at 470. Pure white in a box means that label is
// highlighted.
const juce::Rectangle<int> fetLabel { 4, 4, 92, 30 }, optoLabel { 449, 4, 92, 30 }, tubeLabel { 894, 4, 92, 30 };

// The tolerance is 0, so only exact white counts. A dimmer label colour close to white does not
// pass as lit.
bool hasWhite (const juce::Image& image, juce::Rectangle<int> area)
{
    return containsColour (image, area, juce::Colours::white, 0);
}

TEST (CircuitStyleSlider, HybridAtFetLightsOnlyTheFetLamp)
{
    CompressorLookAndFeel look;
    StyleSlider style (look, 0.001, 0.0);
    const auto image = style.render();
    saveSnapshot (image, "style-slider-hybrid-fet");

    EXPECT_TRUE (pixelIs (image, 49, 80, juce::Colour (0xff00d2ff)));                               // thumb's centre bar
    EXPECT_TRUE (pixelIs (image, 40, 50, backdropColour.overlaidWith (juce::Colour (0x6b00d2ff)), 2)); // FET glow
    EXPECT_TRUE (pixelIs (image, 46, 50, hybridLensAt (25.25), 4));                                  // FET lens, full
    EXPECT_TRUE (pixelIs (image, 50, 50, hybridLensAt (25.25).overlaidWith (juce::Colour (0xd9ffffff)), 4)); // highlight

    // Unlit lenses are the housing with only a faint accent tint. At value 0, both OPTO and TUBE
    // are expected to look like this.
    const auto darkLens = housing.overlaidWith (juce::Colour (0x2600d2ff));
    EXPECT_TRUE (pixelIs (image, 494, 50, darkLens, 1));  // OPTO
    EXPECT_TRUE (pixelIs (image, 936, 50, darkLens, 1));  // TUBE
    EXPECT_TRUE (pixelIs (image, 486, 50, backdropColour)); // no glow beside OPTO

    EXPECT_TRUE (pixelIs (image, 600, 71, juce::Colour (0xff252f42)));  // groove outline
    EXPECT_TRUE (pixelIs (image, 600, 82, juce::Colour (0xff090c12)));  // empty groove
    EXPECT_TRUE (pixelIs (image, 32, 80, juce::Colour (0xff576887)));   // thumb outline, not hovered
    EXPECT_TRUE (pixelIs (image, 42, 74, juce::Colour (0xff0e1117)));   // upper grip line, y 37
    EXPECT_TRUE (pixelIs (image, 42, 89, juce::Colour (0xff0e1117)));   // lower grip line, y 44
    EXPECT_TRUE (pixelIs (image, 494, 68, juce::Colour (0xff38455c)));  // OPTO stem, far
    EXPECT_TRUE (pixelIs (image, 492, 82, juce::Colour (0xff1f2737)));  // OPTO dot, far

    EXPECT_TRUE (hasWhite (image, fetLabel));
    EXPECT_FALSE (hasWhite (image, optoLabel));
    EXPECT_TRUE (containsColour (image, optoLabel, juce::Colour (0xff7687a0), 1));
    EXPECT_FALSE (hasWhite (image, tubeLabel));
}

TEST (CircuitStyleSlider, HybridBetweenFetAndOptoLightsBothAtHalfWeight)
{
    CompressorLookAndFeel look;
    // A value of 0.5 puts the thumb exactly halfway between FET and OPTO, so each of those lamps
    // gets a weight of 0.5.
    StyleSlider style (look, 0.001, 0.5); // p = 136.25
    const auto image = style.render();
    saveSnapshot (image, "style-slider-hybrid-fet-opto");

    // The glow lies over the whole housing; the lens, at opacity 0.61, over it.
    const juce::Colour halfGlowColour (0x3600d2ff);
    const auto halfGlow = backdropColour.overlaidWith (halfGlowColour);
    const auto halfLens = housing.overlaidWith (halfGlowColour).overlaidWith (hybridLensAt (25.25).withAlpha (0.61f));
    EXPECT_TRUE (pixelIs (image, 41, 50, halfGlow, 2));   // FET glow, 1.25 wide
    EXPECT_TRUE (pixelIs (image, 39, 50, backdropColour)); // ... and no wider
    EXPECT_TRUE (pixelIs (image, 46, 50, halfLens, 4));
    EXPECT_TRUE (pixelIs (image, 50, 50, halfLens, 4));    // no highlight line at half weight
    EXPECT_TRUE (pixelIs (image, 486, 50, halfGlow, 2));   // OPTO glow
    EXPECT_TRUE (pixelIs (image, 936, 50, housing.overlaidWith (juce::Colour (0x2600d2ff)), 1));

    // The value fill runs from 26 to the thumb, cyan to teal.
    const auto fill = gradientColourAt ({ { 0.0, juce::Colour (0xff00b4d8) }, { 1.0, juce::Colour (0xff00f5d4) } },
                                        (80.25 - 26.0) / (136.25 - 26.0));
    // Doubled column 160 has its centre at x 80.25. The gradient runs from 26 to the thumb at
    // 136.25, so the expected colour lies (80.25 - 26) / 110.25 of the way along it.
    EXPECT_TRUE (pixelIs (image, 160, 82, fill, 3));

    for (const auto& label : { fetLabel, optoLabel, tubeLabel })
        EXPECT_FALSE (hasWhite (image, label));
}

TEST (CircuitStyleSlider, HybridAtOptoAndTubeLightTheirOwnLamp)
{
    CompressorLookAndFeel look;
    const auto darkLens = housing.overlaidWith (juce::Colour (0x2600d2ff));

    StyleSlider opto (look, 0.001, 1.0);
    const auto atOpto = opto.render();
    EXPECT_TRUE (pixelIs (atOpto, 46, 50, darkLens, 1));
    EXPECT_TRUE (pixelIs (atOpto, 484, 50, backdropColour.overlaidWith (juce::Colour (0x6b00d2ff)), 2));
    EXPECT_TRUE (pixelIs (atOpto, 936, 50, darkLens, 1));
    EXPECT_TRUE (hasWhite (atOpto, optoLabel));
    EXPECT_FALSE (hasWhite (atOpto, fetLabel));

    StyleSlider tube (look, 0.001, 2.0);
    const auto atTube = tube.render();
    saveSnapshot (atTube, "style-slider-hybrid-tube");
    EXPECT_TRUE (pixelIs (atTube, 494, 50, darkLens, 1));
    EXPECT_TRUE (pixelIs (atTube, 928, 50, backdropColour.overlaidWith (juce::Colour (0x6b00d2ff)), 2));
    EXPECT_TRUE (hasWhite (atTube, tubeLabel));

    // A full groove: teal at its right end, under the TUBE mark.
    const auto fill = gradientColourAt ({ { 0.0, juce::Colour (0xff00b4d8) }, { 1.0, juce::Colour (0xff00f5d4) } },
                                        (300.25 - 26.0) / (470.0 - 26.0));
    // At value 2 the gradient runs from 26 to 470. Doubled column 600, at x 300.25, samples it at
    // 274.25 / 444.
    EXPECT_TRUE (pixelIs (atTube, 600, 82, fill, 3));
}

TEST (CircuitStyleSlider, SnapLookIsGoldWithGlowingLampsOnlyNearTheThumb)
{
    CompressorLookAndFeel look;
    // An interval of 1 allows only whole style values, which selects the gold look.
    StyleSlider style (look, 1.0, 0.0);
    const auto image = style.render();
    saveSnapshot (image, "style-slider-snap-fet");

    EXPECT_TRUE (pixelIs (image, 49, 80, juce::Colour (0xffffd700)));                                 // centre bar
    EXPECT_TRUE (pixelIs (image, 40, 50, backdropColour.overlaidWith (juce::Colour (0x80ffd700)), 2)); // FET glow
    EXPECT_TRUE (pixelIs (image, 46, 50, snapLensAt (25.25), 4));
    EXPECT_TRUE (pixelIs (image, 50, 50, snapLensAt (25.25).overlaidWith (juce::Colour (0xf2ffffff)), 4));

    const auto unlit = housing.overlaidWith (juce::Colour (0x4cffd700));
    EXPECT_TRUE (pixelIs (image, 494, 50, unlit, 1));
    EXPECT_TRUE (pixelIs (image, 938, 50, unlit, 1));
    EXPECT_TRUE (pixelIs (image, 484, 50, backdropColour));

    EXPECT_TRUE (pixelIs (image, 600, 71, juce::Colour (0xff4a3a14)));  // groove outline
    EXPECT_TRUE (pixelIs (image, 32, 80, juce::Colour (0xff997a26)));   // thumb outline
    EXPECT_TRUE (pixelIs (image, 494, 68, juce::Colour (0xff574418)));  // OPTO stem, far
    EXPECT_TRUE (pixelIs (image, 492, 82, juce::Colour (0xff382a0d)));  // OPTO dot, far
    EXPECT_TRUE (hasWhite (image, fetLabel));
    EXPECT_TRUE (containsColour (image, optoLabel, juce::Colour (0xffa0957f), 1));
    EXPECT_FALSE (hasWhite (image, optoLabel));
}

TEST (CircuitStyleSlider, IntervalPicksTheLook)
{
    CompressorLookAndFeel look;

    // The look changes between 0.5 and 0.499 and does not depend on the value. Every render here
    // is at value 0, so only the accent colour of the thumb's centre bar differs.
    for (const auto& [interval, accent] : { std::pair { 1.0, 0xffffd700u }, { 0.5, 0xffffd700u },
                                            { 0.499, 0xff00d2ffu }, { 0.001, 0xff00d2ffu } })
    {
        StyleSlider style (look, interval, 0.0);
        EXPECT_TRUE (pixelIs (style.render(), 49, 80, juce::Colour (accent))) << interval;
    }

    // In SNAP a lamp glows only with the thumb near its mark, whatever the blend:
    // halfway between FET and OPTO neither does.
    StyleSlider between (look, 0.5, 0.5);
    // In the gold look, with the thumb at 136.25 and more than 100 pixels from both marks, the FET
    // glow spot shows plain backdrop and both lenses stay unlit.
    const auto image = between.render();
    saveSnapshot (image, "style-slider-snap-between");
    const auto unlit = housing.overlaidWith (juce::Colour (0x4cffd700));
    EXPECT_TRUE (pixelIs (image, 40, 50, backdropColour));
    EXPECT_TRUE (pixelIs (image, 48, 50, unlit, 1));
    EXPECT_TRUE (pixelIs (image, 494, 50, unlit, 1));
}

TEST (CircuitStyleSlider, NearMeansWithinFourteenPixelsOfTheMark)
{
    CompressorLookAndFeel look;
    StyleSlider style (look, 1.0, 0.0);

    // The mark is at 25. At 38.9 the thumb is 13.9 away and counts as near, while at 39 it is
    // exactly 14 away and does not. The same holds on the left side at 11.1 and 11, so near means
    // strictly less than 14.
    for (const auto& [p, near] : { std::pair { 38.9f, true }, { 39.0f, false }, { 11.1f, true }, { 11.0f, false } })
    {
        const auto image = drawOnBackdrop (495, 62, [&] (juce::Graphics& g)
                                           {
                                               // The position is given directly instead of through
                                               // the slider's value, so p can sit between steps the
                                               // slider itself would snap to. The slider is passed
                                               // only to supply its interval of 1 and so the gold
                                               // look.
                                               look.drawLinearSlider (g, 25, 0, 445, 62, p, 0.0f, 0.0f,
                                                                      juce::Slider::LinearHorizontal, style.slider);
                                           },
                                           2.0f);
        // The glow reaches 6 left of the mark, where nothing else is drawn.
        EXPECT_EQ (pixelIs (image, 40, 50, backdropColour.overlaidWith (juce::Colour (0x80ffd700)), 2), near) << p;
        // The FET label is expected to turn white exactly when the lamp glows.
        EXPECT_EQ (hasWhite (image, fetLabel), near) << p;
    }
}
} // namespace
