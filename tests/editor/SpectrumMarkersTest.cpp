// The band-limit markers under the mouse, driven with synthetic events, and the
// axis mapping they rely on. A marker's drag or reset is reported as one change
// of that marker alone: started, every new frequency, ended.

#include "SpectrumTestFixture.h"

#include <string>
#include <vector>

namespace
{
using namespace quillmarsh::testing;

// Fixture that records every marker callback into `reports` in the order it arrives, so a test can
// compare whole sequences and not just final values.
class SpectrumMarkers : public SpectrumTest
{
protected:
    // The hooks are set before any test body runs, so `reports` holds exactly what the test's own
    // events caused.
    SpectrumMarkers()
    {
        spectrum.onMarkerChangeStarted = [this] (int marker) { reports.push_back ({ Report::started, marker }); };
        spectrum.onMarkerMoved = [this] (int marker, float hz) { reports.push_back ({ Report::moved, marker, hz }); };
        spectrum.onMarkerChangeEnded = [this] (int marker) { reports.push_back ({ Report::ended, marker }); };
    }

    // Builds a synthetic single-source event at (x, y), with the spectrum as both event and
    // originating component and the same time for the event and the press; `clicks` 2 marks a
    // double click, and the default y of 150 lies inside the plot's 66 to 222 rows.
    juce::MouseEvent at (float x, int clicks = 1, float y = 150.0f)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 { x, y },
                 juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &spectrum,
                 &spectrum,
                 now,
                 { x, y },
                 now,
                 clicks,
                 false };
    }

    // One full gesture with a single move, which gives exactly one moved report when the press
    // lands on a marker.
    void drag (float from, float to)
    {
        spectrum.mouseDown (at (from));
        spectrum.mouseDrag (at (to));
        spectrum.mouseUp (at (to));
    }

    // One callback call; `hz` is filled only for moved reports and stays 0 for started and ended.
    struct Report
    {
        enum Kind { started, moved, ended } kind;
        int marker = 0;
        float hz = 0.0f;
    };

    // The reports as text, "started 2", "moved 2", "ended 2", for comparing
    // their order; the frequencies are checked on their own.
    std::vector<std::string> reportSequence() const
    {
        // Indexed by `Kind`, so the order must match the enum's.
        static const char* const names[] { "started", "moved", "ended" };
        std::vector<std::string> sequence;

        for (const auto& r : reports)
            sequence.push_back (std::string (names[r.kind]) + " " + std::to_string (r.marker));

        return sequence;
    }

    // One change of one marker: started, `moves` new frequencies, ended.
    static std::vector<std::string> oneChange (int marker, int moves)
    {
        // For example, oneChange (2, 1) is { "started 2", "moved 2", "ended 2" }, and `moves` 0
        // leaves only the started and ended entries.
        const auto m = " " + std::to_string (marker);
        std::vector<std::string> sequence { "started" + m };
        sequence.insert (sequence.end(), static_cast<size_t> (moves), "moved" + m);
        sequence.push_back ("ended" + m);
        return sequence;
    }

    // Tests that loop over cases clear this between cases so each case's sequence stands alone.
    std::vector<Report> reports;
};

// Two markers and a point at exactly the same distance from both, in the
// single precision the display computes in: the low marker at 20 Hz (x 36
// exactly), the high one near 22.5 Hz where its x lies on a grid of 2^-17, so
// that the midpoint and both distances come out exact.
struct EqualDistances
{
    // Two band limits and the x coordinate that lies halfway between their markers.
    float lowHz, highHz, x;
};

// Starts at 22.5 Hz and steps up one float at a time until that frequency's x, times 2^17, has no
// fractional part. Because the low x is exactly 36, the sum, the half and both differences then
// need no rounding.
EqualDistances equalDistances()
{
    const auto plot = editorPlotArea();
    auto highHz = 22.5f;

    while (std::fmod (static_cast<double> (SpectrumVisualizer::frequencyToX (highHz, plot)) * 131072.0, 1.0) != 0.0)
        highHz = std::nextafter (highHz, 100.0f);

    const auto lowX = SpectrumVisualizer::frequencyToX (20.0f, plot);
    const auto highX = SpectrumVisualizer::frequencyToX (highHz, plot);
    const auto x = (lowX + highX) * 0.5f;
    EXPECT_EQ (x - lowX, highX - x);
    // Both markers must be within the 10 px press reach of the midpoint, or the tie would never be
    // tested.
    EXPECT_LT (x - lowX, 10.0f);
    return { 20.0f, highHz, x };
}

