// The spectrum display's analysis: the feeds drained in whole blocks, the held
// spectra, and the harmonic bars with their peak hold. The feeds are real rings
// filled as the processor fills them.

#include "SpectrumTestFixture.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace quillmarsh::testing;
using Feed = SpectrumVisualizer::Feed;

constexpr int block = SpectrumVisualizer::blockSize;
constexpr size_t band1k = 16;   // 1000 Hz
constexpr size_t band4k = 22;   // 4000 Hz

size_t loudestBin (const SpectrumVisualizer::Spectrum& spectrum)
{
    return static_cast<size_t> (std::max_element (spectrum.begin(), spectrum.end()) - spectrum.begin());
}

TEST_F (SpectrumTest, SineAtABinCentreReadsItsLevel)
{
    pushSignal (inputFifo, binCentreSine (46.0), block);
    pushSignal (outputFifo, binCentreSine (100.0, 0.1f), block); // -20 dBFS
    spectrum.drainAnalysisFifos();

    const auto& input = held (Feed::input);
    EXPECT_NEAR (input[46], 0.0f, 0.05f) << "a full-scale sine reads 0 dB";
    EXPECT_NEAR (input[45], -6.02f, 0.1f) << "the Hann window's neighbour bins";
    EXPECT_NEAR (input[47], -6.02f, 0.1f);
    EXPECT_LT (input[60], -60.0f);
    EXPECT_NEAR (held (Feed::output)[100], -20.0f, 0.05f);

    for (const auto level : held (Feed::delta))
        ASSERT_EQ (level, SpectrumVisualizer::floorDb) << "nothing was waiting in the delta feed";
}

TEST_F (SpectrumTest, LessThanABlockWaitingIsLeftAndChangesNothing)
{
    pushEach (binCentreSine (46.0), binCentreSine (46.0), binCentreSine (46.0), block);
    spectrum.drainAnalysisFifos();
    const auto bars = spectrum.getHarmonicBars();
    const auto inputHeld = held (Feed::input);
    ASSERT_GT (bars[band1k], 1.0f);

    pushEach (silence(), silence(), silence(), block - 1);
    countRepaints();
    spectrum.drainAnalysisFifos();

    EXPECT_EQ (repaints, 0);
    EXPECT_EQ (spectrum.getHarmonicBars(), bars);
    EXPECT_EQ (held (Feed::input), inputHeld);

    for (auto* fifo : { &inputFifo, &outputFifo, &deltaFifo })
        EXPECT_EQ (fifo->getNumReadable(), block - 1);
}

TEST_F (SpectrumTest, ABacklogIsDrainedInWholeBlocksInOneCall)
{
    // A loud block, then silence: a second block seen lets the held level
    // fall once, by the 0.82/0.18 rule, towards the silence's -100 dB.
    pushSignal (inputFifo, binCentreSine (46.0), block);
    pushSignal (inputFifo, silence(), 5000 - block, block);

    countRepaints();
    spectrum.drainAnalysisFifos();

    EXPECT_EQ (inputFifo.getNumReadable(), 904);
    EXPECT_NEAR (held (Feed::input)[46], 0.82f * 0.0f + 0.18f * -100.0f, 0.05f);
    EXPECT_EQ (repaints, 1) << "one repaint per call, however many blocks";
}

TEST_F (SpectrumTest, ABlockThatWrapsAroundTheRingIsReadInOrder)
{
    // The block starts 824 slots before the end of the ring. An impulse in the
    // middle of the block lands at slot 200 of the part behind the wrap; read
    // in order it sits under the window's peak and every bin reads the same
    // level; read the wrong way round it would sit near the window's edge.
    constexpr int start = 8192 - 824;
    constexpr int impulseAt = 1024;
    constexpr float impulse = 256.0f;
    inputFifo.readIndex.store (start);
    inputFifo.writeIndex.store (start);
    pushSignal (inputFifo, [] (int n) { return n == impulseAt ? impulse : 0.0f; }, block);

    spectrum.drainAnalysisFifos();

    EXPECT_EQ (inputFifo.readIndex.load(), start + block - 8192);
    EXPECT_EQ (inputFifo.getNumReadable(), 0);

    double windowSum = 0.0;
    for (int i = 0; i < block; ++i)
        windowSum += 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (block - 1));

    const auto weight = (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * impulseAt / (block - 1)))
                        * block / windowSum;
    const auto expectedDb = static_cast<float> (20.0 * std::log10 (impulse * weight / 1024.0));

    for (const size_t bin : { 0u, 1u, 10u, 100u, 500u, 1023u })
        EXPECT_NEAR (held (Feed::input)[bin], expectedDb, 0.05f) << "bin " << bin;
}

