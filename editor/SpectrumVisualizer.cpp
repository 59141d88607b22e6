/*
 * Turns three sample feeds (input, output and delta) into a live spectrum chart: smoothed per-bin
 * dB levels, thirty band bars driven by the delta and output levels, and two draggable band-limit
 * markers. drainAnalysisFifos pulls whole blocks from each ring with readBlock, runs each through
 * processFftBlock into that feed's held spectrum, then updateHarmonicBars turns the held spectra
 * into bar and peak heights before asking for a repaint. paint lays a cached static layer
 * (background, scales, empty bar slots), then the clipped moving layers, then the header. Marker
 * frequencies and coloration values come from outside through the setters, while the mouse
 * handlers move the markers and report each gesture through start, move and end callbacks.
 */
#include "editor/SpectrumVisualizer.h"

#include "editor/Fonts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Used both to find each band's FFT bin range and to draw its bar: a 1000 Hz band spans about 891
// Hz to 1122 Hz.
constexpr float bandEdgeFactor = 1.122462f; // half a third-octave: 2^(1/6)
// Raw FFT magnitudes are multiplied by this before the dB conversion in processFftBlock.
constexpr float magnitudeScale = 1.0f / 1024.0f;
// Falling levels decay as keep × old + take × new per block; the two weights sum to 1, so a steady
// level is held exactly.
constexpr float heldKeep = 0.82f;
constexpr float heldTake = 0.18f;
// A band's peak mark stays put for this many bar updates after its last rise, then drops by
// peakFallPerUpdate per update until it reaches zero.
constexpr int peakHoldUpdates = 28;
constexpr float peakFallPerUpdate = 0.25f;
// Drive and impact must both exceed this percentage for updateHarmonicBars to give any band a
// non-zero target.
constexpr float activityThresholdPercent = 0.1f;
// A press selects a marker only within this many pixels of it; hovering within markerHoverDistance
// shows the resize cursor.
constexpr float markerGrabDistance = 10.0f;
constexpr float markerHoverDistance = 8.0f;
// Enforced only by moveMarkerTo during drags; limits passed to setBandLimits are taken as they
// come.
constexpr float minimumMarkerGapHz = 10.0f;
// The horizontal axis runs from lowestHz to highestHz, exactly three decades, which is why
// frequencyToX divides by 3 and xToFrequency raises 1000 to a power.
constexpr float lowestHz = 20.0f;
constexpr float highestHz = 20000.0f;
// A low limit up to 22 Hz and a high limit from 19.8 kHz mean "no limit", as in
// the processor's band activation.
constexpr float lowLimitOffHz = 22.0f;
constexpr float highLimitOffHz = 19800.0f;
// setBandLimits ignores changes of this size or less, so values that only jitter do not repaint.
constexpr float markerSettleHz = 0.5f;

// The low bound is tested first; a value of NaN fails both comparisons and std::min then returns
// it unchanged.
float clampTo (float value, float low, float high)
{
    return value < low ? low : std::min (value, high);
}

// A colour with its alpha replaced by a fraction, rounded to the nearest byte.
juce::Colour alpha (juce::Colour colour, float fraction)
{
    // The fraction is clamped to 0..1 first; 0.5 gives lround(127.5) = 128.
    const auto byte = std::lround (static_cast<double> (clampTo (fraction, 0.0f, 1.0f)) * 255.0);
    return colour.withAlpha (static_cast<juce::uint8> (byte));
}

juce::Colour argb (juce::uint32 value)
{
    return juce::Colour (value);
}

const juce::Colour white { 0xffffffff };

// Truncates toward zero, so 10.9 becomes 10 and -0.5 becomes 0.
int truncated (float value)
{
    return static_cast<int> (value);
}

// Both overloads pass true as the last argument, so text that does not fit is shortened with an
// ellipsis.
void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification)
{
    g.drawText (text, area, justification, true);
}

void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                 juce::Justification justification)
{
    g.drawText (text, area, justification, true);
}

const auto leftText = juce::Justification::centredLeft;
const auto rightText = juce::Justification::centredRight;
const auto centredText = juce::Justification::centred;
} // namespace

// Thirty centres, one per harmonic band, from 25 Hz to 20 kHz; the index of a centre is also its
// bar index and its bit position (offset by 3) in underlayState.
const std::array<float, SpectrumVisualizer::numBands> SpectrumVisualizer::harmonicBandCentres {
    25.0f, 31.5f, 40.0f, 50.0f, 63.0f, 80.0f, 100.0f, 125.0f, 160.0f, 200.0f,
    250.0f, 315.0f, 400.0f, 500.0f, 630.0f, 800.0f, 1000.0f, 1250.0f, 1600.0f, 2000.0f,
    2500.0f, 3150.0f, 4000.0f, 5000.0f, 6300.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f, 20000.0f
};

// Per style range: the accent pair colours bars and scale, the tag colour and text fill the
// header, and the two fill values are plain RGB with zero alpha that paintHarmonicFill gives an
// alpha at use.
struct SpectrumVisualizer::StyleColours
{
    juce::Colour accent, accentShade, tag;
    const char* tagText;
    juce::uint32 fillTopRgb, fillBottomRgb;
};

// Each held spectrum starts at the floor level and the bin ranges are computed for the initial
// sample rate, so the chart and bars are valid before the first block arrives.
SpectrumVisualizer::SpectrumVisualizer (AnalysisFifo& inputFeed, AnalysisFifo& outputFeed, AnalysisFifo& deltaFeed)
    : inputFifo (inputFeed), outputFifo (outputFeed), deltaFifo (deltaFeed)
{
    inputHeldSpectrum.fill (floorDb);
    outputHeldSpectrum.fill (floorDb);
    deltaHeldSpectrum.fill (floorDb);
    updateHarmonicBinRanges();
}

// Dereferences all three pointers, so each must be non-null.
SpectrumVisualizer::SpectrumVisualizer (AnalysisFifo* inputFeed, AnalysisFifo* outputFeed, AnalysisFifo* deltaFeed)
    : SpectrumVisualizer (*inputFeed, *outputFeed, *deltaFeed)
{
}

SpectrumVisualizer::~SpectrumVisualizer() = default;

//==============================================================================
void SpectrumVisualizer::setChartEnabled (bool enabled)
{
    // Setting the same state again does nothing, not even a repaint.
    if (enabled == chartEnabled)
        return;

    chartEnabled = enabled;

    if (! enabled)
    {
        // The processor stops feeding while the chart is off; what is waiting
        // would be stale by the time the chart comes back.
        for (auto* feed : { &inputFifo, &outputFifo, &deltaFifo })
            while (readBlock (*feed, nullptr))
            {
            }

        // A partial block left in a ring stays there, since readBlock only takes whole blocks.
        inputHeldSpectrum.fill (chartOffDb);
        outputHeldSpectrum.fill (chartOffDb);
        deltaHeldSpectrum.fill (chartOffDb);
        harmonicBars.fill (0.0f);
        harmonicPeaks.fill (0.0f);
    }

    repaint();
}