// Checks the static mapping against the fixture's own `xOfFrequency`, to 1e-3 px one way and to a
// relative 1e-5 the other way.
TEST_F (SpectrumMarkers, AxisRunsLogarithmicallyFrom20HzTo20kHzAcrossThePlot)
{
    const auto plot = spectrum.getPlotArea();
    EXPECT_EQ (plot, editorPlotArea());

    // 632.455532 is sqrt (20 × 20000), so on a logarithmic axis it falls at the centre of the
    // plot.
    for (const double hz : { 20.0, 120.0, 632.455532, 1000.0, 6000.0, 20000.0 })
    {
        EXPECT_NEAR (SpectrumVisualizer::frequencyToX (static_cast<float> (hz), plot), xOfFrequency (hz), 1.0e-3f) << hz;
        EXPECT_NEAR (SpectrumVisualizer::xToFrequency (xOfFrequency (hz), plot), hz, hz * 1.0e-5) << hz;
    }

    // Frequencies below 20 Hz map to the left edge, x 36, and any x outside the plot maps back to
    // the nearest end of the range.
    EXPECT_EQ (SpectrumVisualizer::frequencyToX (5.0f, plot), 36.0f) << "clamped to 20 Hz";
    EXPECT_EQ (SpectrumVisualizer::xToFrequency (-300.0f, plot), 20.0f);
    EXPECT_EQ (SpectrumVisualizer::xToFrequency (5000.0f, plot), 20000.0f);
}

TEST_F (SpectrumMarkers, FrequencyLabels)
{
    // The unit is chosen from the value before rounding: 999.6 Hz is still below 1 kHz and reads
    // "1000Hz", and 9999 Hz is below 10 kHz so it keeps one decimal as "10.0k". Whole kilohertz
    // from 10 kHz up drop the decimal ("10k", "20k").
    const std::pair<float, const char*> cases[] { { 20.0f, "20Hz" },    { 120.0f, "120Hz" },   { 999.6f, "1000Hz" },
                                                  { 1000.0f, "1.0k" },  { 6000.0f, "6.0k" },   { 9999.0f, "10.0k" },
                                                  { 10000.0f, "10k" },  { 12500.0f, "12.5k" }, { 15600.0f, "15.6k" },
                                                  { 20000.0f, "20k" } };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (SpectrumVisualizer::formatFrequencyLabel (hz), juce::String (text)) << hz;
}

// `getDragTarget` is 1 for the low marker, 2 for the high one and 0 for none; a press more than 10
// px from both selects nothing.
TEST_F (SpectrumMarkers, APressSelectsTheNearerMarkerWithinTenPixels)
{
    struct Case
    {
        float low, high, x;
        int target;
    };

    // At 20 Hz and 20 kHz the markers lie on the plot's edges, x 36 and 984.
    const auto x1000 = xOfFrequency (1000.0), x1040 = xOfFrequency (1040.0);
    const auto equal = equalDistances();
    // The 10 px limit is inclusive: 46 is exactly 10 px from the low marker at 36 and selects it,
    // while 46.5 does not; at an exact tie the low marker wins.
    const Case cases[] {
        { 20.0f, 20000.0f, 46.0f, 1 },                     // 10 px from the low marker
        { 20.0f, 20000.0f, 46.5f, 0 },                     // 10.5 px: too far
        { 20.0f, 20000.0f, 974.0f, 2 },                    // 10 px from the high marker
        { 20.0f, 20000.0f, 973.5f, 0 },
        { 20.0f, 20000.0f, 500.0f, 0 },
        { equal.lowHz, equal.highHz, equal.x, 1 },          // both in reach, halfway: the low one
        { 1000.0f, 1040.0f, x1040 + 1.0f, 2 },             // nearer the high one
        { 1000.0f, 1040.0f, x1000 - 3.0f, 1 },
    };

    for (const auto& c : cases)
    {
        spectrum.setBandLimits (c.low, c.high);
        spectrum.mouseDown (at (c.x));
        EXPECT_EQ (spectrum.getDragTarget(), c.target) << c.low << "/" << c.high << " at x " << c.x;
        spectrum.mouseUp (at (c.x));
        // Releasing always clears the target, whatever was selected.
        EXPECT_EQ (spectrum.getDragTarget(), 0);
    }

    EXPECT_TRUE (reports.empty()) << "a press alone reports nothing";
}

