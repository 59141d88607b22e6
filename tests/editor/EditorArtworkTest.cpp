// The window keeps pictures of its steady artwork (the metering station's and the
// spectrum display's) and repaints only the meter readings that changed and, after
// an analysed block, the spectrum's plot. None of that may show: with the pictures
// the window looks exactly as it does when everything is drawn again, whole or in
// part, at any display scale, and the repaints it asks for bring what is on the
// screen up to date.

#include "EditorFixture.h"
#include "EditorTestSupport.h"

#include <cstdlib>
#include <functional>

namespace
{
using namespace quillmarsh::testing;

class EditorArtworkTest : public EditorFixture
{
protected:
    juce::Image render (juce::Rectangle<int> area, float scale, bool keepArtwork)
    {
        editor->setKeepsArtwork (keepArtwork);
        return editor->createComponentSnapshot (area, true, scale).convertedToFormat (juce::Image::ARGB);
    }

    // How many pixels of two images of one size differ by more than `tolerance`
    // in any channel (leaving out those `ignored` names), and where the first of
    // them lies.
    static int countDiffering (const juce::Image& a, const juce::Image& b, int tolerance, juce::String& first,
                               std::function<bool (int, int)> ignored = {})
    {
        EXPECT_EQ (a.getBounds(), b.getBounds());
        const auto near = [tolerance] (juce::uint8 x, juce::uint8 y) { return std::abs (int (x) - int (y)) <= tolerance; };
        int differing = 0;

        for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (ignored && ignored (x, y))
                    continue;

                if (! (near (p.getAlpha(), q.getAlpha()) && near (p.getRed(), q.getRed())
                       && near (p.getGreen(), q.getGreen()) && near (p.getBlue(), q.getBlue())))
                {
                    if (differing++ == 0)
                        first = juce::String (x) + ", " + juce::String (y) + ": " + p.toDisplayString (true)
                                + " instead of " + q.toDisplayString (true);
                }
            }

        return differing;
    }

    // What a host does to the window between pictures, one kind of change at a
    // time, so that a picture kept from the state before shows if it is not drawn
    // again.
    static constexpr int numStates = 5;

    void applyState (int state)
    {
        switch (state)
        {
            case 0: break; // as opened, or as the last state left it
            case 1: // the knob on TUBE in SNAP mode, at work
                setPlain ("threshold", -30.0f);
                setPlain ("styleLock", 1.0f);
                setPlain ("style", 2.0f);
                play (0.6f, 0.6f);
                break;
            case 2: // the band limited
                setPlain ("bandLow", 150.0f);
                setPlain ("bandHigh", 7000.0f);
                play (0.3f, 0.6f);
                break;
            case 3: // the chart off and the plug-in bypassed
                setPlain ("chartEnable", 0.0f);
                setPlain ("bypass", 1.0f);
                play (0.3f, 0.6f);
                break;
            case 4: // the chart back on, hearing the delta, coloration off, OPTO
                setPlain ("chartEnable", 1.0f);
                setPlain ("bypass", 0.0f);
                setPlain ("styleLock", 0.0f);
                setPlain ("style", 1.2f);
                setPlain ("colorDelta", 1.0f);
                setPlain ("colorEnable", 0.0f);
                play (0.6f, 0.9f);
                break;
            default: FAIL() << state;
        }
    }
};

// The whole window drawn from the pictures equals the window drawn anew, at 100%,
// at a fractional scale where the pictures cannot be copied pixel for pixel, and
// at 200%, in states whose artwork differs. Pictures kept from the previous state
// must not show: they are drawn again when what they show changes.
TEST_F (EditorArtworkTest, WholeWindowFromThePicturesIsTheWholeWindowDrawn)
{
    openEditor();

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
        for (int state = 0; state < numStates; ++state)
        {
            SCOPED_TRACE ("state " + juce::String (state) + " at " + juce::String (scale));
            applyState (state);

            const auto fromEarlierPictures = render (editor->getLocalBounds(), scale, true);
            const auto drawn = render (editor->getLocalBounds(), scale, false);
            const auto kept = render (editor->getLocalBounds(), scale, true);
            const auto keptAgain = render (editor->getLocalBounds(), scale, true);
            juce::String first;

            EXPECT_EQ (countDiffering (fromEarlierPictures, drawn, 2, first), 0) << first;
            EXPECT_EQ (countDiffering (kept, drawn, 2, first), 0) << first;
            EXPECT_EQ (countDiffering (keptAgain, drawn, 2, first), 0) << first;

            if (state == 2 && scale == 2.0f)
                saveSnapshot (keptAgain, "editor-kept-artwork-200");
        }
}