void SpectrumVisualizer::setBandLimits (float lowHz, float highHz)
{
    // The timer hands the processor's limits over on every tick: a steady
    // value must not repaint.
    if (std::abs (markerLowHz - lowHz) > markerSettleHz || std::abs (markerHighHz - highHz) > markerSettleHz)
    {
        markerLowHz = lowHz;
        markerHighHz = highHz;
        repaint();
    }
}

void SpectrumVisualizer::setColorationState (bool active, float newDrivePercent, float newImpactPercent)
{
    // Stored without a repaint; the next drain that processes a block compares frameState against
    // what was last shown and repaints the whole display if these changed the header.
    colorationActive = active;
    drivePercent = newDrivePercent;
    impactPercent = newImpactPercent;
}

void SpectrumVisualizer::setStyle (float style)
{
    // Only styleRange reads this, so values from 0.5 to 1.5 all show the same colours.
    currentStyle = style;
}

void SpectrumVisualizer::setSampleRate (double hostSampleRate)
{
    // NaN, infinite, zero and negative rates fall back to fallbackSampleRate; an unchanged rate
    // skips the bin recalculation and repaint.
    const auto rate = std::isfinite (hostSampleRate) && hostSampleRate > 0.0 ? hostSampleRate : fallbackSampleRate;

    if (rate == sampleRate)
        return;

    sampleRate = rate;
    updateHarmonicBinRanges();
    repaint();
}

void SpectrumVisualizer::updateHarmonicBinRanges() noexcept
{
    // Example: with a bin width of 10 Hz, the 1000 Hz band gets floor(890.9 / 10) = 89 as its
    // first bin and ceil(1122.5 / 10) = 113 as its last.
    const auto binWidth = sampleRate / blockSize;
    // Clamped so that bands above the top bin, or below bin 0, still give an index that
    // updateHarmonicBars can read.
    const auto toBin = [] (double position) { return std::clamp (static_cast<int> (position), 0, numBins - 1); };

    for (int i = 0; i < numBands; ++i)
    {
        const auto centre = static_cast<double> (harmonicBandCentres[static_cast<size_t> (i)]);
        harmonicBinRanges[static_cast<size_t> (i)] = { toBin (std::floor (centre / bandEdgeFactor / binWidth)),
                                                        toBin (std::ceil (centre * bandEdgeFactor / binWidth)) };
    }
}

SpectrumVisualizer::BinRange SpectrumVisualizer::getHarmonicBinRange (int band) const noexcept
{
    // Out-of-range band numbers are clamped to the first or last band instead of reading past the
    // array.
    return harmonicBinRanges[static_cast<size_t> (std::clamp (band, 0, numBands - 1))];
}

float SpectrumVisualizer::getBinFrequency (int bin) const noexcept
{
    // Bin k lies at k times the bin width, so bin 0 is 0 Hz.
    return static_cast<float> (bin * sampleRate / blockSize);
}

const SpectrumVisualizer::Spectrum& SpectrumVisualizer::getHeldSpectrum (Feed feed) const noexcept
{
    switch (feed)
    {
        case Feed::input:  return inputHeldSpectrum;
        case Feed::output: return outputHeldSpectrum;
        case Feed::delta:  return deltaHeldSpectrum;
    }

    // Reached only for a value outside the three enumerators.
    return inputHeldSpectrum;
}

//==============================================================================
bool SpectrumVisualizer::readBlock (AnalysisFifo& feed, float* dest) noexcept
{
    // Single-reader ring: this code moves only readIndex, the other side only writeIndex; equal
    // indices mean empty.
    const auto capacity = feed.capacity;
    const auto readable = [capacity] (int r, int w) { return w >= r ? w - r : w - r + capacity; };

    // Only a full block is taken; with fewer samples waiting nothing moves and the caller's loop
    // stops.
    if (readable (feed.readIndex.load(), feed.writeIndex.load()) < blockSize)
        return false;

    const auto r = feed.readIndex.load();
    const auto w = feed.writeIndex.load();
    const auto n = std::min (readable (r, w), blockSize);
    // The block may wrap past the end of the ring, so it is read in two parts. Example with a
    // capacity of 10 and a block of 4: r = 8, w = 3 gives 5 readable, first = 2 (slots 8 and 9),
    // second = 2 (slots 0 and 1), and the next read index is 12 − 10 = 2.
    const auto first = std::min (n, capacity - r);
    const auto second = std::min (std::max (n - first, 0), w);

    // A null destination discards the block while still advancing the read index, which is how
    // setChartEnabled empties the feeds.
    if (dest != nullptr)
    {
        std::copy (feed.ring.get() + r, feed.ring.get() + r + first, dest);
        std::copy (feed.ring.get(), feed.ring.get() + second, dest + first);
    }

    auto next = r + first + second;

    if (next >= capacity)
        next -= capacity;

    // Only after the copy: from here on the writer may reuse the slots.
    feed.readIndex.store (next);
    return true;
}

void SpectrumVisualizer::drainAnalysisFifos()
{
    // While the chart is off the rings are left alone and the held spectra keep the chart-off
    // level.
    if (! chartEnabled)
        return;

    bool processedAny = false;

    // Each feed owns its own work area and held spectrum, so feeds never mix; all waiting blocks
    // are processed, each one folded into the held levels in turn.
    const auto drain = [this, &processedAny] (AnalysisFifo& feed, WorkArea& workArea, Spectrum& held)
    {
        while (readBlock (feed, workArea.data()))
        {
            processFftBlock (workArea, held);
            processedAny = true;
        }
    };

    drain (inputFifo, fftBuffers[0], inputHeldSpectrum);
    drain (outputFifo, fftBuffers[1], outputHeldSpectrum);
    drain (deltaFifo, fftBuffers[2], deltaHeldSpectrum);

    if (processedAny)
    {
        // Bars move once per drain with at least one block, not once per block, so their rise and
        // fall rates are per drain.
        updateHarmonicBars();

        // A block changes only what is drawn in the plot. Whatever else may have
        // changed since the display was last repainted whole (the header's style
        // tag and impact readout follow the coloration state, which is stored
        // without a repaint) goes in with the whole display.
        if (frameState() == frameShown)
            repaint (getAnalysisArea());
        else
            repaint();
    }
}

