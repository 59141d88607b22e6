#pragma once

#include "editor/CachedArtwork.h"
#include "processor/AnalysisFifo.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The spectrum chart at the top of the window. It drains the processor's three
// analysis feeds (input, processed output, coloration delta) in whole blocks,
// keeps a held spectrum per feed, turns the delta into 30 third-octave harmonic
// bars with peak hold, draws all of it over a log-frequency axis, and lets the
// user drag the two band-limit markers.
//
// Everything runs on the message thread; the feeds are the only thing shared
// with the audio thread. Nothing here allocates after construction except the
// painting, which goes through the framework's graphics.
class SpectrumVisualizer : public juce::Component
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int blockSize = 1 << fftOrder; // one transform per block, no overlap
    static constexpr int numBins = blockSize / 2;
    static constexpr int numBands = 30;
    static constexpr float floorDb = -100.0f;
    static constexpr float chartOffDb = -64.0f;
    static constexpr float barRange = 12.0f;

    // Until the host tells the processor its rate, the bins are read at 44.1 kHz.
    static constexpr double fallbackSampleRate = 44100.0;

    enum class Feed { input, output, delta };

    using Spectrum = std::array<float, numBins>;
    using BandValues = std::array<float, numBands>;

    static const std::array<float, numBands> harmonicBandCentres;

    // The feeds belong to the processor, which outlives this component.
    SpectrumVisualizer (AnalysisFifo& inputFeed, AnalysisFifo& outputFeed, AnalysisFifo& deltaFeed);
    SpectrumVisualizer (AnalysisFifo* inputFeed, AnalysisFifo* outputFeed, AnalysisFifo* deltaFeed);
    ~SpectrumVisualizer() override;

    // The markers, as getDragTarget() numbers them.
    static constexpr int lowMarker = 1;
    static constexpr int highMarker = 2;

    // The user's changes of the band limits, one marker at a time. Each is one
    // change for the host, as a knob's drag is: a drag from its first move to
    // the release of the button, and a double-click's reset on its own. A change
    // starts (onMarkerChangeStarted) before the marker's first new frequency,
    // brings every new frequency (onMarkerMoved) and ends (onMarkerChangeEnded)
    // after the last one; the other marker is not reported. A press and
    // release without a move between them reports nothing. When the display
    // goes in the middle of a drag, it reports nothing more: the change it
    // started is its owner's to end.
    std::function<void (int marker)> onMarkerChangeStarted;
    std::function<void (int marker, float hz)> onMarkerMoved;
    std::function<void (int marker)> onMarkerChangeEnded;

    // Switching off discards the complete blocks waiting and clears the analysis.
    void setChartEnabled (bool enabled);

    // Places the markers (the processor's effective limits); never reports back.
    void setBandLimits (float lowHz, float highHz);

    void setColorationState (bool active, float newDrivePercent, float newImpactPercent);
    void setStyle (float style);

    // The host's current sample rate, which the bins' frequencies follow. Meant
    // to be called on every refresh tick; an unchanged rate costs a comparison.
    // A rate of 0 (processor not prepared yet) or anything not usable reads as
    // 44.1 kHz.
    void setSampleRate (double hostSampleRate);

    // Analyses every complete block waiting in the three feeds; when at least
    // one was processed, updates the harmonic bars and repaints.
    void drainAnalysisFifos();

    // Geometry shared by the drawing and the mouse handling.
    juce::Rectangle<float> getPlotArea() const;
    static float frequencyToX (float hz, juce::Rectangle<float> plot);
    static float xToFrequency (float x, juce::Rectangle<float> plot);
    static float levelToY (float levelDb, juce::Rectangle<float> plot);
    juce::Path createSpectrumPath (const Spectrum& spectrum, juce::Rectangle<float> plot) const;
    static juce::String formatFrequencyLabel (float hz);

    // What the drawing reads, for inspection.
    const Spectrum& getHeldSpectrum (Feed feed) const noexcept;
    const BandValues& getHarmonicBars() const noexcept { return harmonicBars; }
    const BandValues& getHarmonicPeaks() const noexcept { return harmonicPeaks; }
    const std::array<int, numBands>& getHarmonicHoldTicks() const noexcept { return harmonicHoldTicks; }
    float getMarkerLowHz() const noexcept { return markerLowHz; }
    float getMarkerHighHz() const noexcept { return markerHighHz; }
    int getDragTarget() const noexcept { return dragTarget; }
    bool isChartEnabled() const noexcept { return chartEnabled; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getBinFrequency (int bin) const noexcept;

    struct BinRange
    {
        int first = 0, last = 0; // inclusive
    };

    BinRange getHarmonicBinRange (int band) const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Off, every repaint draws the underlay from its vector drawing again instead
    // of copying the kept pictures: the picture the kept ones must match.
    void setKeepsArtwork (bool shouldKeep);

    // The part of the display an analysed block changes: the plot, where the
    // bars, the fill and the traces are drawn.
    juce::Rectangle<int> getAnalysisArea() const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    using WorkArea = std::array<float, blockSize * 2>;

    // Copies the next complete block of a feed into dest (or skips it when dest
    // is null) and hands the slots back; false when fewer than a block wait.
    static bool readBlock (AnalysisFifo& feed, float* dest) noexcept;
    void processFftBlock (WorkArea& workArea, Spectrum& held) noexcept;
    void updateHarmonicBars() noexcept;
    void updateHarmonicBinRanges() noexcept;
    float levelAtColumn (const Spectrum& spectrum, int column, int numColumns) const noexcept;
    void moveMarkerTo (float x);
    float markerHz (int marker) const noexcept;
    // The change of the marker being moved: started on its first report, ended
    // once (nothing when none was started).
    void reportMarkerMoved (int marker);
    void endMarkerChange();

    struct StyleColours;
    StyleColours styleColours() const noexcept;
    // Which of the three styles' colours the display shows: 0 FET, 1 OPTO, 2 TUBE.
    int styleRange() const noexcept;

    // What the kept underlay shows besides size and scale: the chart switch, the
    // style's colours and which bands the markers dim.
    juce::uint64 underlayState() const noexcept;

    // What a repaint of the whole display shows outside the plot, where the
    // analysis is drawn: the header, the marker labels and the bar scale.
    struct FrameState
    {
        bool chartOn = false, colorationOn = false;
        int styleRange = -1;
        long impactShown = 0;
        float lowHz = 0.0f, highHz = 0.0f;

        bool operator== (const FrameState& other) const noexcept;
    };

    FrameState frameState() const noexcept;

    bool isBandInside (size_t band) const noexcept;
    void drawStaticLayer (juce::Graphics& g, juce::Rectangle<float> plot, const StyleColours& colours);
    void paintStaticLayer (juce::Graphics& g, juce::Rectangle<float> plot, const StyleColours& colours) const;
    void paintBackground (juce::Graphics& g) const;
    void paintDisabledView (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintHarmonicSlots (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintLevelGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintBarScale (juce::Graphics& g, juce::Rectangle<float> plot, const StyleColours& colours) const;
    void paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintHarmonicBars (juce::Graphics& g, juce::Rectangle<float> plot, const StyleColours& colours) const;
    void paintHarmonicFill (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintTraces (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintBandRegion (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintMarkerLabels (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintHeader (juce::Graphics& g, const StyleColours& colours) const;

    int dragTarget = 0; // 0 none, 1 low marker, 2 high marker
    int changingMarker = 0; // the marker whose change has started and not yet ended, 0 none
    float markerLowHz = 20.0f;
    float markerHighHz = 20000.0f;

    AnalysisFifo& inputFifo;
    AnalysisFifo& outputFifo;
    AnalysisFifo& deltaFifo;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> fftWindow { static_cast<size_t> (blockSize),
                                                    juce::dsp::WindowingFunction<float>::hann, true };
    std::array<WorkArea, 3> fftBuffers {};

    Spectrum inputHeldSpectrum, outputHeldSpectrum, deltaHeldSpectrum;

    BandValues harmonicBars {};
    BandValues harmonicPeaks {};
    std::array<int, numBands> harmonicHoldTicks {};

    bool chartEnabled = true;
    float currentStyle = 0.0f;
    bool colorationActive = true;
    float drivePercent = 25.0f;
    float impactPercent = 100.0f;

    double sampleRate = fallbackSampleRate;
    std::array<BinRange, numBands> harmonicBinRanges {};

    // Everything drawn under the analysis (body, grids, scales, the empty bar
    // slots; or the whole disabled view) changes only with the size, the
    // display scale, the chart switch, the style's colours and which bands the
    // markers dim. Filling those large areas on every repaint would cost more
    // than all the rest of the drawing, so they are kept as pictures: the whole
    // underlay, with its transparent corners, and its opaque interior, which
    // copies faster and is all that a repaint of the plot needs.
    CachedArtwork underlay { false };
    CachedArtwork underlayInterior { true };

    // What the last repaint of the whole display showed outside the plot: while
    // it still holds, an analysed block repaints the plot alone.
    FrameState frameShown;

    const juce::MouseCursor resizeCursor { juce::MouseCursor::LeftRightResizeCursor };
    const juce::MouseCursor normalCursor { juce::MouseCursor::NormalCursor };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumVisualizer)
};
