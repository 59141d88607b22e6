#pragma once

#include "AnalysisFeeds.h"
#include "editor/SpectrumVisualizer.h"

#include <gtest/gtest.h>

namespace quillmarsh::testing
{
// Counts the repaint requests a component makes: the framework hands every
// repaint of a visible component to its cached image first.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (int& counter) : count (counter) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

private:
    int& count;
};

// The display at its size in the window, on three real feeds.
class SpectrumTest : public ::testing::Test
{
protected:
    static constexpr int width = 1020;
    static constexpr int height = 240;

    SpectrumTest()
    {
        spectrum.setSize (width, height);
    }

    // Counts repaints from here on (the component cannot be rendered while it counts).
    void countRepaints()
    {
        spectrum.setVisible (true);
        spectrum.setCachedComponentImage (new RepaintCounter (repaints));
        repaints = 0;
    }

    void stopCountingRepaints()
    {
        spectrum.setCachedComponentImage (nullptr);
    }

    // Pushes the same number of samples of a signal into each feed.
    void pushEach (const Signal& input, const Signal& output, const Signal& delta, int count)
    {
        pushSignal (inputFifo, input, count, streamPosition);
        pushSignal (outputFifo, output, count, streamPosition);
        pushSignal (deltaFifo, delta, count, streamPosition);
        streamPosition += count;
    }

    const SpectrumVisualizer::Spectrum& held (SpectrumVisualizer::Feed feed) const
    {
        return spectrum.getHeldSpectrum (feed);
    }

    AnalysisFifo inputFifo, outputFifo, deltaFifo;
    SpectrumVisualizer spectrum { inputFifo, outputFifo, deltaFifo };
    int repaints = 0;
    int streamPosition = 0;
};

inline juce::Rectangle<float> editorPlotArea()
{
    return { 36.0f, 66.0f, 948.0f, 156.0f };
}

// Where a frequency lies on the editor's plot, from the axis definition itself:
// 20 Hz at the left edge, 20 kHz at the right, logarithmic in between.
inline float xOfFrequency (double hz)
{
    return static_cast<float> (36.0 + 948.0 * std::log10 (hz / 20.0) / 3.0);
}
} // namespace quillmarsh::testing