// A dragged marker cannot cross the other one: it stops 10 Hz short of it, so the low marker
// dragged from 200 Hz to 8 kHz with the high at 2 kHz ends at 1990 Hz. Past the plot's edges it
// clamps to 20 Hz or 20 kHz.
TEST_F (SpectrumMarkers, DraggingMovesTheMarkerAndReportsItAlone)
{
    constexpr int low = SpectrumVisualizer::lowMarker, high = SpectrumVisualizer::highMarker;

    struct Case
    {
        const char* what;
        float low, high, from, to;
        int marker;
        float expectedLow, expectedHigh;
    };

    const Case cases[] {
        { "low to 500 Hz", 20.0f, 20000.0f, 36.0f, xOfFrequency (500.0), low, 500.0f, 20000.0f },
        { "high to 6 kHz", 20.0f, 20000.0f, 984.0f, xOfFrequency (6000.0), high, 20.0f, 6000.0f },
        { "low past the high", 200.0f, 2000.0f, xOfFrequency (200.0), xOfFrequency (8000.0), low, 1990.0f, 2000.0f },
        { "high below the low", 200.0f, 2000.0f, xOfFrequency (2000.0), xOfFrequency (50.0), high, 200.0f, 210.0f },
        { "low left of the plot", 200.0f, 2000.0f, xOfFrequency (200.0), -40.0f, low, 20.0f, 2000.0f },
        { "high right of the plot", 200.0f, 2000.0f, xOfFrequency (2000.0), 1100.0f, high, 200.0f, 20000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        spectrum.setBandLimits (c.low, c.high);
        reports.clear();
        countRepaints();

        drag (c.from, c.to);

        // ASSERT rather than EXPECT, because `reports[1]` below is read only if the moved report
        // exists.
        ASSERT_EQ (reportSequence(), oneChange (c.marker, 1));
        const auto expected = c.marker == low ? c.expectedLow : c.expectedHigh;
        EXPECT_NEAR (reports[1].hz, expected, expected * 1.0e-4f);
        EXPECT_NEAR (spectrum.getMarkerLowHz(), c.expectedLow, c.expectedLow * 1.0e-4f);
        EXPECT_NEAR (spectrum.getMarkerHighHz(), c.expectedHigh, c.expectedHigh * 1.0e-4f);
        // The reported frequency must equal the stored limit exactly, not just nearly.
        EXPECT_EQ (reports[1].hz, c.marker == low ? spectrum.getMarkerLowHz() : spectrum.getMarkerHighHz());
        EXPECT_GE (repaints, 1);
        stopCountingRepaints();
    }
}

// The change starts at the first move, not at the press; each later move adds a report, and drags
// after the release add nothing.
TEST_F (SpectrumMarkers, ADragIsOneChangeFromItsFirstMoveToTheRelease)
{
    spectrum.mouseDown (at (36.0f));
    EXPECT_TRUE (reports.empty()) << "nothing before the first move";

    for (const double hz : { 100.0, 300.0, 150.0 })
        spectrum.mouseDrag (at (xOfFrequency (hz)));

    EXPECT_EQ (reportSequence().back(), "moved 1") << "still held: the change goes on";
    spectrum.mouseUp (at (xOfFrequency (150.0)));
    spectrum.mouseDrag (at (xOfFrequency (900.0))); // released: nothing moves

    ASSERT_EQ (reportSequence(), oneChange (SpectrumVisualizer::lowMarker, 3));
    // `reports[1]` is the move to 100 Hz, so indices 2 and 3 hold the moves to 300 Hz and 150 Hz.
    EXPECT_NEAR (reports[2].hz, 300.0f, 0.05f);
    EXPECT_NEAR (reports[3].hz, 150.0f, 0.05f);
    EXPECT_NEAR (spectrum.getMarkerLowHz(), 150.0f, 0.05f);
}

// A press whose release never came (the window lost it) ends the old drag's
// change before anything else happens.
TEST_F (SpectrumMarkers, APressEndsADragWhoseReleaseWasLost)
{
    // The high marker is pressed and dragged, but it is never released.
    spectrum.setBandLimits (200.0f, 2000.0f);
    spectrum.mouseDown (at (xOfFrequency (2000.0)));
    spectrum.mouseDrag (at (xOfFrequency (3000.0)));

    // The new press first closes the high marker's open change with an ended report, before it
    // selects the low marker.
    spectrum.mouseDown (at (xOfFrequency (200.0)));
    EXPECT_EQ (reportSequence(), oneChange (SpectrumVisualizer::highMarker, 1));

    spectrum.mouseDrag (at (xOfFrequency (100.0)));
    spectrum.mouseUp (at (xOfFrequency (100.0)));
    const auto sequence = reportSequence();
    // Six entries, the three of the lost drag followed by the three of the new one.
    ASSERT_EQ (sequence.size(), 6u);
    EXPECT_EQ (std::vector<std::string> (sequence.begin() + 3, sequence.end()),
               oneChange (SpectrumVisualizer::lowMarker, 1));
}

// With no move there is no change, so neither started nor ended is reported.
TEST_F (SpectrumMarkers, APressAndReleaseWithoutAMoveReportsNothing)
{
    spectrum.mouseDown (at (36.0f));
    spectrum.mouseUp (at (36.0f));
    EXPECT_TRUE (reports.empty());
}

// A double click resets the nearer marker to its end of the range, low to 20 Hz and high to 20
// kHz, with no 10 px limit. An exact tie picks the high marker here, while a press picks the low
// one.
TEST_F (SpectrumMarkers, ADoubleClickResetsTheNearerMarker)
{
    struct Case
    {
        const char* what;
        float low, high, x;
        float expectedLow, expectedHigh;
    };

    constexpr int low = SpectrumVisualizer::lowMarker, high = SpectrumVisualizer::highMarker;
    const auto x200 = xOfFrequency (200.0), x2000 = xOfFrequency (2000.0);
    const auto equal = equalDistances();
    const Case cases[] {
        { "near the low marker", 200.0f, 2000.0f, x200 + 30.0f, 20.0f, 2000.0f },
        { "near the high marker", 200.0f, 2000.0f, x2000 - 30.0f, 200.0f, 20000.0f },
        { "far left of the plot", 200.0f, 2000.0f, -500.0f, 20.0f, 2000.0f },
        { "far right of the plot", 200.0f, 2000.0f, 3000.0f, 200.0f, 20000.0f },
        { "exactly halfway: the high one", equal.lowHz, equal.highHz, equal.x, equal.lowHz, 20000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        spectrum.setBandLimits (c.low, c.high);
        reports.clear();
        spectrum.mouseDoubleClick (at (c.x, 2));

        // The marker that was reset is the one whose expected value differs from the limit that
        // was set.
        const auto marker = c.expectedLow != c.low ? low : high;
        ASSERT_EQ (reportSequence(), oneChange (marker, 1)) << "only the marker reset, in a change of its own";
        EXPECT_EQ (reports[1].hz, marker == low ? 20.0f : 20000.0f);
        EXPECT_EQ (spectrum.getMarkerLowHz(), c.expectedLow);
        EXPECT_EQ (spectrum.getMarkerHighHz(), c.expectedHigh);
    }
}

// With the chart off, the cursor stays normal, a press selects nothing, and neither drag nor
// double click moves or reports anything.
TEST_F (SpectrumMarkers, WithTheChartOffTheMouseChangesNothing)
{
    spectrum.setBandLimits (200.0f, 2000.0f);
    spectrum.setChartEnabled (false);
    const auto x200 = xOfFrequency (200.0);

    spectrum.mouseMove (at (x200));
    EXPECT_TRUE (spectrum.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    spectrum.mouseDown (at (x200));
    EXPECT_EQ (spectrum.getDragTarget(), 0);
    spectrum.mouseDrag (at (x200 + 100.0f));
    spectrum.mouseDoubleClick (at (x200, 2));

    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (spectrum.getMarkerLowHz(), 200.0f);
    EXPECT_EQ (spectrum.getMarkerHighHz(), 2000.0f);
}

// Turning the chart off freezes the marker at its last dragged value, about 100 Hz, and ignores
// the next move. The release still sends ended, so the started report is matched.
TEST_F (SpectrumMarkers, SwitchingTheChartOffMidDragStopsTheDragAndTheReleaseEndsIt)
{
    spectrum.mouseDown (at (36.0f));
    spectrum.mouseDrag (at (xOfFrequency (100.0)));
    spectrum.setChartEnabled (false);
    spectrum.mouseDrag (at (xOfFrequency (400.0)));

    EXPECT_EQ (reports.size(), 2u);
    EXPECT_NEAR (spectrum.getMarkerLowHz(), 100.0f, 0.02f);

    spectrum.mouseUp (at (xOfFrequency (400.0)));
    EXPECT_EQ (reportSequence(), oneChange (SpectrumVisualizer::lowMarker, 1));
}

// The resize cursor shows within 8 px of a marker, a narrower reach than the 10 px a press uses: 8
// px shows it, 8.5 px and 9 px do not.
TEST_F (SpectrumMarkers, HoveringNearAMarkerShowsTheResizeCursor)
{
    const juce::MouseCursor resize (juce::MouseCursor::LeftRightResizeCursor);
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor);
    spectrum.setBandLimits (200.0f, 2000.0f);
    const auto x200 = xOfFrequency (200.0), x2000 = xOfFrequency (2000.0);

    const std::pair<float, bool> cases[] { { x200, true },         { x200 + 8.0f, true },  { x200 - 8.5f, false },
                                           { x2000 - 8.0f, true }, { x2000 + 9.0f, false }, { 500.0f, false } };

    for (const auto& [x, nearMarker] : cases)
    {
        spectrum.mouseMove (at (x));
        EXPECT_TRUE (spectrum.getMouseCursor() == (nearMarker ? resize : normal)) << "x " << x;
    }
}

// A limit that differs from the stored one by 0.4 Hz leaves it unchanged and does not repaint,
// while a 0.6 Hz difference is taken. Each accepted call repaints once, even when both limits
// change, and none of these calls ever reports.
TEST_F (SpectrumMarkers, SetBandLimitsIgnoresHalfHertzAndNeverReports)
{
    countRepaints();

    spectrum.setBandLimits (20.4f, 20000.0f);
    EXPECT_EQ (spectrum.getMarkerLowHz(), 20.0f);
    EXPECT_EQ (repaints, 0);

    spectrum.setBandLimits (20.0f, 19999.6f);
    EXPECT_EQ (spectrum.getMarkerHighHz(), 20000.0f);
    EXPECT_EQ (repaints, 0);

    spectrum.setBandLimits (20.6f, 20000.0f);
    EXPECT_EQ (spectrum.getMarkerLowHz(), 20.6f);
    EXPECT_EQ (spectrum.getMarkerHighHz(), 20000.0f);
    EXPECT_EQ (repaints, 1);

    spectrum.setBandLimits (120.0f, 6000.0f);
    EXPECT_EQ (spectrum.getMarkerLowHz(), 120.0f);
    EXPECT_EQ (spectrum.getMarkerHighHz(), 6000.0f);
    EXPECT_EQ (repaints, 2);

    EXPECT_TRUE (reports.empty());
}

// Changing the style or the coloration state alone never triggers a repaint.
TEST_F (SpectrumMarkers, StyleAndColorationSettersDoNotRepaint)
{
    countRepaints();
    spectrum.setStyle (2.0f);
    spectrum.setColorationState (false, 80.0f, 150.0f);
    EXPECT_EQ (repaints, 0);
}
} // namespace