void SpectrumVisualizer::processFftBlock (WorkArea& workArea, Spectrum& held) noexcept
{
    // The window is applied in place, so the work area holds windowed samples and then the
    // transform's magnitudes; it has to be refilled by readBlock before each call.
    fftWindow.multiplyWithWindowingTable (workArea.data(), static_cast<size_t> (blockSize));
    fft.performFrequencyOnlyForwardTransform (workArea.data(), true);

    for (size_t k = 0; k < static_cast<size_t> (numBins); ++k)
    {
        const auto magnitude = workArea[k] * magnitudeScale;
        // Zero or negative magnitudes, and anything below floorDb, land on floorDb, so log10 is
        // never taken of zero.
        const auto db = magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), floorDb) : floorDb;
        // Rises are taken at once; falls are smoothed. Example: held −20 dB and a new −40 dB give
        // 0.82 × −20 + 0.18 × −40 = −23.6 dB.
        held[k] = db > held[k] ? db : heldKeep * held[k] + heldTake * db;
    }
}

void SpectrumVisualizer::updateHarmonicBars() noexcept
{
    // 10^(x/20) rises with x, so the largest level of a range is the level of
    // its largest dB value: one power per range instead of one per bin.
    const auto toLinear = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    const auto maxOver = [] (const Spectrum& s, int first, int last)
    {
        return *std::max_element (s.begin() + first, s.begin() + last + 1);
    };

    // The loudest point of the whole output spectrum, floored at 1e-4 (−80 dB), is the reference
    // the level score is measured against.
    const auto reference = std::max (toLinear (maxOver (outputHeldSpectrum, 0, numBins - 1)), 1.0e-4f);
    const bool active = colorationActive && drivePercent > activityThresholdPercent
                        && impactPercent > activityThresholdPercent;
    // Impact 50 % gives 0.5; values outside are held to 0.1 to 2.
    const auto impactScale = clampTo (impactPercent * 0.01f, 0.1f, 2.0f);

    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
    {
        float target = 0.0f;

        if (active)
        {
            const auto range = harmonicBinRanges[i];
            // e and f are the loudest delta and output levels in the band's bin range, as linear
            // amplitudes.
            const auto e = std::max (toLinear (maxOver (deltaHeldSpectrum, range.first, range.last)), 0.0f);
            const auto f = std::max (toLinear (maxOver (outputHeldSpectrum, range.first, range.last)), 0.0f);

            // Bands with almost no delta level keep a zero target, as do all bands while
            // coloration is inactive.
            if (e > 5.0e-5f)
            {
                // The delta is compared with the output less half the delta. Example: e equal to f
                // gives e / (0.5 e) + 1 = 3, or about 9.5 dB.
                const auto ratioDb = 20.0f * std::log10 (e / std::max (f - 0.5f * e, 1.0e-5f) + 1.0f);
                // The delta's level relative to the reference, lifted by 45 dB and scaled by 2/7:
                // a delta 20 dB below the reference scores (−20 + 45) × 0.2857 ≈ 7.1.
                const auto levelScore = clampTo ((20.0f * std::log10 (std::max (e, 1.0e-5f))
                                                  - 20.0f * std::log10 (reference) + 45.0f)
                                                     * 0.2857143f,
                                                 0.0f, barRange);
                // The larger of the two scores, scaled by impact and clamped to the bar range,
                // becomes the band's target.
                target = clampTo (impactScale * std::max (levelScore, ratioDb), 0.0f, barRange);
            }
        }

        auto bar = harmonicBars[i];
        // Rises cover 85 % of the gap per update, falls 13 %: from 0 toward a target of 10 a bar
        // reaches 8.5 after one update.
        bar = target > bar ? 0.15f * bar + 0.85f * target : 0.87f * bar + 0.13f * target;

        // Snapping small values to zero lets a falling bar reach empty instead of shrinking
        // forever.
        if (bar < 0.05f)
            bar = 0.0f;

        harmonicBars[i] = bar;

        // Any rise, or a bar equal to its peak, restarts the hold count.
        if (bar >= harmonicPeaks[i])
        {
            harmonicPeaks[i] = bar;
            harmonicHoldTicks[i] = peakHoldUpdates;
        }
        else if (harmonicHoldTicks[i] > 0)
        {
            --harmonicHoldTicks[i];
        }
        else
        {
            harmonicPeaks[i] = std::max (harmonicPeaks[i] - peakFallPerUpdate, 0.0f);
        }
    }
}

//==============================================================================
juce::Rectangle<float> SpectrumVisualizer::getPlotArea() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Fixed margins: 36 px on each side for the scales and 66 px above and 18 px below for header,
    // marker labels and frequency labels; too small a component gives an empty plot rather than a
    // negative size.
    return { 36.0f, 66.0f, std::max (0.0f, w - 72.0f), std::max (0.0f, h - 84.0f) };
}

float SpectrumVisualizer::frequencyToX (float hz, juce::Rectangle<float> plot)
{
    // Example: 20 Hz maps to the left edge, 20 kHz to the right edge and about 632 Hz (20 × √1000)
    // to the middle; values outside are clamped first.
    return plot.getX() + plot.getWidth() * std::log10 (clampTo (hz, lowestHz, highestHz) / lowestHz) / 3.0f;
}

float SpectrumVisualizer::xToFrequency (float x, juce::Rectangle<float> plot)
{
    // The inverse of frequencyToX; positions outside the plot give 20 Hz or 20 kHz, and a
    // zero-width plot always gives 20 Hz.
    const auto t = plot.getWidth() > 0.0f ? clampTo ((x - plot.getX()) / plot.getWidth(), 0.0f, 1.0f) : 0.0f;
    return lowestHz * std::pow (1000.0f, t);
}

float SpectrumVisualizer::levelToY (float levelDb, juce::Rectangle<float> plot)
{
    // −64 dB sits on the bottom edge and +6 dB on the top edge; levels outside stay on the edges.
    return plot.getBottom() - plot.getHeight() * clampTo ((levelDb + 64.0f) / 70.0f, 0.0f, 1.0f);
}

float SpectrumVisualizer::levelAtColumn (const Spectrum& spectrum, int column, int numColumns) const noexcept
{
    // Column 0 is 20 Hz and the last column 20 kHz, spaced logarithmically; numColumns must be at
    // least 2, which createSpectrumPath and paintHarmonicFill ensure.
    const auto t = static_cast<float> (column) / static_cast<float> (numColumns - 1);
    const auto hz = lowestHz * std::pow (1000.0f, t);
    // Below 40 kHz the top of the axis lies above the last bin: hold its level
    // there rather than extrapolating.
    const auto position = clampTo (static_cast<float> (hz * blockSize / sampleRate), 0.0f, float (numBins - 1));
    // The bin is capped one below the last so that bin + 1 is always readable; the level is
    // interpolated linearly between the two bins.
    const auto bin = std::clamp (static_cast<int> (position), 0, numBins - 2);
    const auto fraction = position - static_cast<float> (bin);
    return (1.0f - fraction) * spectrum[static_cast<size_t> (bin)] + fraction * spectrum[static_cast<size_t> (bin + 1)];
}