TEST_F (SpectrumTest, SwitchingTheChartOffDiscardsWaitingBlocksAndClearsTheAnalysis)
{
    pushEach (binCentreSine (46.0), binCentreSine (46.0), binCentreSine (46.0), block);
    spectrum.drainAnalysisFifos();
    ASSERT_GT (spectrum.getHarmonicBars()[band1k], 1.0f);
    const auto holdTicks = spectrum.getHarmonicHoldTicks();

    pushEach (silence(), silence(), silence(), 3000);
    countRepaints();
    spectrum.setChartEnabled (false);

    EXPECT_EQ (repaints, 1);
    EXPECT_FALSE (spectrum.isChartEnabled());

    for (auto* fifo : { &inputFifo, &outputFifo, &deltaFifo })
        EXPECT_EQ (fifo->getNumReadable(), 952);

    for (const auto feed : { Feed::input, Feed::output, Feed::delta })
        for (const auto level : held (feed))
            ASSERT_EQ (level, -64.0f);

    for (size_t i = 0; i < SpectrumVisualizer::numBands; ++i)
    {
        EXPECT_EQ (spectrum.getHarmonicBars()[i], 0.0f);
        EXPECT_EQ (spectrum.getHarmonicPeaks()[i], 0.0f);
    }

    EXPECT_EQ (spectrum.getHarmonicHoldTicks(), holdTicks) << "the hold counters are left as they were";

    // Off: nothing is read, however much waits, and switching off again does nothing.
    pushEach (silence(), silence(), silence(), 2100);
    spectrum.drainAnalysisFifos();
    spectrum.setChartEnabled (false);
    EXPECT_EQ (inputFifo.getNumReadable(), 3052);
    EXPECT_EQ (repaints, 1);

    // On again: the analysis resumes from -64 dB with what was left waiting.
    spectrum.setChartEnabled (true);
    EXPECT_EQ (repaints, 2);
    spectrum.drainAnalysisFifos();
    EXPECT_EQ (inputFifo.getNumReadable(), 1004);
    EXPECT_NEAR (held (Feed::input)[300], 0.82f * -64.0f + 0.18f * -100.0f, 1.0e-3f);
}

TEST_F (SpectrumTest, SilenceKeepsEveryBarAtZero)
{
    for (int i = 0; i < 3; ++i)
    {
        pushEach (silence(), silence(), silence(), block);
        spectrum.drainAnalysisFifos();
    }

    for (const auto feed : { Feed::input, Feed::output, Feed::delta })
        for (const auto level : held (feed))
            ASSERT_EQ (level, SpectrumVisualizer::floorDb);

    for (size_t i = 0; i < SpectrumVisualizer::numBands; ++i)
    {
        EXPECT_EQ (spectrum.getHarmonicBars()[i], 0.0f) << "band " << i;
        EXPECT_EQ (spectrum.getHarmonicPeaks()[i], 0.0f) << "band " << i;
    }
}

// The delta's level against the output's: in the 1 kHz band both carry the
// output's loudest component (delta 3 dB above the output's residue, score
// 12); in the 4 kHz band both carry a component 40 dB down, where only the
// ratio counts (20 log10 3 = 9.54). The first update moves a bar 85 % of the
// way to its target.
struct BarCase
{
    float impactPercent;
    float target1k, target4k;
};

class HarmonicBarTargets : public SpectrumTest, public ::testing::WithParamInterface<BarCase>
{
};

TEST_P (HarmonicBarTargets, FollowTheDeltaAgainstTheOutput)
{
    const auto param = GetParam();
    const auto harmonics = sum (binCentreSine (46.0), binCentreSine (186.0, 0.01f));

    spectrum.setColorationState (true, 50.0f, param.impactPercent);
    pushEach (silence(), harmonics, harmonics, block);
    spectrum.drainAnalysisFifos();

    EXPECT_NEAR (spectrum.getHarmonicBars()[band1k], 0.85f * param.target1k, 0.02f);
    EXPECT_NEAR (spectrum.getHarmonicBars()[band4k], 0.85f * param.target4k, 0.02f);
    EXPECT_EQ (spectrum.getHarmonicBars()[5], 0.0f) << "80 Hz: no harmonic there";
}