// Parts of the window, as the window repaints them: the metering station and
// pieces of it, the spectrum's plot, and areas that cut through both.
TEST_F (EditorArtworkTest, PartialRepaintsFromThePicturesMatchDrawingThem)
{
    openEditor();
    applyState (1);
    applyState (2);

    const auto plot = editor->spectrumVisualizer.getAnalysisArea() + editor->spectrumVisualizer.getPosition();
    std::vector<juce::Rectangle<int>> areas { editor->meterArea,
                                              plot,
                                              { 830, 390, 30, 200 },
                                              { 890, 350, 70, 40 },
                                              { 905, 420, 60, 13 },
                                              { 700, 300, 200, 100 },
                                              { 10, 60, 1040, 300 },
                                              { 1000, 700, 60, 50 } };
    juce::Random random (11);

    for (int i = 0; i < 10; ++i)
    {
        const auto x = 700 + random.nextInt (350), y = 50 + random.nextInt (690);
        areas.push_back ({ x, y, 1 + random.nextInt (1060 - x), 1 + random.nextInt (750 - y) });
    }

    for (const auto scale : { 1.0f, 2.0f })
        for (const auto& area : areas)
        {
            SCOPED_TRACE (area.toString() + " at " + juce::String (scale));
            juce::String first;
            EXPECT_EQ (countDiffering (render (area, scale, true), render (area, scale, false), 2, first), 0) << first;
        }
}

// A screen kept up to date by nothing but the repaints the window asks for (each
// repainted area copied in from a picture of that area), while music plays, the
// meters move and the host changes what the spectrum's header and underlay show,
// looks as the whole window drawn anew. A reading left unrepainted leaves stale
// pixels. The framework's rasteriser gives shapes cut by a repaint's right or
// bottom edge a coverage short by 1/256, so a few levels are allowed.
TEST_F (EditorArtworkTest, RepaintsTheWindowAsksForKeepTheScreenUpToDate)
{
    openEditor();
    editor->setKeepsArtwork (true);
    auto screen = render (editor->getLocalBounds(), 1.0f, true);

    const auto copyRepaintsToScreen = [&]
    {
        stopRecordingRepaints();
        juce::Graphics g (screen);

        for (const auto& area : repaintedAreas)
        {
            const auto part = editor->getLocalBounds().getIntersection (area);

            if (part.isEmpty())
                continue;

            screen.clear (part);
            g.drawImageAt (render (part, 1.0f, true), part.getX(), part.getY());
        }
    };

    // The controls are left out: one repainted alone draws its rounded corners a
    // little differently from the whole window's paint, caches or not.
    const auto drawnByAControl = [this] (int x, int y)
    {
        for (auto* child : editor->getChildren())
            if (child != &editor->spectrumVisualizer && child->getBounds().contains (x, y))
                return true;

        return false;
    };

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (8);
    double untilTick = 0.0;
    int ticks = 0;

    for (int b = 0; b < 600; ++b)
    {
        // Phrases of noise and silence at changing levels.
        const auto phrase = b / 40;
        const auto level = phrase % 3 == 2 ? 0.0f : 0.15f + 0.3f * static_cast<float> (phrase % 4);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));

        processor->processBlock (block, midi);
        untilTick -= blockSize / sampleRate;

        if (untilTick > 0.0)
            continue;

        untilTick += 0.016;
        recordRepaints();

        // The host changes what the header and the underlay show.
        if (++ticks % 37 == 0)
        {
            const auto change = ticks / 37;
            setPlain ("colorEnable", change % 2 == 0 ? 1.0f : 0.0f);
            setPlain ("style", static_cast<float> (change % 3));
            setPlain ("bandLow", change % 4 == 1 ? 300.0f : 20.0f);
        }

        tick();
        copyRepaintsToScreen();

        if (ticks % 25 == 0)
        {
            SCOPED_TRACE ("tick " + juce::String (ticks));
            const auto drawn = render (editor->getLocalBounds(), 1.0f, false);
            juce::String first;
            EXPECT_EQ (countDiffering (screen, drawn, 3, first, drawnByAControl), 0) << first;

            // The whole window has now been drawn: it is what is on the screen.
            editor->setKeepsArtwork (true);
            screen = render (editor->getLocalBounds(), 1.0f, true);
        }
    }

    saveSnapshot (screen, "editor-screen-from-repaints");
}
} // namespace