juce::Path SpectrumVisualizer::createSpectrumPath (const Spectrum& spectrum, juce::Rectangle<float> plot) const
{
    juce::Path path;
    // One vertex per whole pixel column of the plot.
    const auto n = truncated (plot.getWidth());

    // Plots two pixels wide or less give an empty path, which paintTraces then skips.
    if (n <= 2)
        return path;

    path.preallocateSpace (3 * n + 3);

    for (int j = 0; j < n; ++j)
    {
        const auto x = plot.getX() + static_cast<float> (j);
        const auto y = levelToY (levelAtColumn (spectrum, j, n), plot);

        if (j == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    return path;
}

juce::String SpectrumVisualizer::formatFrequencyLabel (float hz)
{
    // From 10 kHz the value is shown without a fixed count of decimals; from 1 kHz with one
    // decimal (1234 gives "1.2k"); below that as whole hertz (440.4 gives "440Hz").
    if (hz >= 10000.0f)
        return juce::String (hz * 0.001f) + "k";

    if (hz >= 1000.0f)
        return juce::String (hz * 0.001f, 1) + "k";

    return juce::String (std::lround (hz)) + "Hz";
}

//==============================================================================
int SpectrumVisualizer::styleRange() const noexcept
{
    // Example: 0.5 is range 0, 1.0 is range 1, 1.6 is range 2; the range picks colours and tag
    // text and is part of both frameState and underlayState.
    return currentStyle <= 0.5f ? 0 : (currentStyle <= 1.5f ? 1 : 2);
}

SpectrumVisualizer::StyleColours SpectrumVisualizer::styleColours() const noexcept
{
    const auto range = styleRange();

    if (range == 0)
        return { argb (0xff00e5ff), argb (0xff0088cc), argb (0xff00d2ff), "FET | FAST ODD", 0x00e5ff, 0xff3d00 };

    if (range == 1)
        return { argb (0xffffab00), argb (0xffff6f00), argb (0xffffb74d), "OPTO | 2ND SHEEN", 0xffd54f, 0xff6f00 };

    return { argb (0xffff3d00), argb (0xffb71c1c), argb (0xffff5252), "TUBE | TRIODE", 0xff3d00, 0xd500f9 };
}

void SpectrumVisualizer::paint (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    const auto colours = styleColours();

    // The static layer comes first, the moving layers are drawn over it, and the header is painted
    // last over the top strip.
    drawStaticLayer (g, plot, colours);

    if (chartEnabled)
    {
        {
            // The bars, fill, traces and band shading are clipped to the analysis area, so nothing
            // spills into the scales; the marker labels sit above the plot and are drawn after the
            // clip is lifted.
            juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (getAnalysisArea());
            paintHarmonicBars (g, plot, colours);
            paintHarmonicFill (g, plot);
            paintTraces (g, plot);
            paintBandRegion (g, plot);
        }

        paintMarkerLabels (g, plot);
    }

    paintHeader (g, colours);

    // A repaint that reached everything has shown the current header, labels
    // and scale; one that reached part of it may not have.
    if (g.getClipBounds().contains (getLocalBounds()))
        frameShown = frameState();
}

void SpectrumVisualizer::resized()
{
}

void SpectrumVisualizer::setKeepsArtwork (bool shouldKeep)
{
    // Both caches are switched together, so the interior and the outer ring of the static layer
    // are either both kept or both painted directly.
    underlay.setEnabled (shouldKeep);
    underlayInterior.setEnabled (shouldKeep);
    repaint();
}

juce::Rectangle<int> SpectrumVisualizer::getAnalysisArea() const
{
    // The plot rounded to whole pixels: the area repainted after each block and the clip for the
    // moving layers.
    return getPlotArea().toNearestInt();
}

bool SpectrumVisualizer::FrameState::operator== (const FrameState& other) const noexcept
{
    // The markers are compared exactly and the impact by its displayed whole percent, so every
    // visible change of header or labels makes the state differ.
    return chartOn == other.chartOn && colorationOn == other.colorationOn && styleRange == other.styleRange
           && impactShown == other.impactShown && lowHz == other.lowHz && highHz == other.highHz;
}

SpectrumVisualizer::FrameState SpectrumVisualizer::frameState() const noexcept
{
    FrameState state;
    state.chartOn = chartEnabled;
    state.colorationOn = colorationActive;
    state.styleRange = styleRange();
    // Rounded as the header readout rounds it, so impact changes that do not alter the shown text
    // do not force a full repaint.
    state.impactShown = std::lround (impactPercent);
    state.lowHz = markerLowHz;
    state.highHz = markerHighHz;
    return state;
}

bool SpectrumVisualizer::isBandInside (size_t band) const noexcept
{
    const auto centre = harmonicBandCentres[band];
    // 15 % of slack on each side: with the low marker at 100 Hz, bands from 85 Hz up count as
    // inside, so the 100 Hz band is inside and the 80 Hz band is not.
    return centre >= markerLowHz * 0.85f && centre <= markerHighHz * 1.15f;
}

juce::uint64 SpectrumVisualizer::underlayState() const noexcept
{
    // Bit 0 holds whether the chart is on, bits 1–2 the style range (0 to 2), and bit 3 + i
    // whether band i is inside the markers; 30 bands use bits 3 to 32.
    juce::uint64 state = chartEnabled ? 1u : 0u;
    state |= static_cast<juce::uint64> (styleRange()) << 1;

    if (chartEnabled)
        for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
            if (isBandInside (i))
                state |= juce::uint64 { 1 } << (3 + i);

    return state;
}

void SpectrumVisualizer::drawStaticLayer (juce::Graphics& g, juce::Rectangle<float> plot, const StyleColours& colours)
{
    const auto state = underlayState();
    // Both the interior and the outer cache get the same state, so they go stale together.
    const auto origin = CachedArtwork::originInWindow (*this);
    const auto paintUnderlay = [this, plot, &colours] (juce::Graphics& picture)
    { paintStaticLayer (picture, plot, colours); };

    // Inside the body's rounded corners and border everything is opaque.
    const auto interior = getLocalBounds().reduced (8);
    // The interior excludes the 8-pixel ring holding the rounded corners and border.
    const auto interiorKept = underlayInterior.draw (g, interior, origin, state, paintUnderlay);

    juce::Graphics::ScopedSaveState aroundTheInterior (g);

    // When the interior was drawn from the cache, only the ring around it is left to draw;
    // otherwise the whole component is.
    if (interiorKept)
        g.excludeClipRegion (interior);

    // An empty clip means the interior already covered all that is being repainted; when the outer
    // cache does not draw, the static layer is painted directly into whatever clip remains.
    if (! g.isClipEmpty() && ! underlay.draw (g, getLocalBounds(), origin, state, paintUnderlay))
        paintStaticLayer (g, plot, colours);
}

void SpectrumVisualizer::paintStaticLayer (juce::Graphics& g, juce::Rectangle<float> plot,
                                           const StyleColours& colours) const
{
    // Everything drawn here must be reflected in underlayState, as that is the state handed to the
    // caches along with it.
    paintBackground (g);

    if (! chartEnabled)
    {
        paintDisabledView (g, plot);
        return;
    }

    g.setColour (argb (0xff70819c));
    g.setFont (getBoldFont (8.5f));
    drawTextIn (g, "dBFS", juce::Rectangle<int> (truncated (plot.getX() - 34.0f), truncated (plot.getY() - 15.0f), 30, 13),
                rightText);

    paintLevelGrid (g, plot);
    paintBarScale (g, plot, colours);
    paintFrequencyGrid (g, plot);

    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (plot.toNearestInt());
    // Slots are clipped to the plot so the narrow bands at the edges cannot reach into the scales.
    paintHarmonicSlots (g, plot);
}

void SpectrumVisualizer::paintBackground (juce::Graphics& g) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (argb (0x60000000));
    // A dark copy of the body offset 1.5 px down, drawn before the body, so it shows only as a
    // thin edge along the bottom.
    g.fillRoundedRectangle ({ 0.0f, 1.5f, w, h }, 6.0f);

    g.setGradientFill (juce::ColourGradient (argb (0xff0a0d13), 0.0f, 0.0f, argb (0xff05070a), 0.0f, h, false));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 6.0f);

    g.setGradientFill (juce::ColourGradient (argb (0xff333d4d), 0.0f, 0.0f, argb (0xff0d1015), w, h, false));
    g.drawRoundedRectangle ({ 0.0f, 0.0f, w, h }, 6.0f, 1.2f);
}

