// The spectrum display runs on the message thread, but it runs there 60 times
// a second for hours: its analysis and its setters work in what it allocated
// when it was built. (Painting goes through the framework's graphics and is
// not counted here.)

#include "AllocationCounter.h"
#include "AnalysisFeeds.h"
#include "editor/SpectrumVisualizer.h"

#include <gtest/gtest.h>

using quillmarsh::testing::AllocationCounter;

namespace
{
// Builds an event at (x, 150) in the component's own coordinates, used as both its position and
// its press position, with the component as source and target; clicks above 1 marks a double
// click.
juce::MouseEvent eventAt (juce::Component& component, float x, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, 150.0f }, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, { x, 150.0f }, now, clicks, false };
}
} // namespace

TEST (SpectrumAllocation, AnalysisSettersAndMarkersAllocateNothingAfterConstruction)
{
    using namespace quillmarsh::testing;

    AnalysisFifo input, output, delta;
    SpectrumVisualizer spectrum (input, output, delta);
    spectrum.setSize (1020, 240);
    spectrum.setVisible (true);

    float reportedLow = 0.0f;
    int changesEnded = 0;
    spectrum.onMarkerChangeStarted = [] (int) {};
    spectrum.onMarkerMoved = [&reportedLow] (int marker, float hz)
    {
        if (marker == SpectrumVisualizer::lowMarker)
            reportedLow = hz;
    };
    spectrum.onMarkerChangeEnded = [&changesEnded] (int) { ++changesEnded; };

    const auto tone = sum (sine (1000.0, 48000.0), sine (3000.0, 48000.0, 0.1f));
    // Built before the loop so that making the events is not counted; the first press is at x 36,
    // then a drag and a double click at x 300.
    const auto events = std::vector<juce::MouseEvent> { eventAt (spectrum, 36.0f), eventAt (spectrum, 300.0f),
                                                        eventAt (spectrum, 300.0f, 2) };
    int position = 0;

    for (int tick = 0; tick < 200; ++tick)
    {
        // 16 ms of 48 kHz audio per tick, pushed outside the counted region.
        pushSignal (input, tone, 768, position);
        pushSignal (output, tone, 768, position);
        pushSignal (delta, tone, 768, position);
        position += 768;

        // Only what follows, up to the assertion, is counted: the setters, draining the fifos and
        // the mouse handlers.
        AllocationCounter counter;

        // The rate changes once, at tick 100, from 48 kHz to 96 kHz.
        spectrum.setSampleRate (tick < 100 ? 48000.0 : 96000.0);
        // The low limit alternates between 120 and 125 Hz, so it changes on every tick.
        spectrum.setBandLimits (tick % 2 == 0 ? 120.0f : 125.0f, 6000.0f);
        spectrum.setStyle (static_cast<float> (tick % 3));
        spectrum.setColorationState (tick % 7 != 0, 60.0f, 120.0f);
        spectrum.drainAnalysisFifos();

        // Ticks 10, 60, 110 and 160 switch the chart off and on again.
        if (tick % 50 == 10)
        {
            spectrum.setChartEnabled (false);
            spectrum.setChartEnabled (true);
        }

        spectrum.mouseDown (events[0]);
        spectrum.mouseDrag (events[1]);
        spectrum.mouseUp (events[1]);
        spectrum.mouseDoubleClick (events[2]);

        // ASSERT stops the test at the first tick that allocates.
        ASSERT_EQ (counter.count(), 0u) << "tick " << tick;
    }

    EXPECT_GT (spectrum.getHarmonicBars()[16], 0.0f) << "the analysis must have run";
    EXPECT_EQ (reportedLow, 20.0f);
    EXPECT_EQ (changesEnded, 200) << "each tick's reset of the low marker";
}