INSTANTIATE_TEST_SUITE_P (Impact, HarmonicBarTargets,
                          ::testing::Values (BarCase { 100.0f, 12.0f, 9.5424f },
                                             BarCase { 50.0f, 6.0f, 4.7712f },
                                             BarCase { 200.0f, 12.0f, 12.0f },  // clamped to the scale
                                             BarCase { 5.0f, 1.2f, 0.95424f })); // impact scale floor 0.1

// Coloration off, or drive or impact at their threshold: every target is 0 and
// the bars fall by the slow rule, however loud the delta.
struct InactiveCase
{
    const char* name;
    bool active;
    float drive, impact;
};

class InactiveColoration : public SpectrumTest, public ::testing::WithParamInterface<InactiveCase>
{
};

TEST_P (InactiveColoration, LetsTheBarsFall)
{
    const auto param = GetParam();
    const auto loud = binCentreSine (46.0);

    for (int i = 0; i < 2; ++i)
    {
        pushEach (loud, loud, loud, block);
        spectrum.drainAnalysisFifos();
    }

    const auto before = spectrum.getHarmonicBars();
    ASSERT_GT (before[band1k], 10.0f);

    spectrum.setColorationState (param.active, param.drive, param.impact);
    pushEach (loud, loud, loud, block);
    spectrum.drainAnalysisFifos();

    for (size_t i = 0; i < SpectrumVisualizer::numBands; ++i)
    {
        const auto fallen = 0.87f * before[i];
        EXPECT_FLOAT_EQ (spectrum.getHarmonicBars()[i], fallen < 0.05f ? 0.0f : fallen) << param.name << ", band " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (States, InactiveColoration,
                          ::testing::Values (InactiveCase { "coloration off", false, 25.0f, 100.0f },
                                             InactiveCase { "drive at 0.1", true, 0.1f, 100.0f },
                                             InactiveCase { "impact at 0.1", true, 25.0f, 0.1f }));

TEST_F (SpectrumTest, APeakHoldsFor28UpdatesThenFallsAQuarterPerUpdate)
{
    std::vector<float> bars, peaks;
    const auto tone = binCentreSine (46.0);

    for (int update = 0; update < 60; ++update)
    {
        const auto signal = update < 3 ? tone : silence();
        pushEach (signal, signal, signal, block);
        spectrum.drainAnalysisFifos();
        bars.push_back (spectrum.getHarmonicBars()[band1k]);
        peaks.push_back (spectrum.getHarmonicPeaks()[band1k]);
    }

    // The last update at which the bar reached its peak starts the hold.
    size_t last = 0;
    for (size_t u = 0; u < bars.size(); ++u)
        if (bars[u] >= peaks[u])
            last = u;

    ASSERT_GT (peaks[last], 10.0f);
    ASSERT_LT (last + 28 + 10, peaks.size());

    for (size_t j = 1; j <= 28; ++j)
    {
        EXPECT_LT (bars[last + j], peaks[last + j]);
        EXPECT_EQ (peaks[last + j], peaks[last]) << "update " << j << " of the hold";
    }

    for (size_t j = 1; j <= 10; ++j)
        EXPECT_NEAR (peaks[last + 28 + j], peaks[last] - 0.25f * static_cast<float> (j), 1.0e-4f) << j;
}

// The bins' frequencies follow the host's sample rate: a 1 kHz tone peaks at
// the bin that stands for 1 kHz, and the trace drawn from it peaks there too.
class SampleRates : public SpectrumTest, public ::testing::WithParamInterface<double>
{
};

TEST_P (SampleRates, AToneIsShownAtItsOwnFrequency)
{
    const auto rate = GetParam();
    const auto binWidth = rate / block;
    spectrum.setSampleRate (rate);
    ASSERT_EQ (spectrum.getSampleRate(), rate);

    pushSignal (inputFifo, sine (1000.0, rate, 0.5f), block);
    spectrum.drainAnalysisFifos();

    const auto bin = loudestBin (held (Feed::input));
    EXPECT_NEAR (spectrum.getBinFrequency (static_cast<int> (bin)), 1000.0, binWidth);
    EXPECT_NEAR (bin * binWidth, 1000.0, binWidth);

    const auto path = spectrum.createSpectrumPath (held (Feed::input), editorPlotArea());
    juce::Point<float> highest { 0.0f, 1.0e9f };

    for (juce::Path::Iterator it (path); it.next();)
        if (it.y1 < highest.y)
            highest = { it.x1, it.y1 };

    const auto drawnHz = 20.0 * std::pow (1000.0, (highest.x - 36.0) / 948.0);
    EXPECT_NEAR (drawnHz, 1000.0, binWidth) << "drawn at x = " << highest.x;
}

INSTANTIATE_TEST_SUITE_P (HostRates, SampleRates, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0, 32000.0));

TEST_F (SpectrumTest, BeforeTheHostGivesARateTheBinsAreReadAt44100)
{
    EXPECT_EQ (spectrum.getSampleRate(), 44100.0);
    EXPECT_FLOAT_EQ (spectrum.getBinFrequency (1), 21.533203f);

    spectrum.setSampleRate (48000.0);
    spectrum.setSampleRate (0.0); // an unprepared processor reports 0
    EXPECT_EQ (spectrum.getSampleRate(), 44100.0);

    countRepaints();
    spectrum.setSampleRate (44100.0);
    EXPECT_EQ (repaints, 0) << "an unchanged rate costs nothing";
    spectrum.setSampleRate (96000.0);
    EXPECT_EQ (repaints, 1);
}

TEST_F (SpectrumTest, HarmonicBandBinRangesAt44100)
{
    const std::array<std::pair<int, int>, SpectrumVisualizer::numBands> expected { {
        { 1, 2 }, { 1, 2 }, { 1, 3 }, { 2, 3 }, { 2, 4 }, { 3, 5 }, { 4, 6 }, { 5, 7 }, { 6, 9 }, { 8, 11 },
        { 10, 14 }, { 13, 17 }, { 16, 21 }, { 20, 27 }, { 26, 33 }, { 33, 42 }, { 41, 53 }, { 51, 66 }, { 66, 84 },
        { 82, 105 }, { 103, 131 }, { 130, 165 }, { 165, 209 }, { 206, 261 }, { 260, 329 }, { 330, 418 },
        { 413, 522 }, { 517, 652 }, { 661, 835 }, { 827, 1023 } } };

    for (int rate : { 0, 48000 }) // untouched, and back from another rate
    {
        spectrum.setSampleRate (rate);
        spectrum.setSampleRate (44100.0);

        for (int band = 0; band < SpectrumVisualizer::numBands; ++band)
        {
            const auto range = spectrum.getHarmonicBinRange (band);
            EXPECT_EQ (range.first, expected[static_cast<size_t> (band)].first) << "band " << band;
            EXPECT_EQ (range.last, expected[static_cast<size_t> (band)].second) << "band " << band;
        }
    }
}

TEST_F (SpectrumTest, HarmonicBandsCoverTheirThirdOctaveAtEveryRate)
{
    for (const double rate : { 32000.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        spectrum.setSampleRate (rate);
        const auto binWidth = rate / block;

        for (int band = 0; band < SpectrumVisualizer::numBands; ++band)
        {
            const double centre = SpectrumVisualizer::harmonicBandCentres[static_cast<size_t> (band)];
            const auto lowEdge = centre / 1.122462 / binWidth;
            const auto highEdge = std::min (centre * 1.122462 / binWidth, 1023.0);
            const auto range = spectrum.getHarmonicBinRange (band);

            if (lowEdge >= 1023.0)
            {
                EXPECT_EQ (range.first, 1023) << rate << " Hz, band " << band << " lies above the last bin";
                continue;
            }

            EXPECT_LE (range.first, lowEdge) << rate << " Hz, band " << band;
            EXPECT_GT (range.first, lowEdge - 1.0) << rate << " Hz, band " << band;
            EXPECT_GE (range.last, highEdge) << rate << " Hz, band " << band;
            EXPECT_LT (range.last, highEdge + 1.0) << rate << " Hz, band " << band;
        }
    }
}
} // namespace