void SpectrumVisualizer::paintDisabledView (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();

    g.setColour (argb (0x07485c7e));

    // Nine vertical and four horizontal lines divide the plot into a plain 10 × 5 grid, unrelated
    // to the frequency and level axes.
    for (int i = 1; i <= 9; ++i)
        g.drawVerticalLine (truncated (px + pw * 0.1f * static_cast<float> (i)), py, plot.getBottom());

    for (int i = 1; i <= 4; ++i)
        g.drawHorizontalLine (truncated (py + ph * 0.2f * static_cast<float> (i)), px, plot.getRight());

    // The 330 × 62 message box is centred in the plot; a plot smaller than the box puts it partly
    // outside.
    const auto bx = px + (pw - 330.0f) * 0.5f;
    const auto by = py + (ph - 62.0f) * 0.5f;

    g.setColour (argb (0x45000000));
    g.fillRoundedRectangle ({ bx, by + 2.0f, 330.0f, 62.0f }, 6.0f);
    g.setGradientFill (juce::ColourGradient (argb (0xff121722), bx, by, argb (0xff080b10), bx, by + 62.0f, false));
    g.fillRoundedRectangle ({ bx, by, 330.0f, 62.0f }, 6.0f);
    g.setColour (argb (0xff253042));
    g.drawRoundedRectangle ({ bx, by, 330.0f, 62.0f }, 6.0f, 1.0f);

    g.setColour (argb (0x2000e5ff));
    g.fillEllipse (bx + 15.0f, by + 24.0f, 14.0f, 14.0f);
    g.setColour (argb (0xff485a73));
    g.fillEllipse (bx + 18.5f, by + 27.5f, 7.0f, 7.0f);

    g.setColour (argb (0xff90a2b8));
    g.setFont (getBoldFont (11.5f));
    drawTextIn (g, "CHART DISPLAY DISABLED", juce::Rectangle<int> (truncated (bx + 38.0f), truncated (by + 14.0f), 260, 16),
                leftText);

    g.setColour (argb (0xff576785));
    g.setFont (getRegularFont (9.5f));
    drawTextIn (g, juce::String::fromUTF8 ("Real-time FFT paused \xe2\x80\xa2 0% CPU & zero DAW lag"),
                juce::Rectangle<int> (truncated (bx + 38.0f), truncated (by + 32.0f), 260, 14), leftText);
}

void SpectrumVisualizer::paintLevelGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setFont (getRegularFont (9.0f));

    // Six lines, from 0 dB down to −60 dB in 12 dB steps; y uses the same mapping as levelToY, so
    // the lines match the traces. The 0 dB line is drawn in its own colours.
    for (int level = 0; level >= -60; level -= 12)
    {
        const bool zero = level == 0;
        const auto y = plot.getBottom() - plot.getHeight() * (static_cast<float> (level) + 64.0f) / 70.0f;

        g.setColour (argb (zero ? 0x35ff5252 : 0x14485c7e));
        g.drawHorizontalLine (truncated (y), plot.getX(), plot.getRight());

        g.setColour (argb (zero ? 0x80ff5252 : 0x35485c7e));
        g.drawLine (plot.getX() - 4.0f, y, plot.getX(), y, 1.0f);

        g.setColour (argb (zero ? 0xffff5252 : 0xff64748b));
        drawTextIn (g, zero ? juce::String ("0") : juce::String (level),
                    juce::Rectangle<int> (truncated (plot.getX() - 34.0f), truncated (y - 7.0f), 30, 14), rightText);
    }
}

void SpectrumVisualizer::paintBarScale (juce::Graphics& g, juce::Rectangle<float> plot,
                                        const StyleColours& colours) const
{
    const auto right = plot.getRight();

    g.setColour (colours.accent);
    g.setFont (getBoldFont (9.0f));
    drawTextIn (g, "+dB", juce::Rectangle<int> (truncated (right + 4.0f), truncated (plot.getY() - 15.0f), 32, 13), leftText);

    g.setFont (getBoldFont (8.5f));

    // Ticks from +12 down to 0 in steps of 3, placed by value / barRange, the same scaling the
    // bars use.
    for (int value = 12; value >= 0; value -= 3)
    {
        const auto y = plot.getBottom() - plot.getHeight() * static_cast<float> (value) / barRange;

        g.setColour (alpha (colours.accent, 0.75f));
        g.drawLine (right, y, right + 4.0f, y, 1.0f);

        g.setColour (alpha (colours.accent, 0.1f));
        g.drawHorizontalLine (truncated (y), right - 50.0f, right);

        g.setColour (alpha (colours.accent, 0.85f));
        drawTextIn (g, value > 0 ? "+" + juce::String (value) : juce::String ("0"),
                    juce::Rectangle<int> (truncated (right + 6.0f), truncated (y - 7.0f), 26, 14), leftText);
    }
}

void SpectrumVisualizer::paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    struct GridLine
    {
        float hz;
        const char* label;
    };

    // The labelled frequencies are fixed, independent of sample rate and plot width; labels are
    // centred on their lines in 36-px boxes.
    static constexpr GridLine lines[] { { 20.0f, "20" },    { 50.0f, "50" },   { 100.0f, "100" }, { 250.0f, "250" },
                                        { 500.0f, "500" },  { 1000.0f, "1k" }, { 2000.0f, "2k" },  { 5000.0f, "5k" },
                                        { 10000.0f, "10k" }, { 20000.0f, "20k" } };

    g.setFont (getBoldFont (10.0f));

    for (const auto& line : lines)
    {
        const auto x = frequencyToX (line.hz, plot);

        g.setColour (argb (0x18485c7e));
        g.drawVerticalLine (truncated (x), plot.getY(), plot.getBottom());

        g.setColour (argb (0xff576785));
        drawTextIn (g, line.label, juce::Rectangle<int> (truncated (x - 18.0f), truncated (plot.getBottom() + 3.0f), 36, 14),
                    centredText);
    }
}

void SpectrumVisualizer::paintHarmonicBars (juce::Graphics& g, juce::Rectangle<float> plot,
                                            const StyleColours& colours) const
{
    const auto py = plot.getY(), ph = plot.getHeight(), bottom = plot.getBottom();
    // Example: impact 50 % gives 0.5 × 0.85 = 0.425; impact from about 118 % up gives 1, and
    // anything below about 29 % gives 0.25.
    const auto intensity = clampTo (clampTo (impactPercent * 0.01f, 0.15f, 2.0f) * 0.85f, 0.25f, 1.0f);
    const auto accent = colours.accent;

    g.setFont (getBoldFont (7.5f));

    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
    {
        const auto centre = harmonicBandCentres[i];
        // The bar spans the band's edges with 1.2 px trimmed from each side for a gap, but is
        // never narrower than 2.5 px.
        const auto x0 = frequencyToX (centre / bandEdgeFactor, plot) + 1.2f;
        const auto x1 = frequencyToX (centre * bandEdgeFactor, plot) - 1.2f;
        const auto bw = std::max (x1 - x0, 2.5f);

        // Bands outside the marked band are dimmed.
        const auto n = isBandInside (i) ? 1.0f : 0.22f;

        // Bars under one pixel tall are skipped entirely.
        const auto h = ph * clampTo (harmonicBars[i] / barRange, 0.0f, 1.0f);

        if (h >= 1.0f)
        {
            const auto top = bottom - h;
            const juce::Rectangle<float> bar { x0, top, bw, h };

            g.setGradientFill (juce::ColourGradient (alpha (accent, n * intensity * 0.46f), x0, top,
                                                     alpha (colours.accentShade, n * 0.03f), x0, bottom, false));
            g.fillRoundedRectangle (bar, 1.5f);

            g.setColour (alpha (accent, n * intensity * 0.8f));
            g.drawLine (x0 + 0.5f, top, x1 - 0.5f, top, 1.2f);

            g.setColour (alpha (accent, n * intensity * 0.28f));
            g.drawRoundedRectangle (bar, 1.5f, 0.6f);
        }

        const auto peak = harmonicPeaks[i];
        const auto p = clampTo (peak / barRange, 0.0f, 1.0f);

        // Peaks below 2 % of the range draw no mark.
        if (p > 0.02f)
        {
            const auto yp = bottom - ph * p;

            g.setColour (alpha (white, n * intensity * 0.92f));
            g.drawLine (x0 + 0.5f, yp, x1 - 0.5f, yp, 1.4f);
            g.setColour (alpha (accent, n * intensity * 0.45f));
            g.drawLine (x0, yp, x1, yp, 2.5f);

            // The first and last band count as local maxima without comparison, which also keeps i
            // − 1 and i + 1 inside the array.
            const bool localMaximum = i == 0 || i == static_cast<size_t> (numBands - 1)
                                      || (peak >= harmonicPeaks[i - 1] && peak >= harmonicPeaks[i + 1]);

            // A value label is drawn only for peaks of at least 1.5 that are no lower than either
            // neighbour, and is kept from rising above the plot's top edge.
            if (peak >= 1.5f && localMaximum)
            {
                g.setColour (alpha (accent, n * 0.95f));
                drawTextIn (g, "+" + juce::String (peak, 1),
                            juce::Rectangle<int> (truncated (x0 - 8.0f), truncated (std::max (yp - 11.0f, py + 1.0f)),
                                                  truncated (bw + 16.0f), 10),
                            centredText);
            }
        }
    }
}

// The empty slot behind each harmonic bar (the bars themselves are drawn over
// it on every repaint).
void SpectrumVisualizer::paintHarmonicSlots (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // Same geometry as paintHarmonicBars so each bar fills its slot; slots for bands inside the
    // markers are drawn brighter.
    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
    {
        const auto centre = harmonicBandCentres[i];
        const auto x0 = frequencyToX (centre / bandEdgeFactor, plot) + 1.2f;
        const auto x1 = frequencyToX (centre * bandEdgeFactor, plot) - 1.2f;
        const juce::Rectangle<float> slot { x0, plot.getY(), std::max (x1 - x0, 2.5f), plot.getHeight() };
        const bool inside = isBandInside (i);

        g.setColour (white.withAlpha (static_cast<juce::uint8> (inside ? 0x08 : 0x02)));
        g.fillRoundedRectangle (slot, 1.5f);
        g.setColour (argb (0x00384c66).withAlpha (static_cast<juce::uint8> (inside ? 0x0c : 0x03)));
        g.drawRoundedRectangle (slot, 1.5f, 0.6f);
    }
}

void SpectrumVisualizer::paintHarmonicFill (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // Nothing is filled while coloration is off or drive is 0.5 % or less.
    if (! colorationActive || drivePercent <= 0.5f)
        return;

    const auto n = truncated (plot.getWidth());

    if (n <= 2)
        return;

    juce::Path fill;
    bool inStretch = false;

    for (int j = 0; j < n; ++j)
    {
        const auto x = plot.getX() + static_cast<float> (j);
        const auto levelIn = levelAtColumn (inputHeldSpectrum, j, n);
        const auto levelOut = levelAtColumn (outputHeldSpectrum, j, n);
        const auto yIn = levelToY (levelIn, plot);

        // A column joins a stretch where the output is no more than 0.5 dB below the input and
        // above −60 dB; each stretch becomes one closed shape between the input curve and the
        // output curve.
        if (levelOut > levelIn - 0.5f && levelOut > -60.0f)
        {
            if (! inStretch)
            {
                fill.startNewSubPath (x, yIn);
                inStretch = true;
            }

            fill.lineTo (x, levelToY (levelOut, plot));
        }
        else if (inStretch)
        {
            fill.lineTo (x, yIn);
            fill.closeSubPath();
            inStretch = false;
        }
    }

    // A stretch still open at the right edge is closed there.
    if (inStretch)
        fill.closeSubPath();

    if (fill.isEmpty())
        return;

    const auto colours = styleColours();
    // Example: drive 80 % and impact 100 % give 0.8 × 0.5 × 1 = 0.4; the top alpha stays within
    // 0.15 to 0.45.
    const auto topAlpha = clampTo (drivePercent * 0.01f * 0.5f * impactPercent * 0.01f, 0.15f, 0.45f);
    g.setGradientFill (juce::ColourGradient (alpha (argb (colours.fillTopRgb), topAlpha), plot.getX(), plot.getY(),
                                             alpha (argb (colours.fillBottomRgb), 0.04f), plot.getX(), plot.getBottom(),
                                             false));
    g.fillPath (fill);
}

void SpectrumVisualizer::paintTraces (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto px = plot.getX(), py = plot.getY(), right = plot.getRight(), bottom = plot.getBottom();

    // Extends a trace down to the plot's bottom corners so the area under it can be filled.
    const auto closedBelow = [&] (const juce::Path& trace)
    {
        auto area = trace;
        area.lineTo (right, bottom);
        area.lineTo (px, bottom);
        area.closeSubPath();
        return area;
    };

    // The input trace goes first so the output trace is drawn over it.
    const auto dry = createSpectrumPath (inputHeldSpectrum, plot);

    if (! dry.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (argb (0x32647896), px, py, argb (0x04111824), px, bottom, false));
        g.fillPath (closedBelow (dry));
        g.setColour (argb (0xcc8fa0b5));
        g.strokePath (dry, juce::PathStrokeType (1.3f));
    }

    const auto wet = createSpectrumPath (outputHeldSpectrum, plot);

    if (! wet.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (argb (0x28ff6d00), px, py, argb (0x02ff6d00), px, bottom, false));
        g.fillPath (closedBelow (wet));

        juce::ColourGradient stroke (argb (0xffff9100), px, 0.0f, argb (0xff00e5ff), right, 0.0f, false);
        stroke.addColour (0.28, argb (0xffffab00));
        stroke.addColour (0.58, argb (0xffff3d00));
        stroke.addColour (0.78, argb (0xfff50057));
        stroke.addColour (0.94, argb (0xff00e5ff));
        g.setGradientFill (stroke);
        g.strokePath (wet, juce::PathStrokeType (2.2f));

        g.setColour (alpha (white, 0.45f));
        g.strokePath (wet, juce::PathStrokeType (0.75f));
    }
}

void SpectrumVisualizer::paintBandRegion (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto px = plot.getX(), py = plot.getY(), ph = plot.getHeight();
    const auto lowX = frequencyToX (markerLowHz, plot);
    const auto highX = frequencyToX (markerHighHz, plot);
    // Limits at or beyond the off thresholds draw no shading on that side, though the marker lines
    // are always drawn.
    const bool lowLimited = markerLowHz > lowLimitOffHz;
    const bool highLimited = markerHighHz < highLimitOffHz;

    g.setColour (argb (0x6504070d));

    if (lowLimited)
        g.fillRect (juce::Rectangle<float> (px, py, lowX - px, ph));

    if (highLimited)
        g.fillRect (juce::Rectangle<float> (highX, py, plot.getRight() - highX, ph));

    // A one-pixel strip along the top edge joins the two markers while either limit is active.
    if ((lowLimited || highLimited) && highX > lowX)
    {
        g.setGradientFill (juce::ColourGradient (argb (0x7000e5ff), lowX, py, argb (0x70ff7043), highX, py, false));
        g.fillRect (juce::Rectangle<float> (lowX, static_cast<float> (truncated (py)), highX - lowX, 1.0f));
    }

    g.setColour (argb (0x3300e5ff));
    g.drawLine (lowX, py, lowX, plot.getBottom(), 5.0f);
    g.setColour (argb (0xff00e5ff));
    g.drawLine (lowX, py, lowX, plot.getBottom(), 1.8f);

    g.setColour (argb (0x33ff7043));
    g.drawLine (highX, py, highX, plot.getBottom(), 5.0f);
    g.setColour (argb (0xffff7043));
    g.drawLine (highX, py, highX, plot.getBottom(), 1.8f);
}

void SpectrumVisualizer::paintMarkerLabels (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    struct Label
    {
        float hz;
        juce::uint32 box, outline, text;
    };

    g.setFont (getBoldFont (8.5f));

    for (const auto& label : { Label { markerLowHz, 0xff0a1622, 0xff00e5ff, 0xff00f5d4 },
                               Label { markerHighHz, 0xff200f07, 0xffff7043, 0xffffab91 } })
    {
        // Each label is a 62-px box centred on its marker just above the plot, and may extend past
        // the plot's ends for markers near them.
        const juce::Rectangle<float> box { frequencyToX (label.hz, plot) - 31.0f, plot.getY() - 14.0f, 62.0f, 13.0f };

        g.setColour (argb (label.box));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (argb (label.outline));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        g.setColour (argb (label.text));
        drawTextIn (g, formatFrequencyLabel (label.hz), box, centredText);
    }
}

void SpectrumVisualizer::paintHeader (juce::Graphics& g, const StyleColours& colours) const
{
    const auto hw = std::max (static_cast<float> (getWidth()) - 8.0f, 0.0f);
    // The header is at most 48 px tall and shrinks for short components.
    const auto hh = std::min (std::max (static_cast<float> (getHeight()) - 8.0f, 0.0f), 48.0f);

    g.setGradientFill (juce::ColourGradient (argb (0xff141824), 0.0f, 4.0f, argb (0xff0a0d13), 0.0f, hh + 4.0f, false));
    g.fillRoundedRectangle ({ 4.0f, 4.0f, hw, hh }, 4.0f);
    g.setColour (argb (0xff283344));
    g.drawRoundedRectangle ({ 4.0f, 4.0f, hw, hh }, 4.0f, 1.0f);

    const auto dimmed = argb (0xff576785);

    g.setColour (chartEnabled ? argb (0xff00d2ff) : dimmed);
    g.setFont (getBoldFont (9.5f));
    drawTextIn (g, "CROSSOVER & SPECTRUM", juce::Rectangle<float> (10.0f, 24.0f, 160.0f, 13.0f), leftText);

    // Legend
    const auto f = chartEnabled ? 1.0f : 0.35f;
    g.setFont (getBoldFont (8.0f));

    // The legend dots are dimmed to 35 % while the chart is off.
    g.setColour (alpha (argb (0x008fa0b5), f));
    g.fillEllipse (10.0f, 41.5f, 4.0f, 4.0f);
    drawTextIn (g, "DRY", juce::Rectangle<float> (18.0f, 38.0f, 22.0f, 12.0f), leftText);

    g.setColour (alpha (argb (0x00ff3d00), f));
    g.fillEllipse (44.0f, 41.5f, 4.0f, 4.0f);
    g.setColour (alpha (argb (0x00ffab00), f));
    drawTextIn (g, "COLOR", juce::Rectangle<float> (52.0f, 38.0f, 34.0f, 12.0f), leftText);

    g.setColour (alpha (colours.accent, f));
    g.fillRect (juce::Rectangle<float> (90.0f, 40.5f, 3.0f, 7.0f));
    drawTextIn (g, "+HARM", juce::Rectangle<float> (96.0f, 38.0f, 46.0f, 12.0f), leftText);

    // Band text
    g.setFont (getBoldFont (10.0f));

    // Uses the same thresholds as paintBandRegion, so shading and "SPLIT" text appear together.
    if (markerLowHz > lowLimitOffHz || markerHighHz < highLimitOffHz)
    {
        g.setColour (argb (0xff00f5d4));
        drawTextIn (g, "SPLIT: " + formatFrequencyLabel (markerLowHz) + " - " + formatFrequencyLabel (markerHighHz),
                    juce::Rectangle<float> (244.0f, 19.0f, 120.0f, 18.0f), leftText);
    }
    else
    {
        g.setColour (argb (0xff60738c));
        drawTextIn (g, "FULL SPECTRUM", juce::Rectangle<float> (244.0f, 19.0f, 120.0f, 18.0f), leftText);
    }

    // Circuit-style tag
    g.setColour (chartEnabled ? colours.tag : dimmed);
    g.setFont (getBoldFont (9.5f));
    drawTextIn (g, colours.tagText, juce::Rectangle<float> (374.0f, 19.0f, 88.0f, 18.0f), leftText);

    // Impact readout
    const juce::Rectangle<float> box { 474.0f, 19.0f, 74.0f, 18.0f };
    g.setColour (argb (0xff0f151f));
    g.fillRoundedRectangle (box, 3.5f);
    g.setColour (colorationActive ? alpha (colours.accent, chartEnabled ? 0.65f : 0.35f) : argb (0xff384c66));
    g.drawRoundedRectangle (box, 3.5f, 1.0f);
    g.setColour (colorationActive ? (chartEnabled ? colours.accent : alpha (colours.accent, 0.6f)) : argb (0xff70819c));
    g.setFont (getBoldFont (8.5f));
    drawTextIn (g, "IMP: " + juce::String (std::lround (impactPercent)) + "%", box, centredText);
}

//==============================================================================
void SpectrumVisualizer::mouseMove (const juce::MouseEvent& event)
{
    // While the chart is off the cursor always goes back to normal.
    bool nearMarker = false;

    if (chartEnabled)
    {
        const auto plot = getPlotArea();
        const auto x = event.position.x;
        nearMarker = std::abs (x - frequencyToX (markerLowHz, plot)) <= markerHoverDistance
                     || std::abs (x - frequencyToX (markerHighHz, plot)) <= markerHoverDistance;
    }

    setMouseCursor (nearMarker ? resizeCursor : normalCursor);
}

void SpectrumVisualizer::mouseDown (const juce::MouseEvent& event)
{
    // A drag still going (its release was lost) ends before anything new.
    endMarkerChange();
    dragTarget = 0;

    if (! chartEnabled)
        return;

    const auto plot = getPlotArea();
    const auto x = event.position.x;
    const auto dLow = std::abs (x - frequencyToX (markerLowHz, plot));
    const auto dHigh = std::abs (x - frequencyToX (markerHighHz, plot));

    // Within grab distance of both markers, the nearer one wins and a tie goes to the low marker.
    if (dLow <= markerGrabDistance && dLow <= dHigh)
        dragTarget = lowMarker;
    else if (dHigh <= markerGrabDistance)
        dragTarget = highMarker;
}

void SpectrumVisualizer::mouseDrag (const juce::MouseEvent& event)
{
    // A press that grabbed no marker leaves dragTarget at 0, so the drag does nothing.
    if (! chartEnabled || dragTarget == 0)
        return;

    // The marker is moved locally first, then reported, so the callback receives the new value.
    moveMarkerTo (event.position.x);
    repaint();
    reportMarkerMoved (dragTarget);
}

void SpectrumVisualizer::moveMarkerTo (float x)
{
    // The markers stay at least 10 Hz apart while dragging.
    const auto hz = xToFrequency (x, getPlotArea());

    if (dragTarget == lowMarker)
        markerLowHz = hz < lowestHz ? lowestHz : std::min (hz, markerHighHz - minimumMarkerGapHz);
    else if (dragTarget == highMarker)
        markerHighHz = hz < markerLowHz + minimumMarkerGapHz ? markerLowHz + minimumMarkerGapHz : std::min (hz, highestHz);
}

void SpectrumVisualizer::mouseUp (const juce::MouseEvent&)
{
    // Also with the chart switched off mid-drag: the drag's change ends here.
    dragTarget = 0;
    endMarkerChange();
}

void SpectrumVisualizer::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! chartEnabled)
        return;

    const auto plot = getPlotArea();
    const auto x = event.position.x;
    // The nearer marker is reset; at equal distances the high marker is chosen.
    const auto marker = std::abs (x - frequencyToX (markerHighHz, plot)) > std::abs (x - frequencyToX (markerLowHz, plot))
                            ? lowMarker
                            : highMarker;

    // The low marker goes to 20 Hz and the high marker to 20 kHz, which disables that side's
    // limit.
    if (marker == lowMarker)
        markerLowHz = lowestHz;
    else
        markerHighHz = highestHz;

    repaint();

    // A change of its own: the click's press and release have ended any drag.
    endMarkerChange();
    // Framed by two ends so the reset reports one complete start, move and end of its own.
    reportMarkerMoved (marker);
    endMarkerChange();
}

float SpectrumVisualizer::markerHz (int marker) const noexcept
{
    return marker == lowMarker ? markerLowHz : markerHighHz;
}

void SpectrumVisualizer::reportMarkerMoved (int marker)
{
    // A start is reported only for the first move of a marker; a move of the other marker first
    // ends the open change.
    if (changingMarker != marker)
    {
        endMarkerChange();
        changingMarker = marker;

        if (onMarkerChangeStarted)
            onMarkerChangeStarted (marker);
    }

    if (onMarkerMoved)
        onMarkerMoved (marker, markerHz (marker));
}

void SpectrumVisualizer::endMarkerChange()
{
    // Clears the open marker before the callback, so a second call reports nothing.
    const auto marker = std::exchange (changingMarker, 0);

    if (marker != 0 && onMarkerChangeEnded)
        onMarkerChangeEnded (marker);
}
